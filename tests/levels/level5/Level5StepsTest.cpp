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

constexpr const char* kTap = "main panel tap.mp3";

class Level5 : public testing::Test {
protected:
    using P = View5Peek;

    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        WhichLevel = 5;
        Director::getInstance()->getEventDispatcher()->setEnabled(false);
        Scene* scene = View5_FishIceCream::createScene();
        ASSERT_NE(scene, nullptr);
        Director::getInstance()->replaceScene(scene);
        h->step();
        player = std::make_unique<level5::Player>(*h);
        level = player->level();
        ASSERT_NE(level, nullptr);
    }

    // Plays every group before `group`, as the playthrough does; the bake belongs to group 8's
    // way there, so at group 7 the batter is in and the button waits.
    void playTo(int group) {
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

    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    std::unique_ptr<level5::Player> player;
    View5_FishIceCream* level = nullptr;
};

TEST_F(Level5, AToolAt254OrStillMovingTakesNoTouchNotEvenTheTapSound) {
    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 0) << "the jar slides in at 254";
    ASSERT_TRUE(player->waitArmed(tool(1), 3));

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
    tool(2)->setPosition(tool(1)->getPosition());
    DragTool::Arm(tool(2));
    player->tap(tool(1)->getPosition());
    EXPECT_EQ(h->plays(kTap), 1) << "one pick only";
    EXPECT_TRUE(P::spoon(level)->isVisible()) << "the jar's spoon came out";
    EXPECT_EQ(tool(2)->getOpacity(), DragTool::kArmed) << "the tray was not picked";
    EXPECT_EQ(h->plays("egg_crack.mp3"), 0);
}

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
    const Vec2 otherHome = tool(c.other)->getPosition();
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
    EXPECT_GT(P::hand(level)->getPositionX(), 10000) << "no hint after a mixer's release";
    EXPECT_EQ(P::bowlLayer(level, 1)->getOpacity(), 0) << "51 counted moves faded the sugar away, and it stays so";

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
    for (int i = 0; i < 25; ++i) {
        h->touchMove(layer, Vec2(i % 2 ? 266.0f : 274.0f, 439));
        h->run(1.05f);
    }
    EXPECT_EQ(h->plays("brush.mp3"), 25);
    EXPECT_NEAR(butterPiece->getScale(), 0.1f, 0.001f) << "the butter wears down to its floor, never below";
    EXPECT_NEAR(tool(9)->getPositionX(), sprayHome.x - 800, 0.5f) << "the spray left";
    EXPECT_EQ(tool(9)->getOpacity(), DragTool::kUsed);
    EXPECT_EQ(P::grease(level, 1)->getOpacity(), 50);
    h->touchUp(layer, {270, 439});

    EXPECT_GT(butterPiece->getPositionX(), 10000) << "parked";
    EXPECT_NEAR(butterPiece->getScale(), 0.1f, 0.001f) << "it keeps its worn size";
    EXPECT_EQ(tool(10)->getOpacity(), DragTool::kArmed);

    // Picked again: the grease goes on from where it was; the left half first, then the right.
    player->rub(tool(10)->getPosition(), {270, 439}, 102, false);
    EXPECT_EQ(P::grease(level, 1)->getOpacity(), 255);
    EXPECT_EQ(P::grease(level, 2)->getOpacity(), 0);
    for (int i = 0; i < 127; ++i) h->touchMove(layer, Vec2(i % 2 ? 486.0f : 494.0f, 436));
    h->touchUp(layer, {490, 436});
    EXPECT_EQ(P::grease(level, 2)->getOpacity(), 255);
    ASSERT_TRUE(player->waitArmed(P::jug(level), 3)) << "group 6";
}

TEST_F(Level5, TheEmptyJugIsDippedTheFullOneDraggedAndAReleaseKeepsItFull) {
    playTo(6);
    ASSERT_TRUE(player->waitArmed(P::jug(level), 2));
    Sprite* jug = P::jug(level);
    player->drag(jug->getPosition(), {300, 800});
    EXPECT_EQ(h->plays("Liquid_Pouring.mp3"), 0) << "a tap dips the empty jug, it never drags";
    ASSERT_TRUE(player->waitArmed(jug, 1));
    player->drag(jug->getPosition(), {150, 850});
    EXPECT_EQ(jug->getPosition(), Vec2(598, 692)) << "let go away from the mould";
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
    player->tap(player->inLayer(machines.Switch(2)));
    ASSERT_TRUE(machines.creamFilling());
    EXPECT_EQ(P::cream(level)->getResourceName(), "V5_Cone_Use_Cream_2.png");
    h->run(0.5f);
    player->tap(P::nextButton(level)->getPosition());
    h->run(1.5f);
    EXPECT_FALSE(P::decorationActive(level)) << "refused while the cream runs";
    ASSERT_TRUE(h->runUntil([&] { return !machines.creamFilling(); }, 4));
    player->tap(P::nextButton(level)->getPosition());
    EXPECT_TRUE(P::decorationActive(level));
    EXPECT_FALSE(machines.machinesActive());
}

// Corners are tried just inside: the touch goes through the view's scale and back.
TEST_F(Level5, TheDoneButtonWaitsForAPlacementInsideTheRectangleEdgesIncluded) {
    playTo(9);
    const CreamMachinePanel& machines = level->Machines();
    player->tap(player->inLayer(machines.Switch(1)));
    ASSERT_TRUE(h->runUntil([&] { return P::nextButton(level)->isVisible(); }, 5));
    player->tap(P::nextButton(level)->getPosition());
    h->run(4.2f);
    const TabbedDecorationPanel& deco = level->Decoration();
    player->tap({380, 760});
    EXPECT_EQ(deco.PlacedCount(), 0) << "no item chosen";
    player->tap(player->inLayer(deco.Item(1, 1)));
    ASSERT_TRUE(deco.ItemPicked());
    struct Case {
        Vec2 point;
        bool placed;
    };
    const Case cases[] = {{{279, 700}, false}, {{481, 700}, false}, {{380, 647}, false}, {{380, 869}, false},
                          {{280.2f, 648.2f}, true}, {{479.8f, 867.8f}, true}, {{380, 760}, true}};
    int placed = 0;
    for (const Case& c : cases) {
        player->tap(c.point);
        if (c.placed) ++placed;
        EXPECT_EQ(deco.PlacedCount(), placed) << toString(c.point);
        EXPECT_EQ(deco.DoneButton()->isVisible(), placed > 0) << toString(c.point);
    }
}

}  // namespace
