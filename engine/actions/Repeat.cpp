/*
 * Builds the repeating actions and runs the endless loop. RepeatForever keeps its own clock and
 * drives the inner action by update(), restarting it at each end and carrying leftover time into
 * the next loop.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        log("Repeat: no action");
        return nullptr;
    }
    auto* repeat = new (std::nothrow) Repeat();
    if (!repeat) return nullptr;
    action->retain();
    repeat->inner_ = action;
    repeat->times_ = times;
    // Multiplied as double and narrowed once, so rounding happens only at the end.
    repeat->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times), "Repeat");
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        log("RepeatForever: no action");
        return nullptr;
    }
    auto* repeat = new (std::nothrow) RepeatForever();
    if (!repeat) return nullptr;
    action->retain();
    repeat->inner_ = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    const double length = inner_->getDuration();
    // Taken before any inner update, whose callbacks may stop or restart this action.
    const unsigned run = currentRun();
    // A huge step over a tiny loop would spin; past this many loops the rest are skipped.
    constexpr int kMaxLoopsPerStep = 10000;
    for (int loops = 0;; ++loops) {
        // With length 1, elapsed 0.9 and dt 0.3, the loop ends with update(1), restarts, and then
        // gets update(0.2).
        if (length > 0 && elapsed_ < length - action_time::kEpsilon) {
            inner_->update(static_cast<float>(elapsed_ / length));
            return;
        }
        inner_->update(1);
        if (!stillRunning(run)) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        // A loop of no length runs once per step; otherwise this would never return.
        if (length <= 0) {
            elapsed_ = 0;
            return;
        }
        // The end may be taken up to kEpsilon early, so the difference can be slightly negative.
        elapsed_ = std::max(0.0, elapsed_ - length);
        if (loops >= kMaxLoopsPerStep) elapsed_ = std::fmod(elapsed_, length);
    }
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

}  // namespace engine
