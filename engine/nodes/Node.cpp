/*
 * Implements the scene graph node: ownership of children, transforms, running state and drawing. A
 * child is retained when inserted and released when detached; in a running parent it is entered at
 * once. Three flags, running_, paused_ and treePaused_, combine in isFrozen(), and changes to them
 * are pushed to the action manager and scheduler, which belong to the Director. Geometry setters
 * only mark the cached matrix dirty, and the next query rebuilds it. Child order is likewise
 * marked dirty and sorted when the node is entered, walked or drawn.
 */
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Create.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
// Counts up from 1 and is shared by all nodes, so siblings with equal z still have distinct sort
// keys.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}
Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actions() { return Director::getInstance()->getActionManager(); }
}  // namespace

Node* Node::create() { return initAndAutorelease(new (std::nothrow) Node()); }

Node::Node() = default;

// Children get no onExit() or cleanup() from here. One that is retained elsewhere lives on without
// a parent, so its back pointer must be cleared before the release.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

bool Node::init() { return true; }

// --- hierarchy ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    if (child->parent_) {
        log("addChild: node already has a parent; ignored");
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, localZOrder);
}

// The bookkeeping is finished before any hook runs, so onEnter() already sees the parent, z order
// and list entry.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->orderOfArrival_ = nextArrival();
    child->transformDirty_ = true;
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_) {
        // The pause flag goes in before onEnter(), whose applyPauseState() reads it; otherwise a
        // child added to a paused tree would start running.
        child->treePausedFromParent(isTreePaused());
        child->onEnter();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    // A null pointer or a node that is not a direct child is not found, and the call does nothing.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    // Keep the child alive through its exit and cleanup hooks, which may run game code.
    child->retain();
    // The child leaves the list before its hooks run, so a hook that changes children_ cannot make
    // this index stale. parent_ stays set until both hooks are done, so addChild() refuses the
    // child in the meantime.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();  // the parent's reference
    child->release();  // ours
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // A fresh number moves the child behind its equals even if z is unchanged: with arrivals 1, 2,
    // 3 at z 0, reordering the first gives it 4 and it draws last.
    child->orderOfArrival_ = nextArrival();
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // The parent has to know that its list needs sorting; without one, storing the value is
        // enough, since addChild(child) reads it later.
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::sortAllChildren() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

void Node::forEachInTree(const std::function<void(Node*)>& fn) {
    // Runs before the sort, so z changes fn makes to the children count in this walk.
    fn(this);
    sortAllChildren();
    // Iterating over a copy keeps the loop valid when fn adds or removes children.
    std::vector<Node*> copy = children_;
    for (Node* child : copy) child->forEachInTree(fn);
}

// --- geometry ----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    // The anchor is a fraction of the size: (0.5, 0.5) on 200 x 100 gives (100, 50).
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

void Node::setRotation(float degrees) {
    rotationX_ = rotationY_ = degrees;
    transformDirty_ = true;
}

void Node::setRotationSkewX(float degrees) {
    rotationX_ = degrees;
    transformDirty_ = true;
}

void Node::setRotationSkewY(float degrees) {
    rotationY_ = degrees;
    transformDirty_ = true;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- spaces ------------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    // The setters that affect the matrix set the flag; a new one must do so too, or this returns
    // the old matrix.
    if (!transformDirty_) return transform_;
    constexpr float toRadians = std::numbers::pi_v<float> / 180.0f;
    // Clockwise degrees in a y-up space: negate for the usual counter-clockwise formulas.
    float rx = -rotationX_ * toRadians;
    float ry = -rotationY_ * toRadians;
    float cx = std::cos(rx), sx = std::sin(rx);
    float cy = std::cos(ry), sy = std::sin(ry);
    AffineTransform m;
    // The y angle turns the x axis (a, b) and the x angle turns the y axis (c, d). Equal angles
    // give a plain rotation: at 90 degrees and scale 1, (a, b) is (0, -1), so the x axis points
    // down, clockwise.
    m.a = cy * scaleX_;
    m.b = sy * scaleX_;
    m.c = -sx * scaleY_;
    m.d = cx * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    // The translation puts the anchor on the pivot. For 200 x 100 at (10, 20), anchored in the
    // middle at scale 1, the origin lands at (-90, -30). When the anchor is ignored the pivot is
    // (110, 70) and the origin lands at (10, 20).
    Vec2 pivot = ignoreAnchor_ ? position_ + anchor : position_;
    m.tx = pivot.x - (m.a * anchor.x + m.c * anchor.y);
    m.ty = pivot.y - (m.b * anchor.x + m.d * anchor.y);
    transform_ = m;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform applies first, the same
    // order visit() uses.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor point instead of the lower-left corner.
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

// --- running state -----------------------------------------------------------------------------

void Node::applyPauseState() {
    // Call after changing running_, paused_ or treePaused_; the managers keep their own pause
    // state and learn of the change only here.
    bool frozen = isFrozen();
    if (frozen) {
        actions()->pauseTarget(this);
        scheduler()->pauseTarget(this);
    } else {
        actions()->resumeTarget(this);
        scheduler()->resumeTarget(this);
    }
}

void Node::onEnter() {
    // Set first, because isFrozen() counts a node that is not running as frozen.
    running_ = true;
    applyPauseState();
    sortAllChildren();
    std::vector<Node*> copy = children_;
    for (Node* child : copy) {
        // An earlier sibling's onEnter() may have detached this child, or it may have been entered
        // already through insertChild(); entering it twice is avoided.
        if (child->parent_ != this || child->running_) continue;
        child->treePausedFromParent(treePaused_);
        child->onEnter();
    }
}

void Node::onExit() {
    // Actions and timers are paused, not removed, so a node detached without cleanup continues
    // them when it enters again.
    running_ = false;
    applyPauseState();
    std::vector<Node*> copy = children_;
    for (Node* child : copy)
        if (child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    getEventDispatcher()->removeEventListenersForTarget(this);
    // Descends whether or not the children are running, so a subtree that never entered is cleared
    // as well.
    std::vector<Node*> copy = children_;
    for (Node* child : copy) child->cleanup();
}

void Node::pause() {
    paused_ = true;
    applyPauseState();
}

void Node::resume() {
    paused_ = false;
    applyPauseState();
}

void Node::treePausedFromParent(bool paused) {
    if (treePaused_ == paused) return;
    treePaused_ = paused;
    // A node that is not running only records the flag; onEnter() applies it later.
    if (running_) applyPauseState();
}

void Node::pauseTree() {
    forEachInTree([](Node* n) { n->treePausedFromParent(true); });
}

void Node::resumeTree() {
    // Clears only the tree flag, so nodes stopped by their own pause() stay frozen.
    forEachInTree([](Node* n) { n->treePausedFromParent(false); });
}

// --- actions -----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node not yet entered the action is added paused, and onEnter() resumes it.
    actions()->addAction(action, this, isFrozen());
    return action;
}

void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions()->removeAction(action); }
void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions()->getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// --- timers ------------------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, repeat, delay, isFrozen(), key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Zero repeats: the callback fires once, after the delay.
    scheduler()->schedule(std::move(callback), this, 0, 0, delay, isFrozen(), key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }
void Node::scheduleUpdate() { scheduler()->scheduleUpdate(this, isFrozen()); }
void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

// --- drawing -----------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // A hidden node hides its whole subtree.
    if (!visible_) return;
    AffineTransform transform = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    std::size_t i = 0;
    // Negative z draws behind the node itself. With children at -1, 0 and 2 the order is -1, this
    // node, 0, 2; i carries on from the first loop, which relies on the sort above.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform);
}

void Node::visit() {
    Renderer* target = Renderer::currentTarget();
    if (!target) {
        log("visit: no render texture is begun, \"%s\" draws nothing", name_.c_str());
        return;
    }
    visit(*target, AffineTransform::IDENTITY);
}

void Node::draw(Renderer&, const AffineTransform&) {}

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

}  // namespace engine
