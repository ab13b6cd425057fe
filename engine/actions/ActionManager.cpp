/*
 * Keeps one entry per target and steps its actions each frame. Removal during update() only
 * empties slots, and compact() drops them and finished targets once the outermost update ends, so
 * indexes and entries stay valid while callbacks run. The manager holds a reference to each listed
 * action and to each target with an entry. An action leaves either through stopSlot(), when
 * removed from outside, or through stop() and releaseSlot(), when it finishes.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/nodes/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::releaseSlot(Action*& slot) {
    if (!slot) return;
    Action* action = slot;
    // Cleared first, so that code run by the release finds no pointer to a dying action.
    slot = nullptr;
    action->release();
}

void ActionManager::stopSlot(Action*& slot) {
    if (!slot) return;
    Action* action = slot;
    slot = nullptr;
    // Stopped before release: a composite caught in the middle of its own step (the removal
    // came from one of its callbacks) sees it has no target and goes no further.
    action->stop();
    action->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, isNew] = entries_.try_emplace(target);
    Entry& entry = it->second;
    // An existing entry keeps its own pause state and order, and the paused argument is ignored.
    // During update() this includes an entry whose slots are all empty but not yet compacted.
    if (isNew || entry.target == nullptr) {
        entry.target = target;
        entry.paused = paused;
        entry.order = nextOrder_++;
        target->retain();
    }
    action->retain();
    // An action added during a frame waits for the next one. Outside update() the mark is 0, which
    // matches no running frame because frame_ is raised before any stepping.
    action->addedInFrame = updating_ ? frame_ : 0;
    entry.actions.push_back(action);
    // Started last, when the action is already listed, so a removal made while it starts can find
    // it.
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    for (Action*& slot : it->second.actions) stopSlot(slot);
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& [node, entry] : entries_) {
        for (Action*& slot : entry.actions) {
            if (slot == action) {
                stopSlot(slot);
                if (!updating_) compact();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    for (Action*& slot : it->second.actions) {
        if (slot && slot->getTag() == tag) {
            stopSlot(slot);
            break;
        }
    }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = entries_.find(target);
    if (it == entries_.end()) return nullptr;
    for (Action* action : it->second.actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = entries_.find(target);
    if (it == entries_.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(it->second.actions.begin(), it->second.actions.end(), [](Action* a) { return a != nullptr; }));
}

std::vector<Action*> ActionManager::getActionsOfTarget(const Node* target) const {
    std::vector<Action*> out;
    auto it = entries_.find(target);
    if (it == entries_.end()) return out;
    for (Action* action : it->second.actions)
        if (action) out.push_back(action);
    return out;
}

// Has no effect on a target without an entry; nothing is remembered for actions added later.
void ActionManager::pauseTarget(Node* target) {
    auto it = entries_.find(target);
    if (it != entries_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = entries_.find(target);
    if (it != entries_.end()) it->second.paused = false;
}

void ActionManager::removeAllActions() {
    for (auto& [node, entry] : entries_)
        for (Action*& slot : entry.actions) stopSlot(slot);
    if (!updating_) compact();
}

void ActionManager::compact() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto& actions = it->second.actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        if (actions.empty()) {
            Node* target = it->second.target;
            // Erased before the release, so a call back from the target's destructor no longer
            // finds the entry.
            it = entries_.erase(it);
            // Releasing the target may destroy it, and its destructor may call back into us.
            if (target) target->release();
        } else {
            ++it;
        }
    }
}

void ActionManager::update(float dt) {
    ++frame_;
    // A nested update() sees updating_ already set and leaves the compacting to the outer one.
    bool outer = !updating_;
    updating_ = true;
    // Targets in the order they first got an action; the list is fixed for this frame.
    std::vector<std::pair<uint64_t, const Node*>> order;
    order.reserve(entries_.size());
    for (auto& [node, entry] : entries_) order.emplace_back(entry.order, node);
    std::sort(order.begin(), order.end());
    for (auto& [ord, node] : order) {
        auto it = entries_.find(node);
        // The order must still match the snapshot, so an entry made anew for the same node is not
        // taken for the old one.
        if (it == entries_.end() || it->second.paused || it->second.order != ord) continue;
        // Index loop: callbacks may append to this very vector.
        for (std::size_t i = 0; i < it->second.actions.size(); ++i) {
            Action* action = it->second.actions[i];
            if (!action || action->addedInFrame == frame_) continue;
            // Checked for each action, since an earlier one may have paused this target in the
            // same frame.
            if (it->second.paused) break;
            // Holds the action through its own step, where a callback may remove it and drop the
            // manager's reference.
            action->retain();
            action->step(dt);
            // The action may have been stopped (its slot cleared) from inside its own step.
            Entry& entry = it->second;
            if (i < entry.actions.size() && entry.actions[i] == action && action->isDone()) {
                action->stop();
                // Checked again because stop() may itself have led to the slot being cleared, and
                // a second release would be one too many.
                if (i < entry.actions.size() && entry.actions[i] == action) releaseSlot(entry.actions[i]);
            }
            action->release();
        }
    }
    if (outer) {
        updating_ = false;
        compact();
    }
}

}  // namespace engine
