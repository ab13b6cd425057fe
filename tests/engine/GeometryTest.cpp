// Rectangles, node transforms, bounding boxes and conversions between spaces.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;

// --- Rect ------------------------------------------------------------------------------------

struct RectCase {
    const char* name;
    Rect a;
    Rect b;
    // Expected in both directions, since the loop also asks with the rectangles swapped.
    bool meets;
};

TEST(Rect, IntersectionIncludesEdges) {
    // Rectangles are x, y, width, height and count as closed: {0, 0, 10, 10} ends at x = 10 and
    // {10, 0, 5, 5} starts there, so they meet. Boxes without width or height follow the same
    // rule, which matters for nodes scaled to zero.
    const std::vector<RectCase> cases = {
        {"inside", {0, 0, 10, 10}, {2, 2, 1, 1}, true},
        {"identical", {0, 0, 10, 10}, {0, 0, 10, 10}, true},
        {"touching right edge", {0, 0, 10, 10}, {10, 0, 5, 5}, true},
        {"touching top edge", {0, 0, 10, 10}, {3, 10, 2, 2}, true},
        {"touching a corner", {0, 0, 10, 10}, {-5, -5, 5, 5}, true},
        {"zero-width box on the edge", {0, 0, 10, 10}, {10, 2, 0, 3}, true},
        {"zero-width box inside", {0, 0, 10, 10}, {4, 2, 0, 3}, true},
        {"point on the corner", {0, 0, 10, 10}, {10, 10, 0, 0}, true},
        {"just right of the edge", {0, 0, 10, 10}, {10.01f, 0, 5, 5}, false},
        {"just above", {0, 0, 10, 10}, {0, 10.5f, 10, 1}, false},
        {"point outside", {0, 0, 10, 10}, {5, 11, 0, 0}, false},
        {"zero-width box beside", {0, 0, 10, 10}, {-0.5f, 2, 0, 3}, false},
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.meets) << c.name;
        EXPECT_EQ(c.b.intersectsRect(c.a), c.meets) << c.name << " (swapped)";
    }
}

TEST(Rect, ContainsPointsOnItsEdges) {
    const Rect r(0, 0, 10, 10);
    // Each edge belongs to the rectangle, the far ones included, so (10, 10) is inside while
    // 10.001 on either axis is not.
    const std::vector<std::pair<Vec2, bool>> cases = {
        {{5, 5}, true},      {{0, 0}, true},         {{10, 10}, true},      {{10, 5}, true},
        {{5, 0}, true},      {{10.001f, 5}, false},  {{-0.001f, 0}, false}, {{5, 10.001f}, false},
        {{5, -0.01f}, false},
    };
    for (const auto& [point, inside] : cases) EXPECT_EQ(r.containsPoint(point), inside) << toString(point);
    // A zero-size rect still contains its own point.
    EXPECT_TRUE(Rect(3, 4, 0, 0).containsPoint({3, 4}));
}

TEST(Rect, UnionCoversBoth) {
    // x runs from min(0, 5) = 0 to max(2, 6) = 6 and y from min(0, -1) = -1 to max(2, 0) = 2,
    // which gives a width of 6 and a height of 3.
    expectNear(Rect(0, 0, 2, 2).unionWithRect(Rect(5, -1, 1, 1)), Rect(0, -1, 6, 3));
}

// --- Node transforms -----------------------------------------------------------------------

struct TransformCase {
    // The table below fills these fields by position, so a field added or moved here has to be
    // matched in its rows.
    const char* name;
    Size content;
    Vec2 anchor;
    Vec2 position;
    float scaleX = 1, scaleY = 1;
    float rotationX = 0, rotationY = 0;  // clockwise degrees; equal for a plain rotation
    // When set, the position names the node's lower left corner instead of its anchor point;
    // scaling still happens about the anchor.
    bool ignoreAnchor = false;
    Rect boundingBox;  // in the parent's space
    Vec2 local;        // a point of the node...
    Vec2 inParent;     // ...and where it lands in the parent
};

// The constants are for edges 100 long, the size used by the skewed and the 45 degree cases.
const float kSin30Half = 50.0f;       // 100 * sin 30
const float kCos30 = 86.6025403784f;  // 100 * cos 30
const float kDiag = 70.7106781187f;   // 100 * sin 45

// Angles are clockwise with y up. For "rotated 90 clockwise" the local point (100, 25) lies (50,
// 0) from the anchor, turns to (0, -50) and lands at (200, 250). With the anchor ignored and scale
// 2, position (50, 50) puts the anchor at (100, 100), so the box runs from 0 to 200. Boxes keep a
// positive size under negative scale: height 50 at scale -2 from y = 10 gives y = -90 and height
// 100.
const std::vector<TransformCase> kTransformCases = {
    {"anchor at the origin", {100, 50}, {0, 0}, {10, 20}, 1, 1, 0, 0, false, {10, 20, 100, 50}, {100, 50}, {110, 70}},
    {"anchor in the middle", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, 0, 0, false, {150, 275, 100, 50}, {0, 0},
     {150, 275}},
    {"rotated 90 clockwise", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, 90, 90, false, {175, 250, 50, 100},
     {100, 25}, {200, 250}},
    {"rotated 90 counter-clockwise", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, -90, -90, false,
     {175, 250, 50, 100}, {100, 25}, {200, 350}},
    {"rotated 180", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, 180, 180, false, {150, 275, 100, 50}, {0, 0},
     {250, 325}},
    {"rotated 45", {100, 100}, {0.5f, 0.5f}, {0, 0}, 1, 1, 45, 45, false, {-kDiag, -kDiag, 2 * kDiag, 2 * kDiag},
     {100, 50}, {kDiag / 2, -kDiag / 2}},
    {"skew x leans the vertical axis clockwise", {100, 100}, {0, 0}, {0, 0}, 1, 1, 30, 0, false,
     {0, 0, 100 + kSin30Half, kCos30}, {0, 100}, {kSin30Half, kCos30}},
    {"skew y turns the horizontal axis clockwise", {100, 100}, {0, 0}, {0, 0}, 1, 1, 0, 30, false,
     {0, -kSin30Half, kCos30, 100 + kSin30Half}, {100, 0}, {kCos30, -kSin30Half}},
    {"scaled 2 about a corner anchor", {100, 50}, {1, 0}, {100, 0}, 2, 2, 0, 0, false, {-100, 0, 200, 100}, {0, 0},
     {-100, 0}},
    {"scaled then rotated", {100, 50}, {0, 0}, {0, 0}, 2, 2, 90, 90, false, {0, -200, 100, 200}, {100, 0},
     {0, -200}},
    {"negative x scale mirrors about the anchor", {100, 50}, {0.5f, 0.5f}, {200, 300}, -1, 1, 0, 0, false,
     {150, 275, 100, 50}, {0, 0}, {250, 275}},
    {"negative y scale", {100, 50}, {0, 0}, {10, 10}, 1, -2, 0, 0, false, {10, -90, 100, 100}, {0, 50}, {10, -90}},
    {"zero scale collapses onto the position", {100, 50}, {0.5f, 0.5f}, {200, 300}, 0, 0, 0, 0, false,
     {200, 300, 0, 0}, {0, 0}, {200, 300}},
    {"ignore anchor: position names the corner", {100, 100}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, 0, true,
     {10, 20, 100, 100}, {0, 0}, {10, 20}},
    {"ignore anchor: still scales about the anchor", {100, 100}, {0.5f, 0.5f}, {50, 50}, 2, 2, 0, 0, true,
     {0, 0, 200, 200}, {50, 50}, {100, 100}},
};

// Builds the node without a parent. Rotation goes in as two separate skews, so the same code
// serves plain rotation, where both are equal, and the leaning cases.
Node* makeNode(const TransformCase& c) {
    Node* node = Node::create();
    node->setContentSize(c.content);
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotationSkewX(c.rotationX);
    node->setRotationSkewY(c.rotationY);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    return node;
}

class Transform : public EngineTest {};

TEST_F(Transform, BoundingBoxAndPointsInTheParent) {
    for (const TransformCase& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        Node* node = makeNode(c);
        expectNear(node->getBoundingBox(), c.boundingBox);
        expectNear(node->getNodeToParentTransform().apply(c.local), c.inParent);
        // Without a parent the world is the parent's space.
        expectNear(node->convertToWorldSpace(c.local), c.inParent);
    }
}

TEST_F(Transform, WorldAndNodeSpaceRoundTrip) {
    Scene* scene = runNewScene();
    Node* holder = Node::create();
    // Uneven scale above a rotated child produces shear, so the way back needs a full affine
    // inverse; undoing scale and angle separately would not do.
    holder->setPosition(40, 60);
    holder->setScale(0.5f, 1.5f);
    holder->setRotation(20);
    scene->addChild(holder);
    for (const TransformCase& c : kTransformCases) {
        // A node scaled to zero puts its points in one place, so there is no way back to test.
        if (c.scaleX == 0 || c.scaleY == 0) continue;
        SCOPED_TRACE(c.name);
        Node* node = makeNode(c);
        holder->addChild(node);
        // The last two points lie outside the nodes, since conversion is not limited to the
        // content area.
        for (Vec2 p : {Vec2(0, 0), c.local, Vec2(-13, 71), Vec2(250, -40)}) {
            // The tolerance is wider here because rounding adds up over two conversions through
            // two nodes.
            expectNear(node->convertToNodeSpace(node->convertToWorldSpace(p)), p, 2e-3f);
            // The AR variants measure from the anchor point instead of the corner. Here p is taken
            // as a world point and makes the trip the other way round.
            expectNear(node->convertToWorldSpaceAR(node->convertToNodeSpaceAR(p)), p, 2e-3f);
        }
        // Ties the two variants together: the anchor point, sent out by the plain one, is the
        // origin of the AR one.
        expectNear(node->convertToNodeSpaceAR(node->convertToWorldSpace(node->getAnchorPointInPoints())), {0, 0});
        node->removeFromParent();
    }
}

TEST_F(Transform, ZeroScaleConvertsToFiniteNumbers) {
    Node* node = Node::create();
    node->setContentSize({100, 100});
    node->setPosition(50, 50);
    node->setScale(0);
    // The transform has a determinant of zero, and dividing by it would give infinity or NaN. The
    // test asks only for finite numbers, not for particular ones.
    Vec2 p = node->convertToNodeSpace({70, 80});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << toString(p);
    // A zero-size box still meets rectangles it touches.
    EXPECT_TRUE(node->getBoundingBox().intersectsRect(Rect(50, 0, 10, 50)));
}

TEST_F(Transform, NestedParentsCompose) {
    Scene* scene = runNewScene();
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    parent->setRotation(90);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize({5, 5});
    child->setPosition(10, 0);
    parent->addChild(child);
    Node* grandchild = Node::create();
    grandchild->setPosition(0, 5);
    grandchild->setScaleX(-1);
    child->addChild(grandchild);

    // (10, 0) scaled 2 -> (20, 0), turned clockwise -> (0, -20), moved -> (100, 80).
    expectNear(child->convertToWorldSpace({0, 0}), {100, 80});
    // The grandchild's (3, 0): mirrored (-3, 0), in the child (-3, 5), in the parent (7, 5),
    // scaled (14, 10), turned (10, -14), moved (110, 86).
    expectNear(grandchild->convertToWorldSpace({3, 0}), {110, 86});
    expectNear(grandchild->convertToNodeSpace({110, 86}), {3, 0});
    // Between two nodes through the world.
    expectNear(child->convertToNodeSpace(grandchild->convertToWorldSpace({3, 0})), {-3, 5});
    // The bounding box stays in the parent's space and leaves the children out.
    expectNear(child->getBoundingBox(), Rect(10, 0, 5, 5));
}

TEST_F(Transform, ChangingAParentMovesTheChildInTheWorld) {
    Node* parent = Node::create();
    Node* child = Node::create();
    child->setPosition(10, 10);
    parent->addChild(child);
    // Asked once before the parent changes, so that a world transform kept from this call would
    // show up as a wrong answer below.
    expectNear(child->convertToWorldSpace({0, 0}), {10, 10});
    parent->setPosition(5, 0);
    expectNear(child->convertToWorldSpace({0, 0}), {15, 10});
    parent->setScale(3);
    // (1, 0) is (11, 10) in the parent, (33, 30) after the scale of 3 and (38, 30) after the move.
    expectNear(child->convertToWorldSpace({1, 0}), {38, 30});
}

TEST_F(Transform, FlippingASpriteMirrorsNeitherItsBoxNorItsChildren) {
    Texture2D* texture = Texture2D::createWithImage(solidImage(40, 20, 255, 0, 0));
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(100, 100);
    Node* child = Node::create();
    child->setPosition(30, 0);
    sprite->addChild(child);
    Rect before = sprite->getBoundingBox();
    // Taken before the flips. The sprite is 40 by 20 and centred on (100, 100), so its corner is
    // (80, 90) and the child at (30, 0) stands at (110, 90). If flipping mirrored children too, it
    // would land at (90, 110).
    Vec2 childBefore = child->convertToWorldSpace({0, 0});
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    expectNear(sprite->getBoundingBox(), before);
    expectNear(child->convertToWorldSpace({0, 0}), childBefore);
    expectNear(childBefore, {110, 90});
}

// --- layers and scenes ----------------------------------------------------------------------

class LayerSpace : public EngineTest {};

TEST_F(LayerSpace, SceneAndLayerAreWindowSizedAndCentred) {
    Scene* scene = runNewScene();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // The casts give both list entries the same type, which the braced list needs.
    for (Node* n : {static_cast<Node*>(scene), static_cast<Node*>(layer)}) {
        EXPECT_EQ(n->getContentSize(), Size(768, 1024));
        EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(n->getPosition(), Vec2(0, 0));
        // With the anchor ignored, position (0, 0) puts the corner in the window's corner, while
        // the centred anchor still makes scaling work about the middle.
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
    }
    expectNear(layer->convertToWorldSpace({123, 456}), {123, 456});
}

TEST_F(LayerSpace, VerticalScaleSqueezesAboutTheWindowCentre) {
    Scene* scene = runNewScene();
    Layer* layer = Layer::create();
    // Only y changes: y' = 512 + 0.8 * (y - 512), so 0 goes to 102.4, 1024 to 921.6, and 512
    // stays.
    layer->setScaleY(0.8f);
    scene->addChild(layer);
    expectNear(layer->convertToWorldSpace({384, 512}), {384, 512});
    expectNear(layer->convertToWorldSpace({384, 0}), {384, 102.4f});
    expectNear(layer->convertToWorldSpace({0, 1024}), {0, 921.6f});
    expectNear(layer->getBoundingBox(), Rect(0, 102.4f, 768, 819.2f));
    // The scene scaled as well (a banner makes room): both squeeze about the same centre.
    scene->setScale(0.9f);
    // The layer takes (0, 0) to (0, 102.4). The scene then gives x = 384 - 0.9 * 384 = 38.4 and y
    // = 512 - 0.9 * 409.6 = 143.36.
    expectNear(layer->convertToWorldSpace({0, 0}), {38.4f, 143.36f});
    expectNear(layer->convertToNodeSpace({38.4f, 143.36f}), {0, 0});
}

TEST(HarnessToView, LandsWhereATouchReachesTheNode) {
    // This test has its own harness instead of the fixture, because it installs a view of another
    // size.
    harness::Harness h;
    // A window half the design size, so view pixels and design units differ.
    GLView* view = GLView::createWithRect("half", Rect(0, 0, 384, 512));
    // Exact fit gives a factor of 384 / 768 = 0.5 across and 512 / 1024 = 0.5 down.
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
    Director::getInstance()->setOpenGLView(view);

    Scene* scene = runNewScene();
    scene->setScale(0.9f);
    Layer* layer = Layer::create();
    layer->setScaleY(0.8f);
    scene->addChild(layer);
    Node* target = Node::create();
    target->setContentSize({100, 60});
    target->setAnchorPoint({0.5f, 0.5f});
    target->setPosition(500, 300);
    target->setRotation(30);
    // An uneven, mirrored scale on a rotated node below two scaled ancestors: a conversion that
    // skips a level or a sign misses the points checked below.
    target->setScale(1.5f, -0.7f);
    layer->addChild(target);

    // The layer's origin: (0, 102.4) in the scene, (38.4, 143.36) in the world; half of it in
    // the window, y down.
    expectNear(h.toView(layer, {0, 0}), {19.2f, 440.32f});

    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    // Returning true claims the touch. Without that the moved and ended callbacks would not be
    // called and seen would hold one point instead of three.
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        seen.push_back(target->convertTouchToNodeSpace(touch));
        return true;
    };
    listener->onTouchMoved = [&](Touch* touch, Event*) { seen.push_back(target->convertTouchToNodeSpace(touch)); };
    listener->onTouchEnded = [&](Touch* touch, Event*) { seen.push_back(target->convertTouchToNodeSpace(touch)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);

    // The harness turns a point of the node into view coordinates, and the listener turns the
    // touch back into node space, so each recorded point must equal the one passed in.
    h.touchDown(target, {10, 20});
    h.touchMove(target, {90, 5});
    h.touchUp(target, {50, 30});
    ASSERT_EQ(seen.size(), 3u);
    // The tolerance is looser than elsewhere, since the point has gone out to half-size view
    // coordinates and back.
    expectNear(seen[0], {10, 20}, 0.01f);
    expectNear(seen[1], {90, 5}, 0.01f);
    expectNear(seen[2], {50, 30}, 0.01f);
}

}  // namespace
