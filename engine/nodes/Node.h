#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Renderer;
class EventDispatcher;
class Touch;

// A node of the scene graph: a transform, a z-ordered list of retained children, and the
// actions and timers that run on it while it is in a running scene.
class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // --- hierarchy -------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    [[nodiscard]] Node* getChildByTag(int tag) const;
    [[nodiscard]] Node* getChildByName(const std::string& name) const;
    [[nodiscard]] const std::vector<Node*>& getChildren() const { return children_; }
    [[nodiscard]] std::size_t getChildrenCount() const { return children_.size(); }
    [[nodiscard]] Node* getParent() const { return parent_; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    // Children in draw order: local z, then the order they were added (or last reordered).
    void sortAllChildren();

    void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    [[nodiscard]] const std::string& getName() const { return name_; }

    // --- geometry --------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    [[nodiscard]] const Vec2& getAnchorPoint() const { return anchor_; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    [[nodiscard]] const Size& getContentSize() const { return contentSize_; }
    // When set, the position names the lower-left corner while the anchor remains the pivot for
    // scale and rotation (scenes and layers work this way).
    void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    [[nodiscard]] float getScale() const { return scaleX_; }
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }

    // Degrees, clockwise. Separate x and y angles skew the node.
    void setRotation(float degrees);
    void setRotationSkewX(float degrees);
    void setRotationSkewY(float degrees);
    [[nodiscard]] float getRotation() const { return rotationX_; }
    [[nodiscard]] float getRotationSkewX() const { return rotationX_; }
    [[nodiscard]] float getRotationSkewY() const { return rotationY_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    [[nodiscard]] bool isVisible() const { return visible_; }
    // An exact byte, never passed on to children.
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    [[nodiscard]] uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    [[nodiscard]] const Color3B& getColor() const { return color_; }

    // The node's own content rectangle under its own transform, in the parent's space.
    [[nodiscard]] Rect getBoundingBox() const;

    // --- spaces ----------------------------------------------------------------------------
    [[nodiscard]] AffineTransform getNodeToParentTransform() const;
    [[nodiscard]] AffineTransform getParentToNodeTransform() const;
    [[nodiscard]] AffineTransform getNodeToWorldTransform() const;
    [[nodiscard]] AffineTransform getWorldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- running state -----------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and listeners of this node and its subtree.
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const { return running_; }
    // Freezes this node's own actions, timers and listeners until resumed.
    virtual void pause();
    virtual void resume();
    [[nodiscard]] bool isPaused() const { return paused_; }

    // --- actions -----------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // --- timers ------------------------------------------------------------------------------
    // A key names the timer: scheduling a pending key again updates it.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- drawing -----------------------------------------------------------------------------
    // Draws this node and its subtree; `parentTransform` maps the parent's space to the target.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws into the render texture between its begin() and end(), with this node's own
    // transform as if its parent stood untransformed at the origin. Subclasses that override
    // the two-argument visit need `using Node::visit;` to keep this one callable.
    void visit();
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    [[nodiscard]] EventDispatcher* getEventDispatcher() const;

    // Plain unowned pointer for game bookkeeping.
    void setUserData(void* data) { userData_ = data; }
    [[nodiscard]] void* getUserData() const { return userData_; }

    // Walks the subtree (this first), in draw order.
    void forEachInTree(const std::function<void(Node*)>& fn);

    // For the engine: pauses/resumes this node and its subtree (a pushed-over scene).
    void pauseTree();
    void resumeTree();
    [[nodiscard]] bool isTreePaused() const { return treePaused_; }
    // Not running, paused itself, or inside a paused tree: actions, timers and listeners wait.
    [[nodiscard]] bool isFrozen() const { return !running_ || paused_ || treePaused_; }

protected:
    Node();
    ~Node() override;

    std::vector<Node*> children_;
    Node* parent_ = nullptr;

private:
    void insertChild(Node* child, int z);
    void applyPauseState();
    void treePausedFromParent(bool paused);
    void detachChild(std::size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = -1;
    std::string name_;
    bool running_ = false;
    bool paused_ = false;
    bool treePaused_ = false;
    bool childrenDirty_ = false;
    void* userData_ = nullptr;

    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
};

}  // namespace engine
