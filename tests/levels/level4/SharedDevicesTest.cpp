// The devices of levels 4 to 8 in common/: the hand's upright start and swipe, the wait of the
// next press, group entry, panel tools with alternatives and misses, the mixer and the tabbed
// decoration panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/Mixer.h"
#include "common/PanelTools.h"
#include "common/StepFeedback.h"
#include "common/TabbedDecorationPanel.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

using namespace engine;
using harness::GameBoot;

namespace {

class SharedDevices : public harness::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before `h` is used.
        if (HasFatalFailure()) return;
        // The tests compare exact play counts, so whatever was recorded while the stage was set up
        // has to be dropped first.
        h->clearObserved();
    }

    Sprite* sprite(const char* image, Vec2 at, int z = 0) { return LevelFrame::AddSprite(stage, image, at, z); }
};

// --- hint hand and next press ------------------------------------------------------------------

TEST_F(SharedDevices, EveryHintStartsUprightAndTheConeStyleRestoresOpacityEvenWithoutAHint) {
    Sprite* hand = HintHand::AddHand(stage, 100);
    HintHand::Show(hand, Hint::stirGesture());
    h->run(0.3f);
    // Makes sure that the stir gesture has really tilted the hand; without a tilt the upright
    // check after the next hint would prove nothing.
    ASSERT_NE(hand->getRotation(), 0.0f);
    HintHand::Show(hand, Hint::drag(Vec2(100, 100), Vec2(300, 300)));
    EXPECT_EQ(hand->getRotation(), 0.0f) << "a hint after the stir gesture";

    HintHand::Show(hand, Hint::stirGesture());
    h->run(0.3f);
    HintHand::Park(hand);
    EXPECT_EQ(hand->getRotation(), 0.0f) << "the parked hand";

    // An opacity of 40 plays the part of a hand left half faded. The cone style must lift it to
    // 255 even when there is no hint to show, while the default style must leave it alone.
    hand->setOpacity(40);
    HintHand::Show(hand, Hint::none(), HintStyle::coneScene());
    EXPECT_EQ(hand->getOpacity(), 255);
    hand->setOpacity(40);
    HintHand::Show(hand, Hint::none());
    EXPECT_EQ(hand->getOpacity(), 40) << "level 1 keeps what the hand had";
}

TEST_F(SharedDevices, SwipeStrokesOutAndBackForever) {
    Sprite* hand = HintHand::AddHand(stage, 100);
    // The second vector is an offset from the start and not a target: the far end is 271 + 200 =
    // 471. A stroke takes 0.5 s each way, so the hand is out at 0.5 s, back at 1.0 s and out again
    // at 1.5 s.
    HintHand::Show(hand, Hint::swipe(Vec2(271, 340), Vec2(200, 0)));
    EXPECT_EQ(hand->getPosition(), Vec2(271, 340));
    h->run(0.5f);
    EXPECT_NEAR(hand->getPosition().x, 471, 4);
    h->run(0.5f);
    EXPECT_NEAR(hand->getPosition().x, 271, 4);
    h->run(0.5f);
    EXPECT_NEAR(hand->getPosition().x, 471, 4) << "the stroke repeats";
}

TEST_F(SharedDevices, NextPressWaitsBeforeItsCallback) {
    Sprite* button = LevelFrame::AddNextButton(stage, 10);
    int called = 0;
    LevelFrame::PressNextButton(button, [&] { ++called; }, 0.3f);
    // The callback is due at 0.5 + 0.3 = 0.8 s. The two checks stand on either side of it, at 0.75
    // s and 0.85 s.
    h->run(0.75f);
    EXPECT_EQ(called, 0) << "0.5 s of squash and 0.3 s of wait";
    h->run(0.1f);
    EXPECT_EQ(called, 1);
}

TEST_F(SharedDevices, DishSquashOnlyWhenIdle) {
    Sprite* dish = sprite("Dummy.png", Vec2(300, 300));
    // The result tells whether a squash was started. A second call during the first one is
    // refused, so quick taps cannot stack squashes on a dish.
    EXPECT_TRUE(StepFeedback::DishSquash(dish));
    EXPECT_FALSE(StepFeedback::DishSquash(dish)) << "still squashing";
    h->run(0.35f);
    EXPECT_TRUE(StepFeedback::DishSquash(dish));
}

// --- group entry -------------------------------------------------------------------------------

TEST_F(SharedDevices, GroupIsReadyOnItsLastArrivalOrOnTheGuardsWait) {
    Sprite* a = sprite("Dummy.png", Vec2(1000, 100));
    Sprite* b = sprite("Dummy.png", Vec2(1000, 200));
    Sprite* guard = sprite("Dummy.png", Vec2(0, 0));
    std::vector<std::string> events;
    using Ease = GroupMove::Ease;
    // The two numbers after the target add up to the arrival time. In group 1 both sprites arrive
    // at 1 s, a by 0 + 1 and b by 0.5 + 0.5, which sets up the tie checked below.
    const std::vector<GroupMove> moves = {
        {1, a, Vec2(100, 100), 0, 1, Ease::BackOut, [&] { events.push_back("a"); }},
        {1, b, Vec2(200, 200), 0.5f, 0.5f, Ease::BackIn, [&] { events.push_back("b"); }},
        {2, a, Vec2(500, 100), 0, 1, Ease::Linear, nullptr},
    };
    // A row without a guard fires on the last arrival of its group. A row with a guard ignores the
    // arrivals and fires after its own wait, here 1.5 s although group 2 arrives at 1 s.
    const std::vector<GroupReady> readies = {
        {1, [&] { events.push_back("ready1"); }, nullptr, 0},
        {2, [&] { events.push_back("ready2"); }, guard, 1.5f},
    };
    // The result is the number of move rows that belong to the group: 2 for group 1, 1 for group 2
    // and 0 for a group that has none.
    EXPECT_EQ(ToolEntry::EnterGroup(moves, readies, 1), 2);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);
    h->run(1.05f);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "ready1"})) << "a tie: the later row carries it";
    EXPECT_EQ(a->getPosition(), Vec2(100, 100));

    events.clear();
    EXPECT_EQ(ToolEntry::EnterGroup(moves, readies, 2, "Tool Entry & Exit 1.mp3"), 1);
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), 1);
    h->run(1.1f);
    EXPECT_TRUE(events.empty()) << "the guard's wait, not the arrival";
    // The wait runs as an action on the guard node itself, so stopping the actions of that node
    // would also cancel the ready call.
    EXPECT_GT(guard->getNumberOfRunningActions(), 0u);
    // 1.1 + 0.5 = 1.6 s, just past the guard's 1.5 s.
    h->run(0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"ready2"});

    EXPECT_EQ(ToolEntry::EnterGroup(moves, readies, 7), 0) << "no rows: only the sound";
    // The second play comes from the empty group 7; the entry of group 2 named its own sound and
    // did not add to this count.
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 2);
}

// --- panel tools -------------------------------------------------------------------------------

class PanelToolsTest : public SharedDevices {
protected:
    void SetUp() override {
        SharedDevices::SetUp();
        milk = sprite("V4_Make_Cream_Panel_Tool_1.png", Vec2(677, 557));
        beater = sprite("V4_Make_Cream_Panel_Tool_6.png", Vec2(224, 566));
        whisk = sprite("V4_Make_Cream_Panel_Tool_7.png", Vec2(555, 519));
        probe = sprite("Dummy.png", LevelFrame::kParkingPosition);
        // A tool's number is its place in the list given to Attach, counted from 1: milk 1, beater
        // 2, whisk 3. Pick, Hold and Miss speak in these numbers, and so does `alternative`, so
        // reordering the rows means changing those fields too.
        const PanelToolRow milkRow{.tool = milk,
                                   .home = Vec2(677, 557),
                                   .panelImage = "V4_Make_Cream_Panel_Tool_1.png",
                                   .heldImage = "V4_Make_Cream_Use_Tool_1.png",
                                   .missHint = 1};
        // `alternativeExit` is how far the other tool travels when this one is taken, not this
        // tool's own way out. Taking the beater sends the whisk 800 to the right; the whisk's row
        // holds -800 and sends the beater left.
        const PanelToolRow beaterRow{.tool = beater,
                                     .home = Vec2(224, 566),
                                     .panelImage = "V4_Make_Cream_Panel_Tool_6.png",
                                     .heldImage = "V4_Make_Cream_Use_Tool_6.png",
                                     .probeOffset = Vec2(-75, -120),
                                     .probed = true,
                                     .alternative = 3,
                                     .alternativeExit = 800,
                                     .stopOwnActionsOnMiss = true};
        const PanelToolRow whiskRow{.tool = whisk,
                                    .home = Vec2(555, 519),
                                    .panelImage = "V4_Make_Cream_Panel_Tool_7.png",
                                    .heldImage = "V4_Make_Cream_Use_Tool_7.png",
                                    .probeOffset = Vec2(-50, -100),
                                    .probed = true,
                                    .alternative = 2,
                                    .alternativeExit = -800};
        tools.Attach({milkRow, beaterRow, whiskRow}, {}, probe, nullptr);
        // Records the hints asked for, so that a test can tell a miss that shows a hint, as the
        // milk's does, from one that shows none.
        tools.showHint = [this](int n) { hints.push_back(n); };
        // Leaves the tools at home but disarmed, so that each test arms just the ones it needs.
        tools.Park(0);
    }
    Sprite* milk = nullptr;
    Sprite* beater = nullptr;
    Sprite* whisk = nullptr;
    Sprite* probe = nullptr;
    PanelTools tools;
    std::vector<int> hints;
};

TEST_F(PanelToolsTest, PickIsOrderedAndTakesOnlyArmedTools) {
    EXPECT_EQ(tools.Pick(Vec2(677, 557)), 0) << "parked tools wait disarmed";
    DragTool::Arm(milk);
    DragTool::Arm(beater);
    beater->setPosition(677, 557);  // under the milk
    // Both armed tools now lie under the finger and the earlier row wins. Once the milk is
    // disarmed, the same point gives the beater.
    EXPECT_EQ(tools.Pick(Vec2(677, 557)), 1);
    // One play after two picks: the refused pick on the disarmed tools made no sound.
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    DragTool::Disarm(milk);
    EXPECT_EQ(tools.Pick(Vec2(677, 557)), 2);

    PanelTools idleOnly;
    idleOnly.Attach({{.tool = beater, .home = Vec2(677, 557)}}, {.heldZ = 10, .pickNeedsIdle = true}, nullptr, nullptr);
    // A move by nothing keeps the beater under the finger while an action runs, so the refusal can
    // come from the running action alone and not from its position.
    beater->runAction(MoveBy::create(1, Vec2(0, 0)));
    EXPECT_EQ(idleOnly.Pick(Vec2(677, 557)), 0) << "levels 5 to 7: a tool still moving is not picked";
}

TEST_F(PanelToolsTest, PickingOneMixerSendsTheOtherAwayForGood) {
    DragTool::Arm(beater);
    DragTool::Arm(whisk);
    ASSERT_EQ(tools.Pick(Vec2(555, 519)), 3);
    tools.Hold(3);
    EXPECT_TRUE(DragTool::IsDragged(whisk));
    EXPECT_EQ(whisk->getResourceName(), "V4_Make_Cream_Use_Tool_7.png");
    EXPECT_FALSE(DragTool::IsArmed(beater));
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);
    h->run(0.6f);
    // 224 - 800 = -576, which is off the screen.
    EXPECT_NEAR(beater->getPositionX(), 224 - 800, 1) << "the whisk sends the beater left";

    EXPECT_TRUE(tools.Drag(Vec2(400, 400)));
    EXPECT_EQ(whisk->getLocalZOrder(), 5);
    // The probe follows the finger with the offset of the held row: 400 - 50 = 350 and 400 - 100 =
    // 300.
    EXPECT_EQ(probe->getPosition(), Vec2(350, 300));
    // An action that never ends by itself shows whether the miss stops the beater.
    // `stopOwnActionsOnMiss` is set in the beater's row, but the tool missed here is the whisk.
    beater->runAction(RepeatForever::create(DelayTime::create(1)));
    EXPECT_EQ(tools.Miss(), 3);
    EXPECT_EQ(whisk->getPosition(), Vec2(555, 519));
    EXPECT_EQ(whisk->getResourceName(), "V4_Make_Cream_Panel_Tool_7.png");
    EXPECT_EQ(probe->getPosition(), LevelFrame::kParkingPosition);
    EXPECT_GT(beater->getNumberOfRunningActions(), 0u) << "the whisk's miss leaves the beater alone";
    EXPECT_TRUE(hints.empty()) << "mixers ask no hint";
    EXPECT_TRUE(DragTool::IsArmed(whisk)) << "the picked mixer can be picked again";
    // A miss puts the chosen mixer back on offer, while the rejected one stays disarmed, so the
    // choice between the two is made once.
    EXPECT_EQ(tools.Pick(Vec2(555, 519)), 3);
}

TEST_F(PanelToolsTest, AMissPutsTheHeldToolHomeWithItsPanelImageAndHint) {
    DragTool::Arm(milk);
    ASSERT_EQ(tools.Pick(Vec2(677, 557)), 1);
    tools.Hold(1);
    EXPECT_EQ(milk->getResourceName(), "V4_Make_Cream_Use_Tool_1.png");
    tools.Drag(Vec2(300, 300));
    EXPECT_EQ(tools.Miss(), 1);
    EXPECT_EQ(milk->getPosition(), Vec2(677, 557));
    EXPECT_EQ(milk->getTag(), DragTool::kIdleTag);
    EXPECT_EQ(milk->getResourceName(), "V4_Make_Cream_Panel_Tool_1.png");
    EXPECT_EQ(hints, std::vector<int>{1});
    // The first miss released the milk, so a second one finds no held tool and answers 0. Calling
    // Miss on a touch that held nothing therefore moves nothing.
    EXPECT_EQ(tools.Miss(), 0) << "nothing held any more";
}

TEST_F(PanelToolsTest, DropMissRowsReleaseOnlyDraggedNodesInOrder) {
    Sprite* spoon = sprite("Dummy.png", Vec2(300, 300));
    Sprite* bowl = sprite("Dummy.png", Vec2(400, 400));
    // Of the two nodes just the spoon is tagged as dragged. The bowl must stay at (400, 400) even
    // though its row names another home.
    spoon->setTag(DragTool::kDraggedTag);
    bool restored = false;
    const std::vector<DropMissRow> rows = {
        {.node = spoon, .home = Vec2(547, 555), .hint = 3, .restore = [&] { restored = true; }},
        {.node = bowl, .home = Vec2(126, 513)},
    };
    std::vector<int> shown;
    EXPECT_EQ(DropMiss::Release(rows, [&](int n) { shown.push_back(n); }), 1);
    EXPECT_EQ(spoon->getPosition(), Vec2(547, 555));
    EXPECT_TRUE(restored);
    EXPECT_EQ(shown, std::vector<int>{3});
    EXPECT_EQ(bowl->getPosition(), Vec2(400, 400));
}

// --- mixer -------------------------------------------------------------------------------------

TEST_F(SharedDevices, MixerCountsMovesInsideItsAreaWithThrottledSoundsPicturesAndFading) {
    Sprite* guard = sprite("Dummy.png", Vec2(0, 0));
    Sprite* probe = sprite("Dummy.png", LevelFrame::kParkingPosition);
    Sprite* tool = sprite("Dummy.png", Vec2(100, 100));
    Sprite* milkLayer = sprite("V4_make_Cream_Milk_Anim_1.png", Vec2(0, 0));
    Sprite* sugar = sprite("V4_make_Cream_Sugar.png", Vec2(0, 0));
    // Starts at 12 to show the fading step of 5: the counted moves take it to 7 and then to 2, and
    // from there it stays, as less than one step is left.
    sugar->setOpacity(12);
    MixerRules rules;
    // The area is tested against the probe, not the finger. It spans x 257 to 507 and y 311 to
    // 401, so a finger at (400, 470) counts although it is above the area: with the offset the
    // probe is at (325, 350).
    rules.area = Rect(257, 311, 250, 90);
    rules.endCount = 8;
    rules.pictureLayer = milkLayer;
    rules.pictures = {{4, "V4_make_Cream_Milk_Anim_2.png"}};
    rules.fadingLayers = {sugar};
    Mixer mixer;
    mixer.Attach(rules, guard, probe);
    int sounds = 0, ended = 0, left = 0;
    mixer.onSound = [&] { ++sounds; };
    mixer.onEnd = [&] { ++ended; };
    mixer.onFinal = [&] { ++left; };
    mixer.SetTool(tool, Vec2(-75, -120));

    EXPECT_EQ(mixer.Drag(Vec2(400, 470)), Mixer::Move::NotHeld);
    // Does by hand what picking and holding a tool would do; a move without the dragged tag is
    // answered with NotHeld and not counted.
    tool->setTag(DragTool::kDraggedTag);
    DragTool::Arm(tool);
    // The probe would be at (25, 780), far outside, so the move is reported but adds nothing to
    // the count.
    EXPECT_EQ(mixer.Drag(Vec2(100, 900)), Mixer::Move::Outside);
    EXPECT_EQ(mixer.Count(), 0);

    EXPECT_EQ(mixer.Drag(Vec2(400, 470)), Mixer::Move::Counted);
    EXPECT_EQ(probe->getPosition(), Vec2(325, 350));
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(sugar->getOpacity(), 7);
    // The throttle holds back the sound alone; the move is still counted and the sugar still
    // fades.
    mixer.Drag(Vec2(401, 470));
    EXPECT_EQ(sounds, 1) << "the throttle holds the second sound";
    EXPECT_EQ(sugar->getOpacity(), 2);
    mixer.Drag(Vec2(402, 470));
    EXPECT_EQ(sugar->getOpacity(), 2) << "below the step a layer stays";
    EXPECT_EQ(milkLayer->getResourceName(), "V4_make_Cream_Milk_Anim_1.png");
    mixer.Drag(Vec2(403, 470));
    EXPECT_EQ(milkLayer->getResourceName(), "V4_make_Cream_Milk_Anim_2.png") << "count 4";
    h->run(2.1f);
    mixer.Drag(Vec2(404, 470));
    EXPECT_EQ(sounds, 2) << "after the throttle's 2 s";
    // Four moves before the pause, one after it and these two make 7, one short of the end count
    // of 8.
    for (int i = 0; i < 2; ++i) mixer.Drag(Vec2(405, 470));
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(mixer.Finished());
    mixer.Drag(Vec2(406, 470));
    EXPECT_EQ(mixer.Count(), 8);
    EXPECT_EQ(ended, 1) << "the end count exactly";
    // Reaching the end count releases and disarms the tool, so that further moves of the same
    // touch cannot count or end the mixing a second time.
    EXPECT_FALSE(DragTool::IsDragged(tool));
    EXPECT_FALSE(DragTool::IsArmed(tool));
    EXPECT_EQ(mixer.Drag(Vec2(406, 470)), Mixer::Move::NotHeld);
    // The tool leaves by itself once the count is reached, and `onFinal` comes after that exit
    // while `onEnd` came at once. It travels 800 to the left of the finger's last x: 406 - 800 =
    // -394.
    h->run(0.6f);
    EXPECT_EQ(left, 1);
    EXPECT_NEAR(tool->getPositionX(), 406 - 800, 1);
}

// --- tabbed decoration panel -------------------------------------------------------------------

class TabbedPanel : public SharedDevices {
protected:
    void SetUp() override {
        SharedDevices::SetUp();
        guard = sprite("Dummy.png", Vec2(0, 0));
        // The dish and the panel get separate layers because the panel's layer slides away before
        // eating, while the dish has to stay where it is.
        dishLayer = Layer::create();
        stage->addChild(dishLayer, 0);
        cone = LevelFrame::AddSprite(dishLayer, "V4_Classic_Deco_Corn_1.png", Vec2(386, 226), 1);
        panelLayer = Layer::create();
        stage->addChild(panelLayer, 0);
        TabbedPanelHooks hooks;
        hooks.showHint = [this](int n) { hints.push_back(n); };
        hooks.hideHint = [this] { ++hidden; };
        hooks.donePressed = [this] { ++presses; };
        hooks.pour = [this](int item, Vec2) { pours.push_back(item); };
        // Names the nodes that go into the canvas along with the placed pieces, here the cone
        // alone.
        hooks.dish = [this] { return std::vector<Node*>{cone}; };
        hooks.finish = [this] { ++finished; };
        // The hooks capture the fixture and note their arguments or count their calls, which lets
        // a test see which one fired and how often.
        ASSERT_TRUE(panel.Build(stage, panelLayer, dishLayer, guard, {}, hooks));
        h->run(2.5f);  // the first scroll intro
    }

    // An item's centre in the stage's space.
    Vec2 itemPoint(int tab, int item) {
        Sprite* s = panel.Item(tab, item);
        // An item's position is relative to its parent inside the panel, so it goes through world
        // space before it can serve as a touch point.
        const Vec2 world = s->getParent()->convertToWorldSpace(s->getPosition());
        return stage->convertToNodeSpace(world);
    }
    Vec2 tabPoint(int tab) { return panel.Tab(tab)->getPosition(); }
    void tapItem(int tab, int item) {
        const Vec2 p = itemPoint(tab, item);
        // The second argument is where the touch began. Passing the same point twice makes a touch
        // without movement, which is a tap and not a scroll.
        panel.TouchEnded(p, p);
    }

    Sprite* guard = nullptr;
    Layer* dishLayer = nullptr;
    Layer* panelLayer = nullptr;
    Sprite* cone = nullptr;
    TabbedDecorationPanel panel;
    std::vector<int> hints, pours;
    int hidden = 0, presses = 0, finished = 0;
};

TEST_F(TabbedPanel, PlacementsTakeTheNextTagsAndTheirTabsEntrance) {
    tapItem(1, 3);
    EXPECT_TRUE(panel.ItemPicked());
    EXPECT_EQ(hints, std::vector<int>{1});
    EXPECT_FALSE(panel.TouchBegan(Vec2(100, 900))) << "outside the rectangle";
    // Items are picked when a touch ends, but pieces are placed when one begins. The choice
    // outlasts the placement, so the next touch puts down a second piece with the next tag.
    EXPECT_TRUE(panel.TouchBegan(Vec2(300, 600)));
    EXPECT_TRUE(panel.TouchBegan(Vec2(320, 620)));
    auto* first = dishLayer->getChildByTag(4001);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dishLayer->getChildByTag(4002), nullptr);
    // Read before any time has passed, while the entrance still stands at its starting width of 0.
    EXPECT_EQ(first->getScaleX(), 0.0f) << "tab 1 opens sideways";
    EXPECT_GE(first->getRotation(), 100);
    EXPECT_LE(first->getRotation(), 250);
    EXPECT_TRUE(panel.DoneButton()->isVisible());

    panel.TouchBegan(tabPoint(2));
    EXPECT_EQ(panel.CurrentTab(), 2);
    EXPECT_FALSE(panel.ItemPicked()) << "a tab switch drops the choice";
    EXPECT_FALSE(panel.TouchBegan(Vec2(300, 600)));
    h->run(1.5f);
    tapItem(2, 3);
    panel.TouchBegan(Vec2(300, 600));
    // The tags run on across tabs: two pieces from tab 1 took 4001 and 4002, and the refused touch
    // after the tab switch used up no number.
    auto* glitter = dishLayer->getChildByTag(4003);
    ASSERT_NE(glitter, nullptr);
    EXPECT_EQ(glitter->getPosition(), Vec2(320, 630)) << "tab 2 lands up and right of the finger";
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 1);
    h->run(0.4f);
    // The glitter starts 20 to the right and 30 above the finger at (300, 600) and slides, so
    // after 0.4 s its x is back at the finger's 300.
    EXPECT_NEAR(glitter->getPositionX(), 300, 0.5);
    EXPECT_NEAR(glitter->getScaleX(), 0.6f, 0.01);
}

TEST_F(TabbedPanel, TapsDuringAScrollIntroAndDragsPickNothing) {
    panel.TouchBegan(tabPoint(3));
    tapItem(3, 1);
    EXPECT_FALSE(panel.ItemPicked()) << "the 1 s intro of the new tab runs";
    h->run(1.5f);
    const Vec2 p = itemPoint(3, 1);
    // The limit between a tap and a scroll lies between 9 and 10 points: the same item is refused
    // at 10 and picked at 9.
    panel.TouchEnded(p + Vec2(10, 0), p);
    EXPECT_FALSE(panel.ItemPicked()) << "a 10-point move is a scroll";
    panel.TouchEnded(p + Vec2(9, 0), p);
    EXPECT_TRUE(panel.ItemPicked());
}

TEST_F(TabbedPanel, ATabSwitchStopsAPickedItemsSquash) {
    tapItem(1, 2);
    h->run(0.1f);
    // The switch comes 0.1 s into the squash and hides the old row by scaling it to 0. A squash
    // left running would scale the item up again, which the following 0.5 s would bring to light.
    panel.TouchBegan(tabPoint(2));
    h->run(0.5f);
    EXPECT_EQ(panel.Item(1, 2)->getScaleX(), 0.0f) << "the old row's item stays hidden";
}

TEST_F(TabbedPanel, ThePourTabPoursAndPlacesNothing) {
    panel.TouchBegan(tabPoint(5));
    h->run(1.5f);
    tapItem(5, 4);
    // A tap in this tab goes straight to the pour hook with the item's number and leaves no choice
    // behind, so the next touch on the dish has nothing to place.
    EXPECT_EQ(pours, std::vector<int>{4});
    EXPECT_FALSE(panel.ItemPicked());
    EXPECT_TRUE(panel.DoneButton()->isVisible());
    EXPECT_FALSE(panel.TouchBegan(Vec2(300, 600)));
    EXPECT_EQ(panel.PlacedCount(), 0);
}

TEST_F(TabbedPanel, DonePressLeadsToEatingAndNothingElseCountsMeanwhile) {
    tapItem(1, 1);
    panel.TouchBegan(Vec2(300, 600));
    // Kept from before the press, as the same spot is touched again at the end to finish.
    const Vec2 done = panel.DoneButton()->getPosition();
    ASSERT_TRUE(panel.TouchBegan(done));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(hints.back(), 1) << "the eat hint";
    EXPECT_FALSE(cone->isVisible()) << "the dish is in the canvas now";
    EXPECT_FALSE(dishLayer->getChildByTag(4001)->isVisible());
    EXPECT_FALSE(panel.ItemPicked());

    // The panel is leaving: its tabs, items and the rectangle no longer count.
    EXPECT_FALSE(panel.TouchBegan(tabPoint(2)));
    EXPECT_EQ(panel.CurrentTab(), 1);
    tapItem(1, 5);
    EXPECT_FALSE(panel.ItemPicked());
    EXPECT_FALSE(panel.TouchBegan(Vec2(300, 600)));
    EXPECT_EQ(panel.PlacedCount(), 1);

    // Eating begins between 0.45 s and 0.55 s after the press. Until then the panel is still on
    // its way out and neither the panel nor the dish takes a touch.
    h->run(0.45f);
    EXPECT_FALSE(panel.EatMode());
    h->run(0.1f);
    EXPECT_TRUE(panel.EatMode());
    EXPECT_EQ(h->plays("tap to eat.mp3"), 1);
    EXPECT_NEAR(panelLayer->getPositionY(), -800, 0.5);

    EXPECT_FALSE(panel.DoneButton()->isVisible());
    panel.TouchBegan(Vec2(380, 640));
    EXPECT_EQ(h->plays("eat_cake.mp3"), 1);
    EXPECT_EQ(hidden, 2) << "the placement and the bite hid the hint";
    EXPECT_TRUE(panel.DoneButton()->isVisible()) << "a bite brings the done button back";
    // The first press led to eating, this one finishes. `donePressed` is called for both presses,
    // `finish` for the second alone.
    panel.TouchBegan(done);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(presses, 2);
}

TEST_F(TabbedPanel, TheCanvasBelongsToItsParentAlone) {
    RenderTexture* canvas = panel.Canvas();
    ASSERT_NE(canvas, nullptr);
    h->step();  // the autorelease pool drains
    // Creating the canvas leaves a reference to the autorelease pool until the frame ends. After
    // that, a count of 1 is the parent's own; a panel that retained the canvas as well would make
    // it 2.
    EXPECT_EQ(canvas->getReferenceCount(), 1u);
    EXPECT_EQ(canvas->getParent(), dishLayer);
}

}  // namespace
