#pragma once

#include <type_traits>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs actions together; it lasts as long as the longest. One running action on its target.
class Spawn : public ActionInterval {
public:
    template <class... Actions>
        requires(std::is_convertible_v<Actions*, FiniteTimeAction*> && ...)
    static Spawn* create(Actions*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    // Null entries are logged and skipped; no action at all gives nullptr.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    [[nodiscard]] const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    Spawn() = default;
    ~Spawn() override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<bool> finished_;              // shorter parts that reached their end
    bool started_ = false;
};

}  // namespace engine
