// Level 2's frame: the scene factory, the common head and tail of every phase, the dispatch on
// CandyViewNum, the next buttons, the per-fruit finish rule, the hint table, and phase 1 (the
// mould and the fruits).
#include "levels/level2_fruitcandy/View2_MakeCandy.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using LayoutTable::Design;
using LayoutTable::PositionOf;

namespace {

// Runs the level as a chain of scenes of one class. Each new scene reads the global CandyViewNum,
// builds that phase's nodes between a common head and tail, and sends touches to the handlers of
// the same phase. Members die with their scene, so the chosen mould, the chosen fruits and the
// progress counters live in globals. A phase ends through rebuild, which changes the counters
// first and then replaces the scene. The choice phase fills V2_SelectedFruit, and the per-fruit
// scenes read it slot by slot through takeNextFruit and end in CuttingFruitReplace.
constexpr const char* kName = "View2_MakeCandy";
constexpr int kMaxFruits = 4;

// Everything of level 2 that a rebuild changes, so a rebuild that fails can put it back.
struct Counters {
    // The member initialisers read the globals when the object is made, so it has to be
    // constructed before anything changes them.
    int32_t phase = CandyViewNum;
    int32_t cutting = V2_CountFruitCutting;
    int32_t done = CountNoofFruitJuiceDone;
    int32_t selected[10] = {};
    // Copies as many elements as the global array holds, while restore writes back all ten, so the
    // two arrays must keep the same length.
    Counters() { std::copy(std::begin(V2_SelectedFruit), std::end(V2_SelectedFruit), selected); }
    void restore() const {
        CandyViewNum = phase;
        V2_CountFruitCutting = cutting;
        CountNoofFruitJuiceDone = done;
        std::copy(std::begin(selected), std::end(selected), V2_SelectedFruit);
    }
};

// The points are the feet of the moulds: their rows use the anchor (0.5, 0), so a mould grows
// upwards from its place as it pops in.
constexpr Vec2 kMouldPlaces[V2ChoicePhase::kMoulds] = {{257, 487}, {368, 489}, {486, 489}};
// In the chooser layer's own space and in fruit order: entry 0 is fruit 1. The order must match
// the box images, because the index becomes the fruit number.
constexpr Vec2 kFruitBoxPlaces[V2ChoicePhase::kFruits] = {{236, 637}, {510, 638}, {293, 488}, {540, 488},
                                                         {210, 328}, {504, 329}, {286, 174}, {519, 174}};
// Where the table comes to rest. It is built 700 points to the left of this and slides in.
constexpr Vec2 kTableHome{390, 467};

void EnterSound() { Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3"); }

// Pops in to its full size after `delay`, with the entry sound.
FiniteTimeAction* PopIn(float delay, float seconds) {
    // Works on nodes that were built with scale 0. While the delay and the growth last the node
    // has a running action, and choiceTouchBegan ignores such nodes, so a tap counts only once the
    // pop has ended.
    return Sequence::create(DelayTime::create(delay), CallFunc::create([] { EnterSound(); }),
                            EaseBackOut::create(ScaleTo::create(seconds, FitScale())));
}

}  // namespace

Scene* View2_MakeCandy::createScene() { return LevelFrame::MakeScene<View2_MakeCandy>(kName); }

View2_MakeCandy* View2_MakeCandy::create() { return initAndAutorelease(new (std::nothrow) View2_MakeCandy()); }

bool View2_MakeCandy::init() {
    if (!Layer::init()) return false;
    currentCut = 1;
    layerDepth = -1;

    settingPanel = LevelFrame::AddSettingPanel(this, kName);

    // The order matters: a phase may use the background, the hand and the next buttons set by the
    // head, but the particles of the tail are still null while buildPhase runs.
    buildFrameHead();
    buildPhase();
    buildFrameTail();

    LevelFrame::ApplyTallScreen(this, background);
    // Reads the background's vertical scale, so it has to come after ApplyTallScreen; 1.34 stands
    // in only when there is no background.
    if (isIphone5 && secondBackground) secondBackground->setScaleY(background ? background->getScaleY() : 1.34f);
    LevelFrame::AddBottomBand(this);
    LevelFrame::BindInput(this, LevelFrame::HandlersOf(this));
    return true;
}

void View2_MakeCandy::buildFrameHead() {
    LevelFrame::Style style;
    style.background = "V2_Candy_Background.png";
    style.handZ = 100;
    const LevelFrame::Head head = LevelFrame::BuildHead(this, style);
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hintHand = head.hand;
    roundIndicator = head.ring;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;
    secondBackground = LevelFrame::AddSprite(this, "V3_1_Candy_Background.png", DesignPoint(384, 512), 0);
    // The second button is separate from the one onTouchBegan watches. A phase shows it and
    // handles its press itself, as blending does when the juice is ready.
    secondNextButton = LevelFrame::AddNextButton(this, 10, &secondNextParticle);
}

void View2_MakeCandy::buildPhase() {
    switch (CandyViewNum) {
        case 1: buildChoicePhase(); break;
        case 2: buildCuttingPhase(); break;
        case 3: buildBlendingPhase(); break;
        case 4: buildMouldPhase(); break;
        case 5: buildDecorationPhase(); break;
        // A number outside 1 to 5 still gives a valid scene. The phase switches in the touch
        // handlers have an empty default for it as well.
        default: log("%s: no phase %d; the frame alone", kName, CandyViewNum); break;
    }
}

void View2_MakeCandy::buildFrameTail() {
    successParticle = StepFeedback::AddSuccessParticle(this);
    confettiParticle = StepFeedback::AddConfetti(this);
    starParticle = StepFeedback::AddStarParticle(this);
}

// --- touches ----------------------------------------------------------------------------------

bool View2_MakeCandy::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    beganPoint = touchPoint;
    // Comes before the phase's own handler on purpose: in phase 1 the press sets choice.leaving,
    // so the same touch cannot also change a fruit lying under the button.
    if (LevelFrame::NextButtonPressable(nextButton, touchPoint)) pressNextButton();
    switch (CandyViewNum) {
        case 1: choiceTouchBegan(); break;
        case 2: cuttingTouchBegan(); break;
        case 3: blendingTouchBegan(); break;
        case 4: mouldTouchBegan(); break;
        case 5: decorationTouchBegan(); break;
        default: break;
    }
    return true;
}

void View2_MakeCandy::onTouchMoved(Touch* touch, Event*) {
    // Every drag of the level stops 150 points above the layer's bottom.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    // Phase 1 has no case here or in onTouchEnded, because it works with taps alone and acts when
    // the finger goes down.
    switch (CandyViewNum) {
        case 2: cuttingTouchMoved(); break;
        case 3: blendingTouchMoved(); break;
        case 4: mouldTouchMoved(); break;
        case 5: decorationTouchMoved(); break;
        default: break;
    }
}

void View2_MakeCandy::onTouchEnded(Touch* touch, Event*) {
    // The lift uses the real point; only moves are clamped.
    touchPoint = LevelFrame::TouchPoint(this, touch);
    switch (CandyViewNum) {
        case 2: cuttingTouchEnded(); break;
        case 3: blendingTouchEnded(); break;
        case 4: mouldTouchEnded(); break;
        case 5: decorationTouchEnded(); break;
        default: break;
    }
}

void View2_MakeCandy::onKeyReleased(KeyCode, Event*) {}

// --- next buttons, rebuilds and the finish rule ---------------------------------------------------

void View2_MakeCandy::pressNextButton() {
    TapSound();
    if (CandyViewNum == 1) choice.leaving = true;
    LevelFrame::PressNextButton(nextButton, [this] { nextButtonDone(); });
}

void View2_MakeCandy::nextButtonDone() {
    // Box order, not tap order. Only phase 1 has choice flags; later phases copy nothing.
    int index = 1;
    // V2_SelectedFruit is filled from slot 1, which is where takeNextFruit starts reading. With
    // fruits 7, 2 and 5 tapped in that order, slots 1 to 3 become 2, 5 and 7. Slot 4 keeps its old
    // value, which is not read because the selected count is 3.
    for (int flag : choice.flags)
        if (flag != 0 && index <= kMaxFruits) V2_SelectedFruit[index++] = flag;
    rebuild([] { ++CandyViewNum; });
}

void View2_MakeCandy::rebuild(void (*advance)()) {
    // Taken before advance runs. The counters must change before createScene, since the new
    // layer's init picks its phase and its fruit from them.
    const Counters before;
    advance();
    Scene* scene = createScene();
    if (!scene) {
        // Building the new scene may itself have raised V2_CountFruitCutting in takeNextFruit, so
        // this can undo more than advance did.
        before.restore();
        log("%s: the next scene could not be built; this one stays", kName);
        return;
    }
    Director::getInstance()->replaceScene(scene);
}

// Called once at the end of each per-fruit scene. With three fruits selected, the first two calls
// raise the done count to 1 and 2 and rebuild the same phase for the next fruit. The third call
// reaches 3, clears both counters and moves to the next phase.
void View2_MakeCandy::CuttingFruitReplace() {
    rebuild([] {
        ++CountNoofFruitJuiceDone;
        // At least the count: a phase entered with fewer fruits than it has done still ends.
        if (CountNoofFruitJuiceDone >= CountNoOfFruitSelected) {
            // Both counters go back together, because the phase after cutting walks through the
            // same fruits again. takeNextFruit raises its index before reading, so 0 here makes
            // the next scene start at slot 1.
            CountNoofFruitJuiceDone = 0;
            V2_CountFruitCutting = 0;
            ++CandyViewNum;
        }
    });
}

int View2_MakeCandy::takeNextFruit() {
    // Raised first, so the first scene of a phase works on slot 1. Each call uses up a fruit, so a
    // scene must call this once and keep the result.
    const int index = ++V2_CountFruitCutting;
    // The index is checked against both the selected count and the four slots that nextButtonDone
    // can fill; outside them the fruit reads as 0 and is refused below.
    const int fruit = index >= 1 && index <= std::min(CountNoOfFruitSelected, kMaxFruits) ? V2_SelectedFruit[index] : 0;
    // Callers index tables with the result minus one, as blending does with its eight rows, so a
    // number outside 1 to 8 must not get out.
    if (fruit >= 1 && fruit <= V2ChoicePhase::kFruits) return fruit;
    log("%s: no fruit to work on at index %d of %d (fruit %d); counted as done", kName, index, CountNoOfFruitSelected,
        fruit);
    // Once the scene runs: replacing a scene from inside the initialisation of the next one
    // would build them inside each other.
    scheduleOnce([this](float) { CuttingFruitReplace(); }, 0, "CuttingFruitReplace");
    // Tells the builder to leave out its fruit nodes, since the end of this scene is already
    // scheduled.
    return 0;
}

// --- level devices ----------------------------------------------------------------------------

void View2_MakeCandy::CallHandIndication(int n) {
    // Phase 5 picks its own hints, so it leaves before the table below is asked.
    if (CandyViewNum == 5) {
        decorationHint(n);
        return;
    }
    Hint hint;  // a pair the table does not list only stops the hand
    // The key is the phase times ten plus n, so 32 means hint 2 of phase 3. n has to stay below
    // 10: hint 11 of phase 2 would give 31 and show a hint of phase 3.
    switch (CandyViewNum * 10 + n) {
        case 21: hint = Hint::drag(PositionOf(cutting.knife), DesignPoint(356, 472)); break;
        case 22: hint = Hint::drag(PositionOf(cutting.pieces[0]), DesignPoint(652, 487)); break;
        case 23: hint = Hint::drag(PositionOf(cutting.spoon), DesignPoint(358, 499)); break;
        case 24: hint = Hint::ringAt(roundIndicator, DesignPoint(372, 701)); break;
        case 31: hint = Hint::slowTapPulse(DesignPoint(370, 772)); break;
        case 32: hint = Hint::drag(PositionOf(blending.bowl), DesignPoint(368, 813)); break;
        case 33: hint = Hint::slowTapPulse(DesignPoint(375, 429)); break;
        case 41: hint = Hint::drag(Design(moulds.jugHomes[0]), DesignPoint(246, 576)); break;
        case 42: {
            // The cap's position is read in the space of the first mould layer, so it goes through
            // that layer to world space, aimed 30 points below the cap. If either node is missing
            // the parking position is used.
            Vec2 below = LevelFrame::kParkingPosition;
            if (moulds.cap && moulds.mouldLayers[0])
                below = moulds.mouldLayers[0]->convertToWorldSpace(moulds.cap->getPosition() - Vec2(0, 30));
            hint = Hint::slowTapPulse(below);
            break;
        }
        case 43: hint = Hint::drag(DesignPoint(232, 830), DesignPoint(235, 593)); break;
        case 44: hint = Hint::slowTapPulse(DesignPoint(260, 544)); break;
        case 45: hint = Hint::jump(DesignPoint(257, 541)); break;
        case 46: hint = Hint::drag(PositionOf(moulds.mouldLayers[0]), DesignPoint(286, 508)); break;
        default: break;
    }
    // The pulse starts from scale 1, whatever scale an earlier hint left on the hand.
    if (hintHand && hint.kind == Hint::Kind::SlowTapPulse) hintHand->setScale(1);
    HintHand::Show(hintHand, hint);
}

void View2_MakeCandy::HideIndication() { HintHand::HideIndication(hintHand, roundIndicator); }

void View2_MakeCandy::Random_Vocal() { praiseVoice.Speak(); }

void View2_MakeCandy::Tool_Complete_Particle(Vec2 point, bool celebrate, bool sparkle) {
    // sparkleParticle is null outside phase 5, so the other phases pass it on as null.
    StepFeedback::Give({successParticle, confettiParticle, sparkleParticle, starParticle}, point, celebrate, sparkle);
}

void View2_MakeCandy::successAt(Vec2 point) {
    Tool_Complete_Particle(point, false, false);
    Random_Vocal();
}

// --- phase 1: mould and fruits ------------------------------------------------------------------

void View2_MakeCandy::buildChoicePhase() {
    using LayoutTable::In;
    using LayoutTable::Row;
    // The table starts out of place to the left and the moulds at scale 0; PanelToolEntry brings
    // both in.
    std::vector<Row> rows = {{.file = "V2_Glass_Table.png", .sprite = &choice.mouldTable, .at = kTableHome - Vec2(700, 0)}};
    static const char* const kMouldImages[] = {"V2_Table_Glass_1.png", "V2_Table_Glass_2.png", "V2_Table_Glass_3.png"};
    for (int k = 0; k < V2ChoicePhase::kMoulds; ++k)
        rows.push_back({.file = kMouldImages[k], .sprite = &choice.moulds[k], .at = kMouldPlaces[k], .scale = 0,
                        .anchor = {0.5f, 0}});
    LayoutTable::Build(this, rows);

    // The whole fruit panel hangs on one layer parked high above the view. Moving that layer to
    // (0, 0) brings the box, the fruits and the ticks in together.
    choice.chooser = Layer::create();
    if (choice.chooser) {
        choice.chooser->setPosition(DesignPoint(0, 1500));
        addChild(choice.chooser, 0);
        static const char* const kBoxImages[] = {"V2_Box_PanelFriuit_1.png", "V2_Box_PanelFriuit_2.png",
                                                 "V2_Box_PanelFriuit_3.png", "V2_Box_PanelFriuit_4.png",
                                                 "V2_Box_PanelFriuit_5.png", "V2_Box_PanelFriuit_6.png",
                                                 "V2_Box_PanelFriuit_7.png", "V2_Box_PanelFriuit_8.png"};
        std::vector<Row> chooserRows = {{.file = "V2_Fruit_Box.png", .sprite = &choice.chooserBox, .at = {388, 449}}};
        for (int k = 0; k < V2ChoicePhase::kFruits; ++k)
            chooserRows.push_back({.file = kBoxImages[k], .sprite = &choice.boxes[k], .at = kFruitBoxPlaces[k],
                                   .scale = 0, .anchor = {0.5f, 0}});
        // Tick k shares its index with box k and sits 30 points right of and above that box's
        // foot. toggleFruit only switches its visibility.
        for (int k = 0; k < V2ChoicePhase::kFruits; ++k)
            chooserRows.push_back({.file = "V2_Choose_Fruit_Right.png", .sprite = &choice.ticks[k],
                                   .at = kFruitBoxPlaces[k] + Vec2(30, 30), .visible = false});
        LayoutTable::Build(choice.chooser, chooserRows);
    }
    scheduleOnce([this](float) { PanelToolEntry(); }, 1.0f, "PanelToolEntry");
}

void View2_MakeCandy::PanelToolEntry() {
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    // The moulds pop in from the callback at the end of the table's move, so without a table they
    // stay at scale 0.
    if (CandyViewNum != 1 || !choice.mouldTable) return;
    choice.mouldTable->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kTableHome))),
                                                  CallFunc::create([this] {
                                                      // Delays of 0.1, 0.2 and 0.3 s make the moulds
                                                      // appear one after another.
                                                      for (int k = 0; k < V2ChoicePhase::kMoulds; ++k)
                                                          if (Sprite* mould = choice.moulds[k])
                                                              mould->runAction(PopIn(0.1f * float(k + 1), 0.3f));
                                                  })));
}

void View2_MakeCandy::choiceTouchBegan() {
    if (choice.leaving) return;
    for (int k = 0; k < V2ChoicePhase::kMoulds; ++k) {
        Sprite* mould = choice.moulds[k];
        // The background's opacity serves as the guard: 255 means no mould is chosen yet, and
        // chooseMould lowers it. The guard covers the moulds only, so fruits can still be tapped
        // afterwards.
        if (mould && background && background->getOpacity() == 255 && mould->getNumberOfRunningActions() == 0 &&
            mould->getBoundingBox().containsPoint(touchPoint)) {
            chooseMould(k + 1);
            break;
        }
    }
    if (!choice.chooser) return;
    // The boxes are children of the chooser, so the point goes from this layer to world space and
    // then into the chooser's. While the chooser is parked, its boxes therefore lie far from any
    // touch on the table.
    const Vec2 inChooser = choice.chooser->convertToNodeSpace(convertToWorldSpace(touchPoint));
    for (int k = 0; k < V2ChoicePhase::kFruits; ++k) {
        Sprite* box = choice.boxes[k];
        if (box && box->getNumberOfRunningActions() == 0 && box->getBoundingBox().containsPoint(inChooser)) {
            toggleFruit(k + 1);
            break;
        }
    }
}

// The caller has already checked that the background and mould k exist, so neither is tested here.
// k counts from 1.
void View2_MakeCandy::chooseMould(int k) {
    V2_WhichGlassSelect = k;
    background->setOpacity(DragTool::kUsed);  // no second mould
    Sprite* mould = choice.moulds[k - 1];
    successAt(mould->getPosition());
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    // All three wait as long as the chosen number says.
    const float wait = 0.1f * float(k);
    // The chosen mould bounces for 0.5 s, then all three wait 0.1 s times k and shrink for 0.3 s.
    // For k = 2 they are gone after 1.0 s, just as the table begins its own shrink. The table
    // takes until 1.5 s and the chooser arrives at 2.0 s.
    mould->runAction(Sequence::create(ScaleTo::create(0.3f, 0.9f), ScaleTo::create(0.2f, 1.0f),
                                      CallFunc::create([this, wait] {
                                          for (Sprite* m : choice.moulds)
                                              if (m)
                                                  m->runAction(Sequence::create(
                                                      DelayTime::create(wait),
                                                      EaseBackIn::create(ScaleTo::create(0.3f, 0.0f))));
                                      })));
    // The table's last callback is what brings in the fruit chooser, so without a table the
    // sequence ends here.
    if (!choice.mouldTable) return;
    choice.mouldTable->runAction(Sequence::create(
        DelayTime::create(1.0f), EaseBackIn::create(ScaleTo::create(0.5f, 0.0f)), CallFunc::create([this] {
            EnterSound();
            if (!choice.chooser) return;
            choice.chooser->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, 0))),
                                                       CallFunc::create([this] {
                                                           for (int i = 0; i < V2ChoicePhase::kFruits; ++i)
                                                               if (Sprite* box = choice.boxes[i])
                                                                   box->runAction(PopIn(0.1f * float(i + 1), 0.2f));
                                                       })));
        })));
}

void View2_MakeCandy::toggleFruit(int k) {
    TapSound();
    PagedDecorationPanel::PickSquash(choice.boxes[k - 1], 0.1f);
    Sprite* tick = choice.ticks[k - 1];
    // A flag holds the fruit's own number, not just 1, so nextButtonDone can copy it straight into
    // V2_SelectedFruit.
    const bool chosen = choice.flags[k - 1] != 0;
    if (chosen) {
        // The count and the flag must change together: the count limits the choice to four,
        // decides whether the next button shows, and later bounds the slots takeNextFruit may
        // read.
        --CountNoOfFruitSelected;
        choice.flags[k - 1] = 0;
        if (tick) tick->setVisible(false);
    } else if (CountNoOfFruitSelected >= kMaxFruits) {
        // The fifth fruit is refused: only the squash and the sound.
        if (nextButton) nextButton->setVisible(true);
        return;
    } else {
        ++CountNoOfFruitSelected;
        choice.flags[k - 1] = k;
        if (tick) tick->setVisible(true);
    }
    // Taking back the last chosen fruit hides the button again, so the phase cannot be left
    // through it with nothing selected.
    if (nextButton) nextButton->setVisible(CountNoOfFruitSelected != 0);
}
