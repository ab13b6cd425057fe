// Level 8's frame: the scene factory, the layout built once, the hint table, the tool entry of
// the decoration, and the touch handlers that run every step's test on every touch in a fixed
// order (one touch may act on two things when both hold).
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"

#include <new>
#include <vector>

#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;

namespace {

// The scene factory, the setting panel and the log lines all take this one name.
constexpr const char* kName = "View8_WaterMelonDeco";

// Entry k here and entry k of kCutFrames are the same piece of the melon, whole and opened. Both
// tables must keep the same order, since a cut hides one and shows the other by a shared index.
constexpr const char* kMelonFrames[4] = {"V8_FullWaterMelon_1.png", "V8_FullWaterMelon_2.png",
                                         "V8_FullWaterMelon_3.png", "V8_FullWaterMelon_4.png"};
constexpr const char* kCutFrames[4] = {"V8_CuttingWaterMelon_1.png", "V8_CuttingWaterMelon_2.png",
                                       "V8_CuttingWaterMelon_3.png", "V8_CuttingWaterMelon_4.png"};
// One arrow per cut, in cutting order. attachKnife reads the cut points from the arrow sprites, so
// moving an arrow here moves the cut with it.
constexpr Vec2 kArrowPlaces[3] = {{280, 425}, {380, 420}, {477, 421}};
// These are points inside sliceFront, while kSlotPlaces holds the same five spots on the screen.
// With the slice at rest the two differ by about (160, 302): seed 0 at (184, 198) matches slot 0
// at (344, 501). Change both tables together and keep their order.
constexpr Vec2 kSliceSeedPlaces[5] = {{184, 198}, {267, 199}, {132, 115}, {224, 116}, {314, 115}};
constexpr Vec2 kDishSeedPlaces[5] = {{79, 50}, {115, 48}, {59, 33}, {96, 31}, {140, 33}};
// The slots are not children of the slice and do not follow it. They fit only while the slice
// rests at (380, 485), which is where it stays during the seed step.
constexpr Vec2 kSlotPlaces[5] = {{344, 501}, {425, 500}, {291, 416}, {384, 418}, {473, 418}};

// The scoop line and the seed indicator breathe until their step is done.
void FadePulse(Node* node) {
    if (!node) return;
    // One breath takes a second and the action has no end of its own. It also goes on while the
    // node is hidden, so showing the node later is enough to see it pulse.
    node->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 150), FadeTo::create(0.5f, 255))));
}

}  // namespace

Scene* View8_WaterMelonDeco::createScene() { return LevelFrame::MakeScene<View8_WaterMelonDeco>(kName); }

View8_WaterMelonDeco* View8_WaterMelonDeco::create() {
    return initAndAutorelease(new (std::nothrow) View8_WaterMelonDeco());
}

bool View8_WaterMelonDeco::init() {
    if (!Layer::init()) return false;
    settingPanel = LevelFrame::AddSettingPanel(this, kName);

    // The layout has to come first: attachKnife reads the arrows' positions, and both attach calls
    // hand over sprite pointers that are null until the tables are built.
    buildLayout();
    attachKnife();
    attachScoop();

    LevelFrame::BuildTail(this, background);
    return true;
}

void View8_WaterMelonDeco::buildLayout() {
    // Both rings are built as in levels 5 and 7, though no hint of this level shows one.
    const LevelFrame::Head head =
        LevelFrame::BuildHead(this, LevelFrame::Style::levels4To8(LevelFrame::RingPulse::Narrow, true));
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hand = head.hand;
    ring = head.ring;
    ring2 = head.ring2;
    nextButton = head.nextButton;
    scoop.progressBack = StirProgress::AddBar(this, "common_progressbarBack.png", "common_progressbarFront.png",
                                              DesignPoint(373, 879), 0, &scoop.progressBar);

    // clang-format off
    std::vector<Row> melon = {
        {.file = "V4_Freez_1.png", .sprite = &freezer.body, .at = {365, 586}},
        {.file = "V8_Freez_WaterMelon.png", .sprite = &freezer.melon, .at = {334, 586}},
        {.file = "V4_Freez_2.png", .sprite = &freezer.door, .at = {365, 586}, .opacity = 254},
        {.file = "V8_plate.png", .sprite = &plate, .at = {1384, 343}},
    };
    // All four whole frames share one place and are stacked at z 1 to 4. They stay hidden until
    // melonOut swaps them in for the freezer's melon.
    for (int k = 0; k < 4; ++k)
        melon.push_back({.file = kMelonFrames[k], .sprite = &cuts.melonFrames[k], .at = kMelonPlace, .z = k + 1,
                         .visible = false});
    for (int k = 0; k < 4; ++k)
        melon.push_back({.file = kCutFrames[k], .sprite = &cuts.cutFrames[k], .at = kMelonPlace, .visible = false});
    // At z 20 the arrows lie above the melon frames, whose highest z is 4.
    for (int k = 0; k < kCuts; ++k)
        melon.push_back({.file = "Arrow_Indication.png", .sprite = &cuts.arrows[k], .at = kArrowPlaces[k], .z = 20,
                         .visible = false});
    // The knife waits 800 points to the right, at x 1431. It enters with a move to kKnifeHome
    // itself, so this offset only sets how far it travels, unlike the plate, the slice and the
    // dish, which enter by a relative move of 1000.
    melon.push_back({.file = "V2_Knife.png", .sprite = &cuts.knife, .at = kKnifeHome + Vec2(800, 0), .opacity = 254});
    // clang-format on
    Build(this, melon);

    // creamLayer is still null at this point. The panel does not need it yet, because tapMachine
    // passes it in with each tap.
    buildMachinePanel();

    // clang-format off
    std::vector<Row> slice = {
        {.file = "V8_SingleCut_WaterMelon_Back.png", .sprite = &sliceBack, .at = {1380, 485}},
        {.file = "V8_spoon.png", .sprite = &scoop.spoon, .at = kSpoonHome + Vec2(800, 0), .opacity = 254},
        {.file = "WaterMelonParticle.plist", .particle = &scoop.particle, .parent = &scoop.spoon, .place = In::Parent,
         .at = {30, 15}},
        {.file = "V8_watermelon_Use_Cream_1.png", .sprite = &creamLayer, .parent = &sliceBack,
         .place = In::ParentCentre, .at = {0, 60}, .opacity = 0},
        {.file = "V8_SingleCut_WaterMelon_Front.png", .sprite = &sliceFront, .at = {1380, 485}},
        {.file = "V8_WaterMelon_line.png", .sprite = &scoop.line, .at = {382, 522}, .visible = false},
        {.file = "V8_WaterMelon_line.png", .sprite = &scoop.target, .at = {382, 522}, .visible = false, .scale = 0.7f},
        {.file = "V8_Indication_Bee.png", .sprite = &seeds.indicator, .at = {380, 485}, .visible = false},
    };
    // As children of sliceFront the seeds travel with the slice through its later moves. Each one
    // stays hidden until seedLanded shows it.
    for (int k = 0; k < kSeeds; ++k)
        slice.push_back({.file = "V8_WaterMelon_bee.png", .sprite = &seeds.sliceSeeds[k], .parent = &sliceFront,
                         .place = In::Parent, .at = kSliceSeedPlaces[k], .visible = false});
    // The start is the resting place plus 1000: scoopDone moves the dish from x 1654 to 654.
    // Changing this x changes where the dish comes to rest.
    slice.push_back({.file = "V8_WaterMelon_Dish.png", .sprite = &seeds.dish, .at = {1654, 501}, .opacity = 254});
    for (int k = 0; k < kSeeds; ++k)
        slice.push_back({.file = "V8_Plat_Bee.png", .sprite = &seeds.dishSeeds[k], .parent = &seeds.dish,
                         .place = In::Parent, .at = kDishSeedPlaces[k]});
    // A single sprite stands for whichever seed is being carried, and it is parked whenever none
    // is.
    slice.push_back({.file = "V8_WaterMelon_bee.png", .sprite = &seeds.dragged, .at = LevelFrame::kParkingPosition});
    // The slots are never shown. Only their boxes count, and dragSeed tests those without looking
    // at visibility.
    for (int k = 0; k < kSeeds; ++k)
        slice.push_back({.file = "V8_WaterMelon_bee.png", .sprite = &seeds.slots[k], .at = kSlotPlaces[k],
                         .visible = false});
    // clang-format on
    Build(this, slice);
    FadePulse(scoop.line);
    FadePulse(seeds.indicator);

    // The done button, the panel below the screen and the canvas, in that order.
    buildDecorationPanel();
    toolComplete = StepFeedback::AddSuccessParticle(this);
    confetti = StepFeedback::AddConfetti(this);

    Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
    // The hand appears at once, but the door is armed a second later, so a tap before that does
    // nothing.
    CallHandIndication(1);
    // attachScoop passes this sprite on, so it must exist before buildLayout returns.
    scoop.probe = LevelFrame::AddSprite(this, "Dummy.png", DesignPoint(1380, 485), -1);
    armDoorLater();
}

// --- touches ----------------------------------------------------------------------------------

bool View8_WaterMelonDeco::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    // Kept for the release: tapMachine and the decoration need both the point where the touch
    // began and the point where it ended.
    beganPoint = touchPoint;
    // A press sets decorationActive at once through ToolCome(2), so the same touch already reaches
    // the decoration further down.
    pressNextButton();
    tapDoor();
    if (cuts.knifeCut.PickUp(touchPoint, hand, ring)) HideIndication();
    if (scoop.progress.PickUp(touchPoint)) {
        if (scoop.line) scoop.line->setVisible(true);
        HideIndication();
    }
    pickSeed();
    if (decorationActive) decoration.TouchBegan(touchPoint);
    // True whatever was hit: the machines act on the release, so the touch has to be followed to
    // its end.
    return true;
}

void View8_WaterMelonDeco::onTouchMoved(Touch* touch, Event*) {
    // Only drags are clamped. The began and ended handlers test the point as it was touched.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    cuts.knifeCut.Drag(touchPoint);
    scoop.progress.Drag(touchPoint);
    dragSeed();
}

void View8_WaterMelonDeco::onTouchEnded(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    // Each tool that is let go before its work is done brings its own hint back.
    if (cuts.knifeCut.Miss()) CallHandIndication(2);
    if (scoop.progress.Release(Design(kSpoonHome))) CallHandIndication(3);
    releaseSeed();
    tapMachine();
    if (decorationActive) decoration.TouchEnded(beganPoint, touchPoint);
}

void View8_WaterMelonDeco::onKeyReleased(KeyCode, Event*) {}

// --- level devices ----------------------------------------------------------------------------

void View8_WaterMelonDeco::CallHandIndication(int n) {
    Hint hint;  // a number the table does not list only stops the hand
    // Hints 1 to 4 belong to the freezer, the knife, the spoon and the seeds. Hint 5 serves the
    // decoration panel twice, as its item hint and its eat hint. The pulses for knife and spoon
    // sit 15 points below their homes, so the knife's is at (631, 261).
    switch (n) {
        case 1: hint = Hint::drag(DesignPoint(348, 502), DesignPoint(341, 622)); break;
        case 2: hint = Hint::tapPulse(Design(kKnifeHome + Vec2(0, -15))); break;
        case 3: hint = Hint::tapPulse(Design(kSpoonHome + Vec2(0, -15))); break;
        case 4: hint = Hint::drag(DesignPoint(652, 494), DesignPoint(392, 458)); break;
        case 5: hint = Hint::tapPulse(DesignPoint(380, 467)); break;
        default: break;
    }
    HintHand::Show(hand, hint);
}

void View8_WaterMelonDeco::HideIndication() { HintHand::HideIndication(hand, ring, ring2); }

void View8_WaterMelonDeco::Random_Vocal() { praise.Speak(); }

// The shared reward for finished work, from the freezer to the decoration's done button: a burst
// at the point and a spoken praise. The confetti is left out here and goes to LevelEnd::Finish.
void View8_WaterMelonDeco::successAt(Vec2 point) {
    FeedbackParticles particles;
    particles.success = toolComplete;
    StepFeedback::Give(particles, point, false, false);
    Random_Vocal();
}

// Only group 2 exists. The entry sound comes before that test, so another number is still heard
// before it is logged and dropped.
void View8_WaterMelonDeco::ToolCome(int group) {
    Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
    if (group != 2) {
        log("%s: no tool group %d", kName, group);
        return;
    }
    decorationActive = true;
    // This takes back the 150 points that seedsDone lowered the slice by, from y 335 to 485. The
    // move is relative, so it relies on that earlier one having run to its end.
    for (Sprite* half : {sliceBack, sliceFront})
        if (half) half->runAction(MoveTo::create(0.5f, half->getPosition() + Vec2(0, 150)));
    if (!decoLayer) return;
    // The panel's layer rises 800 points, and only then do the plate and the scroll intro follow.
    // The plate has been hidden since seedsDone.
    decoLayer->runAction(Sequence::create(MoveTo::create(0.3f, Vec2(0, decoLayer->getPositionY() + 800)),
                                          CallFunc::create([this] {
                                              if (plate) plate->setVisible(true);
                                              openDecorationScroll();
                                          })));
}
