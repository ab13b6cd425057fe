// The tilting pour and the cream machine panel, the devices levels 5 to 8 share, on a bare
// level layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/CreamMachinePanel.h"
#include "common/LevelFrame.h"
#include "common/TiltingPour.h"
#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

using namespace engine;
using harness::GameBoot;

namespace {

class Level5Devices : public harness::Stage {
protected:
    Level5Devices() : Stage(0.8f) {}
    // The stage has to be set up first; the audio calls are cleared after it, so that the counts
    // in the tests hold only what the device itself and the test play.
    void SetUp() override {
        Stage::SetUp();
        Audio::getInstance()->clearCalls();
    }

    [[nodiscard]] bool loopActive(const std::string& file) const { return harness::LoopRunning(*h, file); }
};

// --- the tilting pour -------------------------------------------------------------------------

struct PourCase {
    const char* name;
    PourRules rules;
    Vec2 tiltedBy;       // rotation x / y while pouring
    bool otherSoundCut;  // the loop stop also cut an unrelated effect
};

// A pour by a slight skew instead of a full tip: the tool keeps its 20 / 30 tilt, leaves 1000 to
// the right and makes no entry sound on its way out.
PourRules SpoonRules() {
    PourRules r;
    r.standPoint = {411, 528};
    r.tiltX = 20;
    r.tiltY = 30;
    r.pourSeconds = 3;
    r.loopSound = "maker_pouring_sugar.mp3";
    r.tiltBack = false;
    r.entrySoundOnExit = false;
    r.exitBy = {1000, 0};
    return r;
}
// Sets no tilt, so the defaults of PourRules apply, which the test expects as -90 on both axes.
// AllEffects makes the end of the pour silence other running effects too, and the layer grows as
// it comes in.
PourRules JugRules() {
    PourRules r;
    r.standPoint = {495, 599};
    r.moveSeconds = 0.5f;
    r.loopSound = "pour_water.mp3";
    r.loopStop = PourRules::LoopStop::AllEffects;
    r.layer = PourRules::Layer::Grow;
    return r;
}
// Tilts on its way to the stand point instead of after it, so the two times overlap. Its loop stop
// leaves other sounds alone, unlike the jug's.
PourRules MilkRules() {
    PourRules r;
    r.standPoint = {515, 577};
    r.tiltWhileMoving = true;
    r.loopSound = "pour_milk.mp3";
    r.layer = PourRules::Layer::Grow;
    r.untiltDelay = 0.2f;
    return r;
}

class TiltingPourCases : public Level5Devices, public testing::WithParamInterface<PourCase> {};

// The run is sampled three times: halfway through the pour, just after its end, and when the tool
// has left. The three counters have to reach one in that order, each by its own callback.
TEST_P(TiltingPourCases, StandsTiltsPoursStopsItsLoopAndLeavesFromWhereItLanded) {
    const PourCase& c = GetParam();
    Sprite* tool = LevelFrame::AddSprite(stage, "V5_PanelTool_WaterJug_1.png", {300, 420}, 0);
    Sprite* layer = LevelFrame::AddSprite(stage, "V5_Bowl_Water.png", {384, 300}, 0);
    ParticleSystemQuad* stream = LevelFrame::AddParticle(stage, "WaterFalling.plist", {400, 500}, 0, false);
    layer->setOpacity(0);
    // An unrelated effect that is still playing when the pour ends. Whether it survives tells the
    // two ways of stopping the loop apart.
    const unsigned other = Audio::getInstance()->playEffect("Panel Entry.mp3");
    unsigned loopId = 0;
    int started = 0, finished = 0, gone = 0;
    const Vec2 drop = tool->getPosition();
    ASSERT_TRUE(TiltingPour::Run({tool, stream, layer}, c.rules, drop, &loopId,
                                 {[&] { ++started; }, [&] { ++finished; }, [&] { ++gone; }}));
    EXPECT_GT(tool->getNumberOfRunningActions(), 0u) << "busy from the drop on";

    // The time until the pour starts. Moving and tilting one after the other add up, while a tilt
    // during the move takes only as long as the longer of the two.
    const float tilted = c.rules.tiltWhileMoving ? std::max(c.rules.moveSeconds, c.rules.tiltSeconds)
                                                 : c.rules.moveSeconds + c.rules.tiltSeconds;
    h->run(tilted + c.rules.pourSeconds / 2);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
    EXPECT_NEAR(tool->getPositionX(), c.rules.standPoint.x, 0.01f);
    EXPECT_NEAR(tool->getPositionY(), c.rules.standPoint.y, 0.01f);
    EXPECT_NEAR(tool->getRotationSkewX(), c.tiltedBy.x, 0.01f);
    EXPECT_NEAR(tool->getRotationSkewY(), c.tiltedBy.y, 0.01f);
    EXPECT_TRUE(loopActive(c.rules.loopSound));
    EXPECT_NE(loopId, 0u);
    EXPECT_TRUE(stream->isActive());
    // Halfway through the pour the layer is on its way in, so only a start is asked for; full
    // opacity and scale are checked after the end.
    EXPECT_GT(layer->getOpacity(), 0);

    h->run(c.rules.pourSeconds / 2 + 0.05f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(loopActive(c.rules.loopSound));
    EXPECT_FALSE(stream->isActive());
    EXPECT_EQ(Audio::getInstance()->isEffectActive(other), !c.otherSoundCut);
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_NEAR(layer->getScale(), 1, 0.01f);

    // Runs what is left of the whole duration. The 0.05 s added above to get past the end of the
    // pour is not taken off, so this also ends slightly past the tool's exit.
    h->run(TiltingPour::Duration(c.rules) - tilted - c.rules.pourSeconds);
    EXPECT_EQ(gone, 1);
    // The exit is measured from the drop, not from the stand point: the spoon was dropped at x 300
    // and leaves by 1000, so it ends at 1300 and not at 411 + 1000.
    EXPECT_NEAR(tool->getPositionX(), drop.x + c.rules.exitBy.x, 0.01f) << "the exit starts where it landed";
    EXPECT_NEAR(tool->getPositionY(), drop.y + c.rules.exitBy.y, 0.01f);
    const Vec2 finalTilt = c.rules.tiltBack ? Vec2::ZERO : c.tiltedBy;
    EXPECT_NEAR(tool->getRotationSkewX(), finalTilt.x, 0.01f);
    EXPECT_NEAR(tool->getRotationSkewY(), finalTilt.y, 0.01f);
    // The test played this sound once itself, as the unrelated effect, so a tool that sounds on
    // its exit brings the count to two.
    EXPECT_EQ(h->plays("Panel Entry.mp3"), c.rules.entrySoundOnExit ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, TiltingPourCases,
                         testing::Values(PourCase{"SugarSpoonSkewsAndStaysTilted", SpoonRules(), {20, 30}, false},
                                         PourCase{"WaterJugStopsEverySound", JugRules(), {-90, -90}, true},
                                         PourCase{"MilkTiltsWhileItMoves", MilkRules(), {-90, -90}, false}),
                         [](const testing::TestParamInfo<PourCase>& info) { return std::string(info.param.name); });

TEST_F(Level5Devices, APourWithoutAToolIsRefused) {
    // A value other than zero, so that the test would notice a refused pour that resets the
    // caller's loop id.
    unsigned id = 7;
    EXPECT_FALSE(TiltingPour::Run({}, JugRules(), {0, 0}, &id, {}));
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(h->plays("pour_water.mp3"), 0);
}

// --- the cream machine panel ------------------------------------------------------------------

class CreamMachines : public Level5Devices {
protected:
    // Puts together by hand what a level supplies: a guard node that is busy while the panel's
    // intro runs, the cream on the cone, transparent at first, and the next button, which appears
    // only through the panel's `filled` callback.
    void SetUp() override {
        Level5Devices::SetUp();
        guard = Node::create();
        stage->addChild(guard);
        cream = LevelFrame::AddSprite(stage, "V5_Cone_Use_Cream_1.png", {384, 100}, 0);
        cream->setOpacity(0);
        next = LevelFrame::AddNextButton(stage, 10);
        ASSERT_TRUE(panel.Build(stage, guard));
        panel.filled = [this](Vec2) { next->setVisible(true); };
        panel.Panel()->setPosition(384, 636);
    }

    // A tap on machine k's switch, the row scrolled so that the switch stands at `screenX`.
    int tapMachine(int k, float screenX = 384) {
        // The row is scrolled first, because the switch's place in the stage depends on the
        // offset. The same point is then passed as both ends of the touch, so it counts as a tap
        // and not as a scroll. Zero means that nothing was chosen.
        panel.Scroll()->setContentOffset(panel.OffsetShowing(k, screenX));
        const Vec2 at = stage->convertToNodeSpace(panel.Switch(k)->getParent()->convertToWorldSpace(
            panel.Switch(k)->getPosition()));
        return panel.Tap(stage, at, at, cream);
    }

    CreamMachinePanel panel;
    Node* guard = nullptr;
    Sprite* cream = nullptr;
    Sprite* next = nullptr;
};

TEST_F(CreamMachines, MachinesStandTheirWidthPlusAGapApartAndEachReachesTheMiddle) {
    // The machines stand 230 apart, starting at 430: the sixth is at 430 + 5 * 230 = 1580.
    const float expected[] = {430, 660, 890, 1120, 1350, 1580};
    for (int k = 1; k <= CreamMachinePanel::kMachines; ++k) {
        EXPECT_FLOAT_EQ(panel.Machine(k)->getPositionX(), expected[k - 1]) << k;
        EXPECT_EQ(panel.Switch(k)->getTag(), 2000 + k);
        EXPECT_FLOAT_EQ(panel.Liquid(k)->getScale(), 0);
        // Within the scroll range, the machine's middle can stand in the window.
        const float offset = panel.OffsetShowing(k, 375).x;
        EXPECT_LE(offset, 0) << k;
        // The row is 2000 wide and the view 768, so the offset can run from 0 down to -1232. An
        // offset outside that range would mean a machine that no player could bring to the middle.
        EXPECT_GE(offset, -(2000 - 768)) << k;
    }
    EXPECT_FALSE(panel.Scroll()->isTouchEnabled());
    // The row starts at its far end, so that the intro can slide it back to machine 1, and touch
    // scrolling stays off until that is over.
    EXPECT_FLOAT_EQ(panel.Scroll()->getContentOffset().x, -1232);
    // The panel's space lines up with the layer's: the switches stand at 721 - H / 2.
    const Vec2 world = panel.Switch(1)->getParent()->convertToWorldSpace(panel.Switch(1)->getPosition());
    EXPECT_NEAR(stage->convertToNodeSpace(world).y, 721 - panel.Panel()->getContentSize().height / 2, 0.01f);
}

TEST_F(CreamMachines, TapsCountOnlyOnceActiveAndAfterTheIntro) {
    EXPECT_EQ(tapMachine(1), 0) << "not active yet";
    panel.Enter();
    EXPECT_EQ(tapMachine(1), 0) << "the intro runs on the busy guard";
    // Longer than the intro, so the guard is idle again and scrolling is on. The two refused taps
    // before it made no sound, and neither was remembered as a choice, since machine 1 can still
    // be picked.
    h->run(2.4f);
    EXPECT_TRUE(panel.Scroll()->isTouchEnabled());
    EXPECT_EQ(h->plays("main panel tap.mp3"), 0);
    EXPECT_EQ(tapMachine(1), 1);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
}

TEST_F(CreamMachines, AFillRunsItsMachineFadesTheFlavourInAndShowsTheNextButton) {
    panel.Enter();
    h->run(2.4f);
    ASSERT_EQ(tapMachine(3), 3);
    EXPECT_TRUE(panel.creamFilling());
    EXPECT_EQ(cream->getResourceName(), "V5_Cone_Use_Cream_3.png");
    EXPECT_EQ(panel.Switch(3)->getResourceName(), "V5_Cone_Machine_On.png");
    EXPECT_FALSE(panel.Scroll()->isTouchEnabled());
    EXPECT_TRUE(loopActive("cream.mp3"));
    h->run(0.5f);
    EXPECT_NEAR(panel.Liquid(3)->getScale(), 1, 0.01f);
    // The button is shown by hand to take its visibility out of the question: NextPressable has to
    // refuse because of the cream alone. It is hidden again so that its later appearance can only
    // come from the fill's end.
    next->setVisible(true);  // a press is refused while the cream runs, whatever shows
    EXPECT_FALSE(CreamMachinePanel::NextPressable(next, next->getPosition(), cream));
    next->setVisible(false);

    // With the 0.5 s above this makes 4.1 s since the tap, enough for the whole fill.
    h->run(3.6f);
    EXPECT_FALSE(panel.creamFilling());
    EXPECT_EQ(cream->getOpacity(), 255);
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(CreamMachinePanel::NextPressable(next, next->getPosition(), cream));
    EXPECT_FALSE(loopActive("cream.mp3"));
    EXPECT_FLOAT_EQ(panel.Liquid(3)->getScale(), 0);
    EXPECT_EQ(panel.Switch(3)->getResourceName(), "V5_Cone_Machine_Off.png");
    EXPECT_TRUE(panel.Scroll()->isTouchEnabled());
}

TEST_F(CreamMachines, TheMachineChosenLastAndChoicesDuringAFill) {
    panel.Enter();
    h->run(2.4f);
    ASSERT_EQ(tapMachine(2), 2);
    EXPECT_EQ(tapMachine(2), 0) << "the one chosen last: nothing, not even the tap sound";
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);

    // A choice during a fill returns its number and makes the tap sound, but the flavour on the
    // cone stays at 2. It still replaces machine 2 as the last choice, which is why machine 5 is
    // refused after the fill and machine 4 is not.
    EXPECT_EQ(tapMachine(5), 5) << "recorded during the fill";
    EXPECT_EQ(h->plays("main panel tap.mp3"), 2);
    EXPECT_EQ(cream->getResourceName(), "V5_Cone_Use_Cream_2.png") << "no second fill";
    EXPECT_EQ(panel.currentMachine(), 5);
    h->run(4.1f);
    EXPECT_FALSE(panel.creamFilling());
    EXPECT_EQ(tapMachine(5), 0) << "already chosen, though it never filled";
    ASSERT_EQ(tapMachine(4), 4) << "a refill from another machine";
    EXPECT_EQ(cream->getResourceName(), "V5_Cone_Use_Cream_4.png");
    EXPECT_TRUE(panel.creamFilling());
}

TEST_F(CreamMachines, TheMiddleWindowTheTapTestAndTheViewDecide) {
    panel.Enter();
    h->run(2.4f);
    struct Case {
        const char* what;
        float screenX;
        int expected;
    };
    // The accepted case has to come last: after it machine 1 is the last one chosen and would
    // return 0 wherever it stood, so a refusal would no longer say anything about the window.
    const Case cases[] = {{"left of the window", 290, 0}, {"right of it", 460, 0}, {"on its left edge", 300, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(tapMachine(1, c.screenX), c.expected) << c.what;
    }
    // A scroll (10 points or more) chooses nothing.
    panel.Scroll()->setContentOffset(panel.OffsetShowing(6, 384));
    const Vec2 at = stage->convertToNodeSpace(panel.Switch(6)->getParent()->convertToWorldSpace(
        panel.Switch(6)->getPosition()));
    // The finger moved exactly 10 points, which already counts as a scroll. The next touch moves 6
    // in x and 6 in y, about 8.5 in all, and is still a tap. The fill begun at machine 1 is
    // running, so 6 is only recorded as the choice.
    EXPECT_EQ(panel.Tap(stage, at + Vec2(10, 0), at, cream), 0);
    EXPECT_EQ(panel.Tap(stage, at + Vec2(6, 6), at, cream), 6);
    panel.Leave();
    EXPECT_EQ(tapMachine(2), 0) << "the panel has left";
    EXPECT_FALSE(panel.Scroll()->isTouchEnabled());
}

}  // namespace
