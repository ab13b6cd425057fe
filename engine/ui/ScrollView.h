#pragma once

#include "engine/nodes/Scene.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

// A window onto a larger container. Children added to the view go into the container; the
// content offset is the container's position in the view's space, so a point in the view's
// space minus the offset is a point in the content. Drawing is clipped to the view rectangle.
// Its touch listener never swallows: the layer's own handlers see every touch as well.
class ScrollView : public Layer {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // A missing container gets a fresh node.
    static ScrollView* create(Size viewSize, Node* container = nullptr);
    bool initWithViewSize(Size viewSize, Node* container);

    void setViewSize(Size size);
    [[nodiscard]] Size getViewSize() const { return viewSize_; }
    // The content size is the container's; the node's own content size is the view size, so
    // anchors and bounding boxes through a Node pointer see the view.
    void setContentSize(const Size& size) override;
    [[nodiscard]] const Size& getContentSize() const;
    [[nodiscard]] Node* getContainer() const { return container_; }
    // Replaces the container (its position becomes the offset); children stay with the old one.
    void setContainer(Node* container);

    void setDirection(Direction direction) { direction_ = direction; }
    [[nodiscard]] Direction getDirection() const { return direction_; }

    // Set at once the offset is taken as given, even beyond the content; only drags are bound.
    // `animated` slides there over a short while, as setContentOffsetInDuration does.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    [[nodiscard]] Vec2 getContentOffset() const;
    // Drags keep the offset between these, per axis: (view - content) below, 0 above, or 0 on
    // both sides when the content is smaller than the view.
    [[nodiscard]] Vec2 minContainerOffset() const;
    [[nodiscard]] Vec2 maxContainerOffset() const;

    // Switching touch off while a finger is down ends the drag: the content stops following.
    void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return touchEnabled_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // Kept for the game's calls; drags stop at the bounds either way.
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    [[nodiscard]] bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    [[nodiscard]] bool isClippingToBounds() const { return clipping_; }

    // Children go into the container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void onExit() override;
    using Node::visit;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

    // The tag of the action that animates the container.
    static constexpr int kScrollActionTag = 0x5c011;

protected:
    ScrollView() = default;
    ~ScrollView() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded();
    [[nodiscard]] bool containsTouch(const Touch* touch) const;
    [[nodiscard]] Vec2 clampOffset(Vec2 offset) const;
    void stopAnimation();

    Node* container_ = nullptr;  // also a child; retained separately so setContainer can swap
    EventListenerTouchOneByOne* listener_ = nullptr;  // retained
    Size viewSize_;
    Direction direction_ = Direction::BOTH;
    bool touchEnabled_ = true;
    bool dragging_ = false;
    bool bounceable_ = true;
    bool clipping_ = true;
};

}  // namespace engine
