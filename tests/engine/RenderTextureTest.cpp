// Render textures: drawing nodes into them, erasing, drawing one into itself, showing them as
// nodes and as textures, saving them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ClippingNode.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

using namespace rendertest;

const Colour kRed{255, 0, 0};
const Colour kBlue{0, 0, 255};
const Colour kWhite{255, 255, 255};

TEST_F(RenderTest, VisitDrawsANodeWithItsOwnTransformAsIfItsParentStoodAtTheOrigin) {
    RenderTexture* rt = RenderTexture::create(32, 16);
    ASSERT_NE(rt, nullptr);
    Scene* scene = runNewScene();
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(3);
    scene->addChild(parent);
    Sprite* dot = placed(solidSprite(4, 4, kRed), 2, 3);
    dot->addChild(placed(solidSprite(2, 2, kBlue), 4, 0));  // children come along
    parent->addChild(dot);
    Sprite* hidden = placed(solidSprite(4, 4, kWhite), 20, 3);
    hidden->setVisible(false);
    parent->addChild(hidden);
    Sprite* loose = placed(solidSprite(2, 2, kWhite), 28, 12);  // a child of nothing

    rt->begin();
    dot->visit();
    hidden->visit();
    loose->visit();
    rt->end();
    const Image& image = rt->getTexture()->getImage();
    EXPECT_GL_PIXEL(image, 2, 3, premultiplied(kRed));
    EXPECT_GL_PIXEL(image, 5, 6, premultiplied(kRed));
    EXPECT_GL_PIXEL(image, 6, 3, premultiplied(kBlue));
    EXPECT_GL_PIXEL(image, 1, 3, kClear);
    EXPECT_GL_PIXEL(image, 2, 7, kClear);
    EXPECT_GL_PIXEL(image, 21, 4, kClear);
    EXPECT_GL_PIXEL(image, 28, 12, premultiplied(kWhite));
    // The image's GL origin is its lower-left corner: row 0 is the top.
    EXPECT_EQ(image.at(2, 15 - 3), premultiplied(kRed));
}

TEST_F(RenderTest, VisitWithoutABegunRenderTextureLogsAndDrawsNothing) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    Sprite* dot = placed(solidSprite(4, 4, kRed), 0, 0);
    h().clearObserved();
    dot->visit();
    rt->begin();
    rt->end();
    dot->visit();  // after end() as well
    EXPECT_EQ(h().observedTexts("enginelog").size(), 2u);
    EXPECT_GL_PIXEL(rt->getTexture()->getImage(), 1, 1, kClear);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
}

TEST_F(RenderTest, NestedRenderTexturesDrawIntoTheInnermost) {
    RenderTexture* outer = RenderTexture::create(8, 8);
    RenderTexture* inner = RenderTexture::create(8, 8);
    Sprite* dot = placed(solidSprite(2, 2, kRed), 0, 0);
    outer->begin();
    inner->begin();
    dot->visit();
    inner->end();
    dot->setPosition(4, 4);
    dot->visit();
    outer->end();
    EXPECT_GL_PIXEL(inner->getTexture()->getImage(), 0, 0, premultiplied(kRed));
    EXPECT_GL_PIXEL(inner->getTexture()->getImage(), 4, 4, kClear);
    EXPECT_GL_PIXEL(outer->getTexture()->getImage(), 0, 0, kClear);
    EXPECT_GL_PIXEL(outer->getTexture()->getImage(), 4, 4, premultiplied(kRed));
}

// A round brush with (zero, one - src alpha), dabbed along a line as finger moves do: the
// canvas loses all four channels where the brush is opaque and half where it is half.
TEST_F(RenderTest, AnEraseStrokeClearsAllFourChannels) {
    RenderTexture* canvas = RenderTexture::create(64, 64);
    canvas->beginWithClear(1.0f, 0.5f, 0.25f, 1.0f);
    canvas->end();
    const uint32_t paint = packARGB(255, 255, 128, 64);
    ASSERT_TRUE(pixelNear(glPixel(canvas->getTexture()->getImage(), 0, 0), paint, 1));

    // A disc of radius 4 (opaque) with a half-alpha ring to radius 6.
    Texture2D* brush = Texture2D::createWithImage(patternImage(12, 12, [](int x, int y) {
        double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6);
        return d < 4 ? packARGB(255, 255, 255, 255) : d < 6 ? packARGB(128, 128, 128, 128) : 0u;
    }));
    canvas->begin();
    for (int x = 10; x <= 50; x += 4) {
        Sprite* dab = Sprite::createWithTexture(brush);
        dab->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
        dab->setPosition(float(x), 32);
        dab->visit();
    }
    canvas->end();
    const Image& image = canvas->getTexture()->getImage();
    for (int x = 10; x <= 50; ++x) EXPECT_EQ(glPixel(image, x, 32), kClear) << x;
    EXPECT_GL_PIXEL(image, 30, 40, paint);  // beyond the ring
    // Only the ring reaches y 32 + 5: the paint keeps half of every channel.
    const uint32_t half = packARGB(127, 127, 64, 32);
    EXPECT_TRUE(pixelNear(glPixel(image, 4, 32), half, 2)) << describe(glPixel(image, 4, 32));
    EXPECT_GL_PIXEL(image, 2, 32, paint);
}

// A render texture drawn into itself (directly, or inside a layer that holds it) shows its
// image from before the drawing, not the half-drawn one.
TEST_F(RenderTest, ARenderTextureDrawnIntoItselfShowsItsImageFromBefore) {
    for (bool throughParent : {false, true}) {
        SCOPED_TRACE(throughParent ? "inside a layer" : "itself");
        Layer* layer = Layer::create();
        RenderTexture* rt = RenderTexture::create(16, 16);
        rt->setPosition(8, 8);  // exactly over its own image
        layer->addChild(rt);
        // Before: the left half blue, the right half clear.
        rt->begin();
        placed(solidSprite(8, 16, kBlue), 0, 0)->visit();
        rt->end();

        rt->begin();
        placed(solidSprite(16, 8, kRed), 0, 8)->visit();  // the top half red
        if (throughParent)
            layer->visit();
        else
            rt->visit();
        rt->end();
        const Image& image = rt->getTexture()->getImage();
        EXPECT_GL_PIXEL(image, 2, 12, premultiplied(kBlue));  // the old blue over the new red
        EXPECT_GL_PIXEL(image, 12, 12, premultiplied(kRed));  // old clear over red: still red
        EXPECT_GL_PIXEL(image, 2, 2, premultiplied(kBlue));
        EXPECT_GL_PIXEL(image, 12, 2, kClear);
    }
}

// The same holds for its image used as a clipping node's stencil during its own drawing.
TEST_F(RenderTest, ARenderTextureStencilInsideItsOwnDrawingIsItsImageFromBefore) {
    const Colour green{0, 255, 0};
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->begin();
    placed(solidSprite(8, 16, kBlue), 0, 0)->visit();  // the left half
    rt->end();

    rt->begin();
    placed(solidSprite(16, 8, kRed), 0, 8)->visit();  // the top half, now drawn on the right too
    ClippingNode* clip = ClippingNode::create(placed(Sprite::createWithTexture(rt->getTexture()), 0, 0));
    clip->setAlphaThreshold(0);
    clip->addChild(placed(solidSprite(16, 16, green), 0, 0));
    clip->visit();
    rt->end();
    const Image& image = rt->getTexture()->getImage();
    EXPECT_GL_PIXEL(image, 2, 12, premultiplied(green));
    EXPECT_GL_PIXEL(image, 2, 2, premultiplied(green));
    EXPECT_GL_PIXEL(image, 12, 12, premultiplied(kRed));  // the new red was not yet in the stencil
    EXPECT_GL_PIXEL(image, 12, 2, kClear);
}

TEST_F(RenderTest, ARenderTextureShowsItsImageWhereItIsPlacedAndAsATexture) {
    Scene* scene = runNewScene();
    Node* parent = Node::create();
    parent->setScale(2);
    scene->addChild(parent);
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->setPosition(8, 8);  // its centre: the image covers 0..16 of the parent, 0..32 on screen
    parent->addChild(rt);
    rt->begin();
    placed(solidSprite(8, 8, kRed), 0, 0)->visit();  // lower-left quarter
    rt->end();
    // Its bounding box is that of its image.
    enginetest::expectNear(rt->getBoundingBox(), Rect(0, 0, 16, 16));

    SoftwareRenderer r(64, 64);
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 2, 2, premultiplied(kRed));
    EXPECT_GL_PIXEL(r.surface(), 13, 13, premultiplied(kRed));  // texels 6 and 7: both red
    EXPECT_GL_PIXEL(r.surface(), 17, 2, kBlack);
    EXPECT_GL_PIXEL(r.surface(), 2, 17, kBlack);
    EXPECT_GL_PIXEL(r.surface(), 34, 2, kBlack);

    // Its texture on another sprite, the same way up.
    Sprite* copy = placed(Sprite::createWithTexture(rt->getSprite()->getTexture()), 40, 40);
    scene->addChild(copy);
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 41, 41, premultiplied(kRed));
    EXPECT_GL_PIXEL(r.surface(), 54, 54, kBlack);

    // Drawn again later, the sprite shows the new picture.
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    r.renderScene(scene);
    EXPECT_GL_PIXEL(r.surface(), 41, 41, premultiplied(kBlue));
}

TEST_F(RenderTest, ClippingNodesWorkInsideRenderTextures) {
    // An 8 x 8 stencil whose left half is opaque and right half faint (alpha 40).
    Texture2D* stencilTexture = Texture2D::createWithImage(
        patternImage(8, 8, [](int x, int) { return x < 4 ? 0xffffffffu : packARGB(40, 40, 40, 40); }));
    struct Case {
        float threshold;
        bool inverted;
        bool shows[3];  // the opaque half, the faint half, outside the stencil
    };
    const Case cases[] = {
        {0, false, {true, true, false}},
        {0.5f, false, {true, false, false}},
        {0, true, {false, false, true}},
        {0.5f, true, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "threshold " << c.threshold << " inverted " << c.inverted);
        RenderTexture* rt = RenderTexture::create(32, 32, PixelFormat::RGBA8888, DepthStencil::Depth24Stencil8);
        ClippingNode* clip = ClippingNode::create(placed(Sprite::createWithTexture(stencilTexture), 4, 4));
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->setPosition(10, 10);  // the stencil covers 14..21 of the texture
        clip->addChild(placed(solidSprite(32, 32, kRed), -10, -10));
        rt->begin();
        clip->visit();
        rt->end();
        const Image& image = rt->getTexture()->getImage();
        const int probeX[3] = {15, 20, 24};
        for (int i = 0; i < 3; ++i)
            EXPECT_GL_PIXEL(image, probeX[i], 17, c.shows[i] ? premultiplied(kRed) : kClear) << i;
        EXPECT_GL_PIXEL(image, 14, 14, c.inverted ? kClear : premultiplied(kRed));
        EXPECT_GL_PIXEL(image, 13, 14, c.inverted ? premultiplied(kRed) : kClear);
    }
}

// Saved as straight RGBA and read back premultiplied: within one step of every channel, even
// at low alpha.
TEST_F(RenderTest, SavedPngsReloadWithinOneStep) {
    std::vector<uint32_t> colours;
    for (int a : {0, 1, 2, 3, 17, 64, 128, 200, 254, 255})
        for (int c : {0, 1, a / 3, a / 2, a - 1, a})
            if (c >= 0 && c <= a) colours.push_back(packARGB(uint8_t(a), uint8_t(c), uint8_t(a - c), uint8_t(c / 2)));
    const int w = int(colours.size());
    RenderTexture* rt = RenderTexture::create(w, 2);
    rt->begin();
    placed(Sprite::createWithTexture(Texture2D::createWithImage(patternImage(w, 2, [&](int x, int) {
               return colours[x];
           }))),
           0, 0)
        ->visit();
    rt->end();
    ASSERT_EQ(rt->getTexture()->getImage().pixels[0], colours[0]);

    h().clearObserved();
    ASSERT_TRUE(rt->saveToFile("canvas.png"));
    EXPECT_TRUE(h().saw("file", "canvas.png"));
    Image back;
    ASSERT_TRUE(loadPNG(FileUtils::getInstance()->getWritablePath() + "canvas.png", back));
    ASSERT_EQ(back.width, w);
    for (int x = 0; x < w; ++x) EXPECT_TRUE(pixelNear(back.at(x, 0), colours[x], 1)) << x;

    ASSERT_TRUE(rt->saveToFile("opaque.png", false));
    ASSERT_TRUE(loadPNG(FileUtils::getInstance()->getWritablePath() + "opaque.png", back));
    for (uint32_t p : back.pixels) EXPECT_EQ(alphaOf(p), 255);

    EXPECT_FALSE(rt->saveToFile(""));
    EXPECT_FALSE(rt->saveToFile("no/such/folder/canvas.png"));
}

}  // namespace
