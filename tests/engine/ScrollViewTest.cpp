// Scroll views: drags bounded to the content, the touch switch mid-drag, animated offsets,
// touches shared with the layer's own listener, and the clip rectangle under a squeezed parent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

using namespace enginetest;
using Dir = ScrollView::Direction;

// Records clip pushes and pops in order with the quads drawn between them.
class ClipRecorder : public RecordingRenderer {
public:
    void pushClipRect(const Rect& rect) override {
        clips.push_back(rect);
        events.push_back("clip");
    }
    void popClip() override { events.push_back("pop"); }
    void drawQuad(const DrawQuad& quad) override {
        RecordingRenderer::drawQuad(quad);
        events.push_back("quad");
    }
    std::vector<Rect> clips;
    std::vector<std::string> events;
};

class ScrollViews : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runNewScene();
        layer = Layer::create();
        scene->addChild(layer);
        view = ScrollView::create(Size(300, 200));
        view->setContentSize(Size(1000, 600));
        view->setAnchorPoint(Vec2::ZERO);
        view->setPosition(100, 100);
        layer->addChild(view);
    }
    // A drag in the view's own space, one frame per event.
    void dragBy(Vec2 from, Vec2 by) { h().drag(view, from, from + by, 10); }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
    ScrollView* view = nullptr;
};

TEST_F(ScrollViews, ContentSizeIsTheContainersAndChildrenGoIntoIt) {
    Sprite* item = Sprite::create();
    view->addChild(item, 1, 77);
    EXPECT_EQ(item->getParent(), view->getContainer());
    EXPECT_EQ(view->getContainer()->getChildByTag(77), item);
    EXPECT_EQ(view->getContentSize(), Size(1000, 600));
    EXPECT_EQ(view->getContainer()->getContentSize(), Size(1000, 600));
    // Through a plain node pointer the view is the node's size, so its box is the window.
    EXPECT_EQ(static_cast<Node*>(view)->getContentSize(), Size(300, 200));
    EXPECT_EQ(view->getBoundingBox(), Rect(100, 100, 300, 200));
    view->removeChild(item);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(view->getChildrenCount(), 1u) << "the container itself stays";
}

TEST_F(ScrollViews, DragsStopAtBothEndsOfTheContent) {
    struct Case {
        Dir direction;
        Vec2 farEnd;  // content (1000, 600) in a (300, 200) view
    } cases[] = {
        {Dir::HORIZONTAL, {-700, 0}},
        {Dir::VERTICAL, {0, -400}},
        {Dir::BOTH, {-700, -400}},
    };
    for (const Case& c : cases) {
        view->setContentOffset(Vec2::ZERO);
        view->setDirection(c.direction);
        dragBy({150, 100}, {-30, -20});
        expectNear(view->getContentOffset(),
                   {c.farEnd.x != 0 ? -30.0f : 0.0f, c.farEnd.y != 0 ? -20.0f : 0.0f});
        dragBy({290, 190}, {-2000, -2000});
        expectNear(view->getContentOffset(), c.farEnd);
        dragBy({10, 10}, {3000, 3000});
        expectNear(view->getContentOffset(), Vec2::ZERO);
    }
}

TEST_F(ScrollViews, ContentSmallerThanTheViewDoesNotMove) {
    view->setContentSize(Size(200, 100));
    view->setDirection(Dir::BOTH);
    dragBy({150, 100}, {-80, 60});
    expectNear(view->getContentOffset(), Vec2::ZERO);
    expectNear(view->minContainerOffset(), Vec2::ZERO);
}

TEST_F(ScrollViews, OnlyATouchThatStartsInsideTheViewDrags) {
    view->setDirection(Dir::HORIZONTAL);
    dragBy({-20, 100}, {-100, 0});  // starts left of the view
    expectNear(view->getContentOffset(), Vec2::ZERO);
    dragBy({150, 250}, {-100, 0});  // above it
    expectNear(view->getContentOffset(), Vec2::ZERO);
    view->setVisible(false);
    dragBy({150, 100}, {-100, 0});
    expectNear(view->getContentOffset(), Vec2::ZERO);  // a hidden view does not scroll
}

TEST_F(ScrollViews, TouchSwitchedOffMidDragStopsFollowing) {
    view->setDirection(Dir::HORIZONTAL);
    h().touchDown(view, {200, 100});
    h().touchMove(view, {150, 100});
    expectNear(view->getContentOffset(), {-50, 0});
    EXPECT_TRUE(view->isDragging());

    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    h().touchMove(view, {100, 100});
    expectNear(view->getContentOffset(), {-50, 0});
    // Switching back on does not pick up the finger already down.
    view->setTouchEnabled(true);
    h().touchMove(view, {50, 100});
    expectNear(view->getContentOffset(), {-50, 0});
    h().touchUp(view, {50, 100});

    dragBy({200, 100}, {-40, 0});
    expectNear(view->getContentOffset(), {-90, 0});  // the next touch drags again

    view->setTouchEnabled(false);
    dragBy({200, 100}, {-40, 0});
    expectNear(view->getContentOffset(), {-90, 0});  // a touch that begins while off never drags
}

TEST_F(ScrollViews, AnimatedOffsetReachesItsEndExactly) {
    view->setContentOffset({-700, 0});
    view->setContentOffsetInDuration(Vec2::ZERO, 1.0f);
    h().run(0.5f);
    float midway = view->getContentOffset().x;
    EXPECT_GT(midway, -700);
    EXPECT_LT(midway, 0);
    h().run(0.6f);
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    h().run(0.5f);
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);

    // Animated through the plain setter: not there at once, there after a short slide.
    view->setContentOffset({-300, -100}, true);
    h().step();
    EXPECT_NE(view->getContentOffset(), Vec2(-300, -100));
    EXPECT_NE(view->getContentOffset(), Vec2::ZERO);
    h().run(0.5f);
    EXPECT_EQ(view->getContentOffset(), Vec2(-300, -100));
}

TEST_F(ScrollViews, OffsetSetAtOnceWinsOverARunningAnimation) {
    view->setContentOffsetInDuration({-600, 0}, 1.0f);
    h().run(0.3f);
    // Set at once the offset is taken as given, even past the content's end.
    view->setContentOffset({-1717, 0});
    h().run(1.0f);
    EXPECT_EQ(view->getContentOffset(), Vec2(-1717, 0));
    // A zero duration is at once too.
    view->setContentOffsetInDuration({-5, 0}, 0);
    EXPECT_EQ(view->getContentOffset(), Vec2(-5, 0));
}

TEST_F(ScrollViews, PausedViewFreezesItsAnimation) {
    view->setContentOffsetInDuration({-700, 0}, 1.0f);
    h().run(0.25f);
    Vec2 at = view->getContentOffset();
    layer->pauseTree();
    h().run(1.0f);
    EXPECT_EQ(view->getContentOffset(), at);
    layer->resumeTree();
    h().run(1.0f);
    EXPECT_EQ(view->getContentOffset(), Vec2(-700, 0));
}

TEST_F(ScrollViews, TheLayerStillSeesEveryTouch) {
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        seen.push_back("began " + toString(layer->convertTouchToNodeSpace(touch)));
        return true;
    };
    listener->onTouchMoved = [&](Touch*, Event*) { seen.push_back("moved"); };
    listener->onTouchEnded = [&](Touch*, Event*) { seen.push_back("ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    view->setDirection(Dir::HORIZONTAL);

    h().tap(view, {150, 100});
    EXPECT_EQ(seen, (std::vector<std::string>{"began (250.00, 200.00)", "ended"}));

    seen.clear();
    dragBy({150, 100}, {-50, 0});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "began (250.00, 200.00)");
    EXPECT_EQ(seen.back(), "ended");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "moved"), 10);
    expectNear(view->getContentOffset(), {-50, 0});  // and the view scrolled as well
}

TEST_F(ScrollViews, ListenerComesAndGoesWithTheRunningState) {
    std::size_t withView = dispatcher()->listenerCount();
    view->retain();
    view->removeFromParentAndCleanup(false);
    EXPECT_EQ(dispatcher()->listenerCount(), withView - 1);
    layer->addChild(view);
    view->release();
    EXPECT_EQ(dispatcher()->listenerCount(), withView);
    view->setDirection(Dir::HORIZONTAL);
    dragBy({200, 100}, {-60, 0});
    expectNear(view->getContentOffset(), {-60, 0});
}

TEST_F(ScrollViews, ClipIsTheViewBoxOnScreenUnderASqueezedParent) {
    // The tall-screen squeeze: the scene scaled 0.8 vertically about the window centre.
    scene->setScaleY(0.8f);
    view->addChild(Sprite::createWithTexture(Texture2D::createWithImage(solidImage(4, 4, 9, 9, 9))));
    ClipRecorder renderer;
    scene->visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.clips.size(), 1u);
    // y 100..300 about 512: 512 - 412 * 0.8 = 182.4 to 512 - 212 * 0.8 = 342.4.
    expectNear(renderer.clips[0], Rect(100, 182.4f, 300, 160));
    EXPECT_EQ(renderer.events, (std::vector<std::string>{"clip", "quad", "pop"}));

    // Drags follow the finger in the view's own space under the same squeeze.
    view->setDirection(Dir::VERTICAL);
    dragBy({150, 100}, {0, -100});
    expectNear(view->getContentOffset(), {0, -100}, 1e-2f);
}

// The same squeeze in pixels: content far larger than the view, scrolled so it overhangs every
// edge, shows only inside the view's box on screen, and the layer's own drawing is untouched.
TEST_F(ScrollViews, DrawsOnlyInsideItsBoxOnScreenUnderALayerSqueeze) {
    layer->setScaleY(0.8f);
    Sprite* backdrop = Sprite::createWithTexture(Texture2D::createWithImage(solidImage(8, 8, 0, 0, 255)));
    backdrop->setAnchorPoint(Vec2::ZERO);
    backdrop->setPosition(600, 100);  // beside the view, in the layer
    layer->addChild(backdrop);
    Sprite* content = Sprite::createWithTexture(Texture2D::createWithImage(solidImage(1000, 600, 255, 255, 255)));
    content->setAnchorPoint(Vec2::ZERO);
    view->addChild(content);
    view->setContentOffset({-50, -30});

    SoftwareRenderer renderer(768, 1024);
    renderer.renderScene(scene);
    const Image& out = renderer.surface();
    const uint32_t white = 0xffffffffu, black = 0xff000000u;
    // x 100..400 as placed; y 100..300 about the centre 512: 182.4 to 342.4.
    struct Probe {
        int x, y;
        uint32_t want;
    } probes[] = {
        {100, 250, white}, {399, 250, white}, {250, 184, white}, {250, 340, white},
        {99, 250, black},  {400, 250, black}, {250, 180, black}, {250, 344, black},
        {250, 100, black}, {250, 500, black},  // where an unclipped content would reach
        {602, 185, 0xff0000ffu},               // the layer's own sprite: 512 + (102 - 512) * 0.8
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(rendertest::pixelNear(rendertest::glPixel(out, p.x, p.y), p.want)) << p.x << "," << p.y;
}

TEST_F(ScrollViews, ClipFollowsAScaledAndMovedParentIntoARenderTarget) {
    Node* panel = Node::create();
    panel->setPosition(40, 60);
    panel->setScale(0.5f, 2.0f);
    view->retain();
    view->removeFromParent();
    panel->addChild(view);
    view->release();
    layer->addChild(panel);
    view->setClippingToBounds(true);
    ClipRecorder renderer;
    // Visited on its own, as a render texture does: the panel's parent counts as untransformed.
    panel->visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.clips.size(), 1u);
    expectNear(renderer.clips[0], Rect(40 + 100 * 0.5f, 60 + 100 * 2.0f, 150, 400));

    view->setClippingToBounds(false);
    ClipRecorder unclipped;
    panel->visit(unclipped, AffineTransform::IDENTITY);
    EXPECT_TRUE(unclipped.clips.empty());
}

}  // namespace
