// Level 6 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player would see and hear and leaves a screenshot of each
// group in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level6/Level6Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::AlphaAt;
using harness::GameBoot;
using harness::LastPlay;
using harness::Running;
using harness::Screenshot;
using level6::Praises;

namespace {

// An id of 0 never counts as a loop, whatever the list holds, so a false answer alone does not
// tell a stopped clip from one that never started. The checks below therefore first see the clip
// looping and later see it stopped.
bool Looping(unsigned id) {
    const std::vector<unsigned> loops = Audio::getInstance()->activeLoops();
    return id != 0 && std::find(loops.begin(), loops.end(), id) != loops.end();
}

// One run carries every group, and each group's end state is the next one's start, so a step that
// fails tends to bring down those after it. The praise and play counts are running totals over the
// whole level, not counts per group.
TEST(Level6Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();

    // --- the level select, five steps of the next arrow -----------------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    h.run(0.5f);
    harness::DriveTrucks(h, 5);
    ASSERT_EQ(WhichLevel, 6);
    h.tapNode(select->getTruck(6).cabin);
    ASSERT_TRUE(h.runUntil([&] { return level6::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    View6_MakeIceCream* level = level6::RunningLevel(h);
    level6::Player player(h);
    // The counts start from here, so that sounds from the level select and the loading screen
    // cannot get into the totals checked below.
    h.clearObserved();
    Audio::getInstance()->clearCalls();

    // --- groups 1 to 3: the bowl ------------------------------------------------------------------
    h.run(1.1f);
    const auto& mix = level->mixingNodes();
    // This is pourSugar() taken apart to look in mid-pour: 1.5 s and 2.5 s add up to the helper's
    // 4.0 s, so the tub is tapped no earlier than in the other tests.
    player.drag(level6::kSugarPack, level6::kPourDropCentre);
    h.run(1.5f);
    EXPECT_TRUE(Looping(LastPlay(h, "pour_flour.mp3"))) << "the sugar pours with the flour clip";
    Screenshot(h, "level6-group1-sugar.png");
    h.run(2.5f);
    EXPECT_EQ(h.plays("pour_flour.mp3"), 1);
    EXPECT_FALSE(Looping(LastPlay(h, "pour_flour.mp3"))) << "and it stopped";
    EXPECT_EQ(mix.bowlLayers[0]->getOpacity(), 255);
    EXPECT_EQ(Praises(h), 1);
    // The first butter trip is spelled out, with the waits of spoonButter(), to see the spoon
    // between the tap and the drag. The second trip uses the helper.
    player.tap(level6::kTub);
    h.run(0.7f);
    Screenshot(h, "level6-group1-tub.png");
    EXPECT_EQ(mix.butterSpoon->getPosition(), level6::kButterSpoon) << "the spoon came out of the tub";
    player.drag(level6::kButterSpoon, level6::kSpoonDropCentre);
    h.run(1.7f);
    player.spoonButter();
    EXPECT_EQ(mix.bowlLayers[1]->getOpacity(), 255);
    EXPECT_EQ(mix.bowlLayers[2]->getOpacity(), 255);
    EXPECT_EQ(Praises(h), 3) << "a praise for each spoon of butter";
    h.run(1.6f);
    Screenshot(h, "level6-group1-butter.png");
    player.drag(level6::kMilkBottle, level6::kPourDropCentre);
    // Split like the sugar: 2.5 s and 3.0 s make the 5.5 s of pourMilk().
    h.run(2.5f);
    EXPECT_TRUE(Looping(LastPlay(h, "pour_milk.mp3")));
    Screenshot(h, "level6-group2-milk.png");
    h.run(3.0f);
    EXPECT_EQ(h.plays("pour_milk.mp3"), 1);
    EXPECT_FALSE(Looping(LastPlay(h, "pour_milk.mp3")));
    EXPECT_FLOAT_EQ(mix.bowlLayers[3]->getScale(), 1) << "the milk grew in";
    player.spoonCream();
    EXPECT_EQ(mix.bowlLayers[4]->getOpacity(), 255);
    EXPECT_EQ(Praises(h), 5);
    Screenshot(h, "level6-group2-cream.png");
    h.run(1.0f);
    player.press(level6::kBeater);
    // The rub is cut in two for a look at the half-mixed bowl. All 100 moves count, and the 60
    // that follow bring the total to 160, which is kMixEnd.
    player.rub(100);
    EXPECT_EQ(level->mixCountValue(), 100);
    Screenshot(h, "level6-group3-mixing.png");
    player.rub(60);
    player.release(Vec2(450, 490));
    EXPECT_EQ(level->mixCountValue(), View6_MakeIceCream::kMixEnd);
    EXPECT_EQ(mix.bowlLayers[3]->getResourceName(), "V6_Bowl_Items_3_Milk_4.png");
    EXPECT_EQ(mix.bowlLayers[0]->getOpacity(), 0) << "the other layers mixed away";
    // Five praises came from the sugar, two butters, milk and cream; the finished mixing adds the
    // sixth.
    EXPECT_EQ(Praises(h), 6);
    h.run(1.2f);

    // --- group 4: the machine ------------------------------------------------------------------------
    const auto& machine = level->machineNodes();
    EXPECT_EQ(machine.machineLayer->getPosition(), Vec2::ZERO);
    Screenshot(h, "level6-group4-tools.png");
    // The parts are fixed strictly in order, because a part blinks at opacity 150 once the one
    // before it is in place. The opacity is read before the tool is dragged, as fixing the part
    // raises it to 255.
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("part " + std::to_string(k));
        EXPECT_EQ(machine.machineParts[k - 1]->getOpacity(), 150) << "it blinks before its tool comes";
        player.fixPart(k);
        EXPECT_EQ(machine.machineParts[k - 1]->getOpacity(), 255);
        EXPECT_EQ(machine.machineParts[k - 1]->getColor(), Color3B(255, 255, 255));
    }
    EXPECT_EQ(machine.part4Extra->getColor(), Color3B(255, 255, 255)) << "the extra piece is white with its part";
    // Six from the bowl and one for each of the five parts.
    EXPECT_EQ(Praises(h), 11);
    Screenshot(h, "level6-group4-assembled.png");
    player.pourSmallBowl();
    EXPECT_TRUE(machine.machineCream->isVisible());
    for (int k = 1; k <= 3; ++k) player.pourCup(k);
    EXPECT_TRUE(machine.chocolateLayers[0]->isVisible());
    EXPECT_TRUE(machine.chocolateLayers[1]->isVisible());
    EXPECT_EQ(Praises(h), 15) << "the small bowl and three cups";
    h.run(0.6f);
    Screenshot(h, "level6-group4-chocolate.png");
    player.tap(level6::kSwitch);
    // The id is kept from the tap on, so the later checks follow this one play of the clip.
    const unsigned machineSound = LastPlay(h, "machine.mp3");
    h.run(6.0f);
    EXPECT_TRUE(Looping(machineSound)) << "the machine runs";
    Screenshot(h, "level6-group4-running.png");
    // The two looks close in on the stop: at 6.0 + 5.9 = 11.9 s the clip still loops, and at 12.1
    // s it is gone. With the 1.6 s below, the wait comes to the 13.7 s of playMachine().
    h.run(5.9f);
    EXPECT_TRUE(Looping(machineSound));
    h.run(0.2f);
    EXPECT_FALSE(Looping(machineSound)) << "it stops after 12 s";
    EXPECT_EQ(Praises(h), 16);
    h.run(1.6f);

    // --- group 5: the box ----------------------------------------------------------------------------------
    const auto& box = level->boxNodes();
    h.run(1.4f);
    player.chooseBox(3);
    EXPECT_EQ(level->chosenBoxValue(), 3);
    EXPECT_EQ(box.boxFront->getResourceName(), "V6_IceCreamUseBox_3.png");
    EXPECT_EQ(box.boxLayer->getPosition(), Vec2::ZERO) << "the box slid in";
    EXPECT_EQ(Praises(h), 17);
    Screenshot(h, "level6-group5-box.png");
    player.pressNext();
    h.run(1.9f);

    // --- group 6: the filling --------------------------------------------------------------------------------
    Screenshot(h, "level6-group6-spatula.png");
    // Each scoop needs its full wait in scoop() before the next tap. Four scoops raise the praises
    // from 17 to 21.
    for (int s = 1; s <= 4; ++s) player.scoop();
    for (Sprite* scoop : box.boxScoops) EXPECT_TRUE(scoop->isVisible());
    EXPECT_EQ(Praises(h), 21);
    Screenshot(h, "level6-group6-filled.png");
    player.pressNext();
    h.run(1.5f);

    // --- group 7: decoration and eating -------------------------------------------------------------------------
    const TabbedDecorationPanel& deco = level->decorationPanel();
    player.tap(level6::Tab(2));
    h.run(1.4f);
    player.tap(level6::DecoItem(2));
    h.run(0.5f);
    // Both taps place the item picked once above; the pick is not used up by the first placement.
    // Placed items get tags counting up from 4001.
    player.tap(Vec2(300, 500));
    player.tap(Vec2(450, 520));
    EXPECT_NE(level->getChildByTag(4001), nullptr);
    EXPECT_NE(level->getChildByTag(4002), nullptr);
    EXPECT_TRUE(deco.DoneButton()->isVisible());
    player.tap(level6::Tab(4));
    h.run(1.4f);
    player.tap(level6::DecoItem(3));
    h.run(1.1f);
    EXPECT_EQ(box.boxTopping->getResourceName(), "V6_IceCream_Deco_Use_Cream_5_3.png");
    EXPECT_TRUE(box.boxTopping->isVisible());
    h.run(0.5f);
    Screenshot(h, "level6-group7-decorated.png");

    // The same button has two jobs: its first press here turns on eat mode, and its second,
    // further down, ends the level.
    h.tapNode(deco.DoneButton());  // eat mode
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    EXPECT_TRUE(level->eatModeOn());
    EXPECT_FALSE(box.boxFront->isVisible()) << "the canvas holds the dish now";
    const Image& dish = level->canvasTexture()->getTexture()->getImage();
    // The same points serve for the alpha check before the taps and the one after, so a hole is
    // shown to come from the bite and not from a spot that was empty anyway.
    const Vec2 bites[] = {Vec2(386, 470), Vec2(330, 440)};
    for (Vec2 p : bites) EXPECT_GT(AlphaAt(dish, p), 200) << "cream at " << toString(p);
    EXPECT_GT(AlphaAt(dish, Vec2(386, 365)), 200) << "the box front's lower edge";
    for (Vec2 p : bites) player.tap(p);
    // The chocolate cups use the bite sound too: pourCup() taps twice for each of three cups,
    // which gives the 6 taken off here.
    EXPECT_EQ(h.plays("eat_cake.mp3") - 6, 2) << "six chocolate taps, then two bites";
    const Image& eaten = level->canvasTexture()->getTexture()->getImage();
    for (Vec2 p : bites) EXPECT_EQ(AlphaAt(eaten, p), 0) << "a hole at " << toString(p);
    Screenshot(h, "level6-group7-eaten.png");

    h.run(0.5f);
    h.tapNode(deco.DoneButton());  // the level end
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    Screenshot(h, "level6-end.png");

    // --- home, through the loading screen, to the level select -------------------------------------------
    ASSERT_TRUE(harness::GoHome(h, home));
    EXPECT_EQ(WhichLevel, 6);
    // Checked last so that it covers the pictures and sounds asked for over the whole trip, the
    // way home included.
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
