#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Parts run one after another, each started when it is reached, so a relative part (a move by,
// a scale by) starts from where the parts before it left the target. A step that crosses
// several parts ends each of them exactly and carries the leftover time into the next. The
// last part keeps the overshoot of an ease (fractions past 1).
class ActionChain : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    ActionChain() = default;
    [[nodiscard]] virtual std::size_t partCount() const = 0;
    [[nodiscard]] virtual FiniteTimeAction* part(std::size_t index) const = 0;
    // Seconds from the start of the chain to the start of the part.
    [[nodiscard]] virtual double partBegin(std::size_t index) const = 0;

private:
    std::size_t current_ = 0;
    bool partStarted_ = false;
};

// The non-null entries of a group's action list; each null one is logged under `who`, and an
// empty result too.
[[nodiscard]] std::vector<FiniteTimeAction*> nonNullActions(const std::vector<FiniteTimeAction*>& actions,
                                                            const char* who);

}  // namespace engine
