#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/events/Touch.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    [[nodiscard]] Node* getAssociatedNode() const { return node_; }

    // For the dispatcher.
    void attach(Node* node, int fixedPriority) { node_ = node; fixedPriority_ = fixedPriority; }
    [[nodiscard]] int getFixedPriority() const { return fixedPriority_; }
    bool registered = false;

protected:
    EventListener() = default;

private:
    bool enabled_ = true;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

// Single-touch listener. A listener whose began handler returns true claims the touch and
// receives its moves and its end. Listeners do not swallow unless told to.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return swallow_; }

    bool claimed = false;  // for the dispatcher: holds the current touch

private:
    EventListenerTouchOneByOne() = default;
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() = default;
};

}  // namespace engine
