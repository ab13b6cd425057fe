// Level 8 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player would see or hear and leaves a screenshot of each
// step in the test output folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level8/Level8Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using harness::PlayingLoops;
using harness::Running;
using harness::Screenshot;

namespace {

TEST(Level8Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();

    // --- the level select, seven steps of the next arrow ----------------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    h.run(0.5f);
    // Seven steps from the first truck bring the eighth to the front, which the next line checks
    // before its cabin is tapped.
    harness::DriveTrucks(h, 7);
    ASSERT_EQ(WhichLevel, 8);
    h.tapNode(select->getTruck(8).cabin);
    ASSERT_TRUE(h.runUntil([&] { return level8::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    View8_WaterMelonDeco* level = level8::RunningLevel(h);
    level8::Player player(h);
    Audio::getInstance()->clearCalls();

    // --- the freezer ----------------------------------------------------------------------------------
    ASSERT_NE(h.findSprite("V4_Freez_2.png"), nullptr);
    Screenshot(h, "level8-1-freezer.png");
    // openFreezer() waits for the door, taps it and lets 1.2 s pass, so on return the melon is out
    // and the knife has arrived.
    player.openFreezer();
    EXPECT_EQ(h.plays("fridge_Door.mp3"), 1);
    EXPECT_TRUE(h.findSprite("V8_FullWaterMelon_1.png")->isVisible()) << "the melon is out";
    Screenshot(h, "level8-2-melon.png");

    // --- three cuts -------------------------------------------------------------------------------------
    for (int cut = 1; cut <= 3; ++cut) {
        // cut() is called one at a time, and not through cutAll(), so that each cut can be
        // checked. It ends with 1.5 s for the knife to get home, where the next drag picks it up.
        player.cut(cut);
        EXPECT_EQ(h.plays("knife_cut.mp3"), cut);
        EXPECT_TRUE(h.findSprite("V8_CuttingWaterMelon_" + std::to_string(cut) + ".png")->isVisible());
    }
    EXPECT_TRUE(h.findSprite("V8_CuttingWaterMelon_4.png")->isVisible()) << "the last cut frees the fourth piece";
    Screenshot(h, "level8-3-cut.png");
    // The same 2.7 s that cutAll() ends with: the pieces leave, the slice comes in and the spoon
    // arrives. Scooping sooner would reach for a spoon that is not there yet.
    h.run(2.7f);

    // --- the scoop -------------------------------------------------------------------------------------
    ProgressTimer* bar = level8::ScoopBar(level);
    ASSERT_NE(bar, nullptr);
    // The finger swings between x 442 and 482, and the probe trails it by (-60, -40), so it moves
    // between (382, 522) and (422, 522). Both lie in the target, which spans x 277 to 487.
    player.scoop(150);
    EXPECT_GT(bar->getPercentage(), 40) << "the bar fills as the slice is scooped";
    EXPECT_LT(bar->getPercentage(), 95);
    Screenshot(h, "level8-4-scoop.png");
    // A second stroke, picked up from the spoon's home again, shows that the bar keeps its
    // progress when the spoon is let go.
    player.scoop(170);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    const int scrapes = h.plays("brush.mp3");
    EXPECT_GE(scrapes, 3) << "the scoop scrapes as it goes";
    // At 60 frames a second, 317 frames last about 5.3 s, and 5.3 / 1.17 is about 4.5, so some
    // five scrapes are expected. The bounds 3 and 6 leave room on both sides.
    EXPECT_LE(scrapes, 6) << "at most once every 1.17 s over 317 frames";
    h.run(1.1f);
    EXPECT_EQ(bar->getOpacity(), 0) << "and fades when full";
    EXPECT_EQ(h.findSprite("common_progressbarBack.png")->getOpacity(), 0);

    // --- five seeds --------------------------------------------------------------------------------------
    player.seedAll();
    int seeds = 0;
    // The seed's picture is not enough to go by, since it may also stand in the dish. Only visible
    // seeds that are children of the slice's front count as placed.
    for (Sprite* s : h.findSprites("V8_WaterMelon_bee.png"))
        if (s->getParent() == h.findSprite("V8_SingleCut_WaterMelon_Front.png") && s->isVisible()) ++seeds;
    EXPECT_EQ(seeds, 5);
    Screenshot(h, "level8-5-seeds.png");
    h.run(2.5f);

    // --- the cream: a fill, then a second machine's refill ---------------------------------------------------------
    Sprite* cream = nullptr;
    // Keeps the last child that is a Sprite, so the order of the children matters here. The same
    // pointer is used after the refill to see that the picture has changed.
    for (Node* child : h.findSprite("V8_SingleCut_WaterMelon_Back.png")->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child)) cream = s;
    ASSERT_NE(cream, nullptr);
    player.tapMachineAt(430);
    h.run(1.1f);
    EXPECT_EQ(PlayingLoops(), std::vector<std::string>{"cream.mp3"}) << "the machine runs";
    Screenshot(h, "level8-6-fill.png");
    // With the 1.1 s above this makes 4.1 s, the same time the second fill is given below.
    h.run(3.0f);
    EXPECT_TRUE(PlayingLoops().empty()) << "and stops";
    // Machine 3 stands at 430 + 2 x 230 = 890. Scrolling by 460 brings it to x 430, inside the 300
    // to 450 where a tap chooses.
    player.scrollMachines(2 * level8::Player::kMachinePitch);
    player.tapMachineAt(430);
    h.run(4.1f);
    EXPECT_EQ(h.plays("cream.mp3"), 2);
    EXPECT_TRUE(PlayingLoops().empty());
    EXPECT_EQ(cream->getResourceName(), "V8_watermelon_Use_Cream_3.png") << "the third machine's cream";
    EXPECT_EQ(cream->getOpacity(), 255);
    Screenshot(h, "level8-7-cream.png");
    // The sum is 12, taken as a lower bound, so further praises do not fail the test.
    EXPECT_GE(level8::Praises(h), 1 + 3 + 1 + 5 + 2) << "melon, cuts, scoop, seeds, fills";

    // --- the decoration --------------------------------------------------------------------------------------
    player.press(player.nextButton());
    h.run(2.0f);
    player.chooseItem(1);
    for (Vec2 p : {Vec2(300, 560), Vec2(460, 560)})
        player.tap(p);
    // chooseTab() waits 1.4 s for the new row to slide in; item points are right only once it has.
    player.chooseTab(2);
    player.chooseItem(3);
    player.tap(Vec2(380, 450));
    h.run(0.5f);
    Screenshot(h, "level8-8-decorated.png");
    EXPECT_EQ(h.plays("spa_glitter.mp3"), 1);

    // --- eating -------------------------------------------------------------------------------------------------
    player.press(player.doneButton());
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    RenderTexture* canvas = nullptr;
    // Walks the whole tree and keeps the last RenderTexture it meets, so a second one added later
    // in the tree would be taken instead.
    level->forEachInTree([&](Node* n) {
        if (auto* rt = dynamic_cast<RenderTexture*>(n)) canvas = rt;
    });
    ASSERT_NE(canvas, nullptr);
    // The first bite is on a topping and the second just below another. The topping at (460, 560)
    // is left alone, so it can show that a bite removes only what is near it.
    const std::vector<Vec2> bites{Vec2(300, 560), Vec2(380, 420)};
    for (Vec2 p : bites)
        player.tap(p);
    h.step();
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);
    const Image& eaten = canvas->getTexture()->getImage();
    for (Vec2 p : bites)
        EXPECT_EQ(level8::AlphaAt(eaten, p), 0) << "a hole at " << toString(p);
    EXPECT_GT(level8::AlphaAt(eaten, Vec2(460, 560)), 200) << "the other topping is still there";
    EXPECT_GT(level8::AlphaAt(eaten, Vec2(500, 400)), 200) << "and the slice around the bites";
    Screenshot(h, "level8-9-eaten.png");

    // --- the level end, then home -------------------------------------------------------------------------------
    h.run(0.5f);
    // The button that began the eating ends the level when pressed again in eat mode.
    player.press(player.doneButton());
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    Screenshot(h, "level8-10-end.png");
    ASSERT_TRUE(harness::GoHome(h, home));
    // Going home leaves the chosen level as it was.
    EXPECT_EQ(WhichLevel, 8);
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
