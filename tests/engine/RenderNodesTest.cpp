// Clipping nodes and bar progress timers, drawn by the software renderer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/ProgressActions.h"
#include "engine/render/ProgressTimer.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

using namespace rendertest;

const Colour kRed{255, 0, 0};
const Colour kGreen{0, 255, 0};

// --- clipping nodes ---------------------------------------------------------------------------

// A 16 x 16 stencil in three bands of alpha: 0 (x 0..5), 10 (x 6..10) and 200 (x 11..15).
Sprite* bandedStencil() {
    // All four channels carry the same value, so each texel is already premultiplied white at that
    // alpha.
    Texture2D* texture = Texture2D::createWithImage(patternImage(16, 16, [](int x, int) -> uint32_t {
        uint8_t a = x < 6 ? 0 : x < 11 ? 10 : 200;
        return packARGB(a, a, a, a);
    }));
    // With its corner at 16, 16 the bands land on screen at x 16..21, 22..26 and 27..31, and on
    // rows 16..31.
    return placed(Sprite::createWithTexture(texture), 16, 16);
}

TEST_F(RenderTest, ClippingNodesShowContentByStencilAlphaThresholdAndInversion) {
    struct Case {
        float threshold;
        bool inverted;
        bool shows[4];  // band 0, band 1, band 2, outside the stencil quad
    };
    // A texel passes when its alpha is strictly above the threshold: at 0 the band of alpha 0
    // still fails while 10 passes, and at 0.5 (about 127 of 255) only 200 passes. A threshold of 1
    // turns the alpha test off rather than rejecting everything. Inversion flips each answer,
    // including the one outside the quad.
    const Case cases[] = {
        {0, false, {false, true, true, false}},
        {0.5f, false, {false, false, true, false}},
        {1, false, {true, true, true, false}},  // whole quads, transparent texels included
        {0, true, {true, false, false, true}},
        {0.5f, true, {true, true, false, true}},
        {1, true, {false, false, false, true}},
    };
    // Less the stencil's offset of 16, the first three probes are texels 2, 8 and 14, one in each
    // band; 8 lies left of the quad. Row 24 crosses the quad.
    const int probeX[4] = {18, 24, 30, 8};
    const uint32_t green = premultiplied(kGreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "threshold " << c.threshold << " inverted " << c.inverted);
        Scene* scene = Scene::create();
        ClippingNode* clip = ClippingNode::create(bandedStencil());
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        // The content fills the whole target, so a black pixel can only come from clipping.
        clip->addChild(placed(solidSprite(64, 64, kGreen), 0, 0));
        scene->addChild(clip);
        SoftwareRenderer r(64, 64);
        r.renderScene(scene);
        for (int i = 0; i < 4; ++i) EXPECT_GL_PIXEL(r.surface(), probeX[i], 24, c.shows[i] ? green : kBlack) << i;
        EXPECT_GL_PIXEL(r.surface(), 24, 40, c.inverted ? green : kBlack);  // above the stencil
    }
}

TEST_F(RenderTest, ClippingNodesFollowTheirTransformAndNest) {
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setScale(2);
    scene->addChild(parent);
    ClippingNode* outer = ClippingNode::create(placed(solidSprite(8, 8, kRed), 4, 4));  // screen 8..24
    outer->setAlphaThreshold(0);
    parent->addChild(outer);
    outer->addChild(placed(solidSprite(32, 32, kGreen), 0, 0));
    // Inside it, a second one whose stencil covers x 6..30 on screen but only the outer's part shows.
    ClippingNode* inner = ClippingNode::create(placed(solidSprite(12, 2, kRed), 3, 10));
    // The stencil's node-space y 10..12 doubles to 20..24 on screen. A threshold of 0 is enough
    // for both stencils, as their sprites are opaque.
    inner->setAlphaThreshold(0);
    outer->addChild(inner);
    // Red fills all 64 x 64 pixels, so it marks exactly where both stencils pass, while green
    // marks the outer one alone.
    Sprite* innerContent = placed(solidSprite(32, 32, kRed), 0, 0);
    inner->addChild(innerContent);

    SoftwareRenderer r(64, 64);
    r.renderScene(scene);
    const uint32_t green = premultiplied(kGreen), red = premultiplied(kRed);
    // The edges are half-open: the outer stencil's 8..24 includes pixels 8 and 23 but not 7 or 24.
    EXPECT_GL_PIXEL(r.surface(), 8, 8, green);
    EXPECT_GL_PIXEL(r.surface(), 23, 15, green);
    EXPECT_GL_PIXEL(r.surface(), 7, 8, kBlack);
    EXPECT_GL_PIXEL(r.surface(), 24, 8, kBlack);
    EXPECT_GL_PIXEL(r.surface(), 8, 21, red);    // inner band: y 20..24 on screen, inside the outer
    EXPECT_GL_PIXEL(r.surface(), 23, 23, red);
    EXPECT_GL_PIXEL(r.surface(), 6, 21, kBlack);  // inner stencil, but outside the outer one
    EXPECT_GL_PIXEL(r.surface(), 26, 21, kBlack);
    EXPECT_GL_PIXEL(r.surface(), 16, 19, green);  // outer only

    // Drawing after a clipping node is not clipped.
    scene->addChild(placed(solidSprite(4, 4, kRed), 40, 40));
    // The new sprite lies outside both stencils, so clip state left over from the nested nodes
    // would keep it black.
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 41, 41, red);
}

TEST_F(RenderTest, ClippingNodeThresholdsOutsideTheUnitRangeAreClampedWithALogLine) {
    ClippingNode* clip = ClippingNode::create();
    // Emptying the log first lets the count below cover just the three setter calls, each of which
    // must log once.
    h().clearObserved();
    clip->setAlphaThreshold(2);
    EXPECT_EQ(clip->getAlphaThreshold(), 1);
    clip->setAlphaThreshold(-1);
    EXPECT_EQ(clip->getAlphaThreshold(), 0);
    // NaN compares false with every bound, so it needs its own outcome: it ends at 1, which means
    // no alpha test.
    clip->setAlphaThreshold(std::nanf(""));
    EXPECT_EQ(clip->getAlphaThreshold(), 1);
    EXPECT_EQ(h().observedTexts("enginelog").size(), 3u);
    // Without a stencil nothing shows, unless inverted.
    clip->addChild(placed(solidSprite(4, 4, kRed), 0, 0));
    Scene* scene = Scene::create();
    scene->addChild(clip);
    SoftwareRenderer r(64, 64);
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 1, 1, kBlack);
    clip->setInverted(true);
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 1, 1, premultiplied(kRed));
}

// --- progress timers --------------------------------------------------------------------------

// 16 x 32: the top half of the image red, the bottom half green.
Sprite* twoToneSprite() {
    // Image rows run from the top down, but node space has y up, so green ends up at node y 0..15.
    const uint32_t red = premultiplied(kRed), green = premultiplied(kGreen);
    return Sprite::createWithTexture(
        Texture2D::createWithImage(patternImage(16, 32, [=](int, int y) { return y < 16 ? red : green; })));
}

TEST_F(RenderTest, BarProgressTimersShowThePartTheirMidpointRateAndPercentageGive) {
    struct Case {
        Vec2 midpoint, rate;
        float percentage;
        bool flipY;
        Rect shown;  // node space
    };
    // On each axis the shown length is size * (1 - rate + rate * percentage / 100), and it starts
    // at midpoint * (size - shown length). For midpoint 0.5, 0.5, rate 1, 1 and 50%, that gives 8
    // x 16, starting at 0.5 * (16 - 8) = 4 and 0.5 * (32 - 16) = 8. An axis with rate 0 stays
    // whole, so its midpoint has no effect.
    const Case cases[] = {
        {{0, 0}, {0, 1}, 25, false, {0, 0, 16, 8}},  // fills from the bottom up
        {{0, 0}, {0, 1}, 75, false, {0, 0, 16, 24}},
        {{0, 1}, {1, 0}, 50, false, {0, 0, 8, 32}},  // from the left
        {{1, 0}, {1, 0}, 50, false, {8, 0, 8, 32}},  // from the right
        {{0.5f, 0.5f}, {1, 1}, 50, false, {4, 8, 8, 16}},
        {{0, 0}, {0, 1}, 0, false, {0, 0, 16, 0}},
        {{0, 0}, {0, 1}, 100, false, {0, 0, 16, 32}},
        {{0.5f, 0.5f}, {0, 0}, 30, false, {0, 0, 16, 32}},  // no rate: always whole
        {{0, 0}, {0, 1}, 25, true, {0, 0, 16, 8}},          // flipped: the image's top shows at the bottom
    };
    const uint32_t red = premultiplied(kRed), green = premultiplied(kGreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "midpoint " << toString(c.midpoint) << " rate " << toString(c.rate)
                                          << " " << c.percentage << "% flipY " << c.flipY);
        Sprite* sprite = twoToneSprite();
        sprite->setFlippedY(c.flipY);
        ProgressTimer* timer = ProgressTimer::create(sprite);
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        // Anchoring at the corner makes node point x, y fall on screen at 8 + x, 8 + y, which the
        // pixel loop relies on.
        timer->setAnchorPoint(Vec2::ZERO);
        timer->setPosition(8, 8);
        enginetest::expectNear(timer->getShownRect(), c.shown);

        Scene* scene = Scene::create();
        scene->addChild(timer);
        SoftwareRenderer r(64, 64);
        r.renderScene(scene);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Pixels are judged at their centres. The expected rects have whole-number edges,
                // so no centre falls on one, and the empty rect at 0% contains none.
                float cx = x + 0.5f, cy = y + 0.5f;
                bool in = cx > c.shown.getMinX() && cx < c.shown.getMaxX() && cy > c.shown.getMinY() &&
                          cy < c.shown.getMaxY();
                bool lowerHalfOfPicture = y < 16;
                // A flip swaps the halves: at 25% with flipY, node rows 0..7 must be red instead
                // of green.
                uint32_t want = !in ? kBlack : (lowerHalfOfPicture != c.flipY ? green : red);
                EXPECT_GL_PIXEL(r.surface(), 8 + x, 8 + y, want);
            }
        }
    }
}

TEST_F(RenderTest, ProgressActionsMoveThePercentageAndEndExactly) {
    Scene* scene = runNewScene();
    ProgressTimer* timer = ProgressTimer::create(twoToneSprite());
    scene->addChild(timer);
    timer->runAction(ProgressFromTo::create(1, 20, 80));
    // The steps reach about half of the one-second action, and 50 is halfway from 20 to 80. The
    // tolerance absorbs a frame or so of timing.
    h().step(31);
    EXPECT_NEAR(timer->getPercentage(), 50, 2);
    // Running past the end must leave exactly the target, with no interpolation error.
    h().run(1);
    EXPECT_EQ(timer->getPercentage(), 80);

    // No start value is given, so it begins at the current 80; halfway to 10 is 45.
    timer->runAction(ProgressTo::create(0.5f, 10));
    h().step(16);
    EXPECT_NEAR(timer->getPercentage(), 45, 3);
    h().run(0.5f);
    EXPECT_EQ(timer->getPercentage(), 10);

    // Percentages are clamped; a progress action on another kind of node only logs.
    timer->setPercentage(140);
    EXPECT_EQ(timer->getPercentage(), 100);
    // Cleared so that the log line checked below must come from the misplaced action.
    h().clearObserved();
    Sprite* notATimer = twoToneSprite();
    scene->addChild(notATimer);
    notATimer->runAction(ProgressTo::create(0.1f, 50));
    h().run(0.2f);
    EXPECT_FALSE(h().observedTexts("enginelog").empty());
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(RenderTest, FadingAProgressTimerChangesWhatItDraws) {
    Scene* scene = runNewScene();
    ProgressTimer* timer = ProgressTimer::create(twoToneSprite());
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({0, 1});
    timer->setPercentage(100);
    timer->setAnchorPoint(Vec2::ZERO);
    scene->addChild(timer);
    SoftwareRenderer r(64, 64);
    timer->runAction(FadeTo::create(1, 0));
    h().step(31);
    // The opacity is read back so that the pixel check doesn't depend on exact frame timing; the
    // bounds only confirm that the fade is near its middle.
    const uint8_t opacity = timer->getOpacity();
    EXPECT_GT(opacity, 100);
    EXPECT_LT(opacity, 155);
    r.renderScene(scene);
    // This pixel is in the green half. Premultiplied green at this opacity over opaque black keeps
    // alpha at 255 and leaves green equal to the opacity.
    EXPECT_GL_PIXEL(r.surface(), 4, 4, packARGB(255, 0, opacity, 0));
    h().run(1);
    // The counter is reset to cover the second frame alone. A black pixel would also result from
    // drawing a transparent quad; a count of zero shows that it was skipped.
    r.resetStats();
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 4, 4, kBlack);
    EXPECT_EQ(r.stats().quadsDrawn, 0u);
}

}  // namespace
