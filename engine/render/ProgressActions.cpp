/*
 * Moves a progress timer's percentage linearly over the action's duration. End values are checked
 * at creation and the target's type at start, leaving update only to blend and store. ProgressTo
 * reads its start value from the timer, while ProgressFromTo has it fixed at creation.
 */
#include "engine/render/ProgressActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/ProgressTimer.h"

namespace engine {

namespace {
float percentOrZero(float v, const char* kind) {
    // A finite value is clamped silently, so 120 becomes 100.
    if (std::isfinite(v)) return std::clamp(v, 0.0f, 100.0f);
    log("%s: percentage %g is not a number; using 0", kind, double(v));
    return 0;
}

ProgressTimer* timerOf(Node* target, const char* kind) {
    // A target of another type gives null, which the update methods test for.
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    if (!timer && target) log("%s: the target is not a progress timer; nothing moves", kind);
    return timer;
}
}  // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new ProgressTo();
    action->initWithDuration(duration, "ProgressTo");
    action->to_ = percentOrZero(percent, "ProgressTo");
    action->autorelease();
    return action;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = timerOf(target, "ProgressTo");
    // Read at every start, so a repeated run begins from the percentage shown then.
    from_ = timer_ ? timer_->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.25 gives 35. From t = 1 on, the end value is set directly, free of
    // rounding error.
    if (timer_) timer_->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* action = new ProgressFromTo();
    action->initWithDuration(duration, "ProgressFromTo");
    action->from_ = percentOrZero(from, "ProgressFromTo");
    action->to_ = percentOrZero(to, "ProgressFromTo");
    action->autorelease();
    return action;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = timerOf(target, "ProgressFromTo");
}

void ProgressFromTo::update(float t) {
    if (timer_) timer_->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
}

}  // namespace engine
