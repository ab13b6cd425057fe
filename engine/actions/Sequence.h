#pragma once

#include <type_traits>
#include <vector>

#include "engine/actions/ActionChain.h"

namespace engine {

// Runs actions one after another. The whole sequence is one running action on its target,
// and it still runs while its last part (say, a callback) runs.
class Sequence : public ActionChain {
public:
    template <class... Actions>
        requires(std::is_convertible_v<Actions*, FiniteTimeAction*> && ...)
    static Sequence* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    // Null entries are logged and skipped; no action at all gives nullptr.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    [[nodiscard]] const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    Sequence() = default;
    ~Sequence() override;

    [[nodiscard]] std::size_t partCount() const override { return actions_.size(); }
    [[nodiscard]] FiniteTimeAction* part(std::size_t index) const override { return actions_[index]; }
    [[nodiscard]] double partBegin(std::size_t index) const override { return begins_[index]; }

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<double> begins_;
};

}  // namespace engine
