// Level 1's decoration phase, played from CandyViewNum = 4 through input and time: coats and
// the colour brush, the snapshot cover, toppings and sprinkles, eating, the level end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

using namespace engine;
using harness::AlphaAt;
using harness::GameBoot;
using harness::PixelAt;
using harness::Praises;

namespace {

// Both waits run 0.05 s past the busy time they cover, about three frames at 60 a second, so a tap
// or a button press right after them is no longer refused.
constexpr float kIntroSeconds = 2.4f;     // the scroll intro keeps the panel busy 2.35 s
constexpr float kPageTurnSeconds = 2.9f;  // a page turn, 2.85 s
constexpr Vec2 kCandyCentre{383, 621};

// Coats are the items of row 1, so CoatTag(3) and ItemTag(1, 3) both give 1003, while ItemTag(6,
// 3) gives 6003. With 15 items to a row, the tags of two rows cannot meet.
int CoatTag(int item) { return 1000 + item; }
int ItemTag(int row, int item) { return 1000 * row + item; }

// Boots the game and opens the level straight in its decoration phase, then finds the nodes the
// tests watch. GoogleTest builds a new fixture for each test, so no test sees the strokes, coats
// or snapshot of the one before.
class Decoration : public testing::Test {
protected:
    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        // Both globals have to be set before OpenLevel, because the level is built for the phase
        // that CandyViewNum names at that moment.
        WhichLevel = 1;
        CandyViewNum = 4;
        level = harness::OpenLevel<View1_MakeCandy>(*h);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(h->scene()->getChildrenCount(), 1u);
        // The cast gives null both when no node has the tag and when the node is of another type,
        // so the one assertion below covers both.
        canvas = dynamic_cast<RenderTexture*>(h->findByTag(3000));
        ASSERT_NE(canvas, nullptr);
        // The two buttons share a picture and differ here only by the order in which they are
        // found. The count is asserted first because the indexing below relies on there being two.
        std::vector<Sprite*> nextButtons = h->findSprites("Btn_next.png");
        ASSERT_EQ(nextButtons.size(), 2u) << "the level's next button and the phase's own";
        levelNext = nextButtons[0];
        phaseNext = nextButtons[1];
        candyBase = h->findSprite("V1_Candy_Made_Kulfi.png");
        // The coat has to be looked up now, by the picture it starts with. Choosing a coat gives
        // this same sprite another picture, and the name would no longer find it.
        coat = h->findSprite("CandyDeco_Use_itm_1_13.png");
        ASSERT_NE(candyBase, nullptr);
        ASSERT_NE(coat, nullptr);
        EXPECT_EQ(CandyViewNum, 4);
    }

    // Returns null when the tag is missing or belongs to something other than a sprite, so callers
    // assert or dereference according to how sure they are of the panel.
    [[nodiscard]] Sprite* item(int tag) const { return dynamic_cast<Sprite*>(h->findByTag(tag)); }
    [[nodiscard]] ParticleSystemQuad* particle(const std::string& plist) const {
        return harness::LastParticleIn(level, plist);
    }
    // This is a reference to the image of the canvas, not a snapshot. A test that compares before
    // and after has to copy the pixels itself.
    [[nodiscard]] const Image& canvasImage() const { return canvas->getTexture()->getImage(); }
    [[nodiscard]] uint8_t canvasAlpha(Vec2 p) const { return AlphaAt(canvasImage(), p); }

    // A fatal assertion leaves only the function it stands in. When the item is missing, the tap
    // is skipped and the test is marked as failed, but the calling test still runs on.
    void tapItem(int tag) {
        Sprite* s = item(tag);
        ASSERT_NE(s, nullptr) << "item " << tag;
        h->tapNode(s);
    }
    // The button is asserted to be visible first, so that a press made too early is reported here
    // and not as a puzzling failure further down.
    void pressNext() {
        ASSERT_TRUE(phaseNext->isVisible());
        h->tapNode(phaseNext);
    }
    // A stroke across the candy at height y, from x0 to x1.
    void brush(float y, float x0, float x1, int moves = 12) { harness::Brush(*h, level, y, x0, x1, moves); }
    // Returns with the brush ready: 2.4 s let the intro end, and 1.05 s outlast the 1 s in which a
    // new coat refuses strokes. Tests of the busy delay itself therefore tap the coat on their
    // own.
    void chooseFirstCoat(int n = 3) {
        h->run(kIntroSeconds);
        tapItem(CoatTag(n));
        h->run(1.05f);  // the new coat's busy delay
    }
    void screenshot(const std::string& name) { h->screenshot(name); }

    std::unique_ptr<GameBoot> boot;
    // This and the node pointers below own nothing. The harness comes from boot and the nodes
    // belong to the running scene, so they are of use only while both last.
    harness::Harness* h = nullptr;
    Node* level = nullptr;
    RenderTexture* canvas = nullptr;
    Sprite* levelNext = nullptr;
    Sprite* phaseNext = nullptr;
    Sprite* candyBase = nullptr;
    Sprite* coat = nullptr;
};

TEST_F(Decoration, StartsWithTheFirstRowAndAnEmptyCanvas) {
    EXPECT_FALSE(levelNext->isVisible());
    EXPECT_FALSE(phaseNext->isVisible());
    EXPECT_FALSE(coat->isVisible());
    EXPECT_EQ(canvasAlpha(kCandyCentre), 0);
    EXPECT_EQ(canvas->getPixelsWide(), 768);
    EXPECT_EQ(canvas->getPixelsHigh(), 1024);
    // The panel shows and hides its rows by scale: the 15 coats stand at 1, while the rows not yet
    // turned to exist already at scale 0.
    for (int i = 1; i <= 15; ++i) EXPECT_FLOAT_EQ(item(CoatTag(i))->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(item(ItemTag(2, 1))->getScale(), 0.0f);
    EXPECT_FALSE(h->findSprite("V1_Candy_Stick.png")->isVisible());
}

TEST_F(Decoration, CoatLaysACoverThatTheBrushErases) {
    chooseFirstCoat(3);
    EXPECT_TRUE(coat->isVisible());
    EXPECT_EQ(coat->getResourceName(), "CandyDeco_Use_itm_1_3.png");
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    EXPECT_GT(canvasAlpha(kCandyCentre), 200) << "the cover is the candy picture";
    EXPECT_EQ(canvasAlpha(Vec2(100, 900)), 0) << "nothing but the candy";
    EXPECT_FALSE(phaseNext->isVisible());

    // The stroke covers 110 px in 12 moves, roughly 10 px apart. That is close enough for the
    // stamps to merge, so the three points sampled between its ends must all be clear.
    brush(700, 330, 440);
    for (float x : {340.0f, 385.0f, 430.0f}) EXPECT_EQ(canvasAlpha(Vec2(x, 700)), 0) << "brushed at x " << x;
    EXPECT_GT(canvasAlpha(Vec2(385, 560)), 200) << "unbrushed cover stays";
    EXPECT_TRUE(phaseNext->isVisible()) << "the first stroke over the coat shows the button";
    EXPECT_EQ(h->plays("brush.mp3"), 1) << "one swish for a quick stroke";
    screenshot("level1-phase4-brushed.png");
}

TEST_F(Decoration, BrushSoundPlaysAtMostOncePer117Seconds) {
    chooseFirstCoat();
    h->touchDown(level, Vec2(350, 650));
    // Each move takes a frame, so 60 of them last 1 s. The x runs from 350 to 426 and jumps back
    // after 20 moves, which keeps the finger on the coat throughout.
    for (int i = 0; i < 60; ++i) h->touchMove(level, Vec2(350 + float(i % 20) * 4, 650));  // 1 s of moves
    EXPECT_EQ(h->plays("brush.mp3"), 1);
    // The wait brings the time since the first swish to about 1.2 s, and the next move may sound
    // again. The sound is started by a move, not by the clock alone, hence the extra touchMove.
    h->run(0.2f);
    h->touchMove(level, Vec2(360, 640));
    EXPECT_EQ(h->plays("brush.mp3"), 2);
    ParticleSystemQuad* magic = particle("MagicParticle.plist");
    ASSERT_NE(magic, nullptr);
    EXPECT_TRUE(magic->isActive());
    EXPECT_EQ(magic->getPosition(), Vec2(360, 640)) << "the glitter follows the brush";
    h->touchUp(level, Vec2(360, 640));
    EXPECT_FALSE(magic->isActive()) << "lifting the finger stops it";
}

TEST_F(Decoration, BrushOffTheCoatDrawsNothing) {
    chooseFirstCoat();
    // The pixels are copied because canvasImage() refers to the live canvas; with a reference the
    // comparison below would hold whatever the brush did.
    const std::vector<uint32_t> before = canvasImage().pixels;
    brush(300, 600, 700);  // far to the right of the candy, below it
    EXPECT_EQ(canvasImage().pixels, before);
    EXPECT_FALSE(phaseNext->isVisible());
    EXPECT_EQ(h->plays("brush.mp3"), 0);
}

TEST_F(Decoration, SeveralMovesInOneFrameAllStamp) {
    chooseFirstCoat();
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    h->touchDown(level, Vec2(320, 720));
    const std::vector<Vec2> points{{320, 720}, {385, 600}, {450, 500}};
    // The moves go straight into the dispatcher's queue, since the harness's own touchMove spends
    // a frame on each. The one step that follows then delivers all three together. The dispatcher
    // takes view coordinates, hence toView.
    for (Vec2 p : points) input->queueTouch(TouchPhase::Moved, h->toView(level, p));
    h->step();
    h->touchUp(level, points.back());
    for (Vec2 p : points) EXPECT_EQ(canvasAlpha(p), 0) << "stamp at " << toString(p);
    // (352, 660) is the middle of the first leg, from (320, 720) to (385, 600). The cover there
    // shows that moves are stamped one by one and not joined by a line.
    EXPECT_GT(canvasAlpha(Vec2(352, 660)), 200) << "between the stamps the cover stays";
}

TEST_F(Decoration, TheCoatTappedTwiceOnlyArmsTheBrushAgain) {
    chooseFirstCoat(3);
    // The coat chosen first has already made this sound, so the test compares with a count taken
    // now instead of expecting zero.
    const int taps = h->plays("main panel tap.mp3");
    tapItem(CoatTag(3));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps) << "no sound";
    EXPECT_FALSE(h->fileExists("V1_Candy.png")) << "no photo";
    // No busy delay either: a stroke right away paints.
    brush(640, 350, 420, 6);
    EXPECT_EQ(canvasAlpha(Vec2(385, 640)), 0);
}

TEST_F(Decoration, NoBrushingDuringTheBusyDelayOrInRowsTwoToSix) {
    h->run(kIntroSeconds);
    tapItem(CoatTag(2));
    // The tap lays the cover at once, so the copy taken here already holds it. Whatever differs
    // afterwards could come only from the stroke.
    const std::vector<uint32_t> cover = canvasImage().pixels;
    brush(700, 330, 440);  // within the 1 s after a new coat
    EXPECT_EQ(canvasImage().pixels, cover);

    h->run(1.0f);
    brush(700, 330, 440);
    ASSERT_TRUE(phaseNext->isVisible());
    pressNext();
    // The old row goes to scale 0 on the press itself, before the page turn has run.
    EXPECT_FALSE(h->findSprite("CandyDeco_thumb_itm_1_1.png")->getScale() > 0) << "row 1 is gone";
    h->run(kPageTurnSeconds);
    const std::vector<uint32_t> brushed = canvasImage().pixels;
    // At height 560 the cover is still whole, because the earlier stroke ran at 700. A brush that
    // still worked in row 2 would therefore change pixels here.
    brush(560, 320, 450);
    EXPECT_EQ(canvasImage().pixels, brushed) << "the brush works only in the first row";
}

TEST_F(Decoration, SecondCoatPhotographsTheCandyAndLaysItInAsTheCover) {
    chooseFirstCoat(3);
    brush(700, 330, 440);
    ASSERT_EQ(canvasAlpha(Vec2(385, 700)), 0);

    tapItem(CoatTag(2));
    // The photo is written during the tap itself, so the file is there before another frame is
    // run. The sprites take it over only later, which is why they are checked after a wait.
    ASSERT_TRUE(h->fileExists("V1_Candy.png"));
    EXPECT_TRUE(h->saw("file", "V1_Candy.png"));
    Image photo;
    ASSERT_TRUE(loadPNG(h->writablePath() + "V1_Candy.png", photo));
    // The photo has the size of the design area, so one of its pixels is one design unit and the
    // same points can be used for the photo and the canvas.
    EXPECT_EQ(photo.width, 768);
    EXPECT_EQ(photo.height, 1024);
    EXPECT_GT(AlphaAt(photo, Vec2(385, 700)), 200) << "the brushed coat is in the photo";
    EXPECT_GT(AlphaAt(photo, Vec2(385, 560)), 200) << "and the cover around it";
    EXPECT_EQ(AlphaAt(photo, Vec2(700, 400)), 0) << "no background";
    EXPECT_EQ(AlphaAt(photo, Vec2(385, 150)), 0) << "the panel was moved out of the picture";
    EXPECT_TRUE(phaseNext->isVisible()) << "shown again after the photo";
    EXPECT_TRUE(h->findSprite("V1_Candy_Background.png")->isVisible());

    // Within this wait the base sprite takes the photo as its picture and the canvas is covered
    // with it. The coat picture has changed by then too.
    h->run(0.35f);
    EXPECT_EQ(candyBase->getResourceName(), h->writablePath() + "V1_Candy.png");
    // The photo shows the whole 768 by 1024 area and not just the candy, so it has to be centred
    // at (768 / 2, 1024 / 2). Left at the kulfi's own place (383, 621), the pictured candy would
    // jump up by 109.
    EXPECT_EQ(candyBase->getPosition(), DesignPoint(384, 512));
    EXPECT_GT(canvasAlpha(Vec2(385, 700)), 200) << "the photo covers the old stroke";
    EXPECT_EQ(coat->getResourceName(), "CandyDeco_Use_itm_1_2.png");
    EXPECT_TRUE(coat->isVisible());

    h->run(0.1f);
    brush(600, 330, 440);
    EXPECT_EQ(canvasAlpha(Vec2(385, 600)), 0) << "the new cover is brushed off as well";
}

TEST_F(Decoration, AFailedSaveKeepsTheCoverAsItWas) {
    chooseFirstCoat(3);
    brush(700, 330, 440);
    // Whatever the user, a folder standing where the snapshot goes makes the save fail.
    std::filesystem::create_directory(h->writablePath() + "V1_Candy.png");
    // Clearing the records here makes the check for the file below speak of this tap alone.
    h->clearObserved();

    tapItem(CoatTag(2));
    h->run(0.5f);
    EXPECT_FALSE(h->saw("file", "V1_Candy.png"));
    EXPECT_EQ(candyBase->getResourceName(), "V1_Candy_Made_Kulfi.png") << "the base stays";
    EXPECT_EQ(candyBase->getPosition(), DesignPoint(383, 621));
    // Base, canvas and coat have to change together or not at all. If the canvas were covered
    // without a photo in the base, the player's stroke would be lost.
    EXPECT_EQ(canvasAlpha(Vec2(385, 700)), 0) << "the canvas keeps its stroke";
    EXPECT_GT(canvasAlpha(Vec2(385, 560)), 200);
    EXPECT_TRUE(harness::Logged(*h, "V1_Candy.png")) << "the failed save is logged";
    EXPECT_TRUE(phaseNext->isVisible());
    // Nothing of the coat change happens: the coat stays, and its strokes stay its colour.
    EXPECT_EQ(coat->getResourceName(), "CandyDeco_Use_itm_1_3.png");

    // Once the snapshot can be written, the same coat tap tries again.
    std::filesystem::remove(h->writablePath() + "V1_Candy.png");
    // The folder is gone, so the second tap on coat 2 can save. It counts as a new coat because
    // the failed attempt left coat 3 in use.
    h->run(0.6f);
    tapItem(CoatTag(2));
    EXPECT_TRUE(h->fileExists("V1_Candy.png"));
    h->run(0.35f);
    EXPECT_EQ(coat->getResourceName(), "CandyDeco_Use_itm_1_2.png");
}

TEST_F(Decoration, SecondCoatBeforeAnyBrushingStillTakesThePhoto) {
    chooseFirstCoat(3);
    // States the premise: without a stroke the button is still hidden, so its appearance below can
    // come only from the photo.
    ASSERT_FALSE(phaseNext->isVisible()) << "nothing brushed yet";
    tapItem(CoatTag(1));
    EXPECT_TRUE(h->fileExists("V1_Candy.png"));
    EXPECT_TRUE(phaseNext->isVisible()) << "the photo shows the button again";
    h->run(0.35f);
    EXPECT_EQ(candyBase->getResourceName(), h->writablePath() + "V1_Candy.png");
    EXPECT_EQ(coat->getResourceName(), "CandyDeco_Use_itm_1_1.png");
}

TEST_F(Decoration, EveryLaterCoatPhotographsTheCandyAnew) {
    // Coat 2 is orange (#ffb74d), the kulfi brown (#8d5524): the green channel tells them apart.
    chooseFirstCoat(3);
    // Coat 3 was never brushed, so the first photo is plain brown kulfi. The stroke that follows
    // uncovers coat 2 at (385, 600), and only a second, fresh photo can hold orange there.
    tapItem(CoatTag(2));
    h->run(0.35f);
    brush(600, 330, 440);
    ASSERT_EQ(canvasAlpha(Vec2(385, 600)), 0);
    tapItem(CoatTag(1));
    h->run(0.35f);
    const uint32_t base = PixelAt(candyBase->getTexture()->getImage(), Vec2(385, 600));
    // The limit 0x98 is 152. The orange has 0xb7, or 183, in green and the brown 0x55, or 85, so a
    // stale photo falls well below it and a new one well above.
    EXPECT_GT(greenOf(base), 0x98) << "the second photo holds the stroke in coat 2, not the first photo's cover";
    const uint32_t cover = PixelAt(canvasImage(), Vec2(385, 600));
    EXPECT_GT(alphaOf(cover), 200);
    EXPECT_GT(greenOf(cover), 0x98) << "and is the new cover";
}

TEST_F(Decoration, AFailedSaveNeverBringsBackAnOlderSnapshot) {
    // The snapshot of an earlier run, opaque all over, still lies in the writable path.
    Image old;
    old.width = 768;
    old.height = 1024;
    // An opaque blue picture makes a mistake visible: laid in as the cover, it would give alpha
    // 255 both in the brushed stroke and at (100, 900), the two points checked at the end.
    old.pixels.assign(std::size_t(768) * 1024, packARGB(255, 0, 0, 255));
    ASSERT_TRUE(savePNG(old, h->writablePath() + "V1_Candy.png"));
    // The save writes a temporary beside the file and renames it over; a folder standing where
    // the temporary goes makes this run's save fail and leaves the old file as it was.
    std::filesystem::create_directory(h->writablePath() + "V1_Candy.png.tmp");

    chooseFirstCoat(3);
    brush(700, 330, 440);
    h->clearObserved();
    tapItem(CoatTag(2));
    // Without this the test could pass for the wrong reason. Had the save succeeded, the checks
    // below would say nothing about an old file.
    ASSERT_FALSE(h->saw("file", "V1_Candy.png")) << "the save must fail for this test";
    h->run(0.5f);
    EXPECT_EQ(candyBase->getResourceName(), "V1_Candy_Made_Kulfi.png");
    EXPECT_EQ(canvasAlpha(Vec2(385, 700)), 0) << "the stroke stays brushed";
    EXPECT_EQ(canvasAlpha(Vec2(100, 900)), 0) << "no old photo laid in as the cover";
}

TEST_F(Decoration, PhaseNextPressRewardsAtTheCandyAndHidesItself) {
    chooseFirstCoat(3);
    tapItem(CoatTag(2));  // the photo shows the button; the brush hint runs
    h->run(0.4f);
    Sprite* hand = h->findSprite("Common_hand.png");
    ASSERT_GT(hand->getNumberOfRunningActions(), 0u);
    const int praises = Praises(*h);
    const int taps = h->plays("main panel tap.mp3");
    pressNext();
    // The hand is moved far off the screen rather than hidden, so its position is what shows that
    // the hint has ended.
    EXPECT_EQ(hand->getPosition(), Vec2(100000, 100000)) << "the hand is parked";
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(Praises(*h), praises + 1);
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps + 1);
    ParticleSystemQuad* success = particle("tool_complete.plist");
    ASSERT_NE(success, nullptr);
    EXPECT_TRUE(success->isActive());
    // The comparison uses the base sprite's present position. The photo has moved that sprite to
    // the centre of the area by now, so the kulfi's first place would be the wrong value.
    EXPECT_EQ(success->getPosition(), candyBase->getPosition()) << "at the candy";
    // The press acts at once, but the button stays to play its squash. It hides afterwards with
    // its scale back at 1, ready to be shown again.
    EXPECT_TRUE(phaseNext->isVisible());
    h->run(0.45f);
    EXPECT_FALSE(phaseNext->isVisible()) << "it hides after its squash";
    EXPECT_FLOAT_EQ(phaseNext->getScale(), 1.0f);
    EXPECT_FALSE(levelNext->isVisible()) << "the level's own next button stays out of phase 4";
}

TEST_F(Decoration, ToppingFliesIntoItsSlotWithSparkles) {
    chooseFirstCoat();
    brush(700, 330, 440);
    pressNext();
    h->run(kPageTurnSeconds);
    tapItem(ItemTag(2, 2));
    h->run(0.4f);
    // The slot sprite and the copy that flies to it carry the same picture. The wait lets the copy
    // land first, so that the name finds the slot; the count at the end confirms that one sprite
    // is left.
    Sprite* top = h->findSprite("CandyDeco_Use_itm_2_2.png");
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->getPosition(), DesignPoint(383, 490));
    EXPECT_EQ(h->plays("Object sparkle 2.mp3"), 1);
    EXPECT_EQ(h->findSprites("CandyDeco_Use_itm_2_2.png").size(), 1u) << "the flying copy removed itself";
}

TEST_F(Decoration, SprinklesAreUnlimitedAndTaggedInOrder) {
    h->run(kIntroSeconds);
    tapItem(CoatTag(1));
    h->run(1.05f);
    brush(700, 330, 440);
    // Five presses lead from row 1 to row 6. The stroke earns the first press and a topping from
    // each of rows 2 to 5 earns the next, since the button returns only after a decoration. Row 6
    // is left for the sprinkles.
    for (int press = 1; press <= 5; ++press) {
        pressNext();
        h->run(kPageTurnSeconds);
        if (press < 5) {
            tapItem(ItemTag(press + 1, 2));
            h->run(0.5f);
        }
    }
    tapItem(ItemTag(6, 3));
    // The twelve taps make two lines of six: x runs from 330 to 430 in steps of 20, with y at 520
    // for n = 0 to 5 and at 720 for n = 6 to 11.
    for (int n = 0; n < 12; ++n) h->tap(level, Vec2(330 + float(n % 6) * 20, 520 + float(n / 6) * 200));
    h->tap(level, Vec2(600, 600));  // outside the sprinkle rectangle
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 12);
    // Sprinkles are the level layer's own children (row 5's thumbnails share their tags).
    ASSERT_NE(level->getChildByTag(5012), nullptr);
    EXPECT_EQ(level->getChildByTag(5013), nullptr);
    EXPECT_EQ(dynamic_cast<Sprite*>(level->getChildByTag(5010))->getResourceName(), "CandyDeco_Use_itm_6_3.png");
    screenshot("level1-phase4-sprinkled.png");
}

// Plays the phase from the first coat to eat mode with one topping and two sprinkles.
class Eating : public Decoration {
protected:
    void SetUp() override {
        Decoration::SetUp();
        // A failed assertion in the base SetUp ends only that function, so it has to be asked for
        // here. Going on would dereference pointers that were not found.
        if (HasFatalFailure()) return;
        chooseFirstCoat(1);
        // The strokes at 700 and 560 leave the cover between them whole. A later test reads the
        // colour at height 630 and relies on this gap.
        brush(700, 330, 440);
        brush(560, 330, 440);
        for (int press = 1; press <= 5; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            pressNext();
            h->run(kPageTurnSeconds);
            if (press < 5) {  // the button comes back only after a decoration
                // Press 1 leads to row 2, where item 3 is taken; the presses after it take item 1
                // of rows 3, 4 and 5. The topping from row 2 is later looked up by its picture, so
                // a change here has to be made there too.
                tapItem(ItemTag(press + 1, press == 1 ? 3 : 1));
                h->run(0.5f);
            }
        }
        tapItem(ItemTag(6, 1));
        h->tap(level, Vec2(350, 760));
        h->tap(level, Vec2(420, 520));
        h->run(0.6f);
        ASSERT_TRUE(phaseNext->isVisible());
    }
};

TEST_F(Eating, SixthPressDrawsTheDishIntoTheCanvasAndHidesItsParts) {
    const int tapsBefore = h->plays("main panel tap.mp3");
    pressNext();
    EXPECT_TRUE(h->findSprite("V1_Candy_Stick.png")->isVisible());
    // The sprites have to vanish once they are drawn into the canvas. Bites erase canvas pixels,
    // and a sprite left visible would show through the holes.
    EXPECT_FALSE(candyBase->isVisible());
    EXPECT_FALSE(coat->isVisible());
    EXPECT_FALSE(level->getChildByTag(5001)->isVisible());
    EXPECT_FALSE(level->getChildByTag(5002)->isVisible());
    EXPECT_FALSE(h->findSprite("CandyDeco_Use_itm_2_3.png")->isVisible());
    EXPECT_GT(canvasAlpha(kCandyCentre), 200) << "the canvas holds the dish";
    EXPECT_GT(canvasAlpha(Vec2(385, 700)), 200) << "the brushed coat is in it";

    // The panel still slides away for 0.5 s with the counter past its rows: a tap on an item
    // there changes nothing (and reads nothing past the table).
    h->tapNode(item(ItemTag(6, 2)));
    EXPECT_EQ(h->plays("main panel tap.mp3"), tapsBefore + 1) << "only the press itself";
    EXPECT_EQ(h->plays("tap to eat.mp3"), 0);
    h->run(0.5f);
    EXPECT_EQ(h->plays("tap to eat.mp3"), 1);
    screenshot("level1-phase4-eat.png");
}

TEST_F(Eating, TheEatenDishShowsTheCoatOnlyWhereItWasBrushed) {
    // Coat 1 is pink (#ff6f91), the kulfi brown (#8d5524); both are opaque, so only the colour
    // tells which one the canvas shows.
    pressNext();
    const uint32_t brushed = PixelAt(canvasImage(), Vec2(385, 700));
    const uint32_t untouched = PixelAt(canvasImage(), Vec2(385, 630));
    EXPECT_GT(alphaOf(brushed), 240);
    EXPECT_GT(alphaOf(untouched), 240);
    // The limits lie between the two blues: the pink has 0x91, or 145, which is above 0x70 (112),
    // and the brown has 0x24, or 36, which is below 0x40 (64).
    EXPECT_GT(blueOf(brushed), 0x70) << "the coat where the brush went";
    EXPECT_LT(blueOf(untouched), 0x40) << "the candy where it did not";
}

TEST_F(Eating, AGearTapInEatModeAlsoTakesABite) {
    pressNext();
    h->run(0.6f);
    Sprite* gear = h->findSprite("SettingItem1.png");
    ASSERT_NE(gear, nullptr);
    h->tapNode(gear);
    EXPECT_EQ(h->plays("eat_cake.mp3"), 1) << "every touch in eat mode bites";
    // The button was hidden on entering eat mode and returns with a bite, so seeing it confirms
    // that the gear tap went through the same path as a tap on the dish.
    EXPECT_TRUE(phaseNext->isVisible());
}

TEST_F(Eating, BitesMakeHolesAndBringTheButtonBack) {
    pressNext();
    h->run(0.6f);
    EXPECT_FALSE(phaseNext->isVisible());
    h->tap(level, kCandyCentre);
    EXPECT_EQ(h->plays("eat_cake.mp3"), 1);
    EXPECT_TRUE(phaseNext->isVisible());
    EXPECT_EQ(canvasAlpha(kCandyCentre), 0) << "a hole where the bite was";
    // A hole 48 px across reaches 24 px from its centre, so the point 16 px away must be gone and
    // the one 40 px away must remain.
    EXPECT_EQ(canvasAlpha(kCandyCentre + Vec2(16, 0)), 0) << "about 48 px across";
    EXPECT_GT(canvasAlpha(kCandyCentre + Vec2(40, 0)), 200);
    EXPECT_GT(canvasAlpha(Vec2(383, 740)), 200);

    h->tap(level, Vec2(383, 740));
    h->tap(level, Vec2(100, 100));  // off the dish: a bite of nothing
    // Two bites on the dish and one beside it make three sounds: the sound goes with the touch and
    // not with what it erased.
    EXPECT_EQ(h->plays("eat_cake.mp3"), 3);
    EXPECT_EQ(canvasAlpha(Vec2(383, 740)), 0);
    screenshot("level1-phase4-bitten.png");
}

TEST_F(Eating, SeventhPressEndsTheLevelAndHomeLeadsToTheLevelSelect) {
    pressNext();
    h->run(0.6f);
    h->tap(level, kCandyCentre);
    const int bites = h->plays("eat_cake.mp3");
    h->run(0.5f);
    pressNext();
    // The button's touch must be taken before the bite is considered; otherwise ending the level
    // would also eat and the count would rise.
    EXPECT_EQ(h->plays("eat_cake.mp3"), bites) << "the press takes no bite";
    EXPECT_EQ(h->plays("cheer.mp3"), 1);
    Sprite* home = h->findSprite("SettingItem2.png");
    ASSERT_NE(home, nullptr);
    h->run(0.6f);
    EXPECT_GT(home->getScale(), 0.1f) << "the overlay opened";
    EXPECT_GT(home->getNumberOfRunningActions(), 0u) << "its home button pulses";
    EXPECT_FALSE(phaseNext->isVisible());

    // A bite would bring the button back, so this tap checks at once that eat mode is off and that
    // the button can no longer return.
    h->tap(level, Vec2(200, 300));
    EXPECT_EQ(h->plays("eat_cake.mp3"), bites) << "eat mode is over";
    EXPECT_FALSE(phaseNext->isVisible()) << "hidden for good";
    EXPECT_EQ(CandyViewNum, 4) << "the phase's own button never rebuilds the phase";

    h->run(1.0f);
    h->tapNode(home);
    // The scene change takes a while, so the test runs until the background of the level select
    // exists and gives up after 6 s.
    ASSERT_TRUE(h->runUntil([&] { return h->findSprite("LS_Background.png") != nullptr; }, 6));
    EXPECT_EQ(CandyViewNum, 1);
}

}  // namespace
