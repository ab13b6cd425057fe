// Level 5 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player would see and hear and leaves a screenshot of each
// tool group in the test output folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level5/Level5Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::AlphaAt;
using harness::GameBoot;
using harness::Running;
using harness::Screenshot;
using level5::LoopRunning;
using level5::LoopStarted;
using level5::Praises;

namespace {

// A looped sound that the step started and stopped again.
void ExpectLoopCame(harness::Harness& h, const char* file) {
    // The two checks need each other: the second alone would also pass for a loop that never
    // began, and the first alone for one that still runs.
    EXPECT_TRUE(LoopStarted(h, file)) << file << " looped";
    EXPECT_FALSE(LoopRunning(h, file)) << file << " stopped";
}

// The steps form one chain, each starting from the state the last one left. ASSERT guards what
// later lines dereference or wait for, so a break there ends the test, while EXPECT lets the run
// go on to the next step.
TEST(Level5Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();
    using P = View5Peek;

    // --- the level select, four steps of the next arrow ------------------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    Sprite* next = h.findSprite("LS_Next_Btn.png");
    // Both conditions are needed before the next tap: the arrow has to be shown and the truck
    // strip has to have come to rest. The same lambda serves the first arrival and each of the
    // four steps.
    auto settled = [&] { return next->isVisible() && select->getTruckStrip()->getNumberOfRunningActions() == 0; };
    ASSERT_TRUE(h.runUntil(settled, 8)) << "truck 1 drove in";
    for (int step = 1; step <= 4; ++step) {
        h.run(0.1f);
        h.tapNode(next);
        ASSERT_TRUE(h.runUntil(settled, 5)) << "step " << step;
    }
    h.run(0.5f);
    // The select starts at truck 1, so four steps of the arrow make 1 + 4 = 5.
    ASSERT_EQ(WhichLevel, 5);
    h.tapNode(select->getTruck(5).cabin);

    ASSERT_TRUE(h.runUntil([&] { return level5::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    level5::Player player(h);
    View5_FishIceCream* level = player.level();
    // The recorded calls are cleared once the level runs, so that exact counts further down, such
    // as two egg cracks, start from zero here and take in nothing from the select or the loading
    // screen.
    h.clearObserved();
    Audio::getInstance()->clearCalls();

    // --- groups 1 to 4: the batter ----------------------------------------------------------------
    int praises = 0;
    // Praises(h) is a running total, so the lambda compares it with the total kept from the
    // previous step and then stores the new one. One praise can therefore not satisfy two steps,
    // and a step may give more than one.
    auto praised = [&](const char* step) {
        EXPECT_GT(Praises(h), praises) << "a praise after " << step;
        praises = Praises(h);
    };
    player.sugar([&] { Screenshot(h, "level5-group1-sugar-pouring.png"); });
    ExpectLoopCame(h, "maker_pouring_sugar.mp3");
    EXPECT_EQ(P::bowlLayer(level, 1)->getOpacity(), 255);
    praised("the sugar");
    Screenshot(h, "level5-group1-sugar.png");
    player.eggs();
    EXPECT_EQ(h.plays("egg_crack.mp3"), 2);
    EXPECT_EQ(h.plays("egg.mp3"), 2);
    praised("the eggs");
    player.flour([&] { Screenshot(h, "level5-group2-sifting.png"); });
    ExpectLoopCame(h, "pour_flour.mp3");
    EXPECT_EQ(P::bowlLayer(level, 4)->getOpacity(), 255);
    praised("the flour");
    Screenshot(h, "level5-group2-flour.png");
    player.water([&] { Screenshot(h, "level5-group3-water-pouring.png"); });
    ExpectLoopCame(h, "pour_water.mp3");
    praised("the water");
    player.butter();
    h.run(0.35f);  // the last slice's layer fades in
    // Each butter slice has its own bowl layer, slice k fading in layer 5 + k, so the four slices
    // fill layers 6 to 9.
    for (int k = 6; k <= 9; ++k) EXPECT_EQ(P::bowlLayer(level, k)->getOpacity(), 255) << k;
    praised("the butter");
    player.salt();
    ExpectLoopCame(h, "salt.mp3");
    praised("the salt");
    Screenshot(h, "level5-group3-salt.png");
    EXPECT_EQ(level->CurrentTool(), 7);
    player.mix([&] { Screenshot(h, "level5-group4-mixing.png"); });
    EXPECT_EQ(level->MixCount(), 160);
    EXPECT_GE(h.plays("spa_steam machine.mp3"), 1);
    // Layer 4 carried the flour until now. Mixing swaps its picture and leaves it as the finished
    // batter, so the image name is checked here, while layer 1, the sugar, has to be transparent.
    EXPECT_EQ(P::bowlLayer(level, 4)->getResourceName(), "V5_Bowl_Mixure_5.png");
    EXPECT_EQ(P::bowlLayer(level, 1)->getOpacity(), 0) << "the mixing faded the other layers away";
    praised("the mixing");
    Screenshot(h, "level5-group4-mixed.png");

    // --- groups 5 to 7: greasing, batter, baking, trimming ---------------------------------------
    player.spray([&] { Screenshot(h, "level5-group5-spraying.png"); });
    ExpectLoopCame(h, "Spray.mp3");
    EXPECT_EQ(P::grease(level, 1)->getOpacity(), 255);
    EXPECT_EQ(P::grease(level, 2)->getOpacity(), 255);
    praised("the greasing");
    Screenshot(h, "level5-group5-greased.png");
    player.batter();
    EXPECT_EQ(h.plays("Liquid_Pouring.mp3"), 2);
    EXPECT_TRUE(P::batter(level, 1)->isVisible() && P::batter(level, 2)->isVisible());
    praised("the batter");
    Screenshot(h, "level5-group6-batter.png");
    h.run(0.1f);
    player.bake([&] { Screenshot(h, "level5-group6-baking.png"); });
    ExpectLoopCame(h, "spa_steam machine.mp3");
    praised("the baking");
    EXPECT_EQ(level->CurrentTool(), 11);
    h.run(0.5f);
    Screenshot(h, "level5-group7-cone.png");
    player.trim([&] { Screenshot(h, "level5-group7-cutting.png"); });
    ExpectLoopCame(h, "Scissors.mp3");
    // The trimming removes five separate pieces, and each has to be hidden; the loop names the
    // piece that is still there.
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(P::cutPart(level, k)->isVisible()) << "cut part " << k;
    praised("the trimming");

    // --- group 8: the cream machines --------------------------------------------------------------
    h.run(2.5f);
    Screenshot(h, "level5-group8-machines.png");
    const CreamMachinePanel& machines = level->Machines();
    // Machine 1 stands in the middle window once the row has slid back to its start.
    const Vec2 switch1 = player.inLayer(machines.Switch(1));
    // Only a switch in the middle window takes a tap. If the row had not slid back far enough the
    // tap below would be ignored, so the position is asserted first to make such a failure easy to
    // read.
    ASSERT_GE(switch1.x, 300);
    ASSERT_LE(switch1.x, 450);
    player.tap(switch1);
    EXPECT_TRUE(machines.creamFilling());
    EXPECT_TRUE(LoopRunning(h, "cream.mp3"));
    h.run(2);
    Screenshot(h, "level5-group8-filling.png");
    // The next button stays hidden until the fill has ended, so its appearance serves as the end
    // signal. Two seconds have already run, which leaves up to three more before this gives up.
    ASSERT_TRUE(h.runUntil([&] { return P::nextButton(level)->isVisible(); }, 3)) << "the fill ended";
    ExpectLoopCame(h, "cream.mp3");
    EXPECT_EQ(P::cream(level)->getOpacity(), 255);
    praised("the cream");
    player.tap(P::nextButton(level)->getPosition());

    // --- group 9: decoration, eating, the level end -----------------------------------------------
    ASSERT_TRUE(h.runUntil([&] { return P::decorationActive(level); }, 1));
    h.run(4.2f);
    const TabbedDecorationPanel& deco = level->Decoration();
    Sprite* done = deco.DoneButton();
    EXPECT_FALSE(done->isVisible()) << "nothing placed yet";
    player.tap(player.inLayer(deco.Item(1, 2)));
    ASSERT_TRUE(deco.ItemPicked());
    // One pick serves both taps: the item stays chosen after a placement. With the one placed from
    // tab 2 below, the panel's count comes to 2 + 1 = 3.
    for (Vec2 p : {Vec2(340, 700), Vec2(420, 760)}) player.tap(p);
    EXPECT_TRUE(done->isVisible());
    player.tap(player.inLayer(deco.Tab(2)));
    h.run(1.5f);
    player.tap(player.inLayer(deco.Item(2, 5)));
    player.tap({380, 820});
    EXPECT_EQ(h.plays("spa_glitter.mp3") > 0, true);
    h.run(0.6f);
    Screenshot(h, "level5-group9-decorated.png");
    EXPECT_EQ(deco.PlacedCount(), 3);

    // The done button has two uses in turn. This first press switches to eating, and the second
    // one, after the bites, ends the level.
    player.tap(done->getPosition());
    h.run(0.7f);
    EXPECT_TRUE(deco.EatMode());
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    EXPECT_FALSE(P::fullCone(level)->isVisible()) << "the canvas holds the cone now";
    const Vec2 coneMiddle{384, 512};
    // The canvas has to be opaque here before the first bite; otherwise the zero alpha found at
    // the same point afterwards would prove nothing.
    EXPECT_GT(AlphaAt(deco.Canvas()->getTexture()->getImage(), coneMiddle), 200);
    const std::vector<Vec2> bites{coneMiddle, Vec2(384, 620), Vec2(330, 450)};
    for (Vec2 p : bites) player.tap(p);
    EXPECT_EQ(h.plays("eat_cake.mp3"), 3);
    const Image& eaten = deco.Canvas()->getTexture()->getImage();
    for (Vec2 p : bites) EXPECT_EQ(AlphaAt(eaten, p), 0) << "a hole at " << toString(p);
    // The point lies 53 points from the bite at y 512 and 55 from the one at y 620, so it stays
    // opaque only while a bite's hole reaches less far than that.
    EXPECT_GT(AlphaAt(eaten, Vec2(384, 565)), 200) << "cone left between the bites";
    Screenshot(h, "level5-group9-eaten.png");

    h.run(0.5f);
    player.tap(done->getPosition());
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    Screenshot(h, "level5-end.png");

    ASSERT_TRUE(harness::GoHome(h, home));
    EXPECT_EQ(WhichLevel, 5);
    // Checked last, so that it covers the resources asked for on the whole way through the level
    // and back home.
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
