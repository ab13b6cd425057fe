/*
 * Turns frame times into a fraction of the duration and hands it to update(). Time gathers in
 * elapsed_ from startWithTarget() on, and a bad or negative dt adds nothing but still counts as a
 * step.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

void ActionInterval::initWithDuration(float duration, const char* kind) {
    if (!std::isfinite(duration) || duration < 0) {
        log("%s: duration %g is not a time; using 0", kind, static_cast<double>(duration));
        duration = 0;
    }
    duration_ = duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(float dt) {
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    stepped_ = true;
    float t = 1;
    if (duration_ > 0 && elapsed_ < duration_ - action_time::kEpsilon)
        t = std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
    update(t);
}

bool ActionInterval::isDone() const {
    // Without stepped_ a zero duration would count as done before its update(1).
    return stepped_ && elapsed_ >= duration_ - action_time::kEpsilon;
}

namespace action_time {
float fraction(double time, double begin, double duration) {
    if (duration <= 0) return 1;
    double t = (time - begin) / duration;
    // With begin 1 and duration 2, time 2 gives 0.5 and 2.999995 gives exactly 1.
    if (std::fabs(time - (begin + duration)) <= kEpsilon) return 1;
    return static_cast<float>(t);
}
}  // namespace action_time

}  // namespace engine
