#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Node;

inline constexpr unsigned REPEAT_FOREVER = std::numeric_limits<unsigned>::max();

// Timers and per-frame updates, keyed by target and name. Paused targets keep their timers
// but do not advance them.
class Scheduler {
public:
    // Fires after `delay` (or `interval` when delay is 0), then every `interval`, `repeat` more
    // times (REPEAT_FOREVER for no end). Scheduling a pending key again updates that timer: it
    // takes the new callback and settings and keeps the time it has already run.
    void schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);
    [[nodiscard]] bool isScheduled(const std::string& key, const Node* target) const;

    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Per-frame updates first, then timers, in the order they were scheduled.
    void update(float dt);
    void unscheduleAll();
    [[nodiscard]] std::size_t timerCount() const;

private:
    struct Timer {
        std::function<void(float)> callback;
        std::string key;
        float interval = 0;
        float delay = 0;
        unsigned repeat = 0;
        unsigned executed = 0;
        double elapsed = 0;  // double: thousands of frame times add up without drift
        bool useDelay = false;
        bool removed = false;
        uint64_t order = 0;
        uint64_t frameAdded = 0;
    };
    struct Target {
        std::vector<Timer> timers;
        bool paused = false;
        bool update = false;
        uint64_t updateOrder = 0;
    };
    static bool hasLive(const Target& t);
    Target* find(const Node* target);
    const Target* find(const Node* target) const;
    void compact();

    std::map<const Node*, Target> targets_;
    uint64_t nextOrder_ = 1;
    uint64_t frame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
