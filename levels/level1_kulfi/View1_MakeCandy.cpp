// Level 1's frame: the scene factory, the common head and tail of every phase, the touch
// point, the dispatch on CandyViewNum, the next button with the phase rebuild, and the level
// devices (hints, praise, feedback, tools entering) as the phases use them.
#include "levels/level1_kulfi/View1_MakeCandy.h"

#include <new>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level1_kulfi/View1_Layout.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View1Layout;

namespace {
constexpr const char* kName = "View1_MakeCandy";
}  // namespace

Scene* View1_MakeCandy::createScene() { return LevelFrame::MakeScene<View1_MakeCandy>(kName); }

View1_MakeCandy* View1_MakeCandy::create() { return initAndAutorelease(new (std::nothrow) View1_MakeCandy()); }

// The build order matters. The phase builders read what the head made: buildBowlPhase starts an
// action on roundIndicator, and the decoration panel is given background. attachStirring comes
// last because it hands over the spoon and the probe from the tail and the progress bar from the
// head.
bool View1_MakeCandy::init() {
    if (!Layer::init()) return false;
    // Steps count from 1, so the field's default of 0 would match no row of the table in
    // PanelToolEntry and no step test in bowlTouchBegan.
    stepCounter = 1;
    currentStick = 1;
    spoonEmpty = true;

    settingPanel = LevelFrame::AddSettingPanel(this, kName);

    buildFrameHead();
    buildPhase();
    buildFrameTail();
    attachStirring();

    LevelFrame::BuildTail(this, background);
    return true;
}

void View1_MakeCandy::buildFrameHead() {
    const LevelFrame::Head head = LevelFrame::BuildHead(this);
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hintHand = head.hand;
    roundIndicator = head.ring;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;
    // AddBar returns the bar's back and hands the front out through the last argument, so both
    // members are set by this one call.
    progressBack = StirProgress::AddBar(this, "common_progressbarBack.png", "common_progressbarFront.png",
                                        DesignPoint(373, 879), 0, &progressBar);
}

// A number outside 1 to 4 builds no phase nodes. The touch handlers have the same empty default,
// so such a scene shows the frame and takes touches without a phase reacting.
void View1_MakeCandy::buildPhase() {
    switch (CandyViewNum) {
        case 1: buildStovePhase(); break;
        case 2: buildBowlPhase(); break;
        case 3: buildMouldPhase(); break;
        case 4: BuildDecorationPhase(); break;
        default: log("%s: no phase %d; the frame alone", kName, CandyViewNum); break;
    }
}

void View1_MakeCandy::buildFrameTail() {
    // The spoon waits 800 to the left of its home. In phase 2 the step 3 row of PanelToolEntry
    // brings it in, to kBowlSpoonHome instead of this home.
    mixingSpoon = LevelFrame::AddSprite(this, "V1_Candy_MixingSpoon_1.png", Design(kMixingSpoonHome) - Vec2(800, 0), 0);
    // The particle is a child of the spoon, so it moves with it, and (46, 29) is a point in the
    // spoon's own space.
    if (mixingSpoon)
        mixingSpoonParticle = LevelFrame::AddParticle(mixingSpoon, "MixSpoonParticle.plist", Vec2(46, 29), 0, false);
    probe = LevelFrame::AddSprite(this, "Dummy.png", LevelFrame::kParkingPosition, -100);
    successParticle = StepFeedback::AddSuccessParticle(this);
    confettiParticle = StepFeedback::AddConfetti(this);
    starParticle = StepFeedback::AddStarParticle(this);
}

void View1_MakeCandy::attachStirring() {
    StirRules rules;
    if (CandyViewNum == 1) {
        // The numbers are x, y, width and height: this pot covers x 268 to 484 and y 622 to 672.
        // The bowl below covers x 227 to 477 and y 475 to 575.
        rules.pot = Rect(268, 622, 216, 50);
        // Phase 1 drops the percentage. Phase 2 passes it on, because bowlStirCounted compares it
        // with its fade thresholds.
        stirring.onCount = [this](float) { stoveStirCounted(); };
        stirring.onEnd = [this] { stoveStirred(); };
    } else if (CandyViewNum == 2) {
        rules.pot = Rect(227, 475, 250, 100);
        stirring.onCount = [this](float percentage) { bowlStirCounted(percentage); };
        stirring.onEnd = [this] { bowlStirred(); };
    } else {
        // Phases 3 and 4 keep the spoon off screen: nothing to stir.
        rules.pot = Rect(-100000, -100000, 0, 0);
    }
    // This is where phases 1 and 2 get their way onward: the final callback shows the next button,
    // and the phase's own onEnd handler does not have to.
    stirring.onFinal = [this] {
        if (nextButton) nextButton->setVisible(true);
        Tool_Complete_Particle(DesignPoint(384, 512), false, false);
    };
    // The address of loopSoundId is passed, not its value, so the stirring and the layer work on
    // one and the same sound id.
    stirring.Attach({mixingSpoon, probe, progressBack, progressBar, mixingSpoonParticle}, rules, &loopSoundId,
                    hintHand);
}

// --- touches ----------------------------------------------------------------------------------

bool View1_MakeCandy::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    // The start point is kept because phase 4 hands both ends of the touch to the panel when the
    // finger lifts.
    beganPoint = touchPoint;
    // Pressing the button does not end the handling: the phase's handler and the spoon still get
    // this touch afterwards.
    if (LevelFrame::NextButtonPressable(nextButton, touchPoint)) pressNextButton();
    switch (CandyViewNum) {
        case 1: stoveTouchBegan(); break;
        case 2: bowlTouchBegan(); break;
        case 3: mouldTouchBegan(); break;
        case 4: DecorationTouchBegan(); break;
        default: break;
    }
    stirring.PickUp(touchPoint);
    // Every touch is claimed, whatever the phase did with it; the result of DecorationTouchBegan
    // is not looked at.
    return true;
}

void View1_MakeCandy::onTouchMoved(Touch* touch, Event*) {
    // Every drag of the level stops 150 points above the layer's bottom.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    switch (CandyViewNum) {
        case 1: stoveTouchMoved(); break;
        case 2: bowlTouchMoved(); break;
        case 3: mouldTouchMoved(); break;
        case 4: DecorationTouchMoved(); break;
        default: break;
    }
}

void View1_MakeCandy::onTouchEnded(Touch* touch, Event*) {
    // The release point is taken unclamped, unlike the points of a drag, so it can lie lower than
    // the last dragged position.
    touchPoint = LevelFrame::TouchPoint(this, touch);
    switch (CandyViewNum) {
        case 1: stoveTouchEnded(); break;
        case 2: bowlTouchEnded(); break;
        case 3: mouldTouchEnded(); break;
        case 4: DecorationTouchEnded(); break;
        default: break;
    }
    // The spoon's home and its hint depend on the phase. In phase 2 it goes back to (401, 700) and
    // hint 3 becomes table entry 23; in phase 1 it goes back to (401, 850) and hint 4 becomes
    // entry 14. Both entries are the zigzag.
    const bool overBowl = CandyViewNum == 2;
    if (stirring.Release(Design(overBowl ? kBowlSpoonHome : kMixingSpoonHome))) CallHandIndication(overBowl ? 3 : 4);
}

void View1_MakeCandy::onKeyReleased(KeyCode, Event*) {}

void View1_MakeCandy::pressNextButton() {
    // The stove's sound is played by the shared Audio object, not by a node of this layer, so it
    // is stopped by its id before the phase is replaced.
    Audio::getInstance()->stopEffect(stoveSoundId);
    TapSound();
    // The callback captures nothing, so it does not depend on this layer, which the rebuild
    // replaces.
    LevelFrame::PressNextButton(nextButton, [] { LevelFrame::RebuildPhase<View1_MakeCandy>(kName); });
}

// --- level devices ----------------------------------------------------------------------------

void View1_MakeCandy::CallHandIndication(int n) {
    if (CandyViewNum == 4) {
        DecorationHint(n);
        return;
    }
    // Hints that start from a node read its position now; the hint does not follow it later.
    Hint hint;  // a pair the table does not list only stops the hand
    // The range keeps the key below within its own phase. Without it, hint 11 in phase 1 would
    // give 1 * 10 + 11 = 21 and show phase 2's vanilla hint.
    if (n >= 1 && n <= 9) {
        switch (CandyViewNum * 10 + n) {
            // Steps 1 and 2 of phase 1 share this hint, since both bottles come in to kToolHome.
            case 11: hint = Hint::drag(Design(kToolHome), PositionOf(wok)); break;
            case 12: hint = Hint::drag(PositionOf(powderSpoon), Design(kToolHome)); break;
            case 13: hint = Hint::drag(PositionOf(powderSpoon), PositionOf(wok)); break;
            case 14: hint = Hint::stirZigzag(716); break;
            case 21: hint = Hint::drag(Design(kVanillaHome), DesignPoint(396, 472)); break;
            case 22: hint = Hint::drag(Design(kBowlWokHome), DesignPoint(382, 490)); break;
            case 23: hint = Hint::stirZigzag(579); break;
            case 31: hint = Hint::drag(DesignPoint(401, 619), DesignPoint(401, 670)); break;
            case 32: hint = Hint::drag(PositionOf(mouldBowl), DesignPoint(309, 650)); break;
            case 33: hint = Hint::drag(DesignPoint(401, 800), DesignPoint(401, 700), true); break;
            case 34: hint = Hint::drag(Design(kStickHomes[2]), DesignPoint(325, 690)); break;
            case 35: hint = Hint::jump(DesignPoint(285, 514)); break;
            case 36: hint = Hint::drag(PositionOf(tray), DesignPoint(286, 508)); break;
            default: break;
        }
    }
    HintHand::Show(hintHand, hint);
}

void View1_MakeCandy::HideIndication() { HintHand::HideIndication(hintHand, roundIndicator); }

void View1_MakeCandy::Random_Vocal() { praiseVoice.Speak(); }

void View1_MakeCandy::Tool_Complete_Particle(Vec2 point, bool celebrate, bool sparkle) {
    // sparkleParticle is still null in phases 1 to 3, as phase 4 alone builds it, so Give must be
    // able to take a null there.
    StepFeedback::Give({successParticle, confettiParticle, sparkleParticle, starParticle}, point, celebrate, sparkle);
}

void View1_MakeCandy::successAt(Vec2 point) {
    Random_Vocal();
    Tool_Complete_Particle(point, false, false);
}

// The columns are phase, step, node, home and callback. The current stepCounter goes in with the
// table, so a caller that finishes a step must raise the counter first; otherwise the finished
// step's tool is looked up again.
void View1_MakeCandy::PanelToolEntry() {
    // Each callback keeps its own copy of n and calls CallHandIndication when it is run, not while
    // the table is built. Hints that read a node's position therefore see it as it is at that
    // later moment.
    auto hint = [this](int n) { return [this, n] { CallHandIndication(n); }; };
    const std::vector<ToolEntryRow> table = {
        {1, 1, stoveTools[0], Design(kToolHome), hint(1)},
        {1, 2, stoveTools[1], Design(kToolHome), hint(1)},
        {1, 3, stoveTools[2], Design(kToolHome), hint(2)},
        {2, 1, vanillaBottle, Design(kVanillaHome), hint(1)},
        {2, 2, wok, Design(kBowlWokHome), hint(2)},
        {2, 3, mixingSpoon, Design(kBowlSpoonHome), hint(3)},
        {3, 1, mouldBowl, Design(kMouldBowlHome),
         [this] {
             // The mould bowl's row has its own callback because it also arms the bowl; the other
             // rows give a hint alone.
             CallHandIndication(2);
             DragTool::Arm(mouldBowl);
         }},
        {3, 2, bigSticks[0], Design(kStickHomes[0]), hint(4)},
        {3, 2, bigSticks[1], Design(kStickHomes[1]), hint(4)},
        {3, 2, bigSticks[2], Design(kStickHomes[2]), hint(4)},
    };
    ToolEntry::Enter(table, CandyViewNum, stepCounter);
}
