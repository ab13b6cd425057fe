// The software renderer: where sprites land, how they are filtered, tinted and blended, what
// is skipped, clip rectangles, and the render hook of the frame.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/render/ClippingNode.h"
#include "engine/render/SoftwareRenderer.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

using namespace rendertest;

const Colour kRed{255, 0, 0};
const Colour kGreen{0, 255, 0};
const Colour kBlue{0, 0, 255};
const Colour kWhite{255, 255, 255};

TEST_F(RenderTest, SpritesLandInGlSpaceWithYUp) {
    SoftwareRenderer r(64, 64);
    r.clear(kBlack);
    placed(solidSprite(8, 4, kRed), 10, 20)->visit(r, AffineTransform::IDENTITY);
    const Image& out = r.surface();
    const uint32_t red = premultiplied(kRed);
    EXPECT_GL_PIXEL(out, 10, 20, red);
    EXPECT_GL_PIXEL(out, 17, 23, red);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{9, 20}, {18, 20}, {10, 19}, {10, 24}})
        EXPECT_GL_PIXEL(out, x, y, kBlack);
    // The first row of the surface is the top of the picture.
    EXPECT_EQ(out.at(10, 63 - 20), red);
}

TEST_F(RenderTest, TextureOrientationAndFlips) {
    // Top row red, green; bottom row blue, white (rows of an image run top-down).
    const uint32_t red = premultiplied(kRed), green = premultiplied(kGreen), blue = premultiplied(kBlue),
                   white = premultiplied(kWhite);
    Texture2D* texture = Texture2D::createWithImage(patternImage(2, 2, [&](int x, int y) {
        return y == 0 ? (x == 0 ? red : green) : (x == 0 ? blue : white);
    }));
    struct Case {
        bool flipX, flipY;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, red, green, blue, white},
        {true, false, green, red, white, blue},
        {false, true, blue, white, red, green},
        {true, true, white, blue, green, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        SoftwareRenderer r(64, 64);
        r.clear(kBlack);
        Sprite* sprite = placed(Sprite::createWithTexture(texture), 16, 16);
        sprite->setScale(8);  // 16 x 16, each texel 8 x 8
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->visit(r, AffineTransform::IDENTITY);
        EXPECT_GL_PIXEL(r.surface(), 17, 30, c.topLeft);
        EXPECT_GL_PIXEL(r.surface(), 30, 30, c.topRight);
        EXPECT_GL_PIXEL(r.surface(), 17, 17, c.bottomLeft);
        EXPECT_GL_PIXEL(r.surface(), 30, 17, c.bottomRight);
    }
}

// Every pixel well inside the transformed quad shows the texel under it; every pixel well
// outside stays background. The expectation comes from the node's own inverse transform.
TEST_F(RenderTest, RotatedAndScaledSpritesCoverExactlyTheirQuad) {
    const uint32_t red = premultiplied(kRed), green = premultiplied(kGreen);
    Texture2D* texture = Texture2D::createWithImage(patternImage(16, 8, [&](int x, int) { return x < 8 ? red : green; }));
    struct Case {
        float rotation, scaleX, scaleY;
    };
    const Case cases[] = {{30, 1.5f, 1.5f}, {90, 2, 1}, {-45, 1, 2.5f}, {0, -1.5f, 1}, {180, 1.25f, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation << " scale " << c.scaleX << "," << c.scaleY);
        SoftwareRenderer r(64, 64);
        r.clear(kBlack);
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(32, 32);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->visit(r, AffineTransform::IDENTITY);
        const AffineTransform toLocal = sprite->getNodeToParentTransform().inverse();
        int inside = 0, outside = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                Vec2 l = toLocal.apply(Vec2(x + 0.5f, y + 0.5f));
                const float margin = 1.5f / std::min(std::fabs(c.scaleX), std::fabs(c.scaleY));
                bool in = l.x > margin && l.x < 16 - margin && l.y > margin && l.y < 8 - margin &&
                          std::fabs(l.x - 8) > margin;
                bool out = l.x < -margin || l.x > 16 + margin || l.y < -margin || l.y > 8 + margin;
                if (in) {
                    ++inside;
                    EXPECT_GL_PIXEL(r.surface(), x, y, l.x < 8 ? red : green);
                } else if (out) {
                    ++outside;
                    EXPECT_GL_PIXEL(r.surface(), x, y, kBlack);
                }
            }
        }
        EXPECT_GT(inside, 60);
        EXPECT_GT(outside, 2000);
    }
}

// Whole- and half-pixel translations (an odd-sized sprite centred on a whole position) are
// copied texel for texel, without a blur, starting at the pixel GL's fill rule picks; mirrored
// sprites too.
TEST_F(RenderTest, PixelAlignedSpritesAreCopiedUnfiltered) {
    auto texel = [](int x, int y) { return packARGB(255, uint8_t(40 * x), uint8_t(40 * y), uint8_t(x * 5 + y)); };
    Texture2D* texture = Texture2D::createWithImage(patternImage(5, 5, texel));
    for (bool flipped : {false, true}) {
        for (Vec2 anchorAt : {Vec2(10, 10), Vec2(10.5f, 10.5f)}) {
            SCOPED_TRACE(::testing::Message() << toString(anchorAt) << (flipped ? " flipped" : ""));
            SoftwareRenderer r(64, 64);
            r.clear(kBlack);
            Sprite* sprite = Sprite::createWithTexture(texture);  // anchored at its centre
            sprite->setPosition(anchorAt);
            sprite->setFlippedX(flipped);
            sprite->visit(r, AffineTransform::IDENTITY);
            // Left edge at 7.5 or 8: the first covered pixel is 7 or 8 (centre on or right of the edge).
            const int left = anchorAt.x == 10 ? 7 : 8;
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i)
                    EXPECT_EQ(glPixel(r.surface(), left + i, left + j), texel(flipped ? 4 - i : i, 4 - j))
                        << i << "," << j;
            EXPECT_EQ(glPixel(r.surface(), left - 1, left), kBlack);
            EXPECT_EQ(glPixel(r.surface(), left + 5, left), kBlack);
            EXPECT_EQ(glPixel(r.surface(), left, left - 1), kBlack);
            EXPECT_EQ(glPixel(r.surface(), left, left + 5), kBlack);
        }
    }
}

// GL with premultiplied textures: the source is texel x tint (colour only) x opacity (all four
// channels), blended over the destination.
TEST_F(RenderTest, TintAndOpacityScaleTheSourceAsGlWould) {
    struct Case {
        Colour texel;
        Color3B tint;
        uint8_t opacity;
    };
    const Case cases[] = {
        {{200, 100, 50, 255}, {255, 255, 255}, 255}, {{200, 100, 50, 255}, {255, 128, 0}, 255},
        {{200, 100, 50, 128}, {255, 255, 255}, 128}, {{200, 100, 50, 128}, {0, 255, 128}, 200},
        {{255, 255, 255, 255}, {10, 20, 30}, 64},
    };
    const Colour background{20, 60, 100, 255};
    for (const Case& c : cases) {
        for (bool filtered : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "tint " << int(c.tint.r) << "," << int(c.tint.g) << ","
                                              << int(c.tint.b) << " opacity " << int(c.opacity) << " filtered "
                                              << filtered);
            SoftwareRenderer r(64, 64);
            r.clear(premultiplied(background));
            Sprite* sprite = solidSprite(8, 8, c.texel);
            sprite->setPosition(32, 32);
            if (filtered) sprite->setScale(1.7f);
            sprite->setColor(c.tint);
            sprite->setOpacity(c.opacity);
            sprite->visit(r, AffineTransform::IDENTITY);

            const Premul s0 = Premul::of(c.texel), d = Premul::of(background);
            const double o = c.opacity / 255.0;
            Premul s{s0.a * o, s0.r * c.tint.r / 255 * o, s0.g * c.tint.g / 255 * o, s0.b * c.tint.b / 255 * o};
            Premul want{s.a + d.a * (1 - s.a), s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a)};
            EXPECT_GL_PIXEL(r.surface(), 32, 32, want.pack());
        }
    }
}

// Each blend function gives GL's result on premultiplied colour: the source factor multiplies
// the premultiplied texel as it stands, so (src alpha, ...) weighs it by its alpha a second
// time. Every way a quad can be drawn is tried: copied, scaled, rotated (where GL touches only
// the quad's own pixels, so the corners of its box keep the destination) and under a stencil.
TEST_F(RenderTest, BlendFunctionsFollowGlOnPremultipliedColour) {
    using F = BlendFactor;
    using Blend = std::function<double(double s, double sa, double d, double da)>;
    struct Case {
        const char* name;
        BlendFunc func;
        Blend channel;
    };
    const Case cases[] = {
        {"normal", {F::One, F::OneMinusSrcAlpha}, [](double s, double sa, double d, double) { return s + d * (1 - sa); }},
        {"src alpha, one minus src alpha", {F::SrcAlpha, F::OneMinusSrcAlpha},
         [](double s, double sa, double d, double) { return s * sa + d * (1 - sa); }},
        {"additive", {F::One, F::One}, [](double s, double, double d, double) { return std::min(1.0, s + d); }},
        {"src alpha, one", {F::SrcAlpha, F::One},
         [](double s, double sa, double d, double) { return std::min(1.0, s * sa + d); }},
        {"erase", {F::Zero, F::OneMinusSrcAlpha}, [](double, double sa, double d, double) { return d * (1 - sa); }},
        {"replace", {F::One, F::Zero}, [](double s, double, double, double) { return s; }},
        {"src alpha, zero", {F::SrcAlpha, F::Zero}, [](double s, double sa, double, double) { return s * sa; }},
        {"multiply", {F::DstColor, F::OneMinusSrcAlpha},
         [](double s, double sa, double d, double) { return s * d + d * (1 - sa); }},
        {"screen", {F::One, F::OneMinusSrcColor}, [](double s, double, double d, double) { return s + d * (1 - s); }},
        {"under", {F::OneMinusDstAlpha, F::One},
         [](double s, double, double d, double da) { return s * (1 - da) + d; }},
    };
    enum class Way { Copied, Scaled, Rotated, Stencilled };
    const std::pair<Way, const char*> ways[] = {
        {Way::Copied, "copied"}, {Way::Scaled, "scaled"}, {Way::Rotated, "rotated"}, {Way::Stencilled, "stencilled"}};
    const Colour texel{200, 100, 50, 128};
    const Colour destination{40, 80, 160, 200};
    for (const Case& c : cases) {
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << wayName);
            SoftwareRenderer r(64, 64);
            r.clear(premultiplied(destination));
            Sprite* sprite = solidSprite(20, 20, texel);
            sprite->setPosition(32, 32);
            if (way == Way::Scaled) sprite->setScale(1.3f);
            if (way == Way::Rotated) sprite->setRotation(20);
            sprite->setBlendFunc(c.func);
            Node* root = sprite;
            if (way == Way::Stencilled) {
                // Only the left half of the quad passes the stencil.
                ClippingNode* clip = ClippingNode::create(placed(solidSprite(32, 64, {255, 255, 255}), 0, 0));
                clip->addChild(sprite);
                root = clip;
            }
            root->visit(r, AffineTransform::IDENTITY);
            const Premul s = Premul::of(texel), d = Premul::of(destination);
            Premul want{c.channel(s.a, s.a, d.a, d.a), c.channel(s.r, s.a, d.r, d.a), c.channel(s.g, s.a, d.g, d.a),
                        c.channel(s.b, s.a, d.b, d.a)};
            EXPECT_GL_PIXEL(r.surface(), 30, 32, want.pack());
            if (way == Way::Rotated) {
                // The rotated quad's box spans 32 +- 12.8; its corners lie outside the quad.
                EXPECT_GL_PIXEL(r.surface(), 19, 19, premultiplied(destination));
            }
            if (way == Way::Stencilled) {
                EXPECT_GL_PIXEL(r.surface(), 34, 32, premultiplied(destination));
            }
            EXPECT_GL_PIXEL(r.surface(), 5, 5, premultiplied(destination));
        }
    }
}

TEST_F(RenderTest, WorkThatCannotShowIsSkipped) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> setUp;
    };
    const Case cases[] = {
        {"zero opacity", [](Sprite* s) { s->setOpacity(0); }},
        {"zero scale", [](Sprite* s) { s->setScale(0); }},
        {"zero vertical scale", [](Sprite* s) { s->setScaleY(0); }},
        {"off the right edge", [](Sprite* s) { s->setPosition(80, 32); }},
        {"below the bottom", [](Sprite* s) { s->setPosition(32, -9); }},
        {"rotated off the corner", [](Sprite* s) { s->setPosition(-6, -6); s->setRotation(45); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareRenderer r(64, 64);
        r.clear(kBlack);
        Sprite* sprite = solidSprite(8, 8, kWhite);
        sprite->setPosition(32, 32);
        c.setUp(sprite);
        sprite->visit(r, AffineTransform::IDENTITY);
        EXPECT_EQ(r.stats().quadsDrawn, 0u);
        EXPECT_EQ(r.stats().quadsSkipped, 1u);
        EXPECT_TRUE(std::all_of(r.surface().pixels.begin(), r.surface().pixels.end(),
                                [](uint32_t p) { return p == kBlack; }));
    }
}

TEST_F(RenderTest, DrawOrderVisibilityAndSceneScale) {
    Scene* scene = runNewScene();
    Sprite* back = placed(solidSprite(64, 64, kBlue), 0, 0);
    scene->addChild(back);
    Sprite* parent = placed(solidSprite(16, 16, kRed), 8, 8);
    scene->addChild(parent, 1);
    Sprite* behind = placed(solidSprite(32, 8, kGreen), 0, 4);  // wider than its parent, behind it
    parent->addChild(behind, -1);
    Sprite* front = placed(solidSprite(4, 4, kWhite), 6, 6);
    parent->addChild(front, 1);
    Sprite* hidden = placed(solidSprite(8, 8, kWhite), 40, 40);
    hidden->setVisible(false);
    hidden->addChild(placed(solidSprite(8, 8, kRed), 0, 0));
    scene->addChild(hidden);

    SoftwareRenderer r(64, 64);
    r.renderScene(scene);
    const Image& out = r.surface();
    EXPECT_GL_PIXEL(out, 9, 13, premultiplied(kRed));     // parent over the child behind it
    EXPECT_GL_PIXEL(out, 30, 13, premultiplied(kGreen));  // the part of it that sticks out
    EXPECT_GL_PIXEL(out, 15, 15, premultiplied(kWhite));  // the child in front
    EXPECT_GL_PIXEL(out, 44, 44, premultiplied(kBlue));   // hidden with its subtree

    // The scene scales about the window centre: rows 0..63 fold into 16..47.
    scene->setScaleY(0.5f);
    r.renderScene(scene);
    EXPECT_GL_PIXEL(out, 32, 16, premultiplied(kBlue));
    EXPECT_GL_PIXEL(out, 32, 47, premultiplied(kBlue));
    EXPECT_GL_PIXEL(out, 32, 15, kBlack);
    EXPECT_GL_PIXEL(out, 32, 48, kBlack);
    EXPECT_GL_PIXEL(out, 9, 16 + 9 / 2 + 1, premultiplied(kRed));
}

// A node that clips its subtree to its own rectangle, the way a scroll view does.
class ClipBox : public Node {
public:
    static ClipBox* create(const Size& size) {
        auto* node = new ClipBox();
        node->init();
        node->setContentSize(size);
        node->autorelease();
        return node;
    }
    using Node::visit;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        if (!isVisible()) return;
        renderer.pushClipRectInNode(parentTransform * getNodeToParentTransform(),
                                    Rect(Vec2::ZERO, getContentSize()));
        Node::visit(renderer, parentTransform);
        renderer.popClip();
    }
};

TEST_F(RenderTest, ClipRectsClipInTargetSpaceUnderAScaledLayer) {
    Scene* scene = runNewScene();
    Layer* layer = Layer::create();
    layer->setScaleY(0.8f);  // a tall-screen layer
    scene->addChild(layer);
    ClipBox* view = ClipBox::create(Size(48, 32));
    view->setPosition(8, 8);
    layer->addChild(view);
    view->addChild(placed(solidSprite(64, 64, kWhite), -8, -8));

    SoftwareRenderer r(64, 64);
    r.renderScene(scene);
    // The view spans y 8..40 in the layer: 32 + (8 - 32) * 0.8 = 12.8 to 32 + (40 - 32) * 0.8 = 38.4.
    const Image& out = r.surface();
    const uint32_t white = premultiplied(kWhite);
    for (int y : {13, 25, 37}) {
        EXPECT_GL_PIXEL(out, 8, y, white);
        EXPECT_GL_PIXEL(out, 55, y, white);
        EXPECT_GL_PIXEL(out, 7, y, kBlack);
        EXPECT_GL_PIXEL(out, 56, y, kBlack);
    }
    EXPECT_GL_PIXEL(out, 30, 12, kBlack);
    EXPECT_GL_PIXEL(out, 30, 38, kBlack);

    // A clip inside a clip keeps only what both allow.
    ClipBox* inner = ClipBox::create(Size(100, 10));
    inner->setPosition(-20, 0);
    view->removeAllChildren();
    view->addChild(inner);
    inner->addChild(placed(solidSprite(64, 64, kWhite), 0, -8));
    r.renderScene(scene);
    EXPECT_GL_PIXEL(out, 8, 14, white);
    EXPECT_GL_PIXEL(out, 7, 14, kBlack);
    EXPECT_GL_PIXEL(out, 8, 21, kBlack);  // above y 8 + 10 in the layer: 32 + (18 - 32) * 0.8 = 20.8
}

TEST_F(RenderTest, HeadlessFramesRenderOnlyWhenAskedAndScreenshotsRoundTrip) {
    SoftwareRenderer r(64, 64);
    director()->setRenderHook([&r](Scene* scene) { r.renderScene(scene); });
    Scene* scene = runNewScene();
    scene->addChild(placed(solidSprite(4, 4, {255, 128, 0, 255}), 0, 0));
    h().step(3);
    EXPECT_EQ(r.stats().quadsDrawn, 0u);
    director()->requestRender();
    h().step();
    EXPECT_EQ(r.stats().quadsDrawn, 1u);
    h().step();
    EXPECT_EQ(r.stats().quadsDrawn, 1u);
    EXPECT_GL_PIXEL(r.surface(), 0, 0, premultiplied({255, 128, 0, 255}));

    const std::string path = FileUtils::getInstance()->getWritablePath() + "shot.png";
    ASSERT_TRUE(r.saveScreenshot(path));
    Image back;
    ASSERT_TRUE(loadPNG(path, back));
    EXPECT_EQ(back.pixels, r.surface().pixels);

    h().clearObserved();
    EXPECT_FALSE(r.saveScreenshot(FileUtils::getInstance()->getWritablePath() + "no/such/folder/shot.png"));
    EXPECT_FALSE(h().observedTexts("enginelog").empty());
}

}  // namespace

namespace {

// `quads` drawn on a width x height target without and with 256-bit vectors, which switch our own
// resampling on; the second is left on.
struct BothWays {
    std::vector<uint32_t> without, with;
    [[nodiscard]] std::size_t differing() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < without.size(); ++i) n += without[i] != with[i];
        return n;
    }
};
BothWays drawBothWays(const std::vector<DrawQuad>& quads, int width, int height) {
    auto draw = [&](bool wide) {
        SoftwareRenderer::setWideVectors(wide);
        SoftwareRenderer r(width, height);
        for (const DrawQuad& q : quads) r.drawQuad(q);
        return r.surface().pixels;
    };
    BothWays both;
    both.without = draw(false);
    both.with = draw(true);
    return both;
}

// Rotated quads are resampled several pixels at a time where the processor allows, four in
// 256-bit registers or eight in 512-bit ones: every blend that takes that path, tinted, faded,
// flipped and minified or magnified, gives the bits of the one-pixel path over a busy background,
// from small rects (copied with a border) and from one too large to copy (clamped texel by texel).
TEST_F(RenderTest, ResamplingPairsOfPixelsGivesTheSameBits) {
    if (!SoftwareRenderer::setWideVectors(true)) GTEST_SKIP() << "no 256-bit vectors here";
    using F = BlendFactor;
    const BlendFunc blends[] = {{F::One, F::OneMinusSrcAlpha},
                                {F::One, F::One},
                                {F::Zero, F::OneMinusSrcAlpha},
                                {F::SrcAlpha, F::OneMinusSrcAlpha},
                                {F::SrcAlpha, F::One}};
    Texture2D* texture = Texture2D::createWithImage(patternImage(23, 17, [](int x, int y) {
        const double d = std::hypot(x - 11.0, y - 8.0) / 11;
        return premultiplied(
            {double(40 + 9 * x), double(250 - 11 * y), double((x * y) % 256), std::clamp(1.2 - d, 0.0, 1.0) * 255});
    }));
    Texture2D* ground = Texture2D::createWithImage(patternImage(120, 90, [](int x, int y) {
        return premultiplied({double(x * 2), double(y * 2), double((x ^ y) & 255), double(128 + (x + y) % 128)});
    }));
    std::vector<DrawQuad> quads;
    DrawQuad back;
    back.texture = ground;
    back.rect = Rect(0, 0, 120, 90);
    quads.push_back(back);
    for (int i = 0; i < 60; ++i) {
        DrawQuad q;
        q.texture = texture;
        q.rect = Rect(i % 3 == 0 ? 2.0f : 0.0f, 0, i % 3 == 0 ? 19.0f : 23.0f, 17);
        const float angle = 0.37f * float(i), k = 0.4f + 0.09f * float(i % 20);
        q.transform = {std::cos(angle) * k,  std::sin(angle) * k * 0.9f, -std::sin(angle) * k,
                       std::cos(angle) * k * 0.9f, 7.3f + 1.7f * float(i), 11.1f + float(i % 7) * 10.3f};
        q.color = i % 4 == 0 ? Color3B(255, 255, 255) : Color3B(uint8_t(90 + i), 255, uint8_t(200 - i));
        q.opacity = uint8_t(i % 5 == 0 ? 255 : 40 + 3 * i);
        q.blend = blends[std::size_t(i) % std::size(blends)];
        q.flipX = i % 2 == 1;
        q.flipY = i % 7 == 3;
        quads.push_back(q);
    }
    // Quarter turns (a row steps along one texture axis only), a mirrored upright quad and a skew.
    struct Exact {
        float a, b, c, d;
        bool flipX;
    };
    const Exact exact[] = {{0, 1.3f, -1.1f, 0, false}, {0, -0.8f, 1.7f, 0, true}, {1.6f, 0, 0, 0.7f, true},
                           {1.2f, 0.4f, 0, 0.9f, false}};
    Texture2D* large = Texture2D::createWithImage(patternImage(300, 240, [](int x, int y) {
        return premultiplied({double(x % 256), double(y % 256), double((x * 7 + y) % 256), double((x + 2 * y) % 256)});
    }));
    for (int i = 0; i < 3; ++i) {
        DrawQuad q;
        q.texture = large;
        q.rect = Rect(0, 0, 300, 240);
        const float angle = 0.6f + 1.9f * float(i), k = 0.18f + 0.05f * float(i);
        q.transform = {std::cos(angle) * k, std::sin(angle) * k, -std::sin(angle) * k, std::cos(angle) * k,
                       25.5f + 31.2f * float(i), 30.7f + 9.4f * float(i)};
        q.opacity = uint8_t(255 - 60 * i);
        q.blend = blends[std::size_t(2 * i) % std::size(blends)];
        q.flipY = i == 1;
        quads.push_back(q);
    }
    for (std::size_t i = 0; i < std::size(exact); ++i) {
        DrawQuad q;
        q.texture = texture;
        q.rect = Rect(0, 0, 23, 17);
        q.transform = {exact[i].a, exact[i].b, exact[i].c, exact[i].d, 30.3f + 21.5f * float(i), 40.6f + 9.1f * float(i)};
        q.color = Color3B(200, 255, 120);
        q.opacity = 230;
        q.blend = blends[i % std::size(blends)];
        q.flipX = exact[i].flipX;
        quads.push_back(q);
    }
    // Over the target's last corner, whose last row ends the image.
    for (int i = 0; i < 4; ++i) {
        DrawQuad q;
        q.texture = texture;
        q.rect = Rect(0, 0, 23, 17);
        q.transform = {1.6f, 1.2f, -1.2f, 1.6f, 100.5f + float(i), -20.3f};
        q.blend = blends[std::size_t(i + 1)];
        quads.push_back(q);
    }
    // Mirrored at unit scale on whole pixels: texels are taken unfiltered.
    for (int i = 0; i < 2; ++i) {
        DrawQuad q;
        q.texture = texture;
        q.rect = Rect(0, 0, 23, 17);
        q.transform = {1, 0, 0, 1, 61.0f + 25 * float(i), 12.0f + 40 * float(i)};
        q.opacity = 210;
        q.blend = blends[std::size_t(i + 1)];
        q.flipX = i == 0;
        q.flipY = i == 1;
        quads.push_back(q);
    }
    for (const bool widest : {false, true}) {
        if (SoftwareRenderer::setWidestVectors(widest) != widest) continue;
        SCOPED_TRACE(widest ? "512-bit" : "256-bit");
        const BothWays both = drawBothWays(quads, 120, 90);
        EXPECT_EQ(both.differing(), 0u);
        const std::vector<uint32_t>& one = both.without;
        EXPECT_NE(std::count(one.begin(), one.end(), one[0]), std::ptrdiff_t(one.size())) << "something was drawn";
    }
    SoftwareRenderer::setWidestVectors(true);
}

// Upright scales are filtered by our own code where the processor has 256-bit vectors and by
// pixman otherwise: the bits must agree, for every scale, offset, opacity and edge.
TEST_F(RenderTest, UprightScalesFilterAsPixmanDoes) {
    if (!SoftwareRenderer::setWideVectors(true)) GTEST_SKIP() << "no 256-bit vectors here";
    // A soft dot with clear corners and a hole, an opaque picture, and an atlas whose rects are
    // drawn alone (texels past a rect must not bleed in).
    Texture2D* dot = Texture2D::createWithImage(patternImage(37, 29, [](int x, int y) {
        const double d = std::hypot(x - 18.0, y - 14.0);
        const double a = d < 5 ? 0 : std::clamp(14.5 - d, 0.0, 1.0);
        return premultiplied({double(30 + 6 * x), double(240 - 8 * y), double((x * y * 3) % 256), a * 255});
    }));
    Texture2D* opaque = Texture2D::createWithImage(patternImage(41, 33, [](int x, int y) {
        return premultiplied({double((x * 13) % 256), double((y * 17) % 256), double((x ^ y) * 5 % 256), 255});
    }));
    Texture2D* atlas = Texture2D::createWithImage(patternImage(64, 48, [](int x, int y) {
        return premultiplied({double(x * 4), double(y * 5), double(x < 32 ? 250 : 10), double(x < 32 ? 255 : 90 + y)});
    }));
    Texture2D* ground = Texture2D::createWithImage(patternImage(160, 120, [](int x, int y) {
        return premultiplied({double(x), double(y * 2), double((x * y) & 255), double(100 + (x + y) % 156)});
    }));
    std::vector<DrawQuad> quads;
    DrawQuad back;
    back.texture = ground;
    back.rect = Rect(0, 0, 160, 120);
    quads.push_back(back);
    struct Case {
        Texture2D* texture;
        Rect rect;
        float sx, sy, x, y;
        uint8_t opacity;
        Color3B color;
    };
    const Color3B white(255, 255, 255), tint(250, 180, 90);
    const Case cases[] = {
        // Squeezed and stretched a little, as every layer of a level is.
        {dot, Rect(0, 0, 37, 29), 1.03f, 0.8f, 3.3f, 5.7f, 255, white},
        {dot, Rect(0, 0, 37, 29), 1.0f, 1.39f, 50.0f, 4.25f, 255, white},
        // Shrunk hard and blown up, faded and tinted.
        {dot, Rect(0, 0, 37, 29), 0.31f, 0.27f, 100.6f, 8.1f, 200, white},
        {dot, Rect(0, 0, 37, 29), 3.7f, 2.9f, 70.2f, 40.9f, 120, tint},
        {opaque, Rect(0, 0, 41, 33), 1.51f, 0.77f, 10.45f, 60.3f, 255, white},
        {opaque, Rect(0, 0, 41, 33), 0.66f, 1.21f, 120.1f, 70.8f, 77, tint},
        // Rects of an atlas, one on each side of its seam.
        {atlas, Rect(0, 0, 32, 48), 1.13f, 0.93f, 20.7f, 80.2f, 255, white},
        {atlas, Rect(32, 0, 32, 48), 0.87f, 1.07f, 55.3f, 75.6f, 230, white},
        // Off the target's edges, so that rows and columns start and end clamped.
        {dot, Rect(0, 0, 37, 29), 1.9f, 1.7f, -20.4f, -11.6f, 255, white},
        {opaque, Rect(0, 0, 41, 33), 1.2f, 1.1f, 140.8f, 100.3f, 255, white},
    };
    for (const Case& c : cases) {
        DrawQuad q;
        q.texture = c.texture;
        q.rect = c.rect;
        q.transform = {c.sx, 0, 0, c.sy, c.x, c.y};
        q.opacity = c.opacity;
        q.color = c.color;
        quads.push_back(q);
    }
    // Every width from one pixel to a few groups, so that rows end at each place in a group.
    for (int w = 1; w <= 11; ++w) {
        DrawQuad q;
        q.texture = dot;
        q.rect = Rect(0, 0, 37, 29);
        q.transform = {float(w) / 37.0f + 0.013f, 0, 0, 0.4f, 3.5f + 13.0f * float(w), 100.2f};
        q.opacity = uint8_t(w % 2 ? 255 : 150);
        quads.push_back(q);
    }
    EXPECT_EQ(drawBothWays(quads, 160, 120).differing(), 0u);
}

}  // namespace
