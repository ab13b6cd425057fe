// Level 6's frame: the scene factory, the build of every area at once, the group entry, the
// hint table, the touch dispatch in its fixed orders and the drop misses.
#include "levels/level6_icecreambox/View6_MakeIceCream.h"

#include <new>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/PanelTools.h"
#include "common/ScrollIntro.h"
#include "common/StepFeedback.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/ui/ScrollView.h"
#include "levels/level6_icecreambox/View6_Layout.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View6Layout;

namespace {
// Builds every area of the level once, then runs it group by group. ToolCome slides a group's
// nodes in and arms its tools or shows its hint once they are ready, and the touch handlers offer
// each touch to the step methods in a fixed order. The dispatch itself gates just the next button,
// the box row and the decoration panel; a step such as tapSpatula checks for itself whether its
// tool is armed. Each handler writes touchPoint before it calls the steps, because they read the
// member instead of taking a parameter.
constexpr const char* kName = "View6_MakeIceCream";
constexpr int kMagicParticleZ = 50;
}  // namespace

Scene* View6_MakeIceCream::createScene() { return LevelFrame::MakeScene<View6_MakeIceCream>(kName); }

View6_MakeIceCream* View6_MakeIceCream::create() {
    return initAndAutorelease(new (std::nothrow) View6_MakeIceCream());
}

bool View6_MakeIceCream::init() {
    if (!Layer::init()) return false;
    // Has to be set before ToolCome(1) below, whose ready step arms panelTool(currentTool) and
    // points the first hint at it.
    currentTool = 1;
    nextPart = 1;
    cupTapCount = 1;

    settingPanel = LevelFrame::AddSettingPanel(this, kName);
    buildFrameHead();
    buildMixingArea();
    buildFrameParticles();
    attachPanelTools();  // the mixers restart the magic particle
    attachMixer();
    buildMachineArea();
    buildChocolate();
    buildBoxArea();
    buildFilling();
    buildDecoration();  // with the canvas
    // The group's targets are worked out from where the nodes stand now, so the areas must be
    // built before it enters.
    ToolCome(1);
    LevelFrame::BuildTail(this, background);
    return true;
}

void View6_MakeIceCream::buildFrameHead() {
    const LevelFrame::Head head =
        LevelFrame::BuildHead(this, LevelFrame::Style::levels4To8(LevelFrame::RingPulse::Narrow));
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hand = head.hand;
    ring = head.ring;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;
}

void View6_MakeIceCream::buildFrameParticles() {
    toolComplete = StepFeedback::AddSuccessParticle(this);
    confetti = StepFeedback::AddConfetti(this);
    magicParticle = LevelFrame::AddParticle(this, "MagicParticle.plist", LevelFrame::kParkingPosition,
                                            kMagicParticleZ, false);
}

// --- group entry --------------------------------------------------------------------------------

void View6_MakeIceCream::ToolCome(int group) {
    using Ease = GroupMove::Ease;
    // The table below is built in full on each call, whatever the group, so this also runs for
    // nodes that are not entering. A missing one gives the origin instead of a null access.
    auto at = [](const Node* node) { return node ? node->getPosition() : Vec2::ZERO; };
    // The group's own switches come first; the moves then start together.
    switch (group) {
        case 5:
            boxPhase = true;
            // The row was parked at x 1000 when it was built; it has to stand in place before the
            // intro scrolls it.
            if (box.boxScroll) box.boxScroll->setPosition(Vec2(0, 430));
            ScrollIntro::Run(background, box.boxScroll, 1.0f);
            break;
        // From here on a press of the next button closes the filling and brings group 7.
        case 6: fillPhase = true; break;
        case 7:
            decorationActive = true;
            if (ScrollView* row = decoPanel.View()) row->setContentOffset(ScrollIntro::FarEnd(row), false);
            ScrollIntro::Run(background, decoPanel.View(), 1.0f);
            break;
        default: break;
    }
    // The bowl and the decoration layer get targets relative to their present position, so
    // entering group 1 or 7 a second time would shift them by another 1000. The fixed targets,
    // such as the tool homes, can be repeated without harm.
    const std::vector<GroupMove> moves = {
        {.group = 1, .node = panelTool(1), .to = toolHome(1)},
        {.group = 1, .node = panelTool(2), .to = toolHome(2)},
        {.group = 1, .node = mix.mixingBowl, .to = at(mix.mixingBowl) - Vec2(1000, 0)},
        {.group = 2, .node = panelTool(3), .to = toolHome(3)},
        {.group = 2, .node = panelTool(4), .to = toolHome(4)},
        {.group = 3, .node = panelTool(5), .to = toolHome(5)},
        {.group = 3, .node = panelTool(6), .to = toolHome(6)},
        {.group = 4, .node = machine.machineLayer, .to = Vec2::ZERO, .seconds = 0.5f},
        {.group = 6, .node = fill.creamBox, .to = Vec2(647, 564), .seconds = 0.5f, .ease = Ease::Linear},
        {.group = 6, .node = fill.spatula, .to = kSpatulaHome, .seconds = 0.5f},
        {.group = 7, .node = deco.decoLayer, .to = at(deco.decoLayer) + Vec2(0, 1000), .seconds = 0.5f},
    };
    // Groups 1 and 2 arm the one tool that currentTool names, while group 3 arms tools 5 and 6
    // together. Groups 5 and 7 have no row here because the switch above does their setup.
    const std::vector<GroupReady> readies = {
        {.group = 1,
         .ready =
             [this] {
                 arm(panelTool(currentTool));
                 CallHandIndication(1);
             }},
        // Groups 2 and 3 arm their tools when the background's second is over.
        {.group = 2,
         .ready =
             [this] {
                 arm(panelTool(currentTool));
                 CallHandIndication(4);
             },
         .waitOn = background,
         .wait = 1},
        {.group = 3,
         .ready =
             [this] {
                 arm(panelTool(5));
                 arm(panelTool(6));
                 CallHandIndication(7);
             },
         .waitOn = background,
         .wait = 1},
        {.group = 4, .ready = [this] { EffectMachineTool(); }},
        {.group = 6, .ready = [this] { showSpatulaRing(); }},
    };
    ToolEntry::EnterGroup(moves, readies, group, "Tool Entry & Exit 1.mp3");
}

// --- hints --------------------------------------------------------------------------------------

void View6_MakeIceCream::CallHandIndication(int n) {
    // Here a missing node falls back to the parking position, not to the origin as in ToolCome.
    auto at = [](const Node* node) { return node ? node->getPosition() : LevelFrame::kParkingPosition; };
    const Vec2 bowl = at(mix.mixingBowl);
    Hint hint;  // 12 and every number outside the table only stop the hand
    switch (n) {
        // Both numbers share one row because currentTool decides where the drag starts: with
        // currentTool 1 it is panelTools[0], the sugar pack.
        case 1:
        case 4: hint = Hint::drag(at(panelTool(currentTool)), bowl); break;
        case 2: hint = Hint::ringAt(ring, at(panelTool(currentTool))); break;
        case 3: hint = Hint::drag(at(mix.butterSpoon), bowl); break;
        case 5: hint = Hint::ringAt(ring, at(mix.creamSpoon)); break;
        case 6: hint = Hint::drag(at(mix.creamSpoon), bowl); break;
        case 7: hint = Hint::stirGesture(); break;
        case 8: hint = Hint::drag(at(choc.smallBowl), Vec2(382, 691)); break;
        case 9: hint = Hint::drag(at(choc.chocolatePlate), Vec2(359, 657)); break;
        case 10: hint = Hint::slowTapPulse(Vec2(359, 750)); break;
        case 11: hint = Hint::slowTapPulse(Vec2(385, 349)); break;
        case 13: hint = Hint::tapPulse(Vec2(380, 501)); break;
        default: break;
    }
    HintHand::Show(hand, hint);
}

void View6_MakeIceCream::hideHint() { HintHand::HideIndication(hand, ring); }

void View6_MakeIceCream::Random_Vocal() { praise.Speak(); }

void View6_MakeIceCream::successAt(Vec2 point) {
    StepFeedback::Give({toolComplete, confetti, nullptr, nullptr}, point, false, false);
    Random_Vocal();
}

void View6_MakeIceCream::arm(Node* node) { DragTool::Arm(node); }

Vec2 View6_MakeIceCream::toolHome(int n) const {
    // Tools count from 1, so toolHome(3) reads kToolHomes[2], which is (224, 584). A number
    // outside 1..6 gets the parking position instead of a read past the table.
    return n >= 1 && n <= kPanelTools ? kToolHomes[n - 1] : LevelFrame::kParkingPosition;
}

Sprite* View6_MakeIceCream::panelTool(int n) const {
    // A number out of range looks the same to the caller as a tool that was never created: both
    // give nullptr.
    return n >= 1 && n <= kPanelTools ? mix.panelTools[n - 1] : nullptr;
}

// --- touches ------------------------------------------------------------------------------------

bool View6_MakeIceCream::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    // Kept for the end of the touch, where chooseBox compares both points to tell a tap from a
    // scroll.
    beganPoint = touchPoint;
    // pressNextButton disarms the button until its animation is over, so a second tap in that time
    // does not count as another press.
    if (DragTool::IsArmed(nextButton) && LevelFrame::NextButtonPressable(nextButton, touchPoint)) pressNextButton();
    pickPanelTool();
    butterSpoonBegan();
    creamSpoonBegan();
    pickMachineTool();
    smallBowlBegan();
    cupBegan();
    tapPouringCup();
    tapSwitch();
    tapSpatula();
    // A next button press that closes the filling sets decorationActive within this same call, so
    // the panel already receives that touch.
    if (decorationActive) decoPanel.TouchBegan(touchPoint);
    // Claims the touch even when nothing was hit, since chooseBox and dropMisses do their work
    // when it ends.
    return true;
}

void View6_MakeIceCream::onTouchMoved(Touch* touch, Event*) {
    // Just the moves are clamped; the start and the end of a touch are tested at the unclamped
    // point.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    panelToolMoved();
    butterSpoonMoved();
    creamSpoonMoved();
    machineToolMoved();
    smallBowlMoved();
    cupMoved();
}

void View6_MakeIceCream::onTouchEnded(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    dropMisses();
    // boxPhase holds from ToolCome(5) until the next button is pressed, so the row takes no choice
    // outside that time.
    if (boxPhase) chooseBox();
    if (decorationActive) decoPanel.TouchEnded(beganPoint, touchPoint);
}

void View6_MakeIceCream::onKeyReleased(KeyCode, Event*) {}

// Handles the release of tools that are still in the player's hand. Each drag flag is cleared
// before its tool is sent back, so a later release leaves that tool alone until the flag is set
// again.
void View6_MakeIceCream::dropMisses() {
    if (toolDragged) {
        toolDragged = false;
        panel.Miss();
    }
    const DropMissRow spoons[] = {{.node = mix.butterSpoon, .home = kButterSpoonHome, .hint = 3},
                                  {.node = mix.creamSpoon, .home = kCreamSpoonHome, .hint = 6}};
    DropMiss::Release(spoons, [this](int n) { CallHandIndication(n); });
    if (machineToolDragged) {
        machineToolDragged = false;
        const int i = touchedMachineTool;
        // touchedMachineTool counts from 1 and starts at 0, so the range test protects both
        // arrays. Tool 1 goes home to kMachineToolHomes[0], (546, 293).
        if (i >= 1 && i <= kMachineParts) DragTool::ReturnHome(machine.machineTools[i - 1], kMachineToolHomes[i - 1]);
    }
    // The bowl has no drag flag here; the result of ReturnHome alone decides whether the hint
    // comes back.
    if (DragTool::ReturnHome(choc.smallBowl, kSmallBowlHome)) CallHandIndication(8);
    if (cupDragged) {
        cupDragged = false;
        const int k = touchedCup;
        // ReturnHome stands last in the condition, so it runs for a valid cup only, and hint 9
        // follows only when it reports true.
        if (k >= 1 && k <= kCups && DragTool::ReturnHome(choc.chocolateCups[k - 1], kCupHomes[k - 1]))
            CallHandIndication(9);
    }
}
