#include "engine/scheduler/Scheduler.h"

#include <algorithm>

#include "engine/nodes/Node.h"

namespace engine {

namespace {
// Slack when comparing elapsed time with a due time: sums of frame times carry rounding, and a
// timer due after a whole number of frames must fire in that frame, not the next.
constexpr double kDueSlack = 1e-5;
}  // namespace

bool Scheduler::hasLive(const Target& t) {
    return t.update || std::any_of(t.timers.begin(), t.timers.end(), [](const Timer& timer) { return !timer.removed; });
}

Scheduler::Target* Scheduler::find(const Node* target) {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

const Scheduler::Target* Scheduler::find(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

void Scheduler::schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (!target || !callback) return;
    Target& t = targets_[target];
    // An entry with nothing live may be left over from a node freed during this frame, so it
    // takes the caller's pause state rather than keeping a stale one.
    if (!hasLive(t)) t.paused = paused;
    // Same key again: keep the timer (its order and the time it has run), take the new settings.
    auto it = std::find_if(t.timers.begin(), t.timers.end(),
                           [&](const Timer& timer) { return !timer.removed && timer.key == key; });
    if (it == t.timers.end()) {
        it = t.timers.emplace(t.timers.end());
        it->key = key;
        it->order = nextOrder_++;
        it->frameAdded = updating_ ? frame_ : 0;
    }
    Timer& timer = *it;
    timer.callback = std::move(callback);
    timer.interval = std::max(0.0f, interval);
    timer.repeat = repeat;
    timer.delay = std::max(0.0f, delay);
    timer.useDelay = timer.delay > 0;
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    Target* t = find(target);
    if (!t) return;
    for (Timer& timer : t->timers)
        if (timer.key == key) timer.removed = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    Target* t = find(target);
    if (!t) return;
    for (Timer& timer : t->timers) timer.removed = true;
    t->update = false;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    const Target* t = find(target);
    if (!t) return false;
    return std::any_of(t->timers.begin(), t->timers.end(),
                       [&](const Timer& timer) { return !timer.removed && timer.key == key; });
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) return;
    Target& t = targets_[target];
    if (!hasLive(t)) t.paused = paused;
    if (!t.update) t.updateOrder = nextOrder_++;
    t.update = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (Target* t = find(target)) t->update = false;
    if (!updating_) compact();
}

void Scheduler::pauseTarget(Node* target) {
    if (Target* t = find(target)) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    if (Target* t = find(target)) t->paused = false;
}

void Scheduler::unscheduleAll() {
    for (auto& [node, t] : targets_) {
        for (Timer& timer : t.timers) timer.removed = true;
        t.update = false;
    }
    if (!updating_) compact();
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const auto& [node, t] : targets_)
        for (const Timer& timer : t.timers) n += timer.removed ? 0 : 1;
    return n;
}

void Scheduler::compact() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        auto& timers = it->second.timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.removed; }),
                     timers.end());
        if (timers.empty() && !it->second.update) {
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::update(float dt) {
    ++frame_;
    updating_ = true;
    struct Ref_ {
        uint64_t order;
        const Node* target;
        std::string key;
        bool isUpdate;
    };
    // Fix the order (scheduling order) before running anything, since callbacks may add,
    // remove or re-key timers.
    std::vector<Ref_> work;
    for (auto& [node, t] : targets_) {
        if (t.update) work.push_back({t.updateOrder, node, {}, true});
    }
    std::sort(work.begin(), work.end(), [](const Ref_& a, const Ref_& b) { return a.order < b.order; });
    std::vector<Ref_> timers;
    for (auto& [node, t] : targets_)
        for (const Timer& timer : t.timers)
            if (!timer.removed && timer.frameAdded != frame_) timers.push_back({timer.order, node, timer.key, false});
    std::sort(timers.begin(), timers.end(), [](const Ref_& a, const Ref_& b) { return a.order < b.order; });
    work.insert(work.end(), timers.begin(), timers.end());

    for (const Ref_& item : work) {
        Target* t = find(item.target);
        if (!t || t->paused) continue;
        if (item.isUpdate) {
            if (t->update) const_cast<Node*>(item.target)->update(dt);
            continue;
        }
        auto it = std::find_if(t->timers.begin(), t->timers.end(),
                               [&](const Timer& timer) { return timer.order == item.order && !timer.removed; });
        if (it == t->timers.end()) continue;
        Timer& timer = *it;
        timer.elapsed += dt;
        double due = timer.useDelay ? timer.delay : timer.interval;
        if (timer.elapsed + kDueSlack < due) continue;
        auto fired = static_cast<float>(timer.elapsed);
        // Keep the overshoot so a period of no whole number of frames keeps its rate, yet call
        // at most once a frame: a long frame does not replay a backlog.
        timer.elapsed = std::clamp(timer.elapsed - due, 0.0, static_cast<double>(timer.interval));
        timer.useDelay = false;
        bool last = timer.repeat != REPEAT_FOREVER && timer.executed >= timer.repeat;
        ++timer.executed;
        if (last) timer.removed = true;
        // Copy: the callback may reschedule or remove this very timer.
        std::function<void(float)> callback = timer.callback;
        callback(fired);
    }
    updating_ = false;
    compact();
}

}  // namespace engine
