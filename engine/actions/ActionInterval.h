#pragma once

#include "engine/actions/Action.h"

namespace engine {

// An action that spreads its effect over a duration. Each step adds dt to the elapsed time and
// calls update() with the fraction done; the step that reaches the end calls update(1) exactly,
// and a duration of 0 ends on the first step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    ActionInterval() = default;
    // A negative or non-finite duration is logged and taken as 0.
    void initWithDuration(float duration, const char* kind);

private:
    double elapsed_ = 0;  // double: a float sum of 1/60 s frames drifts below whole seconds
    bool stepped_ = false;
};

namespace action_time {
// Times this close to a boundary count as on it, so that frame sums that fall a hair short
// still end an action on the frame a person would expect.
inline constexpr double kEpsilon = 1e-5;

// The fraction of a part [begin, begin + duration) reached at `time`; exactly 1 at its end, and
// 1 for a part of no length once reached.
[[nodiscard]] float fraction(double time, double begin, double duration);
}  // namespace action_time

}  // namespace engine
