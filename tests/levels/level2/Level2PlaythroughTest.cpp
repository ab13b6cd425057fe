// Level 2 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player or a file would show and leaves a screenshot of
// each phase and cutting way in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level2/Level2Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using harness::PixelAt;
using harness::Praises;
using harness::Running;

namespace {

int Loops(harness::Harness& h, const std::string& file) {
    int n = 0;
    for (const AudioCall& call : h.audio())
        if (call.kind == AudioCall::Kind::PlayEffect && call.file == file && call.loop) ++n;
    return n;
}

// Whether a loop of `file` started since the log was last cleared is still playing.

bool Looping(harness::Harness& h, const std::string& file) { return harness::LoopRunning(h, file); }


TEST(Level2Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();
    Random::seed(7);

    // --- the level select: one arrow step to truck 2 ----------------------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    h.run(0.5f);
    harness::DriveTrucks(h, 1);
    ASSERT_EQ(WhichLevel, 2);
    h.tapNode(select->getTruck(2).cabin);

    // --- phase 1: mould 1 and fruits 2, 3 and 6 ------------------------------------------------------
    ASSERT_TRUE(h.runUntil([&] { return level2::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    View2_MakeCandy* level = level2::RunningLevel(h);
    EXPECT_EQ(CandyViewNum, 1);
    level2::Player player(h);
    h.clearObserved();
    Audio::getInstance()->clearCalls();
    player.choose(1, {6, 2, 3});
    EXPECT_EQ(CountNoOfFruitSelected, 3);
    level2::Screenshot(h, "level2-phase1-choice.png");
    player.pressNext(player.nextButton());

    // --- phase 2: one cutting scene per fruit, in box order --------------------------------------------
    const int fruits[3] = {2, 3, 6};
    const char* ways[3] = {"knife", "spoon", "taps"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(std::string("cutting ") + ways[k]);
        level = level2::WaitForScene(h, 2, level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(V2_SelectedFruit[k + 1], fruits[k]);
        Audio::getInstance()->clearCalls();
        h.run(1.2f);
        level2::Screenshot(h, std::string("level2-phase2-") + ways[k] + ".png");
        player.prepare(fruits[k]);
        if (k == 0) {
            EXPECT_EQ(h.plays("knife_cut.mp3"), 3) << "fruit 2 takes three cuts";
            EXPECT_EQ(h.plays("common put.mp3"), 4) << "four pieces into the bowl";
        }
    }

    // --- phase 3: one blending scene per fruit ----------------------------------------------------------
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("blending fruit " + std::to_string(fruits[k]));
        level = level2::WaitForScene(h, 3, level);
        ASSERT_NE(level, nullptr);
        Audio::getInstance()->clearCalls();
        player.fillMixer();
        EXPECT_GE(h.plays("Drop.mp3"), 3);
        player.tap(Vec2(375, 464));  // the switch
        h.run(5);
        EXPECT_TRUE(Looping(h, "machine.mp3"));
        if (k == 0) level2::Screenshot(h, "level2-phase3-blending.png");
        h.run(5.7f);
        EXPECT_FALSE(Looping(h, "machine.mp3")) << "the switch-off ends the machine";
        EXPECT_EQ(Loops(h, "machine.mp3"), 1);
        EXPECT_GE(h.plays("spa_glitter.mp3"), 6) << "a glitter tick every 1.5 s";
        const std::vector<Sprite*> nexts = player.nextButtons();
        ASSERT_GE(nexts.size(), 2u);
        EXPECT_FALSE(nexts[0]->isVisible());
        player.pressNext(nexts[1]);
    }

    // --- phase 4: pours, sticks, freezer, candy choice --------------------------------------------------
    level = level2::WaitForScene(h, 4, level);
    ASSERT_NE(level, nullptr);
    Audio::getInstance()->clearCalls();
    h.run(1.1f);
    player.pour(3, 1, 1, 1, 1.2f);  // fruit 2, stopped at 40 %
    EXPECT_FALSE(Looping(h, "pour_water.mp3"));
    player.pour(3, 1, 2, 1, 3.1f);  // fruit 3 on top, to the brim
    player.pour(3, 1, 3, 2, 3.1f);
    player.pour(3, 1, 1, 3, 3.1f);
    level2::Screenshot(h, "level2-phase4-poured.png");
    EXPECT_EQ(Loops(h, "pour_water.mp3"), 4);
    for (int a = 1; a <= 3; ++a) EXPECT_TRUE(h.fileExists("Candy" + std::to_string(a) + ".png")) << a;
    player.tapCap();
    player.placeSticks(1);
    level2::Screenshot(h, "level2-phase4-freezer.png");
    player.freeze();
    level2::Screenshot(h, "level2-phase4-candies.png");
    EXPECT_EQ(h.plays("fridge_Door.mp3"), 3);
    EXPECT_GE(h.plays("spa_glitter.mp3"), 5);
    player.chooseCandy(1);
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    EXPECT_EQ(V2_WhichDoneCandySelect, 1);
    player.pressNext(player.nextButton());

    // The cavities' snapshots: the stripes from the bottom up, no foam.
    {
        Image candy1;
        ASSERT_TRUE(loadPNG(h.writablePath() + "Candy1.png", candy1));
        EXPECT_EQ(candy1.width, 150);
        EXPECT_EQ(candy1.height, 252);
        const uint32_t low = PixelAt(candy1, 75, 30), high = PixelAt(candy1, 75, 150), top = PixelAt(candy1, 75, 178);
        EXPECT_EQ(alphaOf(low), 255);
        EXPECT_GT(redOf(low), 0xc0) << "fruit 2 first, at the bottom";
        EXPECT_LT(greenOf(low), 0x80);
        EXPECT_GT(greenOf(high), 0xa0) << "fruit 3 poured on top";
        EXPECT_LT(redOf(high), 0xa0);
        EXPECT_LT(redOf(top), 0xa0) << "no white foam at the top";
        Image candy2;
        ASSERT_TRUE(loadPNG(h.writablePath() + "Candy2.png", candy2));
        EXPECT_GT(redOf(PixelAt(candy2, 75, 100)), 0xd0) << "fruit 6 alone";
        EXPECT_GT(blueOf(PixelAt(candy2, 75, 100)), 0x60);
    }

    // --- phase 5: five tabs, a second cream, eating, the level end ----------------------------------------
    level = level2::WaitForScene(h, 5, level);
    ASSERT_NE(level, nullptr);
    auto item = [&](int tab, int n) { return dynamic_cast<Sprite*>(h.findByTag(1000 * tab + n)); };
    const std::vector<Sprite*> buttons = player.nextButtons();
    ASSERT_EQ(buttons.size(), 3u);
    Sprite* phaseNext = buttons.back();
    Sprite* candyBase = nullptr;
    for (Sprite* s : h.findSprites(h.writablePath() + "Candy1.png")) candyBase = s;
    auto* canvas = dynamic_cast<RenderTexture*>(h.findByTag(3000));
    ASSERT_NE(canvas, nullptr);
    h.run(2.5f);  // the panel slides in
    level2::Screenshot(h, "level2-phase5-panel.png");
    {
        // The chosen candy, as saved: turned over, so its first stripe is on top.
        ASSERT_NE(candyBase, nullptr) << "the chosen candy's file is phase 5's candy";
        EXPECT_TRUE(candyBase->isFlippedY());
    }
    auto brush = [&](float y) { harness::Brush(h, level, y); };
    h.tapNode(item(1, 3));
    h.run(1.05f);
    brush(700);
    EXPECT_TRUE(phaseNext->isVisible());
    h.tapNode(item(1, 2));  // a second cream: the candy is photographed and becomes the cover
    ASSERT_TRUE(h.fileExists("V2_DoneCandy.png"));
    EXPECT_FALSE(phaseNext->isVisible()) << "both next buttons stay hidden after a photo";
    EXPECT_FALSE(buttons[1]->isVisible());
    {
        Image photo;
        ASSERT_TRUE(loadPNG(h.writablePath() + "V2_DoneCandy.png", photo));
        const uint32_t brushed = PixelAt(photo, 380, 700);
        EXPECT_GT(redOf(brushed), 0xe0) << "the candy with its brushed yellow cream is in the photo";
        EXPECT_GT(greenOf(brushed), 0xd0);
        EXPECT_LT(blueOf(brushed), 0xa0);
    }
    h.run(1.05f);
    EXPECT_EQ(candyBase->getResourceName(), h.writablePath() + "V2_DoneCandy.png") << "reloaded as the cover";
    EXPECT_FALSE(candyBase->isFlippedY());
    brush(600);
    EXPECT_TRUE(phaseNext->isVisible());
    level2::Screenshot(h, "level2-phase5-creams.png");

    // Tabs 2 and 3: a topping and a stick decoration.
    for (int tab = 2; tab <= 3; ++tab) {
        h.tapNode(phaseNext);
        h.run(2.9f);
        h.tapNode(item(tab, 2));
        h.run(0.5f);
        EXPECT_TRUE(phaseNext->isVisible());
    }
    EXPECT_TRUE(h.findSprite("V2_CandyDeco_Use_Itm_2_2.png")->isVisible());
    EXPECT_TRUE(h.findSprite("V2_CandyDeco_Use_Itm_3_2.png")->isVisible());
    EXPECT_FALSE(h.findSprite("V1_Candy_Stick.png")->isVisible()) << "the stick decoration takes its place";

    // Tab 4: two scatter items, one dragged within the candy.
    h.tapNode(phaseNext);
    h.run(2.9f);
    h.tapNode(item(4, 3));
    h.run(0.9f);
    h.tapNode(item(4, 3));
    h.run(0.9f);
    Node* scatter = h.findByTag(501);
    ASSERT_NE(scatter, nullptr);
    ASSERT_NE(h.findByTag(502), nullptr);
    player.drag(scatter->getPosition(), Vec2(420, 600), 6);
    EXPECT_EQ(scatter->getPosition(), Vec2(420, 600));
    const Vec2 scatterAt = h.findByTag(502)->getPosition();

    // Tab 5: sprinkles inside the rectangle only.
    h.tapNode(phaseNext);
    h.run(2.9f);
    h.tapNode(item(5, 3));
    h.run(0.4f);
    const std::vector<Vec2> sprinkles{{340, 560}, {440, 600}, {360, 700}};
    for (Vec2 p : sprinkles) h.tap(level, p);
    h.tap(level, Vec2(600, 600));  // outside: nothing
    h.run(0.6f);
    EXPECT_EQ(h.findSprites("V2_CandyDeco_Use_Itm_5_3.png").size(), 3u) << "none outside the rectangle";
    level2::Screenshot(h, "level2-phase5-decorated.png");

    // Eat mode: the canvas holds the candy and every decoration; bites make holes.
    h.tapNode(phaseNext);
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    EXPECT_FALSE(candyBase->isVisible());
    EXPECT_FALSE(scatter->isVisible());
    const Image& dish = canvas->getTexture()->getImage();
    for (Vec2 p : {Vec2(420, 600), scatterAt}) {
        const uint32_t px = PixelAt(dish, int(p.x), int(p.y));
        EXPECT_GT(blueOf(px), 0xd0) << "a cyan scatter item at " << toString(p);
        EXPECT_LT(redOf(px), 0x50) << toString(p);
    }
    for (Vec2 p : sprinkles) {
        const uint32_t px = PixelAt(dish, int(p.x), int(p.y - 20));  // each landed 20 lower
        EXPECT_GT(greenOf(px), 0xd0) << "a mint sprinkle at " << toString(p);
        EXPECT_LT(redOf(px), 0x90) << toString(p);
    }
    const std::vector<Vec2> bites{{380, 680}, {380, 770}, {300, 640}};
    for (Vec2 p : bites) h.tap(level, p);
    EXPECT_EQ(h.plays("eat_cake.mp3"), 3);
    const Image& eaten = canvas->getTexture()->getImage();
    for (Vec2 p : bites) EXPECT_EQ(alphaOf(PixelAt(eaten, int(p.x), int(p.y))), 0) << "a hole at " << toString(p);
    EXPECT_GT(alphaOf(PixelAt(eaten, 380, 725)), 200) << "the candy is left between the bites";
    level2::Screenshot(h, "level2-phase5-eaten.png");

    h.run(0.5f);
    h.tapNode(phaseNext);  // the level end
    EXPECT_EQ(h.plays("cheer.mp3"), 2);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    level2::Screenshot(h, "level2-end.png");

    // --- home, through the loading screen, to the level select ---------------------------------------
    ASSERT_TRUE(harness::GoHome(h, home));
    EXPECT_EQ(CandyViewNum, 1);
    EXPECT_EQ(CountNoOfFruitSelected, 0);
    EXPECT_EQ(WhichLevel, 2);
    EXPECT_TRUE(h.missingResources().empty());
    EXPECT_GT(Praises(h), 0);
}

}  // namespace
