#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/Types.h"
#include "engine/events/EventListener.h"

namespace engine {

class Node;
class Touch;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Delivers input to listeners. Input is queued by the host or the harness and delivered at
// the start of a frame; the global switch (the input lock) drops it while off.
class EventDispatcher {
public:
    ~EventDispatcher();

    // Priority follows the scene graph: the node drawn last is asked first.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower numbers first, before any scene-graph listener; for engine widgets.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    [[nodiscard]] std::size_t listenerCount() const;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    // Queued input, in window pixels (y down).
    void queueTouch(TouchPhase phase, Vec2 viewPoint);
    void queueKey(KeyCode key, bool pressed);
    // Stops early, keeping the rest, once a scene change is pending.
    void deliverQueued();
    // Drops queued input and any touch in progress (engine reset).
    void clearQueued();
    [[nodiscard]] bool hasQueued() const { return !queue_.empty(); }

    // Immediate delivery (the queue uses these).
    void dispatchTouch(TouchPhase phase, Vec2 viewPoint);
    void dispatchKey(KeyCode key, bool pressed);
    [[nodiscard]] bool isTouchDown() const { return touchDown_; }

private:
    struct Queued {
        bool isKey;
        TouchPhase phase;
        Vec2 point;
        KeyCode key;
        bool pressed;
    };
    std::vector<EventListener*> orderedListeners(bool touch) const;
    static bool stillWanted(EventListener* listener);
    static void dropSlot(EventListener*& slot);
    void compact();

    std::vector<EventListener*> listeners_;  // retained; nullptr marks a removed slot
    std::deque<Queued> queue_;
    Touch* touch_ = nullptr;
    bool touchDown_ = false;
    bool enabled_ = true;
    int dispatching_ = 0;
};

}  // namespace engine
