/*
 * Shows a clipped window onto a larger container node and scrolls by moving that container. The
 * offset has no field of its own: drags, direct sets and the MoveTo action all write the
 * container's position, so a drag or a direct set first stops a running animation. A touch goes
 * from the listener to onTouchBegan, which decides whether a drag starts, then to onTouchMoved,
 * which limits and applies the movement. initWithViewSize makes the container and the listener, so
 * it has to run before the offset is used; the listener is registered from onEnter to onExit.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/actions/MoveTo.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// What setContentOffset(offset, true) takes.
constexpr float kAnimatedOffsetSeconds = 0.15f;
}  // namespace

// The view comes back autoreleased: a caller that neither retains it nor adds it to a parent loses
// it when the pool drains.
ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    Layer::init();
    if (!container) container = Node::create();
    setContainer(container);
    setViewSize(viewSize);
    // A container without a size takes the view's. Unscaled, that puts both offset limits at 0, so
    // drags leave it in place until the content grows.
    if (container_->getContentSize() == Size::ZERO) container_->setContentSize(viewSize_);

    listener_ = EventListenerTouchOneByOne::create();
    // Keeps the listener alive while it is off the dispatcher, so a later onEnter can register the
    // same one again.
    listener_->retain();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchEnded(); };
    return true;
}

ScrollView::~ScrollView() {
    if (listener_) {
        // The callbacks hold a bare `this`, so the listener must be gone from the dispatcher
        // before the view is.
        getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
    if (container_) container_->release();
}

// --- geometry ----------------------------------------------------------------------------------

void ScrollView::setViewSize(Size size) {
    if (size.width < 0 || size.height < 0) {
        log("ScrollView: negative view size %.1f x %.1f; using 0", double(size.width), double(size.height));
        size = {std::max(0.0f, size.width), std::max(0.0f, size.height)};
    }
    viewSize_ = size;
    // Node's version by name, since this class's own setContentSize would resize the container.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sizes the node to the window before there is a container; that size is
    // replaced by the view size straight after.
    if (!container_) {
        Node::setContentSize(size);
        return;
    }
    container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Node::getContentSize();
}

void ScrollView::setContainer(Node* container) {
    if (!container) {
        log("ScrollView: no container given; keeping the current one");
        return;
    }
    if (container == container_) return;
    container->retain();
    if (container_) {
        // Has to come before container_ is reassigned, because stopAnimation acts on whatever
        // container_ points to.
        stopAnimation();
        Node::removeChild(container_, true);
        container_->release();
    }
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(false);
    // With the anchor in the corner, the position is where the content's origin lies, which the
    // offset limits count on at any scale.
    container_->setAnchorPoint(Vec2::ZERO);
    // This class's own addChild would put the container into itself.
    Node::addChild(container_, 0);
}

// A view 200 wide over content 500 wide gives -300, or -800 with the container scaled by 2.
// Content 150 wide would give 50, which the min turns into 0.
Vec2 ScrollView::minContainerOffset() const {
    Size content = getContentSize();
    return {std::min(0.0f, viewSize_.width - content.width * container_->getScaleX()),
            std::min(0.0f, viewSize_.height - content.height * container_->getScaleY())};
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

// std::clamp needs low <= high; that holds because the lower limit is never above 0 and the upper
// one is 0.
Vec2 ScrollView::clampOffset(Vec2 offset) const {
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

// --- offset ------------------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedOffsetSeconds);
        return;
    }
    // A slide still running would overwrite the new position on its next step.
    stopAnimation();
    container_->setPosition(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    stopAnimation();
    // Written as a negation so that NaN, like zero and negative times, sets the offset at once.
    if (!(seconds > 0)) {
        container_->setPosition(offset);
        return;
    }
    Action* move = MoveTo::create(seconds, offset);
    // The tag lets stopAnimation end the slide without touching other actions on the container.
    move->setTag(kScrollActionTag);
    container_->runAction(move);
}

void ScrollView::stopAnimation() {
    if (container_) container_->stopActionByTag(kScrollActionTag);
}

// --- touch -------------------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // Enabling touch again under the same finger doesn't resume the drag; only a new onTouchBegan
    // does.
    if (!enabled) dragging_ = false;
}

bool ScrollView::containsTouch(const Touch* touch) const {
    // A hidden ancestor hides the view while the view's own flag stays true, so the whole chain is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    return Rect(Vec2::ZERO, viewSize_).containsPoint(local);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    dragging_ = false;
    if (!touchEnabled_ || direction_ == Direction::NONE || !containsTouch(touch)) return false;
    dragging_ = true;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_ || !touchEnabled_) {
        dragging_ = false;
        return;
    }
    // Through the view's own space, so a squeezed or scaled parent moves the content with the
    // finger.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (direction_ == Direction::HORIZONTAL) delta.y = 0;
    if (direction_ == Direction::VERTICAL) delta.x = 0;
    // Tested after the blocked axis is cleared: a purely sideways move over a vertical view leaves
    // a running slide alone.
    if (delta == Vec2::ZERO) return;
    stopAnimation();
    // The whole offset is clamped, not just the step: set to -350 with a limit of -300, a drag of
    // +10 gives -340 and lands on -300.
    container_->setPosition(clampOffset(getContentOffset() + delta));
}

void ScrollView::onTouchEnded() { dragging_ = false; }

// --- children ----------------------------------------------------------------------------------

void ScrollView::addChild(Node* child) { container_->addChild(child); }
void ScrollView::addChild(Node* child, int localZOrder) { container_->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) { container_->addChild(child, localZOrder, tag); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && child != container_ && child->getParent() == container_) {
        container_->removeChild(child, cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

// The container itself stays attached, and so does its offset.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (container_) container_->removeAllChildrenWithCleanup(cleanup);
}

// --- running and drawing -----------------------------------------------------------------------

void ScrollView::onEnter() {
    Layer::onEnter();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void ScrollView::onExit() {
    getEventDispatcher()->removeEventListener(listener_);
    // Once the listener is removed, the end of a touch no longer arrives to clear this.
    dragging_ = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    // The view rectangle's box in the target: parent scales (a squeezed layer) shrink it with
    // the content, and a render-texture target gets its own coordinates.
    AffineTransform toTarget = parentTransform * getNodeToParentTransform();
    renderer.pushClipRect(toTarget.applyToRect(Rect(Vec2::ZERO, viewSize_)));
    // Takes the parent's transform, not toTarget, which already includes the view's own and would
    // apply it twice.
    Layer::visit(renderer, parentTransform);
    renderer.popClip();
}

}  // namespace engine
