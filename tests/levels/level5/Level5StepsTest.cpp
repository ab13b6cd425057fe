// Level 5's steps where a player can go wrong or take another way: disarmed and busy tools,
// the alternative mixers and greasing tools, releases halfway, the brush's wear, the bake
// button, the cream machines' next button and the placement rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/DragTool.h"
#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "shell/GameGlobals.h"
#include "tests/levels/level5/Level5Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using level5::LoopRunning;

namespace {

// The sound of an accepted pick. A refused touch stays silent, so the tests count its plays to
// tell whether a tool was taken.
constexpr const char* kTap = "main panel tap.mp3";

// Each test boots its own game and opens level 5 directly, without the level select. playTo then
// brings the level to the group under test with the same player steps the playthrough uses.
class Level5 : public testing::Test {
protected:
    using P = View5Peek;

    // The order matters: the harness comes from the booted game, WhichLevel is set by hand because
    // no truck was tapped, and the player is made once the level is open. A failed ASSERT here
    // makes the test framework skip the test body.
    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        WhichLevel = 5;
        level = harness::OpenLevel<View5_FishIceCream>(*h);
        player = std::make_unique<level5::Player>(*h);
        ASSERT_NE(level, nullptr);
    }

    // Plays every group before `group`, as the playthrough does; the bake belongs to group 8's
    // way there, so at group 7 the batter is in and the button waits.
    void playTo(int group) {
        // The thresholds add up, so a higher group repeats the steps of the lower ones in order.
        // playTo(4) plays sugar, eggs, flour, water, butter and salt and stops before the mixing.
        // Group 8 is the last threshold, so playTo(9) does no more than playTo(8).
        level5::Player& p = *player;
        if (group > 1) {
            p.sugar();
            p.eggs();
        }
        if (group > 2) p.flour();
        if (group > 3) {
            p.water();
            p.butter();
            p.salt();
        }
        if (group > 4) p.mix();
        if (group > 5) p.spray();
        if (group > 6) p.batter();
        if (group > 7) {
            p.bake();
            p.trim();
            h->run(2.5f);
        }
    }

    [[nodiscard]] Sprite* tool(int n) const { return level->PanelTool(n); }

    // Members are destroyed in reverse order, so the player goes before the boot whose harness it
    // works on. The raw pointers h and level own nothing and must not be used after the boot has
    // gone.
    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    std::unique_ptr<level5::Player> player;
    View5_FishIceCream* level = nullptr;
};

TEST_F(Level5, AToolAt254OrStillMovingTakesNoTouchNotEvenTheTapSound) {
    // No time has been run since the level opened, so the jar is still on its way in and not yet
    // armed.
    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 0) << "the jar slides in at 254";
    ASSERT_TRUE(player->waitArmed(tool(1), 3));

    // The delay changes nothing that can be seen; it only gives the armed tool a running action
    // for one second. That singles out the busy check from the opacity check. The 1.1 s run below
    // outlasts it.
    tool(1)->runAction(DelayTime::create(1));  // armed but still busy
    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 0) << "a tool with running actions";
    h->run(1.1f);

    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 1) << "idle and armed: picked";
    EXPECT_EQ(tool(1)->getOpacity(), DragTool::kUsed);
    h->run(0.5f);
    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 1) << "used: a second tap does nothing";
}

TEST_F(Level5, OfTwoArmedToolsUnderTheFingerTheLowerNumberIsPicked) {
    ASSERT_TRUE(player->waitArmed(tool(1), 3));
    // Tool 2 is laid exactly over the jar and armed by hand, so that one touch hits two tools that
    // could both be picked, a state the normal order of steps does not offer.
    tool(2)->setPosition(tool(1)->getPosition());
    DragTool::Arm(tool(2));
    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 1) << "one pick only";
    EXPECT_TRUE(P::spoon(level)->isVisible()) << "the jar's spoon came out";
    EXPECT_EQ(tool(2)->getOpacity(), DragTool::kArmed) << "the tray was not picked";
    EXPECT_EQ(h->plays("egg_crack.mp3"), 0);
}

// One way through the mixing: the tool number picked, the number of the one that leaves, and how
// far the latter moves along x. The beater (7) sends the whisk 800 to the right, the whisk (8)
// sends the beater 800 to the left.
struct MixerCase {
    const char* name;
    int mixer;
    int other;
    float otherExit;
};

class Level5Mixers : public Level5, public testing::WithParamInterface<MixerCase> {};

TEST_P(Level5Mixers, ThePickedMixerSendsTheOtherAwayAndGoesOnAfterARelease) {
    const MixerCase& c = GetParam();
    playTo(4);
    ASSERT_TRUE(player->waitArmed(tool(c.mixer), 1));
    // Taken before the rub, because the pick starts the other tool's exit and its place could not
    // be read afterwards.
    const Vec2 otherHome = tool(c.other)->getPosition();
    // The two mixers need different finger points to work in the bowl, 25 points apart in x and 20
    // in y.
    const Vec2 over = c.mixer == 7 ? Vec2(450, 493) : Vec2(425, 473);
    player->rub(tool(c.mixer)->getPosition(), over, 60);
    EXPECT_EQ(level->MixCount(), 60);
    EXPECT_EQ(tool(c.other)->getOpacity(), DragTool::kUsed);
    h->run(0.6f);
    EXPECT_NEAR(tool(c.other)->getPositionX(), otherHome.x + c.otherExit, 0.5f) << "the other left for good";

    // Released halfway: home at once, panel image, every sound stopped, still armed, no hint.
    EXPECT_EQ(tool(c.mixer)->getPosition(), level->ToolHome(c.mixer));
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());
    EXPECT_EQ(tool(c.mixer)->getOpacity(), DragTool::kArmed);
    EXPECT_FALSE(P::ring(level)->isVisible());
    // The hand is hidden by parking it far outside the screen, not by its visibility, so an x
    // beyond 10000 is the sign that no hint is running.
    EXPECT_GT(P::hand(level)->getPositionX(), 10000) << "no hint after a mixer's release";
    EXPECT_EQ(P::bowlLayer(level, 1)->getOpacity(), 0) << "51 counted moves faded the sugar away, and it stays so";

    // The count goes on from 60 after the release: 60 + 99 = 159, one short of the end, so the
    // finished picture must not be there yet. Of the five moves that follow only one still counts,
    // and it ends the mixing at 160.
    player->rub(tool(c.mixer)->getPosition(), over, 99);
    EXPECT_EQ(level->MixCount(), 159);
    EXPECT_NE(P::bowlLayer(level, 4)->getResourceName(), "V5_Bowl_Mixure_5.png");
    player->rub(tool(c.mixer)->getPosition(), over, 5);
    EXPECT_EQ(level->MixCount(), 160) << "the count ends at 160";
    EXPECT_EQ(P::bowlLayer(level, 4)->getResourceName(), "V5_Bowl_Mixure_5.png");
    ASSERT_TRUE(player->waitArmed(tool(9), 4)) << "group 5";
}

INSTANTIATE_TEST_SUITE_P(Either, Level5Mixers,
                         testing::Values(MixerCase{"Beater", 7, 8, 800}, MixerCase{"Whisk", 8, 7, -800}),
                         [](const testing::TestParamInfo<MixerCase>& info) { return std::string(info.param.name); });

TEST_F(Level5, MovesWithTheProbeOutsideTheBowlDoNotCount) {
    playTo(4);
    // The finger stays on the picked mixer for 40 moves, but over a point outside the bowl, so the
    // count has to stay at zero: picking and moving alone are not enough.
    player->rub(tool(7)->getPosition(), {650, 800}, 40);
    EXPECT_EQ(level->MixCount(), 0);
}

TEST_F(Level5, TheBrushSendsTheSprayAwayWearsDownToAFloorAndGreasesOnAfterARelease) {
    playTo(5);
    ASSERT_TRUE(player->waitArmed(tool(10), 1));
    EXPECT_TRUE(P::ring(level)->isVisible() && P::ring2(level)->isVisible()) << "a ring by each tool";
    const Vec2 sprayHome = tool(9)->getPosition();
    Sprite* butterPiece = P::butterPiece(level);
    Node* layer = level;

    // Slow brushing over the left half: one move every 1.05 s, so every move sounds.
    h->touchDown(layer, tool(10)->getPosition());
    EXPECT_FALSE(P::ring(level)->isVisible() || P::ring2(level)->isVisible()) << "the pick hides both rings";
    // The finger swings between x 274 and 266, so each move really changes its place, and time
    // runs between moves so that one sound does not hold back the next.
    for (int i = 0; i < 25; ++i) {
        h->touchMove(layer, Vec2(i % 2 ? 266.0f : 274.0f, 439));
        h->run(1.05f);
    }
    EXPECT_EQ(h->plays("brush.mp3"), 25);
    EXPECT_NEAR(butterPiece->getScale(), 0.1f, 0.001f) << "the butter wears down to its floor, never below";
    EXPECT_NEAR(tool(9)->getPositionX(), sprayHome.x - 800, 0.5f) << "the spray left";
    EXPECT_EQ(tool(9)->getOpacity(), DragTool::kUsed);
    // 25 moves bring the left grease to 50, two levels of opacity for each move.
    EXPECT_EQ(P::grease(level, 1)->getOpacity(), 50);
    h->touchUp(layer, {270, 439});

    EXPECT_GT(butterPiece->getPositionX(), 10000) << "parked";
    EXPECT_NEAR(butterPiece->getScale(), 0.1f, 0.001f) << "it keeps its worn size";
    EXPECT_EQ(tool(10)->getOpacity(), DragTool::kArmed);

    // Picked again: the grease goes on from where it was; the left half first, then the right.
    player->rub(tool(10)->getPosition(), {270, 439}, 102, false);
    EXPECT_EQ(P::grease(level, 1)->getOpacity(), 255);
    // The right half is still untouched when the left one is full, which shows that the brush
    // greases only the half it is over.
    EXPECT_EQ(P::grease(level, 2)->getOpacity(), 0);
    // The rub above was told not to let go, so these moves belong to the same touch and need no
    // new touchDown. At two levels a move 127 of them make 254, and the layer is expected to read
    // the full 255 by then.
    for (int i = 0; i < 127; ++i) h->touchMove(layer, Vec2(i % 2 ? 486.0f : 494.0f, 436));
    h->touchUp(layer, {490, 436});
    EXPECT_EQ(P::grease(level, 2)->getOpacity(), 255);
    ASSERT_TRUE(player->waitArmed(P::jug(level), 3)) << "group 6";
}

TEST_F(Level5, TheEmptyJugIsDippedTheFullOneDraggedAndAReleaseKeepsItFull) {
    playTo(6);
    ASSERT_TRUE(player->waitArmed(P::jug(level), 2));
    Sprite* jug = P::jug(level);
    // The first drag only fills the jug, although it ends elsewhere. Once the jug is armed again
    // it is full and follows the finger, which the next two drags rely on.
    player->drag(jug->getPosition(), {300, 800});
    EXPECT_EQ(h->plays("Liquid_Pouring.mp3"), 0) << "a tap dips the empty jug, it never drags";
    ASSERT_TRUE(player->waitArmed(jug, 1));
    player->drag(jug->getPosition(), {150, 850});
    EXPECT_EQ(jug->getPosition(), Vec2(598, 692)) << "let go away from the mould";
    // The target is 130 points above the second mould. That mould is filled first on purpose, and
    // the checks below show that its batter appears while the first one stays empty.
    player->drag(jug->getPosition(), P::grease(level, 2)->getPosition() + Vec2(0, 130));
    EXPECT_EQ(h->plays("Liquid_Pouring.mp3"), 0) << "not yet: it pours after its dip down";
    h->run(0.6f);
    EXPECT_EQ(h->plays("Liquid_Pouring.mp3"), 1) << "still full after the release";
    EXPECT_TRUE(P::batter(level, 2)->isVisible());
    EXPECT_FALSE(P::batter(level, 1)->isVisible());
}

TEST_F(Level5, TheBakeButtonCountsOnceAndOnlyInsideItsRectangle) {
    playTo(7);
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 0);
    h->clearObserved();
    Audio::getInstance()->clearCalls();
    // `doors` is the running total after the tap, not what the tap adds. It reads 0, 0, 1, 1: the
    // third tap is the first inside the rectangle, and the fourth, also inside, adds nothing
    // because the button has been disarmed.
    struct Case {
        Vec2 point;
        int doors;
    };
    // Left of it, just above it, just inside its corner, then inside again (the touch goes
    // through the view's scale, so the corner is tried just inside).
    const Case cases[] = {{{177, 447}, 0}, {{203, 473}, 0}, {{178.2f, 422.2f}, 1}, {{203, 447}, 1}};
    for (const Case& c : cases) {
        player->tap(c.point);
        EXPECT_EQ(h->plays("fridge_Door.mp3"), c.doors) << toString(c.point);
    }
    EXPECT_FALSE(P::bakeArmed(level));
}

TEST_F(Level5, TheMachinesNextButtonIsRefusedDuringARefill) {
    playTo(8);
    const CreamMachinePanel& machines = level->Machines();
    player->tap(player->inLayer(machines.Switch(1)));
    ASSERT_TRUE(h->runUntil([&] { return P::nextButton(level)->isVisible(); }, 5));
    // Machine 2 scrolled into the window and chosen: a refill.
    machines.Scroll()->setContentOffset(machines.OffsetShowing(2, 384));
    // Cream is already on the cone and the next button has been shown, so this second machine
    // starts a refill. It is the case where a visible button still has to be refused.
    player->tap(player->inLayer(machines.Switch(2)));
    ASSERT_TRUE(machines.creamFilling());
    EXPECT_EQ(P::cream(level)->getResourceName(), "V5_Cone_Use_Cream_2.png");
    h->run(0.5f);
    player->tap(P::nextButton(level)->getPosition());
    // The wait gives a wrongly accepted press time to show its effect before the check. The same
    // tap after the refill switches to the decoration at once, with no time run in between.
    h->run(1.5f);
    EXPECT_FALSE(P::decorationActive(level)) << "refused while the cream runs";
    ASSERT_TRUE(h->runUntil([&] { return !machines.creamFilling(); }, 4));
    player->tap(P::nextButton(level)->getPosition());
    EXPECT_TRUE(P::decorationActive(level));
    EXPECT_FALSE(machines.machinesActive());
}

// Corners are tried just inside: the touch goes through the view's scale and back.
TEST_F(Level5, TheDoneButtonWaitsForAPlacementInsideTheRectangleEdgesIncluded) {
    // This stops where playTo(8) does, with the machines waiting, so the fill and the press on the
    // next button are played by hand below.
    playTo(9);
    const CreamMachinePanel& machines = level->Machines();
    player->tap(player->inLayer(machines.Switch(1)));
    ASSERT_TRUE(h->runUntil([&] { return P::nextButton(level)->isVisible(); }, 5));
    player->tap(P::nextButton(level)->getPosition());
    h->run(4.2f);
    const TabbedDecorationPanel& deco = level->Decoration();
    // The point lies inside the rectangle and is used again as the last case, where it does place
    // an item. The only difference is that no item has been chosen yet.
    player->tap({380, 760});
    EXPECT_EQ(deco.PlacedCount(), 0) << "no item chosen";
    player->tap(player->inLayer(deco.Item(1, 1)));
    ASSERT_TRUE(deco.ItemPicked());
    struct Case {
        Vec2 point;
        bool placed;
    };
    // The first four points lie just beyond the left, right, lower and upper side, the next two
    // just inside opposite corners, and the last well inside. They pin the rectangle to about x
    // 280 to 480 and y 648 to 868.
    const Case cases[] = {{{279, 700}, false}, {{481, 700}, false}, {{380, 647}, false}, {{380, 869}, false},
                          {{280.2f, 648.2f}, true}, {{479.8f, 867.8f}, true}, {{380, 760}, true}};
    int placed = 0;
    for (const Case& c : cases) {
        player->tap(c.point);
        if (c.placed) ++placed;
        EXPECT_EQ(deco.PlacedCount(), placed) << toString(c.point);
        // The button follows the total, not the last tap: it is hidden through the four refused
        // taps and shown from the first placement on.
        EXPECT_EQ(deco.DoneButton()->isVisible(), placed > 0) << toString(c.point);
    }
}

}  // namespace

namespace {

// --- hints ------------------------------------------------------------------------------------

struct HintCase {
    int n;
    enum class Shows { Ring, Hand, Nothing } shows;
    Vec2 at;  // the ring's or the hand's place when the hint starts
};

class Level5Hints : public Level5, public testing::WithParamInterface<HintCase> {};

TEST_P(Level5Hints, EachNumberShowsItsRingOrStartsItsHand) {
    const HintCase& c = GetParam();
    ASSERT_TRUE(player->waitArmed(tool(1), 3));  // hint 1 stands at the jar
    // The level may already be showing a hint of its own for the jar. It is cleared first, so that
    // what is seen below comes from the number under test.
    level->HideIndication();
    level->CallHandIndication(c.n);
    Sprite* hand = P::hand(level);
    Sprite* ring = P::ring(level);
    switch (c.shows) {
        case HintCase::Shows::Ring:
            EXPECT_TRUE(ring->isVisible());
            EXPECT_EQ(ring->getPosition(), c.at);
            EXPECT_GT(hand->getPositionX(), 10000) << "a ring hint leaves the hand parked";
            break;
        case HintCase::Shows::Hand:
            // No time runs between the call and this check, so the hand is still at its starting
            // place, and its running actions show that the movement has begun.
            EXPECT_EQ(hand->getPosition(), c.at);
            EXPECT_GT(hand->getNumberOfRunningActions(), 0u);
            EXPECT_FALSE(ring->isVisible());
            break;
        case HintCase::Shows::Nothing:
            EXPECT_FALSE(ring->isVisible());
            EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
            break;
    }
}

using S = HintCase::Shows;
// Hint 7 starts its hand where hint 1 puts its ring, at the jar. Numbers 0 and 17 show nothing,
// and their place is left empty because it is not compared. Number 11 shows two rings and is
// tested on its own below.
INSTANTIATE_TEST_SUITE_P(Table, Level5Hints,
                         testing::Values(HintCase{1, S::Ring, {548, 525}}, HintCase{3, S::Ring, {139, 508}},
                                         HintCase{4, S::Ring, {662, 746}}, HintCase{6, S::Ring, {386, 421}},
                                         HintCase{9, S::Ring, {379, 470}}, HintCase{12, S::Ring, {626, 749}},
                                         HintCase{14, S::Ring, {194, 430}}, HintCase{7, S::Hand, {548, 525}},
                                         HintCase{10, S::Hand, {371, 487}}, HintCase{16, S::Hand, {390, 762}},
                                         HintCase{0, S::Nothing, {}}, HintCase{17, S::Nothing, {}}));

TEST_F(Level5, TwoRingsForTheGreasingToolsAndARingFreezesARunningHand) {
    ASSERT_TRUE(player->waitArmed(tool(1), 3));
    level->CallHandIndication(11);
    EXPECT_TRUE(P::ring(level)->isVisible());
    EXPECT_EQ(P::ring(level)->getPosition(), Vec2(124, 575));
    EXPECT_TRUE(P::ring2(level)->isVisible());
    EXPECT_EQ(P::ring2(level)->getPosition(), Vec2(655, 528));
    level->HideIndication();
    EXPECT_FALSE(P::ring(level)->isVisible() || P::ring2(level)->isVisible());

    level->CallHandIndication(7);  // a drag from the jar
    h->run(0.5f);
    const Vec2 stopped = P::hand(level)->getPosition();
    level->CallHandIndication(3);
    // Half a second is run after the ring has come up; a hand that was still moving would have
    // left the stored place by then.
    h->run(0.5f);
    EXPECT_EQ(P::hand(level)->getPosition(), stopped) << "frozen where it stopped, not parked";
    EXPECT_TRUE(P::ring(level)->isVisible());
}

TEST_F(Level5, AGroupNumberOutsideTheTableOnlyPlaysTheEntrySound) {
    ASSERT_TRUE(player->waitArmed(tool(1), 3));
    // The sound has already been heard when the first tools came in, so the test compares with the
    // count before the call instead of expecting one.
    const int before = h->plays("Tool Entry & Exit 1.mp3");
    const Vec2 scissors = tool(11)->getPosition();
    level->ToolCome(10);
    h->run(1.5f);
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), before + 1);
    EXPECT_EQ(tool(11)->getPosition(), scissors);
}

TEST_F(Level5, ASliceTapWithinTheGuardAndTheSifterBeforeTheBagHasGoneAreIgnored) {
    playTo(2);
    ASSERT_TRUE(player->waitArmed(tool(3), 3));
    player->tap(tool(3)->getPosition());
    ASSERT_TRUE(player->waitArmed(P::scoop(level), 1));
    player->drag(P::scoop(level)->getPosition(), {342, 496});
    // The scoop's pour has ended by now, but the sifter is not armed yet, so the tap below reaches
    // it too early and must not start a second pour.
    h->run(4);
    player->tap(P::sifter(level)->getPosition());
    EXPECT_EQ(h->plays("pour_flour.mp3"), 1) << "the scoop's pour only: the sifter waits at 254";
    ASSERT_TRUE(player->waitArmed(P::sifter(level), 6));
    player->tap(P::sifter(level)->getPosition());
    EXPECT_EQ(h->plays("pour_flour.mp3"), 2);
    ASSERT_TRUE(player->waitArmed(tool(4), 12));

    player->water();
    player->drag(tool(5)->getPosition(), {384, 388});
    ASSERT_TRUE(player->waitArmed(P::slice(level, 1), 1));
    // Three taps on one spot. The first takes slice 1, the second comes 0.2 s later and is dropped
    // by the guard, and the third, well after it, takes slice 2 and fills layer 7.
    player->tap({371, 478});
    h->run(0.2f);
    player->tap({371, 478});
    h->run(0.5f);
    EXPECT_FALSE(P::slice(level, 1)->isVisible());
    EXPECT_TRUE(P::slice(level, 2)->isVisible()) << "the second tap came within 0.4 s";
    EXPECT_EQ(P::bowlLayer(level, 7)->getOpacity(), 0);
    player->tap({371, 478});
    h->run(0.7f);
    EXPECT_FALSE(P::slice(level, 2)->isVisible()) << "the topmost visible slice next";
    EXPECT_EQ(P::bowlLayer(level, 7)->getOpacity(), 255);
}

}  // namespace
