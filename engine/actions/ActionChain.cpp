/*
 * Plays parts in turn by turning the chain's progress into seconds and walking a cursor, current_,
 * through them; the cursor only moves forward until startWithTarget resets it. partStarted_ tells
 * whether the part at the cursor has been started and still needs a stop, and both update and stop
 * rely on it.
 */
#include "engine/actions/ActionChain.h"

#include "engine/base/Log.h"

namespace engine {

void ActionChain::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    partStarted_ = false;
}

void ActionChain::update(float t) {
    if (!target_) return;
    const std::size_t count = partCount();
    const double time = t == 1 ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    const unsigned run = currentRun();
    while (current_ < count) {
        FiniteTimeAction* action = part(current_);
        const double begin = partBegin(current_);
        const double length = action->getDuration();
        if (!partStarted_) {
            partStarted_ = true;
            action->startWithTarget(target_);
        }
        const bool last = current_ + 1 == count;
        // Take parts of 0.3 s and 4 s and a step from 0.2 s to 0.5 s: the first is updated to 1
        // and stopped, then the loop starts the second in the same call, 0.2 s in. The last part
        // never enters this branch, so it stays started until stop() ends it.
        if (!last && time >= begin + length - action_time::kEpsilon) {
            action->update(1);
            // A callback in the part may have stopped (or restarted) this chain.
            if (!stillRunning(run)) return;
            action->stop();
            partStarted_ = false;
            ++current_;
            continue;
        }
        action->update(action_time::fraction(time, begin, length));
        return;
    }
}

void ActionChain::stop() {
    if (partStarted_ && current_ < partCount()) part(current_)->stop();
    partStarted_ = false;
    ActionInterval::stop();
}

std::vector<FiniteTimeAction*> nonNullActions(const std::vector<FiniteTimeAction*>& actions, const char* who) {
    std::vector<FiniteTimeAction*> parts;
    parts.reserve(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]) {
            parts.push_back(actions[i]);
        } else {
            log("%s: action %zu is null; skipped", who, i);
        }
    }
    if (parts.empty()) log("%s: no actions", who);
    return parts;
}

}  // namespace engine
