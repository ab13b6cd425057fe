// The renderer's caches change no pixel: scripted runs drawn with caching on are compared,
// frame by frame, with the same frames drawn whole with every cache off. Also what an unchanged
// or barely changed frame costs in redrawn tiles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

using namespace rendertest;

// Pixels of two surfaces that differ, with the first one named.
::testing::AssertionResult samePixels(const Image& cached, const Image& whole) {
    if (cached.width != whole.width || cached.height != whole.height)
        return ::testing::AssertionFailure() << "sizes differ";
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
        if (cached.pixels[i] != whole.pixels[i] && differing++ == 0) first = i;
    if (differing == 0) return ::testing::AssertionSuccess();
    const int x = int(first % std::size_t(whole.width)), y = int(first / std::size_t(whole.width));
    return ::testing::AssertionFailure() << differing << " pixels differ, first at row " << y << " column " << x
                                         << ": " << describe(cached.pixels[first]) << " instead of "
                                         << describe(whole.pixels[first]);
}

// A soft disc of one colour: filtering and blending at its edge show any misplaced sample.
Texture2D* discTexture(int size, Colour c) {
    return Texture2D::createWithImage(patternImage(size, size, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
        Colour shade = c;
        shade.a = std::clamp((1 - d) * size / 3, 0.0, 1.0) * 255;
        return premultiplied(shade);
    }));
}

Texture2D* gradientTexture(int w, int h) {
    return Texture2D::createWithImage(patternImage(w, h, [&](int x, int y) {
        return premultiplied({double(40 + 200 * x / w), double(30 + (x / 7 + y / 5) % 2 * 90), double(220 - 180 * y / h)});
    }));
}

class RenderCache : public RenderTest {
protected:
    void scaledImagesAcrossWholePixelMoves(bool ownFilter);

    [[nodiscard]] harness::Options harnessOptions() const override {
        harness::Options options;
        options.width = 160;
        options.height = 120;
        return options;
    }

    // One scene as the game builds them: a squeezed layer over the whole window holding an
    // opaque backdrop, moving, fading, tinted and rotating sprites, particles, a stencil and a
    // clip rectangle, and a canvas drawn from a render texture.
    struct Built {
        Scene* scene = nullptr;
        Layer* layer = nullptr;
        Sprite* mover = nullptr;
        Sprite* fader = nullptr;
        RefPtr<Sprite> painted;  // drawn into the canvas only
        RenderTexture* canvas = nullptr;
        RenderTexture* capture = nullptr;
        Sprite* hole = nullptr;
    };
    Built build(float squeeze) {
        Built b;
        b.scene = Scene::create();
        b.layer = Layer::create();
        b.layer->setScale(1, squeeze);
        b.scene->addChild(b.layer);

        Sprite* backdrop = Sprite::createWithTexture(gradientTexture(160, 150));
        backdrop->setPosition(80, 60);
        b.layer->addChild(backdrop);

        b.mover = Sprite::createWithTexture(discTexture(21, {250, 200, 40}));
        b.mover->setPosition(20.25f, 40.5f);
        b.mover->setColor({255, 120, 200});
        b.mover->runAction(MoveBy::create(1.5f, Vec2(97.3f, 31.1f)));
        b.layer->addChild(b.mover, 3);

        b.fader = Sprite::createWithTexture(discTexture(30, {30, 200, 90}));
        b.fader->setPosition(110, 70);
        b.fader->setScale(1.3f, 0.9f);
        b.fader->runAction(FadeTo::create(1.0f, 40));
        b.layer->addChild(b.fader, 2);

        // A still, tilted board under the mover: its tiles are redrawn a part at a time.
        Sprite* board = Sprite::createWithTexture(Texture2D::createWithImage(patternImage(
            70, 40, [](int x, int y) { return (x / 3 + y / 2) % 2 ? premultiplied({250, 250, 250}) : kBlack; })));
        board->setPosition(70, 55);
        board->setRotation(17);
        b.layer->addChild(board, 2);

        Sprite* spinner = Sprite::createWithTexture(gradientTexture(24, 12));
        spinner->setPosition(40, 95);
        spinner->runAction(RotateBy::create(2.0f, 200));
        b.layer->addChild(spinner, 4);

        EmitterConfig sparks;
        sparks.maxParticles = 40;
        sparks.emissionRate = 30;
        sparks.life = 0.8f;
        sparks.lifeVar = 0.3f;
        sparks.angle = 90;
        sparks.angleVar = 50;
        sparks.speed = 60;
        sparks.speedVar = 20;
        sparks.gravity = {0, -40};
        sparks.startSize = 10;
        sparks.endSize = 3;
        sparks.startColor = {1, 0.8f, 0.4f, 1};
        sparks.endColor = {1, 1, 1, 0};
        sparks.endSpin = 180;
        sparks.blendSource = 0x0302;  // additive over alpha, as the game's bursts
        sparks.blendDestination = 1;
        ParticleSystemQuad* particles = ParticleSystemQuad::createWithConfig(sparks);
        particles->setTexture(discTexture(16, {255, 255, 255}));
        particles->setPosition(90, 30);
        b.layer->addChild(particles, 5);

        // A window cut by a moving stencil, and a clip rectangle around a sliding content.
        b.hole = Sprite::createWithTexture(discTexture(40, {255, 255, 255}));
        b.hole->runAction(MoveBy::create(2.0f, Vec2(23.7f, -5.2f)));
        ClippingNode* clip = ClippingNode::create(b.hole);
        clip->setAlphaThreshold(0.5f);
        clip->setPosition(50, 50);
        Sprite* behind = Sprite::createWithTexture(gradientTexture(60, 60));
        behind->setColor({120, 255, 255});
        clip->addChild(behind);
        b.layer->addChild(clip, 6);

        ScrollView* scroll = ScrollView::create(Size(50, 30));
        scroll->setPosition(100, 85);
        Sprite* content = placed(Sprite::createWithTexture(discTexture(36, {90, 90, 250})), 0, 0);
        content->runAction(MoveBy::create(1.2f, Vec2(17.4f, 4.6f)));
        scroll->getContainer()->addChild(content);
        b.layer->addChild(scroll, 7);

        b.canvas = RenderTexture::create(80, 60);
        b.canvas->setPosition(60, 40);
        b.layer->addChild(b.canvas, 1);
        b.painted = Sprite::createWithTexture(discTexture(14, {200, 60, 60}));

        b.capture = RenderTexture::create(160, 120);
        b.capture->setScale(0.25f);
        b.capture->setPosition(140, 105);
        b.scene->addChild(b.capture, 10);
        return b;
    }
};

// Fractional moves, fades, tints, rotation, particles, a stencil and a clip rectangle, a
// texture edited in place, a canvas painted and a capture of the screen, a scene change and
// a run of still frames: every frame equals the whole redraw.
TEST_F(RenderCache, ScriptedRunMatchesWholeRedrawsFrameByFrame) {
    SoftwareRenderer cached(160, 120), whole(160, 120);
    whole.setCaching(false);
    Built b = build(0.8f);
    Director::getInstance()->runWithScene(b.scene);
    Texture2D* edited = b.fader->getTexture();
    for (int frame = 0; frame < 150; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        h().step();
        if (frame == 20) {
            Image& image = edited->editImage();
            for (std::size_t i = 0; i < image.pixels.size(); i += 3) image.pixels[i] = premultiplied({255, 0, 0});
        }
        if (frame >= 25 && frame < 45) {
            b.canvas->begin();
            b.painted->setPosition(5.5f + 3.3f * float(frame - 25), 30 + 10 * std::sin(float(frame)));
            b.painted->visit();
            b.canvas->end();
        }
        if (frame == 50) {
            b.capture->beginWithClear(0, 0, 0, 1);
            b.layer->visit();
            b.capture->end();
        }
        if (frame == 80) {
            b = build(1.25f);
            Director::getInstance()->replaceScene(b.scene);
        }
        if (frame == 120) {
            b.scene->forEachInTree([](Node* n) { n->pause(); });
            b.hole->pause();
        }
        cached.renderScene(h().scene());
        whole.renderScene(h().scene());
        ASSERT_TRUE(samePixels(cached.surface(), whole.surface()));
    }
    EXPECT_TRUE(cached.changedBoxes().empty()) << "the paused scene's frames change nothing";
}

// A small dot crossing a still board redraws the board a few tiles at a time, cut anywhere
// inside it; each cut must give the pixels of the whole.
TEST_F(RenderCache, PartsOfAStillSpriteMatchTheWhole) {
    struct Case {
        const char* name;
        float rotation, scaleX, scaleY;
        bool flipX;
        uint8_t opacity;
    };
    const Case cases[] = {
        {"tilted", 17, 1, 1, false, 255},
        {"squeezed", 0, 1, 0.83f, false, 255},
        {"tilted, mirrored and faded", -23, 1.1f, 0.9f, true, 140},
        {"stretched and faded", 0, 1.37f, 1.21f, false, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        Director::getInstance()->replaceScene(scene);
        Sprite* board = Sprite::createWithTexture(Texture2D::createWithImage(patternImage(
            110, 70, [](int x, int y) { return (x / 3 + y / 2) % 2 ? premultiplied({250, 240, 30}) : kBlack; })));
        board->setPosition(80.3f, 60.6f);
        board->setRotation(c.rotation);
        board->setScale(c.scaleX, c.scaleY);
        board->setFlippedX(c.flipX);
        board->setOpacity(c.opacity);
        scene->addChild(board);
        Sprite* dot = solidSprite(4, 4, {0, 120, 255});
        scene->addChild(dot);
        SoftwareRenderer cached(160, 120), whole(160, 120);
        whole.setCaching(false);
        for (int frame = 0; frame < 90; ++frame) {
            dot->setPosition(20 + 1.37f * float(frame), 30 + 0.61f * float(frame));
            h().step();
            cached.renderScene(h().scene());
            whole.renderScene(h().scene());
            ASSERT_TRUE(samePixels(cached.surface(), whole.surface())) << "frame " << frame;
        }
    }
}

TEST_F(RenderCache, OnlyTilesAChangeTouchesAreRedrawn) {
    Scene* scene = runNewScene();
    Sprite* backdrop = Sprite::createWithTexture(gradientTexture(160, 120));
    backdrop->setPosition(80, 60);
    scene->addChild(backdrop);
    Sprite* dot = placed(solidSprite(6, 6, {255, 0, 0}), 72.5f, 50);
    scene->addChild(dot);
    h().step();
    SoftwareRenderer r(160, 120);
    r.renderScene(scene);
    ASSERT_EQ(r.changedBoxes().size(), 1u) << "the first frame is drawn whole";
    EXPECT_EQ(r.changedBoxes()[0], (SoftwareRenderer::Box{0, 0, 160, 120}));

    r.resetStats();
    r.renderScene(scene);
    EXPECT_TRUE(r.changedBoxes().empty());
    EXPECT_EQ(r.stats().quadsDrawn, 0u) << "an unchanged frame draws nothing";

    // A move within one tile redraws that tile alone: columns 72-77 to 73-78, rows 64-69.
    static_assert(SoftwareRenderer::kTile == 8 || SoftwareRenderer::kTile == 16, "one tile holds both places");
    dot->setPosition(73, 50);
    r.resetStats();
    r.renderScene(scene);
    EXPECT_EQ(r.stats().tilesRedrawn, 1u);
    SoftwareRenderer whole(160, 120);
    whole.setCaching(false);
    whole.renderScene(scene);
    EXPECT_TRUE(samePixels(r.surface(), whole.surface()));
}

// Changes of the drawing order with nothing moving: what is drawn is found again in the last
// frame however much came or went around it, and the frame still equals the whole redraw.
TEST_F(RenderCache, ChangesOfTheDrawingOrderMatchWholeRedraws) {
    struct Change {
        const char* name;
        void (*apply)(Scene* scene, std::vector<Sprite*>& stack);
    };
    const Change changes[] = {
        {"a sprite added between two others",
         [](Scene* scene, std::vector<Sprite*>&) {
             scene->addChild(placed(solidSprite(9, 9, {250, 0, 0}), 33, 41), 2);
         }},
        {"a sprite taken away", [](Scene*, std::vector<Sprite*>& stack) { stack[3]->removeFromParent(); }},
        // The frame is the start of the last one, or the last one is the start of the frame.
        {"the sprite drawn last taken away", [](Scene*, std::vector<Sprite*>& stack) { stack[5]->removeFromParent(); }},
        {"a sprite added over all the others",
         [](Scene* scene, std::vector<Sprite*>&) {
             scene->addChild(placed(solidSprite(12, 7, {0, 250, 90}), 71, 38), 4);
         }},
        {"two overlapping sprites trading places",
         [](Scene*, std::vector<Sprite*>& stack) {
             stack[1]->setLocalZOrder(3);
             stack[2]->setLocalZOrder(1);
         }},
        {"more sprites at once than are looked ahead for",
         [](Scene* scene, std::vector<Sprite*>&) {
             for (int i = 0; i < 70; ++i)
                 scene->addChild(placed(solidSprite(3, 3, {0, 3.0 * i, 200}), float(2 * i % 150), float(i % 9)), 2);
         }},
        {"a sprite hidden", [](Scene*, std::vector<Sprite*>& stack) { stack[4]->setVisible(false); }},
        {"a still sprite taken into a clip",
         [](Scene* scene, std::vector<Sprite*>& stack) {
             ScrollView* view = ScrollView::create(Size(30, 20));
             view->setPosition(60, 50);
             scene->addChild(view, 2);
             Sprite* moved = stack[2];
             moved->retain();
             moved->removeFromParent();
             view->getContainer()->addChild(moved);
             moved->setPosition(moved->getPosition() - Vec2(60, 50));
             moved->release();
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Scene* scene = runNewScene();
        scene->addChild(placed(Sprite::createWithTexture(gradientTexture(160, 120)), 0, 0), 0);
        std::vector<Sprite*> stack;
        for (int i = 0; i < 6; ++i) {
            Sprite* s = placed(solidSprite(40, 30, {40.0 * i, 180, 250 - 40.0 * i}), 10.5f + 20 * float(i),
                               20.25f + 11 * float(i));
            s->setOpacity(200);
            scene->addChild(s, i % 3 + 1);
            stack.push_back(s);
        }
        h().step();
        SoftwareRenderer cached(160, 120), whole(160, 120);
        whole.setCaching(false);
        cached.renderScene(scene);
        change.apply(scene, stack);
        h().step();
        cached.renderScene(scene);
        whole.renderScene(scene);
        EXPECT_TRUE(samePixels(cached.surface(), whole.surface()));
    }
}

// Damage is cleared before it is drawn again unless the first quad is an opaque backdrop over
// it: a backdrop with holes, faded, turned or not covering the window lets the old frame show.
TEST_F(RenderCache, DamageUnderABackdropThatDoesNotHideItIsCleared) {
    struct Case {
        const char* name;
        bool holes;
        uint8_t opacity;
        float rotation;
        float width;
    };
    const Case cases[] = {
        {"with holes", true, 255, 0, 160},
        {"faded", false, 200, 0, 160},
        {"turned", false, 255, 3, 170},
        {"narrower than the window", false, 255, 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runNewScene();
        Image picture = patternImage(160, 120, [&](int x, int y) {
            return c.holes && (x / 10 + y / 10) % 2 ? 0u : premultiplied({90, 160, 220});
        });
        Sprite* backdrop = Sprite::createWithTexture(Texture2D::createWithImage(std::move(picture)));
        backdrop->setPosition(80, 60);
        backdrop->setScale(c.width / 160, 1);
        backdrop->setRotation(c.rotation);
        backdrop->setOpacity(c.opacity);
        scene->addChild(backdrop);
        Sprite* dot = placed(solidSprite(12, 12, {255, 40, 40}), 20, 30);
        scene->addChild(dot);
        SoftwareRenderer cached(160, 120), whole(160, 120);
        whole.setCaching(false);
        for (int frame = 0; frame < 6; ++frame) {
            dot->setPosition(20 + 17 * float(frame), 30 + 9 * float(frame));
            h().step();
            cached.renderScene(scene);
            whole.renderScene(scene);
            ASSERT_TRUE(samePixels(cached.surface(), whole.surface())) << "frame " << frame;
        }
    }
}

// A sprite put in the middle of the drawing order redraws its own tiles only: the sprites drawn
// after it are found again, not taken for changed.
TEST_F(RenderCache, ASpriteAddedInTheMiddleRedrawsOnlyItsOwnTiles) {
    Scene* scene = runNewScene();
    scene->addChild(placed(Sprite::createWithTexture(gradientTexture(160, 120)), 0, 0), 0);
    for (int i = 0; i < 20; ++i) scene->addChild(placed(solidSprite(6, 6, {200, 30, 30}), float(8 * i), 100), 2);
    h().step();
    SoftwareRenderer r(160, 120);
    r.renderScene(scene);
    // Columns 80-87 and rows 8-15 of an 8-pixel tile grid: one tile, or one of 16 pixels.
    scene->addChild(placed(solidSprite(8, 8, {0, 0, 250}), 80, 104), 1);
    h().step();
    r.resetStats();
    r.renderScene(scene);
    EXPECT_EQ(r.stats().tilesRedrawn, 1u);
}

// A squeezed sprite keeps its scaled image while it moves by whole pixels or stays. One that
// changes from frame to frame (drifting by fractions, fading) is drawn without making one; it
// gets one when it is drawn again unchanged, or in a whole redraw. Drawn by pixman's filter
// (without 256-bit vectors), it also gets one when drawn again as it was a little earlier
// (give or take whole pixels); our own filter draws it for less. Images left undrawn are
// dropped in time.
TEST_F(RenderCache, ScaledImagesAreKeptAcrossWholePixelMoves) {
    for (const bool ownFilter : {true, false}) {
        if (SoftwareRenderer::setWideVectors(ownFilter) != ownFilter) continue;
        SCOPED_TRACE(ownFilter ? "our own filter" : "pixman's filter");
        scaledImagesAcrossWholePixelMoves(ownFilter);
    }
    SoftwareRenderer::setWideVectors(true);
}

void RenderCache::scaledImagesAcrossWholePixelMoves(bool ownFilter) {
    Scene* scene = runNewScene();
    Sprite* backdrop = Sprite::createWithTexture(gradientTexture(160, 150));
    backdrop->setPosition(80, 60);
    backdrop->setScale(1, 0.8f);
    scene->addChild(backdrop);
    Sprite* item = Sprite::createWithTexture(discTexture(25, {240, 90, 20}));
    item->setScale(1, 1.17f);
    item->setPosition(30.3f, 40.6f);
    scene->addChild(item);
    // A cover passing over the item has it drawn again where it is, unchanged. At whole pixels,
    // it needs no image of its own.
    Sprite* cover = placed(solidSprite(30, 34, {20, 20, 200}), 120, 80);
    scene->addChild(cover);
    auto coverItem = [&] {
        const Vec2 at = item->getPosition() - Vec2(15, 17);
        cover->setPosition(std::round(at.x), std::round(at.y));
    };
    auto uncover = [&] { cover->setPosition(120, 80); };
    SoftwareRenderer cached(160, 120), whole(160, 120);
    whole.setCaching(false);
    // Across its squeeze a whole-pixel move is exact in 16.16 only by luck; along x it always is.
    enum class Image { Makes, Reuses, Neither };  // the item's
    struct Step {
        const char* name;
        std::function<void()> change;
        Image item;
    };
    const Step steps[] = {
        {"first frame", [] {}, Image::Makes},
        {"whole pixels right", [&] { item->setPosition(item->getPosition() + Vec2(3, 0)); }, Image::Reuses},
        // Drifting by fractions from one frame to the next: an image made now would serve once.
        {"a fraction", [&] { item->setPosition(item->getPosition() + Vec2(0.25f, 0)); }, Image::Neither},
        {"a fraction again", [&] { item->setPosition(item->getPosition() + Vec2(0.25f, 0)); }, Image::Neither},
        // Drawn as it was a frame ago, eight pixels away: it may well come back again.
        {"back by whole pixels", [&] { item->setPosition(item->getPosition() + Vec2(-8, 0)); },
         ownFilter ? Image::Neither : Image::Makes},
        {"still, covered", coverItem, ownFilter ? Image::Makes : Image::Reuses},
        {"whole pixels again", [&] {
             uncover();
             item->setPosition(item->getPosition() + Vec2(2, 0));
         },
         Image::Reuses},
        {"faded", [&] { item->setOpacity(128); }, Image::Neither},
        {"faded, still, covered", coverItem, Image::Makes},
        {"faded, moved", [&] {
             uncover();
             item->setPosition(item->getPosition() + Vec2(1, 0));
         },
         Image::Reuses},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        cached.resetStats();
        cached.renderScene(scene);
        whole.renderScene(scene);
        ASSERT_TRUE(samePixels(cached.surface(), whole.surface()));
        switch (step.item) {
            case Image::Makes:
                EXPECT_EQ(cached.stats().scaledMade, &step == &steps[0] ? 2u : 1u)
                    << "the item's, the first the backdrop's too";
                break;
            // The backdrop under the item comes from its image, or once it has stood still a few
            // frames, from the kept bottom layers.
            case Image::Reuses:
                EXPECT_EQ(cached.stats().scaledMade, 0u);
                EXPECT_GE(cached.stats().scaledReused + cached.stats().bottomCopied, 2u)
                    << "the item and the backdrop under it";
                break;
            case Image::Neither:
                EXPECT_EQ(cached.stats().scaledMade, 0u);
                EXPECT_EQ(cached.stats().scaledReused,
                          cached.stats().bottomCopied && !cached.stats().bottomMade ? 0u : 1u)
                    << "the backdrop under it only";
                break;
        }
    }
    // The frame drawn whole makes images for what has none and keeps the others.
    cached.invalidate();
    item->setOpacity(100);
    cached.resetStats();
    cached.renderScene(scene);
    EXPECT_EQ(cached.stats().scaledMade, 1u) << "the item anew, the backdrop kept";
    EXPECT_EQ(cached.stats().scaledReused, 1u);
    EXPECT_GT(cached.scaledBytes(), 0u);
    EXPECT_LE(cached.scaledBytes(), SoftwareRenderer::kScaledBudget);
    // Frames drawn without them (a dot stepping along) let them go.
    scene->removeAllChildren();
    Sprite* dot = placed(solidSprite(2, 2, {255, 255, 255}), 0, 10);
    scene->addChild(dot);
    for (uint64_t i = 0; i <= SoftwareRenderer::kScaledFrames; ++i) {
        dot->setPosition(float(i % 150), 10);
        cached.renderScene(scene);
    }
    EXPECT_EQ(cached.scaledBytes(), 0u);
}

// Drawing or clearing outside renderScene leaves the surface unknown: the next frame is whole.
// The bottom layers that stand still are drawn once into an image of their own, and a frame's
// damage is copied from it; any change to one of them, a whole redraw or a forgotten frame
// has them drawn as they are now.
TEST_F(RenderCache, KeptBottomLayersServeUntilOneOfThemChanges) {
    Scene* scene = runNewScene();
    Sprite* backdrop = Sprite::createWithTexture(gradientTexture(160, 150));
    backdrop->setPosition(80, 60);
    backdrop->setScale(1, 0.8f);
    scene->addChild(backdrop);
    RenderTexture* canvas = RenderTexture::create(60, 40);
    canvas->setPosition(60, 50);
    scene->addChild(canvas);
    Sprite* board = Sprite::createWithTexture(discTexture(40, {30, 200, 90}));
    board->setPosition(90, 60);
    board->setRotation(17);
    scene->addChild(board);
    Sprite* mover = Sprite::createWithTexture(discTexture(21, {250, 200, 40}));
    mover->setPosition(20.25f, 40.5f);
    scene->addChild(mover);
    SoftwareRenderer cached(160, 120), whole(160, 120);
    whole.setCaching(false);
    RefPtr<Sprite> brush = Sprite::createWithTexture(discTexture(10, {200, 60, 60}));
    struct Step {
        const char* name;
        std::function<void()> change;
        int frames;
        bool copiedAtEnd;  // the step's last frame copied its damage from the kept layers
    };
    const Step steps[] = {
        {"coming to rest", [] {}, 6, true},
        {"the backdrop edited in place",
         [&] {
             engine::Image& image = backdrop->getTexture()->editImage();
             for (std::size_t i = 0; i < image.pixels.size(); i += 5) image.pixels[i] = premultiplied({255, 0, 0});
         },
         1, false},
        {"at rest again", [] {}, 4, true},
        {"the canvas painted",
         [&] {
             canvas->begin();
             placed(brush.get(), 12.5f, 9.25f)->visit();
             canvas->end();
         },
         1, false},
        {"the board turned a little", [&] { board->setRotation(18); }, 1, false},
        {"at rest once more", [] {}, 4, true},
        {"the drawing forgotten", [&] { cached.invalidate(); }, 1, false},
        {"the frame after", [] {}, 1, false},
        {"a sprite under the mover hidden", [&] { board->setVisible(false); }, 5, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (int frame = 0; frame < step.frames; ++frame) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame);
            mover->setPosition(mover->getPosition() + Vec2(3.3f, 1.7f));
            h().step();
            cached.resetStats();
            cached.renderScene(scene);
            whole.renderScene(scene);
            ASSERT_TRUE(samePixels(cached.surface(), whole.surface()));
        }
        EXPECT_EQ(cached.stats().bottomCopied, step.copiedAtEnd ? 1u : 0u);
    }
}

TEST_F(RenderCache, DrawingBetweenFramesForgetsTheLastOne) {
    Scene* scene = runNewScene();
    scene->addChild(placed(solidSprite(20, 20, {0, 255, 0}), 10, 10));
    h().step();
    SoftwareRenderer r(64, 48), whole(64, 48);
    whole.setCaching(false);
    whole.renderScene(scene);
    struct Case {
        const char* name;
        std::function<void(SoftwareRenderer&)> tamper;
    };
    const Case cases[] = {
        {"clear", [](SoftwareRenderer& s) { s.clear(premultiplied({255, 255, 255})); }},
        {"quad", [](SoftwareRenderer& s) { placed(solidSprite(64, 48, {0, 0, 255}), 0, 0)->visit(s, AffineTransform::IDENTITY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.renderScene(scene);
        c.tamper(r);
        r.renderScene(scene);
        EXPECT_TRUE(samePixels(r.surface(), whole.surface()));
    }
}

}  // namespace
