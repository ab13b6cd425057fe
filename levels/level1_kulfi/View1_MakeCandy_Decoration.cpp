// Phase 4 of level 1: the paged decoration panel, the colour brush with its paint cover and
// snapshot, toppings and sprinkles, eating and the level end.
#include <cstdio>
#include <string>

#include "common/HintHand.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// The photo is saved and loaded again under this one name, so each new coat's snapshot takes the
// place of the last.
constexpr const char* kSnapshotFile = "V1_Candy.png";
constexpr int kCoatRow = 1;
constexpr int kSprinkleRow = 6;
// Sprinkles are tagged from 5001 on, so that TapEatVisit can find them again by number. Other
// children of the layer must keep clear of these tags.
constexpr int kSprinkleTagBase = 5000;
constexpr int kFloatingZ = 50;
// Taps inside this rectangle place the chosen sprinkle on the candy.
constexpr Rect kSprinkleRect{310, 494, 150, 340};

// For example, tab 1 and item 13 give "CandyDeco_Use_itm_1_13.png". snprintf cuts off what does
// not fit, and such names stay far below 64 characters.
std::string UsePicture(int tab, int item) {
    char name[64];
    std::snprintf(name, sizeof name, "CandyDeco_Use_itm_%d_%d.png", tab, item);
    return name;
}

}  // namespace

void View1_MakeCandy::BuildDecorationPhase() {
    // Rows count from 1. panelItem and the touch handlers use this number as the row on show.
    panelCounter = 1;
    buildDecorationNodes();
}

void View1_MakeCandy::buildDecorationNodes() {
    // This button is separate from the frame's nextButton: it turns the panel's rows, then starts
    // the eating, then ends the level.
    phaseNextButton = LevelFrame::AddNextButton(this, 10, &phaseNextParticle);

    candyLayer = Layer::create();
    if (candyLayer) addChild(candyLayer, 1);
    // Without the candy layer its sprites go straight onto this layer, so the phase can still be
    // built.
    Node* candy = candyLayer ? static_cast<Node*>(candyLayer) : this;

    struct Row {
        Sprite** member;
        std::string image;
        Vec2 position;
        int z;
        bool visible;
    };
    // Among equal z the later row is drawn on top, so the coat covers the candy base. The coat and
    // the slots start with a stand-by picture and hidden; the handlers set the real texture before
    // showing them.
    const Row rows[] = {
        {&shadow, "V1_Candy_Shadow.png", DesignPoint(421, 618), 0, true},
        {&stick, "V1_Candy_Stick.png", DesignPoint(385, 523), 0, false},
        {&candyBase, "V1_Candy_Made_Kulfi.png", DesignPoint(383, 621), 0, true},
        {&coatSprite, UsePicture(1, 13), DesignPoint(383, 621), 0, false},
        {&slotItems[0], UsePicture(2, 13), DesignPoint(383, 490), kFloatingZ, false},
        {&slotItems[1], UsePicture(3, 13), DesignPoint(385, 843), kFloatingZ, false},
        {&slotItems[2], UsePicture(4, 13), DesignPoint(381, 794), kFloatingZ, false},
        {&slotItems[3], UsePicture(5, 13), DesignPoint(380, 789), kFloatingZ, false},
    };
    for (const Row& row : rows) {
        *row.member = LevelFrame::AddSprite(candy, row.image.c_str(), row.position, row.z);
        if (*row.member) (*row.member)->setVisible(row.visible);
    }

    panelLayer = Layer::create();
    if (panelLayer) {
        addChild(panelLayer, 0);
        decorationPanel.Build(panelLayer, background);
    }

    decorationCanvas.Build(candy);

    // Never seen on screen (behind the background): it is only drawn into the canvas, where
    // its blend erases the cover.
    brushSprite = LevelFrame::AddSprite(this, "whitedot.png", LevelFrame::kParkingPosition, -5);
    if (brushSprite) {
        brushSprite->setBlendFunc(DecorationCanvas::kEraseBlend);
        brushSprite->setScale(2 * FitScale());
    }
    magicParticle = LevelFrame::AddParticle(this, "MagicParticle.plist", LevelFrame::kParkingPosition, kFloatingZ, false);
    sparkleParticle = StepFeedback::AddSparkleParticle(this);
}

// The background is phase 4's busy guard.
bool View1_MakeCandy::busy() const { return background && background->getNumberOfRunningActions() > 0; }

void View1_MakeCandy::busyFor(float seconds) {
    // The delay does nothing but count as a running action, which is what busy() looks for.
    // Overlapping calls do not add up: the guard ends with the longest one still running.
    if (background) background->runAction(DelayTime::create(seconds));
}

// Tabs 2 to 5 map to indexes 0 to 3. The coats and sprinkles have no slot and give null, so
// callers must test the result.
Sprite* View1_MakeCandy::slotItem(int tab) const { return tab >= 2 && tab <= 5 ? slotItems[tab - 2] : nullptr; }

Sprite* View1_MakeCandy::panelItem(int item) const { return decorationPanel.Item(panelCounter, item); }

void View1_MakeCandy::DecorationHint(int n) {
    switch (n) {
        case 1: HintHand::Show(hintHand, Hint::brush()); break;
        case 2:
        case 3: HintHand::Show(hintHand, Hint::tapPulse(DesignPoint(380, 714))); break;
        default: HintHand::Show(hintHand, Hint::none()); break;
    }
}

// --- touches ----------------------------------------------------------------------------------

bool View1_MakeCandy::DecorationTouchBegan() {
    if (LevelFrame::NextButtonPressable(phaseNextButton, touchPoint)) {
        pressPhaseNextButton();
        // Returning here keeps a press on the button from also placing a sprinkle or taking a bite
        // beneath it.
        return true;
    }
    if (sprinkleFlag && kSprinkleRect.containsPoint(touchPoint)) placeSprinkle();
    if (eatFlag) bite();
    return true;
}

void View1_MakeCandy::DecorationTouchMoved() { brushStroke(); }

void View1_MakeCandy::DecorationTouchEnded() {
    if (magicParticle) magicParticle->stopSystem();
    // The panel is given both ends of the touch and the row on show; 0 means that no item was
    // tapped.
    const int item = decorationPanel.TapItem(this, beganPoint, touchPoint, panelCounter);
    if (item == 0) return;
    // Tapping an item puts the brush down. chooseCoat takes it up again when the coat is accepted,
    // so after a failed photo the brush stays down and the candy cannot be painted.
    brushFlag = false;
    if (panelCounter == kCoatRow)
        chooseCoat(item);
    else if (panelCounter < kSprinkleRow)
        chooseTopping(panelCounter, item);
    else if (panelCounter == kSprinkleRow)
        chooseSprinkle(item);
}

// --- the phase next button ----------------------------------------------------------------------

void View1_MakeCandy::pressPhaseNextButton() {
    HintHand::Park(hintHand);
    Tool_Complete_Particle(candyBase ? candyBase->getPosition() : Vec2::ZERO, false, false);
    Random_Vocal();
    // Taps on the candy must stop placing sprinkles once row 6 is left, since the same taps then
    // become bites.
    sprinkleFlag = false;
    TapSound();
    // The button hides itself after 0.4 seconds. It returns when the player does something in the
    // new row: a stroke, a topping, a sprinkle or a bite.
    phaseNextButton->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f), Hide::create()));

    // pressed keeps the row that was left, while panelCounter is already the new one. Pressed at
    // 2, the panel turns to row 3; pressed at 6, the eating starts and the counter is 7; pressed
    // at 7, the level ends.
    const int pressed = panelCounter++;
    if (pressed == kSprinkleRow) {
        if (stick) stick->setVisible(true);
        DecorationHint(3);
        // The dish is drawn before the eating starts, so the canvas already holds it when the
        // callback sets eatFlag and bites are accepted.
        TapEatVisit();
        LevelEnd::StartEating(panelLayer, [this] { eatFlag = true; });
    } else if (pressed == kSprinkleRow + 1) {
        endLevel();
    } else {
        decorationPanel.TurnPage(panelCounter);
    }
}

void View1_MakeCandy::endLevel() { LevelEnd::Finish(settingPanel, eatFlag, confettiParticle, praiseVoice); }

// --- row 1: coats and the colour brush ------------------------------------------------------------

void View1_MakeCandy::chooseCoat(int item) {
    // Tapping the coat in use just takes the brush up again, with no new photo or cover.
    // chosenCoat starts at 0, which is no item, so the first tap goes on.
    if (item == chosenCoat) {
        brushFlag = true;
        return;
    }
    TapSound();
    // This blocks strokes for a second. For a later coat the guard is replaced further down by a
    // shorter one of 0.3 seconds.
    busyFor(1.0f);
    PagedDecorationPanel::PickSquash(panelItem(item));

    // A later coat: the candy as it looks now becomes the new cover. Without that photo the
    // strokes of this coat would turn into the next coat's colour, so a failed save changes
    // nothing and the next tap tries again.
    if (coatApplied && !TakeCandyPhoto()) return;
    chosenCoat = item;
    if (!coatApplied) {
        brushFlag = true;
        if (coatSprite) coatSprite->setTexture(UsePicture(kCoatRow, item));
        // The cover is drawn before the coat is shown, so the new colour does not flash up; the
        // strokes then uncover it.
        VisitMask();
        if (coatSprite) coatSprite->setVisible(true);
        DecorationHint(1);
        coatApplied = true;
        return;
    }
    if (background) {
        // This ends the one-second guard and also drops a texture change still waiting from an
        // earlier tap, so the last coat chosen wins.
        background->stopAllActions();
        // The 0.3 seconds match the delay in TakeCandyPhoto, so the coat changes colour at about
        // the moment the photo becomes the cover. Changed at once, it would recolour the parts
        // already painted. The running action also keeps strokes out until then.
        background->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, item] {
                                                   if (coatSprite) coatSprite->setTexture(UsePicture(kCoatRow, item));
                                               })));
    }
    brushFlag = true;
    if (coatSprite) coatSprite->setVisible(true);
    DecorationHint(1);
}

void View1_MakeCandy::brushStroke() {
    if (!brushFlag || panelCounter != kCoatRow || busy()) return;
    // A stroke the canvas does not accept has no sound or sparkle and does not bring up the next
    // button.
    if (!decorationCanvas.BrushStroke(brushSprite, touchPoint, coatSprite)) return;
    if (phaseNextButton) phaseNextButton->setVisible(true);
    DecorationCanvas::BrushSound(this, magicParticle);
    if (magicParticle) magicParticle->setPosition(touchPoint);
    HintHand::Park(hintHand);
}

void View1_MakeCandy::VisitMask() { decorationCanvas.VisitMask(this, candyBase, shadow); }

// The result tells chooseCoat whether it may change the coat. The photo is loaded a little later,
// by the scheduled call, and not here.
bool View1_MakeCandy::TakeCandyPhoto() {
    const bool saved = DecorationCanvas::TakePhoto(
        this, settingPanel, {background, backgroundParticle, phaseNextButton, magicParticle, hintHand, shadow}, panelLayer,
        kSnapshotFile);
    // A failed save leaves the candy base and the canvas as they are: an older snapshot must
    // not come back as the cover.
    if (saved) scheduleOnce([this](float) { SecondTimeVisitMask(); }, 0.3f, "SecondTimeVisitMask");
    return saved;
}

void View1_MakeCandy::SecondTimeVisitMask() {
    // The snapshot is window-sized, so the candy in it lies where it was.
    if (DecorationCanvas::LoadPhoto(candyBase, kSnapshotFile, DesignPoint(384, 512))) VisitMask();
}

// --- rows 2 to 6: toppings and sprinkles ------------------------------------------------------------

void View1_MakeCandy::chooseTopping(int tab, int item) {
    TapSound();
    PagedDecorationPanel::PickSquash(panelItem(item));
    busyFor(0.4f);
    if (phaseNextButton) phaseNextButton->setVisible(true);
    // The topping starts from the finger's place as the panel converts it, moved 70 right and 170
    // up.
    const Vec2 from = decorationPanel.PointInView(this, touchPoint) + Vec2(70, 170);
    // The tab is copied into the callback, because the player may turn to another row while the
    // topping is still flying.
    PagedDecorationPanel::FlyTopping(this, UsePicture(tab, item), from, slotItem(tab),
                                     [this, tab](Sprite* topping) { toppingArrived(tab, topping); });
}

void View1_MakeCandy::toppingArrived(int tab, Sprite* topping) {
    PagedDecorationPanel::PickSquash(candyLayer, 0.1f);
    Sprite* slot = slotItem(tab);
    if (!slot) return;
    // The slot takes its picture from the sprite that arrived, not from the item last tapped. A
    // second topping of the same tab replaces the first, since each tab has one slot.
    slot->setTexture(topping->getResourceName());
    slot->setVisible(true);
    Tool_Complete_Particle(slot->getPosition(), false, true);
    Random_Vocal();
}

void View1_MakeCandy::chooseSprinkle(int item) {
    TapSound();
    PagedDecorationPanel::PickSquash(panelItem(item));
    // Choosing places nothing yet: each later tap inside kSprinkleRect puts down one sprinkle of
    // this kind, until another is chosen or the next button is pressed.
    sprinkleFlag = true;
    chosenSprinkle = item;
    DecorationHint(2);
}

void View1_MakeCandy::placeSprinkle() {
    HintHand::Park(hintHand);
    Audio::getInstance()->playEffect("spa_glitter.mp3");
    if (phaseNextButton) phaseNextButton->setVisible(true);
    // The counter is raised after its use, so the first sprinkle gets 5000 + 1 + 0 = 5001 and the
    // third 5003. They are handed to this layer, not to candyLayer, and TapEatVisit looks for them
    // here.
    PagedDecorationPanel::PlaceSprinkle(this, UsePicture(kSprinkleRow, chosenSprinkle), touchPoint,
                                        kSprinkleTagBase + 1 + sprinkleCount);
    ++sprinkleCount;
}

// --- eating -----------------------------------------------------------------------------------------

void View1_MakeCandy::TapEatVisit() {
    // The list runs from the bottom of the dish to the top: candy, coat, painted cover, toppings,
    // sprinkles. Entries can be null where a sprite could not be made, and slots without a topping
    // are in it too, still hidden.
    std::vector<Node*> dish{candyBase, coatSprite, decorationCanvas.Canvas()};
    for (int tab = 2; tab <= 5; ++tab) dish.push_back(slotItem(tab));
    // Tags start at base + 1, so n runs from 1 up to and including sprinkleCount; with no
    // sprinkles the loop adds nothing.
    for (int n = 1; n <= sprinkleCount; ++n) dish.push_back(getChildByTag(kSprinkleTagBase + n));
    decorationCanvas.DrawDishForEating(this, dish);
}

void View1_MakeCandy::bite() {
    HintHand::Park(hintHand);
    // The first bite already brings the button back, and pressing it now ends the level, so the
    // candy need not be eaten up.
    if (phaseNextButton) phaseNextButton->setVisible(true);
    Audio::getInstance()->playEffect("eat_cake.mp3");
    decorationCanvas.Bite(touchPoint, 2);
}
