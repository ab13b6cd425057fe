/*
 * Queues touch and key input and hands it to registered listeners once per frame. deliverQueued
 * takes events off the queue in order; each dispatch asks orderedListeners for a sorted snapshot,
 * then calls the listeners until one swallows the touch or stops the event. Handlers may add or
 * remove listeners meanwhile: the snapshot holds references, removed slots become nullptr, and
 * compact() erases them once no dispatch is active. A touch goes on only to listeners that claimed
 * it when it began.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace engine {

// The caller gets an autoreleased object: unless it is registered or retained, it goes when the
// pool next drains.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    if (touch_) touch_->release();
}

// Takes a reference on the listener. One that is already registered is ignored, so a listener has
// at most one slot and must be removed before it can move to another node.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered) return;
    listener->attach(node, 0);
    listener->registered = true;
    listener->retain();
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered) return;
    // Priority 0 is turned into -1, so such a listener runs ahead of the scene graph listeners.
    listener->attach(nullptr, priority == 0 ? -1 : priority);
    listener->registered = true;
    listener->retain();
    listeners_.push_back(listener);
}

// The slot stays (as nullptr) until compact(), so a dispatch walking the list is not disturbed.
void EventDispatcher::dropSlot(EventListener*& slot) {
    // The flag is cleared before the release, which may delete the listener. A dispatch in
    // progress reads the flag through stillWanted and skips the listener.
    slot->registered = false;
    slot->release();
    slot = nullptr;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;  // removed slots hold nullptr too
    for (EventListener*& slot : listeners_)
        if (slot == listener) dropSlot(slot);
    compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener*& slot : listeners_)
        if (slot && slot->getAssociatedNode() == node) dropSlot(slot);
    // Walks the node tree as it is now; children detached earlier keep their listeners.
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener*& slot : listeners_)
        if (slot) dropSlot(slot);
    compact();
}

// Slots emptied during a dispatch are still in the list, so its size alone would be too high.
std::size_t EventDispatcher::listenerCount() const {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [](EventListener* l) { return l != nullptr; }));
}

void EventDispatcher::compact() {
    // A depth count and not a flag, because dispatches can nest; only the outermost one erases the
    // empty slots.
    if (dispatching_ > 0) return;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

// Builds the call order: negative fixed priorities, then scene graph listeners from the topmost
// node down, then positive fixed priorities. With fixed listeners -1 and 5 and nodes drawn at
// index 0 and 2, the order is -1, node 2, node 0, 5.
std::vector<EventListener*> EventDispatcher::orderedListeners(bool touch) const {
    // Draw order of the running scene: the later a node draws, the earlier it is asked.
    std::unordered_map<const Node*, int> drawIndex;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        int index = 0;
        // Children with negative z are numbered before their parent and the others after it. A
        // parent with children at z -1 and 1 gets index 1, between their 0 and 2. The children
        // must be sorted first, as the first loop stops at the first z that is not negative.
        std::function<void(Node*)> walk = [&](Node* node) {
            node->sortAllChildren();
            const auto& children = node->getChildren();
            std::size_t i = 0;
            for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i]);
            drawIndex[node] = index++;
            for (; i < children.size(); ++i) walk(children[i]);
        };
        walk(scene);
    }
    struct Item {
        EventListener* listener;
        int group;  // 0 fixed negative, 1 scene graph, 2 fixed positive
        int key;
        std::size_t added;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        EventListener* l = listeners_[i];
        if (!l || !l->isEnabled()) continue;
        bool isTouch = dynamic_cast<EventListenerTouchOneByOne*>(l) != nullptr;
        if (isTouch != touch) continue;
        if (Node* node = l->getAssociatedNode()) {
            auto it = drawIndex.find(node);
            // A node outside the running scene has no draw index, so its listeners stay silent
            // until its scene runs.
            if (it == drawIndex.end() || node->isFrozen()) continue;
            // The index is negated because lower keys sort first, while the node drawn last has to
            // be asked first.
            items.push_back({l, 1, -it->second, i});
        } else {
            items.push_back({l, l->getFixedPriority() < 0 ? 0 : 2, l->getFixedPriority(), i});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        // The slot position also settles ties between fixed listeners of equal priority.
        return a.added > b.added;  // same node: the listener added last first
    });
    std::vector<EventListener*> out;
    out.reserve(items.size());
    for (const Item& item : items) out.push_back(item.listener);
    return out;
}

void EventDispatcher::queueTouch(TouchPhase phase, Vec2 viewPoint) {
    queue_.push_back({false, phase, viewPoint, KeyCode::KEY_NONE, false});
}

void EventDispatcher::queueKey(KeyCode key, bool pressed) {
    queue_.push_back({true, TouchPhase::Began, {}, key, pressed});
}

// Forgets the current touch without sending Cancelled to the listeners that claimed it.
void EventDispatcher::clearQueued() {
    queue_.clear();
    if (touch_) touch_->release();
    touch_ = nullptr;
    touchDown_ = false;
}

// Asked again right before each call, because the snapshot was taken before the earlier handlers
// ran.
bool EventDispatcher::stillWanted(EventListener* listener) {
    if (!listener->registered || !listener->isEnabled()) return false;
    // An earlier handler of the same event may have detached or paused this node.
    Node* node = listener->getAssociatedNode();
    return !node || !node->isFrozen();
}

void EventDispatcher::deliverQueued() {
    Director* director = Director::getInstance();
    while (!queue_.empty()) {
        // Input after a scene change was asked for belongs to the next scene: it waits until
        // the change is applied at the end of this frame.
        if (director->hasPendingSceneChange()) return;
        // Copied and removed before dispatching, so a handler may queue more input or clear the
        // queue. Input queued by a handler is still delivered by this same loop.
        Queued q = queue_.front();
        queue_.pop_front();
        if (q.isKey) {
            dispatchKey(q.key, q.pressed);
        } else {
            dispatchTouch(q.phase, q.point);
        }
    }
}

// Tracks a single touch from Began to Ended or Cancelled. While the dispatcher is disabled, events
// are dropped, not kept for later.
void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 viewPoint) {
    if (!enabled_) return;
    Director* director = Director::getInstance();
    Vec2 gl = director->convertToGL(viewPoint);
    if (phase == TouchPhase::Began) {
        // A second Began without an end first cancels the old touch, so its claimants get a
        // closing call. The view point is passed because the nested call converts it to GL again.
        if (touchDown_) dispatchTouch(TouchPhase::Cancelled, touch_->getLocationInView());
        if (touch_) touch_->release();
        touch_ = Touch::create(0);
        touch_->retain();
        touch_->begin(gl, viewPoint);
        touchDown_ = true;
        // Drops claims left from an earlier touch, for instance by a listener that was disabled
        // when that touch ended. Empty slots pass through dynamic_cast as nullptr.
        for (EventListener* l : listeners_)
            if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->claimed = false;
    } else {
        // A move or end with no touch down is dropped, such as one that arrives after clearQueued.
        if (!touchDown_ || !touch_) return;
        touch_->moveTo(gl, viewPoint);
        if (phase != TouchPhase::Moved) touchDown_ = false;
    }

    std::vector<EventListener*> ordered = orderedListeners(true);
    // A handler may remove any listener, itself included; these references keep the snapshot's
    // pointers valid to the end of the loop.
    for (EventListener* l : ordered) l->retain();
    ++dispatching_;
    Touch* touch = touch_;
    // A handler that leads to clearQueued, for example through Director::reset, releases touch_,
    // so the loop keeps a reference of its own.
    touch->retain();
    Event event;
    for (EventListener* l : ordered) {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
        if (!stillWanted(listener)) continue;
        if (phase == TouchPhase::Began) {
            if (listener->onTouchBegan && listener->onTouchBegan(touch, &event)) {
                listener->claimed = true;
                // Listeners further down are never asked about this touch, so they hold no claim
                // and get none of its later events.
                if (listener->isSwallowTouches()) break;
            }
        } else if (listener->claimed) {
            // The claim ends before the handler runs, since Ended and Cancelled are the last
            // events of a touch.
            if (phase != TouchPhase::Moved) listener->claimed = false;
            // The callback is copied, so a handler that reassigns it on the listener does not
            // replace the one being executed.
            auto handler = phase == TouchPhase::Moved   ? listener->onTouchMoved
                            : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                         : listener->onTouchCancelled;
            if (handler) handler(touch, &event);
            if (listener->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    touch->release();
    // The depth has to drop before compact(), which does nothing while a dispatch is counted.
    --dispatching_;
    for (EventListener* l : ordered) l->release();
    compact();
}

// Keys have no claim or swallowing: each wanted listener is called in order until one stops the
// event.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    // Passing false selects every listener that is not a touch listener, and the cast below takes
    // them all for keyboard listeners. A further listener type would need its own filter in
    // orderedListeners.
    std::vector<EventListener*> ordered = orderedListeners(false);
    for (EventListener* l : ordered) l->retain();
    ++dispatching_;
    Event event;
    for (EventListener* l : ordered) {
        auto* listener = static_cast<EventListenerKeyboard*>(l);
        if (!stillWanted(listener)) continue;
        auto handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) handler(key, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    for (EventListener* l : ordered) l->release();
    compact();
}

}  // namespace engine
