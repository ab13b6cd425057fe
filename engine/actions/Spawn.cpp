/*
 * Runs its parts side by side by turning the one t it is given into a time, and that time into a
 * fraction of each part's own length. finished_ records which shorter parts have had their last
 * update, and started_ whether there are parts to stop. Starting clears the first and sets the
 * second, so the same object can run again.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>
#include <new>

#include "engine/actions/ActionChain.h"
#include "engine/base/Log.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> parts = nonNullActions(actions, "Spawn");
    if (parts.empty()) return nullptr;
    auto* spawn = new (std::nothrow) Spawn();
    if (!spawn) return nullptr;
    float longest = 0;
    for (FiniteTimeAction* action : parts) {
        action->retain();
        longest = std::max(longest, action->getDuration());
    }
    spawn->actions_ = std::move(parts);
    spawn->finished_.assign(spawn->actions_.size(), false);
    spawn->initWithDuration(longest, "Spawn");
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : actions_) action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    for (FiniteTimeAction* action : actions_) action->startWithTarget(target);
    started_ = true;
}

void Spawn::update(float t) {
    if (!target_) return;
    const double time = t == 1 ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    // Taken before the parts run, so that stillRunning can tell below if a part's update ended
    // this run.
    const unsigned run = currentRun();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        // With lengths 1 and 3, t = 0.5 is time 1.5: the first gets its closing 1, the second 0.5.
        const double length = action->getDuration();
        // A shorter part ends once and then holds; the longest ones follow t, overshoot and all.
        if (length < duration_ && time >= length - action_time::kEpsilon) {
            finished_[i] = true;
            action->update(1);
        } else {
            action->update(action_time::fraction(time, 0, length));
        }
        if (!stillRunning(run)) return;
    }
}

void Spawn::stop() {
    if (started_) {
        // Cleared first, so a stop called again from a part does not stop the parts twice.
        started_ = false;
        for (FiniteTimeAction* action : actions_) action->stop();
    }
    ActionInterval::stop();
}

}  // namespace engine
