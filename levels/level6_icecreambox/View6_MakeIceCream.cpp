// Level 6's frame: the scene factory, the build of every area at once, the group entry, the
// hint table, the touch dispatch in its fixed orders and the drop misses.
#include "levels/level6_icecreambox/View6_MakeIceCream.h"

#include <new>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "common/StepFeedback.h"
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
constexpr const char* kName = "View6_MakeIceCream";
constexpr int kMagicParticleZ = 50;
}  // namespace

Scene* View6_MakeIceCream::createScene() { return LevelFrame::MakeScene<View6_MakeIceCream>(kName); }

View6_MakeIceCream* View6_MakeIceCream::create() {
    return initAndAutorelease(new (std::nothrow) View6_MakeIceCream());
}

bool View6_MakeIceCream::init() {
    if (!Layer::init()) return false;
    currentTool = 1;
    nextPart = 1;
    cupTapCount = 1;
    currentTab = 1;

    settingPanel = LevelFrame::AddSettingPanel(this);
    if (!settingPanel) log("%s: running without the settings overlay", kName);
    buildFrameHead();
    buildMixingArea();
    buildFrameParticles();
    buildMachineArea();
    buildChocolate();
    buildBoxArea();
    buildFilling();
    buildDecoration();
    canvas.Build(this, 10);
    ToolCome(1);
    buildFrameTail();
    return true;
}

void View6_MakeIceCream::buildFrameHead() {
    LevelFrame::Style style;
    style.background = "V4_Candy_Background.png";
    style.backgroundParticleZ = 0;
    style.handZ = 100;
    style.ringPulse = LevelFrame::RingPulse::Narrow;
    const LevelFrame::Head head = LevelFrame::BuildHead(this, style);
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

void View6_MakeIceCream::buildFrameTail() {
    LevelFrame::ApplyTallScreen(this, background);
    LevelFrame::AddBottomBand(this);
    LevelFrame::BindInput(
        this,
        {[this](Touch* t, Event* e) { return onTouchBegan(t, e); }, [this](Touch* t, Event* e) { onTouchMoved(t, e); },
         [this](Touch* t, Event* e) { onTouchEnded(t, e); }, [this](KeyCode k, Event* e) { onKeyReleased(k, e); }});
}

// --- group entry --------------------------------------------------------------------------------

void View6_MakeIceCream::ToolCome(int group) {
    Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
    auto comeHome = [this](int n) {
        if (Sprite* tool = panelTool(n)) tool->runAction(EaseBackOut::create(MoveTo::create(1.0f, toolHome(n))));
    };
    // Groups 2 and 3 arm their tools when the background's second is over, whatever the tools do.
    auto afterASecond = [this](std::function<void()> then) {
        if (background)
            background->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create(std::move(then))));
    };
    switch (group) {
        case 1:
            comeHome(1);
            comeHome(2);
            if (mix.mixingBowl)
                mix.mixingBowl->runAction(Sequence::create(
                    EaseBackOut::create(MoveTo::create(1.0f, mix.mixingBowl->getPosition() - Vec2(1000, 0))),
                    CallFunc::create([this] {
                        arm(panelTool(currentTool));
                        CallHandIndication(1);
                    })));
            break;
        case 2:
            comeHome(3);
            comeHome(4);
            afterASecond([this] {
                arm(panelTool(currentTool));
                CallHandIndication(4);
            });
            break;
        case 3:
            comeHome(5);
            comeHome(6);
            afterASecond([this] {
                arm(panelTool(5));
                arm(panelTool(6));
                CallHandIndication(7);
            });
            break;
        case 4:
            if (machine.machineLayer)
                machine.machineLayer->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Vec2::ZERO)),
                                                                 CallFunc::create([this] { EffectMachineTool(); })));
            break;
        case 5:
            boxPhase = true;
            if (box.boxScroll) box.boxScroll->setPosition(Vec2(0, 430));
            ScrollIntro::Run(background, box.boxScroll, 1.0f);
            break;
        case 6:
            fillPhase = true;
            if (fill.creamBox) fill.creamBox->runAction(MoveTo::create(0.5f, Vec2(647, 564)));
            if (fill.spatula)
                fill.spatula->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, kSpatulaHome)),
                                                         CallFunc::create([this] { showSpatulaRing(); })));
            break;
        case 7:
            decorationActive = true;
            if (deco.decoLayer)
                deco.decoLayer->runAction(EaseBackOut::create(
                    MoveTo::create(0.5f, deco.decoLayer->getPosition() + Vec2(0, 1000))));
            if (deco.decoScroll) deco.decoScroll->setContentOffset(ScrollIntro::FarEnd(deco.decoScroll), false);
            ScrollIntro::Run(background, deco.decoScroll, 1.0f);
            break;
        default: break;
    }
}

// --- hints --------------------------------------------------------------------------------------

void View6_MakeIceCream::CallHandIndication(int n) {
    auto at = [](const Node* node) { return node ? node->getPosition() : LevelFrame::kParkingPosition; };
    const Vec2 bowl = at(mix.mixingBowl);
    Hint hint;  // 12 and every number outside the table only stop the hand
    switch (n) {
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
    return n >= 1 && n <= kPanelTools ? kToolHomes[n - 1] : LevelFrame::kParkingPosition;
}

Sprite* View6_MakeIceCream::panelTool(int n) const {
    return n >= 1 && n <= kPanelTools ? mix.panelTools[n - 1] : nullptr;
}

// --- touches ------------------------------------------------------------------------------------

bool View6_MakeIceCream::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    beganPoint = touchPoint;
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
    if (decorationActive) {
        const bool pressed = pressDoneButton();
        if (eatMode && !pressed) bite();
        switchTab();
        placeItem();
    }
    return true;
}

void View6_MakeIceCream::onTouchMoved(Touch* touch, Event*) {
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
    if (boxPhase) chooseBox();
    if (decorationActive) pickItem();
}

void View6_MakeIceCream::onKeyReleased(KeyCode, Event*) {}

void View6_MakeIceCream::dropMisses() {
    if (toolDragged) {
        toolDragged = false;
        const int n = touchedTool;
        Sprite* tool = panelTool(n);
        if (DragTool::ReturnHome(tool, toolHome(n))) {
            switch (n) {
                case 1:
                    tool->setTexture("V6_PanelTool_1.png");
                    CallHandIndication(1);
                    break;
                case 3: tool->setTexture("V4_Make_Cream_Panel_Tool_1.png"); break;
                case 5:
                case 6:
                    // Only the beater runs its frame animation; the whisk's partner may still be
                    // flying off and must get there.
                    if (n == 5) tool->stopAllActions();
                    Audio::getInstance()->stopAllEffects();
                    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
                    if (mix.probe) mix.probe->setPosition(LevelFrame::kParkingPosition);
                    tool->setTexture(n == 5 ? "V4_Make_Cream_Panel_Tool_6.png" : "V4_Make_Cream_Panel_Tool_7.png");
                    break;
                default: break;
            }
        }
    }
    if (DragTool::ReturnHome(mix.butterSpoon, kButterSpoonHome)) CallHandIndication(3);
    if (DragTool::ReturnHome(mix.creamSpoon, kCreamSpoonHome)) CallHandIndication(6);
    if (machineToolDragged) {
        machineToolDragged = false;
        const int i = touchedMachineTool;
        if (i >= 1 && i <= kMachineParts) DragTool::ReturnHome(machine.machineTools[i - 1], kMachineToolHomes[i - 1]);
    }
    if (DragTool::ReturnHome(choc.smallBowl, kSmallBowlHome)) CallHandIndication(8);
    if (cupDragged) {
        cupDragged = false;
        const int k = touchedCup;
        if (k >= 1 && k <= kCups && DragTool::ReturnHome(choc.chocolateCups[k - 1], kCupHomes[k - 1]))
            CallHandIndication(9);
    }
}
