// Level 7's panel tools, batter and wafer: each group brought in as its step before would bring
// it, then played through input and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "tests/levels/level7/Level7Fixture.h"

using namespace engine;
using level7::Level;
using level7::Level7Test;
using level7::Player;

namespace {

// True while at least one running loop plays `file`. Two copies of the same loop count as one
// answer, so a false result means that every copy has stopped.
bool LoopPlaying(const std::string& file) {
    const std::vector<std::string> loops = level7::PlayingLoops();
    return std::count(loops.begin(), loops.end(), file) > 0;
}

// The index in the audio log of the first call of `kind` (for `file`, when given) after `from`.
long FirstCall(AudioCall::Kind kind, const std::string& file = "", long from = 0) {
    // Indexes count from the log's last clearCalls(), so one kept across a clear no longer points
    // at the same call.
    const std::vector<AudioCall>& calls = Audio::getInstance()->calls();
    // The search includes `from` itself. A log size taken before an action is therefore the index
    // of the first call that action adds, and if it adds none the loop is skipped and the result
    // is -1.
    for (long i = from; i < static_cast<long>(calls.size()); ++i)
        if (calls[size_t(i)].kind == kind && (file.empty() || calls[size_t(i)].file == file)) return i;
    return -1;
}

// --- panel tools and the frame ------------------------------------------------------------------

TEST_F(Level7Test, ToolsThatAreNotArmedOrStillMovingAreNotPicked) {
    Sprite* jar = tool(Level::SugarJar);
    Sprite* tray = tool(Level::EggTray);
    h->run(0.5f);  // the jar is still sliding in, not yet armed
    player->tap(jar->getPosition());
    player->tap(tray->getPosition());
    EXPECT_EQ(plays("main panel tap.mp3"), 0) << "no tool, no tap sound";
    ASSERT_TRUE(player->waitReady(jar, 2));
    // Opacity doubles as the armed flag: 255 is armed and 254 is not, a difference too small to
    // see. Player::Ready tests for exactly 255, so a tool faded or dimmed for looks alone would
    // also read as not armed.
    EXPECT_EQ(tray->getOpacity(), 254) << "the egg tray waits for its turn";
    player->tap(tray->getPosition());
    EXPECT_EQ(plays("main panel tap.mp3"), 0);
    player->tap(jar->getPosition());
    EXPECT_EQ(plays("main panel tap.mp3"), 1);
    EXPECT_EQ(jar->getOpacity(), 254);
    player->tap(jar->getPosition());
    EXPECT_EQ(plays("main panel tap.mp3"), 1) << "a used tool takes no second tap";
}

TEST_F(Level7Test, OfTwoArmedToolsUnderTheFingerTheLowerNumberIsPicked) {
    // Brought in early, the mixers stand armed beside the sugar jar, which covers the whisk's
    // middle.
    level->ToolCome(4);
    ASSERT_TRUE(player->waitReady(tool(Level::Whisk), 3));
    // The jar has to be armed as well as the whisk. If it were not, the tap would have a single
    // candidate and the test would say nothing about which tool wins.
    ASSERT_EQ(tool(Level::SugarJar)->getOpacity(), 255);
    player->tap(tool(Level::Whisk)->getPosition());
    EXPECT_EQ(plays("main panel tap.mp3"), 1);
    EXPECT_EQ(tool(Level::SugarJar)->getOpacity(), 254) << "the jar took the tap";
    EXPECT_TRUE(level->BatterNodes().sugarSpoon->isVisible());
    EXPECT_EQ(tool(Level::Whisk)->getResourceName(), "V4_Make_Cream_Panel_Tool_7.png") << "the whisk was not held";
    EXPECT_EQ(tool(Level::Beater)->getOpacity(), 255);
}

TEST_F(Level7Test, ATouchBeforeAnyPickReleasesNoTool) {
    ASSERT_TRUE(player->waitReady(tool(Level::SugarJar), 2));
    // Ends, moves and a cancel with no tool ever picked: nothing is sent home, the hint stays.
    player->drag(Vec2(700, 900), Vec2(650, 850));
    // This touch goes down on an empty spot and is cancelled without an up, so the cancel path is
    // also run with no tool in hand.
    h->touchDown(level, Vec2(100, 900));
    h->touchCancel(level, Vec2(100, 900));
    EXPECT_TRUE(level->Ring(1)->isVisible()) << "hint 1 still rings the jar";
    EXPECT_EQ(level->Ring(1)->getPosition(), tool(Level::SugarJar)->getPosition());
    EXPECT_EQ(tool(Level::SugarJar)->getOpacity(), 255);
}

TEST_F(Level7Test, GreasingToolsRingBothAndAPickSendsTheOtherAwayForGood) {
    level->ToolCome(5);
    Sprite* spray = tool(Level::ButterSpray);
    Sprite* brush = tool(Level::ButterBrush);
    ASSERT_TRUE(player->waitReady(spray, 2));
    EXPECT_TRUE(level->Ring(1)->isVisible() && level->Ring(2)->isVisible()) << "hint 11: two rings";
    EXPECT_EQ(level->Ring(2)->getPosition(), Vec2(655, 528));

    // Down and up are sent apart here, because the loop has to be checked while the finger still
    // holds the spray; a tap would be over before the check.
    h->touchDown(level, spray->getPosition());
    EXPECT_FALSE(level->Ring(1)->isVisible() || level->Ring(2)->isVisible()) << "one pick hides both";
    EXPECT_TRUE(LoopPlaying("Spray.mp3"));
    h->touchUp(level, spray->getPosition());
    EXPECT_FALSE(LoopPlaying("Spray.mp3")) << "letting go of the spray stops every sound";
    h->run(0.6f);
    EXPECT_FLOAT_EQ(brush->getPositionX(), Level::ToolHome(Level::ButterBrush).x + 800);
    EXPECT_EQ(brush->getOpacity(), 254);
    // Kept as the game has it: picking the spray again sends the plate a further 800 away.
    player->tap(spray->getPosition());
    // The second slide adds to wherever the plate stands, so the first one must have finished:
    // home + 800, then another 800, gives home + 1600. Tapping again too early would start from a
    // point in between.
    h->run(0.6f);
    EXPECT_FLOAT_EQ(brush->getPositionX(), Level::ToolHome(Level::ButterBrush).x + 1600);
}

TEST_F(Level7Test, ACancelledTouchIsAnEndedOne) {
    level->ToolCome(5);
    Sprite* spray = tool(Level::ButterSpray);
    ASSERT_TRUE(player->waitReady(spray, 2));
    h->touchDown(level, spray->getPosition());
    h->touchMove(level, Vec2(300, 300));
    ASSERT_TRUE(LoopPlaying("Spray.mp3"));
    h->touchCancel(level, Vec2(300, 300));
    EXPECT_FALSE(LoopPlaying("Spray.mp3"));
    // No h->run() comes between the cancel and this check, so the spray has to be put back at once
    // and not by a timed slide.
    EXPECT_EQ(spray->getPosition(), Level::ToolHome(Level::ButterSpray)) << "the spray went home";
    EXPECT_EQ(spray->getResourceName(), "V5_PanelTool_Butter_Spray.png");
}

// --- batter ----------------------------------------------------------------------------------

TEST_F(Level7Test, TheBatterStartsFromTheFirstFlourPictureAndSlicesTapQuietly) {
    EXPECT_EQ(level->BatterNodes().bowlLayers[4]->getResourceName(), "V5_BowlFlour_1.png");
    player->sugar();
    player->eggs();
    player->flour();
    player->water();
    ASSERT_TRUE(player->waitReady(tool(Level::ButterDish), 10));
    player->drag(tool(Level::ButterDish)->getPosition(), Player::kButterDrop);
    // The sugar, egg and flour steps have already played tap sounds. Clearing here lets the counts
    // below stand for the slices alone.
    Audio::getInstance()->clearCalls();
    player->tap(Player::kSlice);
    player->tap(Player::kSlice);  // within 0.4 s: refused
    EXPECT_EQ(plays("main panel tap.mp3"), 1) << "a slice plays the tap sound";
    EXPECT_EQ(plays("Panel Entry.mp3"), 0);
    // The guard refuses taps for 0.4 s after an accepted slice, so 0.45 s is just enough for the
    // next one to count.
    h->run(0.45f);
    player->tap(Player::kSlice);
    EXPECT_EQ(plays("main panel tap.mp3"), 2);
    // Gives the second accepted slice time to vanish. Three taps were made but one was refused, so
    // slices 1 and 2 are gone and slice 3 remains; had the refused tap counted, slice 3 would be
    // gone too.
    h->run(0.4f);
    EXPECT_FALSE(level->BatterNodes().butterSlices[1]->isVisible());
    EXPECT_FALSE(level->BatterNodes().butterSlices[2]->isVisible());
    EXPECT_TRUE(level->BatterNodes().butterSlices[3]->isVisible());
}

TEST_F(Level7Test, TheSifterWaitsForTheFlourBagToLeave) {
    player->sugar();
    player->eggs();
    Sprite* sifter = level->BatterNodes().sifter;
    ASSERT_TRUE(player->waitReady(tool(Level::FlourBag), 6));
    Audio::getInstance()->clearCalls();
    const Vec2 sifterAt = sifter->getPosition() + Vec2(-60, 0);  // clear of the scoop's circle
    player->tap(sifterAt);
    EXPECT_EQ(plays("main panel tap.mp3"), 0);
    player->tap(tool(Level::FlourBag)->getPosition());
    Sprite* scoop = level->BatterNodes().flourScoop;
    ASSERT_TRUE(player->waitReady(scoop, 1));
    player->drag(scoop->getPosition(), Player::kSifterMouth);
    // Taken as a baseline after the bag and the scoop were picked, so the later checks depend only
    // on what the sifter taps add and not on how many sounds those picks made.
    const int taps = plays("main panel tap.mp3");
    h->run(4);
    player->tap(sifterAt);  // the scoop still pours
    EXPECT_EQ(plays("main panel tap.mp3"), taps);
    EXPECT_FALSE(level->BatterNodes().flourParticle->isActive());
    // The run stops at the first step where the sifter is armed, so the bag's position on the next
    // line is the one it had at that moment. A fixed wait could not show that the arming comes
    // after the bag's exit.
    ASSERT_TRUE(h->runUntil([&] { return sifter->getOpacity() == 255; }, 6)) << "armed once the bag has left";
    EXPECT_GT(tool(Level::FlourBag)->getPositionX(), 1000);
    player->tap(sifterAt);
    EXPECT_EQ(plays("main panel tap.mp3"), taps + 1);
    EXPECT_TRUE(level->BatterNodes().flourParticle->isActive());
}

TEST_F(Level7Test, TheWhiskMixesWhileTheBeaterLeavesAndTheEndCutsEverySound) {
    level->ToolCome(4);
    Sprite* beater = tool(Level::Beater);
    Sprite* whisk = tool(Level::Whisk);
    ASSERT_TRUE(player->waitReady(whisk, 3));
    // Read before the touch, since picking the whisk is what sends the beater away.
    const float beaterHome = beater->getPositionX();
    // The whisk's top end: the sugar jar of group 1, still armed here, covers its middle.
    h->touchDown(level, whisk->getPosition() + Vec2(0, -85));
    // Off the bowl: the leaving beater must not be stopped on screen.
    for (int i = 0; i < 40; ++i) h->touchMove(level, Vec2(700, 900));
    // Forty moves at 60 a second last about 0.67 s, long enough for the whole 800 slide, although
    // the whisk is being dragged all that time.
    EXPECT_FLOAT_EQ(beater->getPositionX(), beaterHome - 800) << "the beater left";
    EXPECT_EQ(level->MixCount(), 0) << "nothing counts off the bowl";
    for (int i = 0; i < 159; ++i) h->touchMove(level, Vec2(i % 2 ? 350 : 500, 490));
    // One short of the 160 that finish the mix. The 40 moves off the bowl added nothing, and the
    // next move over the bowl is the one that ends the step.
    EXPECT_EQ(level->MixCount(), 159);
    // 159 moves in 2.65 s: the glitter played at most once every 2 s.
    EXPECT_EQ(plays("spa_glitter.mp3"), 2);
    EXPECT_EQ(level->BatterNodes().bowlLayers[1]->getOpacity(), 0) << "the other layers faded out";
    // Marks the end of the log before the finishing move, so both searches below see only the
    // calls that this move makes.
    const long before = long(Audio::getInstance()->calls().size());
    h->touchMove(level, Vec2(450, 490));
    const long stop = FirstCall(AudioCall::Kind::StopAllEffects, "", before);
    const long praise = FirstCall(AudioCall::Kind::PlayEffect, "PARTICLE1.mp3", before);
    // A missing stop gives -1, which is less than any real index and would pass the order check
    // below, so it is ruled out first. A missing praise also gives -1 and fails that check by
    // itself.
    ASSERT_GE(stop, 0);
    EXPECT_LT(stop, praise) << "every sound stops before the feedback";
    EXPECT_EQ(level->BatterNodes().bowlLayers[4]->getResourceName(), "V5_Bowl_Mixure_5.png");
    h->touchUp(level, Vec2(450, 490));
    EXPECT_TRUE(h->runUntil([&] { return player->Ready(tool(Level::ButterSpray)); }, 3)) << "group 5 follows";
}

TEST_F(Level7Test, ABeaterLetGoKeepsItsSoundItsCountAndItsShape) {
    level->ToolCome(4);
    Sprite* beater = tool(Level::Beater);
    ASSERT_TRUE(player->waitReady(beater, 3));
    h->touchDown(level, beater->getPosition());
    // Let go during the pick squash, after counted moves that started the mixing sound.
    for (int i = 0; i < 12; ++i) h->touchMove(level, Vec2(i % 2 ? 350 : 500, 490));
    ASSERT_EQ(plays("spa_steam machine.mp3"), 1);
    h->touchUp(level, Vec2(450, 490));
    // The search covers the log from the start of the test, so no stop may have been made at the
    // pick or during the moves either.
    EXPECT_EQ(FirstCall(AudioCall::Kind::StopAllEffects), -1) << "the mixing sound plays to its end";
    EXPECT_EQ(FirstCall(AudioCall::Kind::StopEffect), -1);
    // The beater is back home straight away, while its scale may still be changing. Position and
    // shape are settled apart: the first at the release, the second by the squash, which is given
    // 0.5 s below.
    EXPECT_EQ(beater->getPosition(), Level::ToolHome(Level::Beater));
    h->run(0.5f);
    EXPECT_FLOAT_EQ(beater->getScaleX(), 1) << "the pick squash ran to its end";
    EXPECT_FLOAT_EQ(beater->getScaleY(), 1);
    EXPECT_EQ(beater->getResourceName(), "V4_Make_Cream_Panel_Tool_6.png");
    EXPECT_EQ(level->MixCount(), 12);
    // A later drag goes on from there.
    h->touchDown(level, beater->getPosition());
    for (int i = 0; i < 8; ++i) h->touchMove(level, Vec2(i % 2 ? 350 : 500, 490));
    // The count carries on across the release: 12 from the first drag and 8 from this one make 20.
    EXPECT_EQ(level->MixCount(), 20);
    h->touchUp(level, Vec2(450, 490));
}

// --- wafer ----------------------------------------------------------------------------------------

TEST_F(Level7Test, TheCoatTakesExactly127CountedMoves) {
    level->ToolCome(5);
    Sprite* spray = tool(Level::ButterSpray);
    Sprite* coat = level->WaferNodes().greaseCoat;
    ASSERT_TRUE(player->waitReady(spray, 2));
    h->touchDown(level, spray->getPosition());
    for (int i = 0; i < 30; ++i) h->touchMove(level, Vec2(600, 800));  // the probe off the plate
    EXPECT_EQ(coat->getOpacity(), 0);
    for (int i = 0; i < 126; ++i) h->touchMove(level, Vec2(i % 2 ? 230 : 400, 300));
    // Each counted move adds 2 to the coat's opacity, so 126 moves give 252. The 30 moves off the
    // plate left it at 0 and took none of the 127.
    EXPECT_EQ(coat->getOpacity(), 252);
    EXPECT_EQ(plays("PARTICLE1.mp3"), 0);
    h->touchMove(level, Vec2(300, 300));
    // Two more would make 254, but the last counted move completes the coat at 255.
    EXPECT_EQ(coat->getOpacity(), 255);
    EXPECT_EQ(plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(spray->getOpacity(), 254) << "the spray leaves";
    h->touchUp(level, Vec2(300, 300));
    h->run(0.6f);
    // A finished spray keeps leaving even though the finger is lifted afterwards, whereas one let
    // go before the coat is full goes back to its home.
    EXPECT_LT(spray->getPositionX(), 0);
    EXPECT_TRUE(h->runUntil([&] { return player->Ready(level->WaferNodes().batterJug); }, 2)) << "group 6 follows";
}

TEST_F(Level7Test, TheButterWearsDownButNeverAway) {
    level->ToolCome(5);
    Sprite* plate = tool(Level::ButterBrush);
    Sprite* butter = level->WaferNodes().butterPiece;
    ASSERT_TRUE(player->waitReady(plate, 2));
    h->touchDown(level, plate->getPosition());
    // One counted move a second: every move plays the brush and wears the butter.
    for (int k = 0; k < 24; ++k) {
        h->touchMove(level, Vec2(k % 2 ? 320 : 390, 430));
        h->run(1.05f);
    }
    EXPECT_EQ(plays("brush.mp3"), 24);
    // The 24 strokes are enough to bring the scale down to its lower limit. The tolerance allows
    // for float rounding.
    EXPECT_NEAR(butter->getScale(), 0.1f, 1e-4f) << "worn to the floor, not to nothing";
    h->touchUp(level, Vec2(390, 430));
    EXPECT_TRUE(level->WaferNodes().butterOverlay->isVisible()) << "the butter lies on its plate again";
    // The brush greases at the same rate as the spray: 24 counted moves at 2 each make 48. Letting
    // go early does not reset it.
    EXPECT_EQ(level->WaferNodes().greaseCoat->getOpacity(), 48) << "the grease put on stays";
}

TEST_F(Level7Test, TheJugPoursOnceAndAFullJugLetGoStaysFull) {
    level->ToolCome(6);
    const Level::Wafer& wafer = level->WaferNodes();
    ASSERT_TRUE(player->waitReady(wafer.batterJug, 2));
    player->tap(wafer.batterJug->getPosition());
    // The first tap dips the jug, and it must be armed and still again before it can be dragged
    // full.
    ASSERT_TRUE(player->waitReady(wafer.batterJug, 1));
    EXPECT_TRUE(wafer.jugBatter->isVisible());
    player->drag(wafer.batterJug->getPosition(), Vec2(650, 850));
    EXPECT_EQ(wafer.batterJug->getPosition(), Vec2(598, 692)) << "beside its rest point";
    EXPECT_TRUE(wafer.jugBatter->isVisible()) << "still full";
    EXPECT_EQ(level->Hand()->getNumberOfRunningActions(), 1u) << "hint 13 again";
    // A tap on the full jug takes it up; it never dips again.
    player->drag(wafer.batterJug->getPosition(), Player::kJugOverMachine);
    h->run(1.5f);
    EXPECT_EQ(plays("Liquid_Pouring.mp3"), 1);
    EXPECT_TRUE(wafer.waferSheet->isVisible());
    // The plate has already been filled, so carrying the jug over the machine again must not start
    // a second pour. The count stays at 1 after the 2 s that follow.
    player->drag(wafer.batterJug->getPosition(), Player::kJugOverMachine);
    h->run(2.0f);
    EXPECT_EQ(plays("Liquid_Pouring.mp3"), 1) << "one pour fills the plate";
    EXPECT_EQ(wafer.coneMachine->getResourceName(), "V7_Cone_Machine_1.png") << "the machine closed by itself";
    EXPECT_TRUE(wafer.machineButton->isVisible());
    EXPECT_TRUE(level->Ring(1)->isVisible());
    EXPECT_EQ(level->Ring(1)->getPosition(), Vec2(386, 452)) << "hint 14 on the button";
}

TEST_F(Level7Test, TheBakeCountsOnceAndTheWaferLeaves6Point5SecondsAfter) {
    level->ToolCome(5);
    player->spray();
    player->pourBatter();
    const Level::Wafer& wafer = level->WaferNodes();
    // The button appears only after the pour has ended and the machine has closed, so the wait
    // follows the button and not a fixed time.
    ASSERT_TRUE(h->runUntil([&] { return wafer.machineButton->isVisible(); }, 3));
    player->tap(Vec2(300, 300));  // off the button
    EXPECT_EQ(plays("spa_steam machine.mp3"), 0);
    player->tap(Player::kBakeButton);
    EXPECT_EQ(wafer.machineButton->getResourceName(), "V7_Cone_Machine_Butto_On.png");
    player->tap(Player::kBakeButton);
    h->step();
    EXPECT_EQ(plays("spa_steam machine.mp3"), 1) << "the bake counts once";
    EXPECT_TRUE(LoopPlaying("spa_steam machine.mp3"));
    Audio::getInstance()->clearCalls();
    // The two waits enclose the 6.5 s mark: at about 6.3 s the machine is open but the next
    // group's sound has not played, and at about 6.6 s it has.
    h->run(6.3f);
    EXPECT_EQ(plays("fridge_Door.mp3"), 1) << "the machine opened";
    EXPECT_EQ(plays("Tool Entry & Exit 1.mp3"), 0);
    h->run(0.3f);
    EXPECT_EQ(plays("Tool Entry & Exit 1.mp3"), 1) << "group 7 comes";
    EXPECT_EQ(wafer.waferSheet->getResourceName(), "V7_Machine_Cone_Paper_3.png");
}

// Where the swipe on the sleeve ends, from its tap at (424, 390): longer than 100 rolls it.
struct Swipe {
    Vec2 to;
    bool rolls;
};
TEST_F(Level7Test, OnlyASwipeLongerThan100RollsTheSleeve) {
    // The one swipe that rolls stands last, because it uses up the sleeve. The slanted one
    // measures about 99.86, from 59.9 across and 79.9 up, so a test of either axis alone would not
    // tell it from a much shorter swipe.
    const Swipe swipes[] = {
        {{424 + 100, 390}, false},          // exactly 100
        {{424 - 100, 390}, false},          // exactly 100 the other way
        {{424 + 59.9f, 390 - 79.9f}, false},  // a little under 100 on a slant
        {{424 - 100.1f, 390}, true},        // 100.1
    };
    level->ToolCome(7);
    const Level::Wafer& wafer = level->WaferNodes();
    ASSERT_TRUE(player->waitReady(wafer.coneTool, 2));
    player->drag(wafer.coneTool->getPosition(), Vec2(500, 800));
    EXPECT_EQ(wafer.coneTool->getPosition(), Vec2(527, 488)) << "a miss goes back";
    player->drag(wafer.coneTool->getPosition(), Player::kFormerDrop);
    EXPECT_EQ(wafer.coneTool->getOpacity(), 0) << "the former stays unseen";
    EXPECT_EQ(wafer.paperSleeve->getResourceName(), "V7_ConeWrap_1.png");
    for (const Swipe& swipe : swipes) {
        SCOPED_TRACE(toString(swipe.to));
        // A swipe that was too short must leave the sleeve armed, or the next one in the table
        // would be refused for the wrong reason.
        ASSERT_EQ(wafer.paperSleeve->getOpacity(), 255);
        // A detour on the way does not count: only the two ends do.
        h->touchDown(level, Player::kSwipeFrom);
        // This point lies about 604 from the start. If the longest reach or the path's length were
        // measured, even the short swipes would roll the sleeve.
        h->touchMove(level, Vec2(100, 900));
        h->touchUp(level, swipe.to);
        // The log is not cleared between swipes, so the count is a running total: 0 through the
        // three short ones, then 1.
        EXPECT_EQ(plays("Candy Wrapper Sound Effect.mp3"), swipe.rolls ? 1 : 0);
        if (swipe.rolls) break;
    }
    EXPECT_EQ(wafer.paperSleeve->getOpacity(), 254);
    ASSERT_TRUE(h->runUntil([&] { return player->Ready(level->RoseNodes().coneStand); }, 4));
    EXPECT_FALSE(wafer.paperSleeve->isVisible());
    EXPECT_TRUE(level->RoseNodes().bigCone->isVisible());
    EXPECT_EQ(wafer.coneTool->getOpacity(), 0);
}

}  // namespace
