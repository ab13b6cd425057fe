// Phase 5 of level 2: the chosen candy decorated on five tabs (creams by the colour brush, a
// topping, a stick decoration, scatter items dragged within the candy, sprinkles), then eaten
// bite by bite, then the level end.
#include <cstdio>
#include <string>
#include <vector>

#include "common/DecorationCanvas.h"
#include "common/HintHand.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/SnapshotFile.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/Random.h"
#include "levels/level2_fruitcandy/View2_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

constexpr const char* kPhotoFile = "V2_DoneCandy.png";
constexpr int kCoatTab = 1;
constexpr int kToppingTab = 2;
constexpr int kStickTab = 3;
constexpr int kScatterTab = 4;
constexpr int kSprinkleTab = 5;
// Tags number the placed items: scatter items from 501, sprinkles from 5001. pickScatter and
// TapEatVisit find them again by tag, so the two ranges must not meet, which holds for up to 4500
// scatter items.
constexpr int kScatterTagBase = 500;
constexpr int kSprinkleTagBase = 5000;
constexpr int kFloatingZ = 50;
constexpr Rect kSprinkleRect{310, 494, 170, 230};  // raw layer-space numbers
// The flying picture's target for every mould; the sprite that then appears stands at the row's
// own stickDecoration instead.
constexpr Vec2 kStickDecorationPoint{381, 483};

// The candy and its decorations by mould 1..3 (the tall-screen places where there are two).
struct MouldRow {
    float baseScale;
    Vec2 base, baseTall;
    Vec2 stick;
    float stickScaleY;
    const char* coatImage;
    Vec2 coat, coatTall;
    Vec2 slot;
    Vec2 stickDecoration;
    int scatterX[2], scatterY[2];
    Rect dragBox;  // x, y, width, height; edges included
    // Only the hint hand follows this path; the brush itself is not bound to it. Mould 3 has none
    // and so shows no brush hint.
    std::vector<Vec2> brushPath;
};
const MouldRow kMouldRows[3] = {
    {1.62f, {380, 623}, {380, 610}, {381, 534}, 1, "V2_Candy_Use_Cream_1_9.png", {382, 645}, {382, 632}, {382, 703},
     {380, 545}, {291, 448}, {491, 769}, {290, 547, 193, 301}, {{331, 729}, {436, 736}, {326, 663}, {438, 639}}},
    {1.77f, {366, 571}, {361, 554}, {366, 500}, 0.7f, "V2_Candy_Use_Cream_2_1.png", {372, 583}, {367, 566}, {362, 625},
     {359, 510}, {291, 433}, {488, 650}, {268, 465, 198, 215}, {{301, 623}, {416, 598}, {300, 563}, {430, 533}}},
    {1.47f, {368, 611}, {368, 596}, {369, 535}, 1, "V2_Candy_Use_Cream_3_13.png", {371, 627}, {371, 612}, {367, 757},
     {363, 572}, {291, 448}, {491, 769}, {273, 502, 189, 316}, {}},
};

// A selection outside 1 to 3 falls back to mould 1, so Row() can't index outside its table.
int Mould() { return V2_WhichGlassSelect >= 1 && V2_WhichGlassSelect <= 3 ? V2_WhichGlassSelect : 1; }
const MouldRow& Row() { return kMouldRows[Mould() - 1]; }

std::string Picture(const char* pattern, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

}  // namespace

// Builds the scene in layers: the candy parts in candyLayer at z 1, the tab panel at 20 and,
// later, the scatter items at 50, above both. Cream, topping and stick decoration exist from the
// start but stay hidden; choosing an item changes their picture and shows them.
void View2_MakeCandy::buildDecorationPhase() {
    V2DecorationPhase& d = decoration;
    const MouldRow& row = Row();
    d.panelCounter = 1;
    d.nextButton = LevelFrame::AddNextButton(this, 10, &d.nextParticle);

    d.candyLayer = Layer::create();
    if (d.candyLayer) addChild(d.candyLayer, 1);
    Node* candy = d.candyLayer ? static_cast<Node*>(d.candyLayer) : this;

    // The chosen candy as the mould phase saved it; its mould's own picture when that file is
    // missing or unreadable.
    d.candyBase = Sprite::create();
    if (d.candyBase) {
        char file[32];
        std::snprintf(file, sizeof file, "Candy%d.png", V2_WhichDoneCandySelect);
        if (!SnapshotFile::Show(d.candyBase, file)) d.candyBase->setTexture(Picture("V2_Shape_Juice_Fruite_%d_%d.png", Mould(), 1));
        // This flip and scale belong to the saved candy picture; SecondTimeVisitMask undoes both
        // when a photo of the whole window takes its place.
        d.candyBase->setFlippedY(true);
        d.candyBase->setScale(row.baseScale);
        d.candyBase->setPosition(DesignPoint(isIphone5 ? row.baseTall.x : row.base.x, isIphone5 ? row.baseTall.y : row.base.y));
        candy->addChild(d.candyBase, 2);
    }
    d.stick = LevelFrame::AddSprite(candy, "V1_Candy_Stick.png", DesignPoint(row.stick.x, row.stick.y), 1);
    if (d.stick) d.stick->setScaleY(row.stickScaleY);

    const Vec2 coat = isIphone5 ? row.coatTall : row.coat;
    // Same z as the candy but added after it, so the cream is drawn over the candy, while the
    // stick at 1 lies behind both.
    d.coat = LevelFrame::AddSprite(candy, row.coatImage, DesignPoint(coat.x, coat.y), 2);
    d.slotItem = LevelFrame::AddSprite(candy, "V2_CandyDeco_Use_Itm_2_1.png", DesignPoint(row.slot.x, row.slot.y), kFloatingZ);
    d.stickDecoration = LevelFrame::AddSprite(candy, "V2_CandyDeco_Use_Itm_3_1.png",
                                              DesignPoint(row.stickDecoration.x, row.stickDecoration.y), 1);
    for (Sprite* hidden : {d.coat, d.slotItem, d.stickDecoration})
        if (hidden) hidden->setVisible(false);
    if (d.stickDecoration) d.stickDecoration->setScaleY(row.stickScaleY);

    d.panelLayer = Layer::create();
    if (d.panelLayer) {
        addChild(d.panelLayer, 20);
        PanelLayout layout;
        layout.rows = V2DecorationPhase::kTabs;
        layout.thumbnail = "V2_CandyDeco_thumb_itm_%d_%d.png";
        d.panel.Build(d.panelLayer, background, layout);
    }

    d.canvas.Build(candy);

    // Never seen (behind the background): only drawn into the canvas, where it erases.
    d.brush = LevelFrame::AddSprite(this, "whitedot.png", LevelFrame::kParkingPosition, -5);
    if (d.brush) {
        d.brush->setBlendFunc(DecorationCanvas::kEraseBlend);
        d.brush->setScale(2 * FitScale());
    }
    d.magic = LevelFrame::AddParticle(this, "MagicParticle.plist", LevelFrame::kParkingPosition, kFloatingZ, false);
    sparkleParticle = StepFeedback::AddSparkleParticle(this);
}

// A new cream keeps the second background busy for a second, and the brush with it.
bool View2_MakeCandy::busy() const {
    // A missing second background counts as free, so brushing still works without it.
    return secondBackground && secondBackground->getNumberOfRunningActions() > 0;
}

void View2_MakeCandy::decorationHint(int n) {
    switch (n) {
        case 1:
            HintHand::Show(hintHand, Row().brushPath.empty() ? Hint::none() : Hint::brushAlong(Row().brushPath));
            break;
        // Choosing a sprinkle asks for hint 2 and the start of eating for hint 3; both show a tap
        // at the same point of the candy.
        case 2:
        case 3: HintHand::Show(hintHand, Hint::tapPulse(DesignPoint(380, 620))); break;
        default: HintHand::Show(hintHand, Hint::none()); break;
    }
}

// --- touches ----------------------------------------------------------------------------------

void View2_MakeCandy::decorationTouchBegan() {
    // Goes first because it clears sprinkleFlag and scatterPick: a touch on the button then can't
    // also place a sprinkle or grab a scatter item lying under it.
    if (LevelFrame::NextButtonPressable(decoration.nextButton, touchPoint)) pressPhaseNextButton();
    if (decoration.sprinkleFlag && kSprinkleRect.containsPoint(touchPoint)) placeSprinkle();
    if (decoration.eatFlag) bite();
    pickScatter();
}

void View2_MakeCandy::decorationTouchMoved() {
    brushStroke();
    dragScatter();
}

void View2_MakeCandy::decorationTouchEnded() {
    V2DecorationPhase& d = decoration;
    if (d.magic) d.magic->stopSystem();
    const int item = d.panel.TapItem(this, beganPoint, touchPoint, d.panelCounter);
    // Lifting the finger ends a scatter drag; the one exception is a new tap on the cream already
    // in use.
    if (!(item != 0 && d.panelCounter == kCoatTab && item == d.chosenCoat)) d.scatterDrag = false;
    if (item == 0) return;
    // Choosing an item stops the brush; chooseCoat turns it on again, while the other tabs leave
    // it off.
    d.brushFlag = false;
    switch (d.panelCounter) {
        case kCoatTab: chooseCoat(item); break;
        case kToppingTab: chooseTopping(item); break;
        case kStickTab: chooseStickDecoration(item); break;
        case kScatterTab: chooseScatter(item); break;
        case kSprinkleTab: chooseSprinkle(item); break;
        default: break;
    }
}

// --- the phase next button ----------------------------------------------------------------------

void View2_MakeCandy::pressPhaseNextButton() {
    V2DecorationPhase& d = decoration;
    // From here on the scatter items stay where they are, since pickScatter needs this flag and
    // only choosing another scatter item sets it.
    d.scatterPick = false;
    Tool_Complete_Particle(DesignPoint(381, 483), false, true);
    Random_Vocal();
    d.sprinkleFlag = false;
    TapSound();
    // Hidden after 0.4 s. The button comes back once the next step is used: a stroke, a chosen
    // item, a sprinkle or a bite.
    d.nextButton->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f), Hide::create()));
    // pressed holds the step before the count goes up: 1 to 4 turn to pages 2 to 5, 5 starts the
    // eating and 6 ends the level. A later press gives only the effects above.
    const int pressed = d.panelCounter++;
    if (pressed < kSprinkleTab) {
        d.panel.TurnPage(d.panelCounter);
    } else if (pressed == kSprinkleTab) {
        CallHandIndication(3);
        // The dish must be drawn before eatFlag is set, as bite works on the canvas that
        // TapEatVisit fills.
        TapEatVisit();
        LevelEnd::StartEating(d.panelLayer, [this] { decoration.eatFlag = true; });
    } else if (pressed == kSprinkleTab + 1) {
        LevelEnd::Finish(settingPanel, d.eatFlag, confettiParticle, praiseVoice);
    }
}

// --- tab 1: creams and the colour brush ------------------------------------------------------------

void View2_MakeCandy::chooseCoat(int item) {
    V2DecorationPhase& d = decoration;
    // decorationTouchEnded has just switched the brush off, so a second tap on the same cream only
    // turns it on again and keeps what has been brushed.
    if (item == d.chosenCoat) {
        d.brushFlag = true;
        return;
    }
    TapSound();
    d.chosenCoat = item;
    if (background) background->runAction(DelayTime::create(1.0f));
    // This delay is what busy() looks at: for 1 s no stroke is taken, which covers the 0.3 s wait
    // for the photo and the new cover.
    if (secondBackground) secondBackground->runAction(DelayTime::create(1.0f));
    PagedDecorationPanel::PickSquash(d.panel.Item(kCoatTab, item));
    const std::string cream = Picture("V2_Candy_Use_Cream_%d_%d.png", Mould(), item);
    // The chosen cream lies under a cover painted on the canvas, and brushing erases the cover to
    // reveal it. For the first cream the cover is the plain candy. For a later one it is a photo
    // of the candy with the old cream, so each part keeps its old look until it is brushed again.
    if (d.coatApplied) {
        // The candy as it looks now becomes the cover for the new cream.
        TakeCandyPhoto();
        if (background) {
            // Ends the 1 s delay set above, so the background is busy for 0.3 s only; the second
            // background still holds the brush back for the full second.
            background->stopAllActions();
            // The old cover still has the holes brushed into it. Changing the texture at once
            // would show the new cream through them, so the change waits until the photo is due to
            // take over.
            background->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, cream] {
                                                       if (decoration.coat) decoration.coat->setTexture(cream);
                                                   })));
        }
        d.brushFlag = true;
    } else {
        d.brushFlag = true;
        if (d.coat) d.coat->setTexture(cream);
        VisitMask();
    }
    if (d.coat) d.coat->setVisible(true);
    CallHandIndication(1);
    d.coatApplied = true;
}

void View2_MakeCandy::brushStroke() {
    V2DecorationPhase& d = decoration;
    if (!d.brushFlag || d.panelCounter != kCoatTab || busy()) return;
    // Only a stroke that the canvas accepts shows the next button, plays the sound and removes the
    // hint.
    if (!d.canvas.BrushStroke(d.brush, touchPoint, d.coat)) return;
    if (d.nextButton) d.nextButton->setVisible(true);
    DecorationCanvas::BrushSound(this, d.magic);
    if (d.magic) d.magic->setPosition(touchPoint);
    HideIndication();
}

// Paints the cover from the second background and the candy as they look now. It has to run again
// whenever candyBase changes, or the canvas would keep the old picture.
void View2_MakeCandy::VisitMask() { decoration.canvas.VisitMask(this, {secondBackground, decoration.candyBase}); }

void View2_MakeCandy::TakeCandyPhoto() {
    V2DecorationPhase& d = decoration;
    const bool saved = DecorationCanvas::TakePhoto(this, settingPanel,
                                                   {d.stick, background, backgroundParticle, d.magic, hintHand},
                                                   d.panelLayer, kPhotoFile, {d.nextButton, secondNextButton});
    if (!saved) {
        // An earlier play's photo must never come back as this candy's cover.
        SnapshotFile::Remove(kPhotoFile);
        log("View2_MakeCandy: no photo; the candy keeps its cover");
        return;
    }
    // The same 0.3 s as the texture change in chooseCoat, so cover and cream are swapped together.
    scheduleOnce([this](float) { SecondTimeVisitMask(); }, 0.3f, "SecondTimeVisitMask");
}

void View2_MakeCandy::SecondTimeVisitMask() {
    Sprite* base = decoration.candyBase;
    // The photo is window-sized, so the candy in it lies where it was.
    if (!DecorationCanvas::LoadPhoto(base, kPhotoFile, DesignPoint(384, 512))) return;
    // The photo already shows the candy at its size on screen; keeping a scale such as 1.62 for
    // mould 1 would enlarge it a second time.
    base->setScale(1);
    base->setFlippedY(false);
    VisitMask();
}

// --- tabs 2 to 5 -----------------------------------------------------------------------------------

void View2_MakeCandy::chooseTopping(int item) {
    V2DecorationPhase& d = decoration;
    TapSound();
    PagedDecorationPanel::PickSquash(d.panel.Item(kToppingTab, item));
    if (background) background->runAction(DelayTime::create(0.4f));
    if (d.nextButton) d.nextButton->setVisible(true);
    const Vec2 from = d.panel.PointInView(this, touchPoint) + Vec2(70, 170);
    PagedDecorationPanel::FlyTopping(this, Picture("V2_CandyDeco_Use_Itm_%d_%d.png", kToppingTab, item), from, d.slotItem,
                                     [this](Sprite* topping) {
                                         // There is one slot, so a second topping replaces the
                                         // first: the flying sprite only lends its picture, and
                                         // the slot shows it at the mould's own place.
                                         Sprite* slot = decoration.slotItem;
                                         if (!slot) return;
                                         slot->setTexture(topping->getResourceName());
                                         slot->setVisible(true);
                                         Tool_Complete_Particle(slot->getPosition(), false, true);
                                         Random_Vocal();
                                     });
}

void View2_MakeCandy::chooseStickDecoration(int item) {
    V2DecorationPhase& d = decoration;
    TapSound();
    PagedDecorationPanel::PickSquash(d.panel.Item(kStickTab, item));
    if (background) background->runAction(DelayTime::create(0.4f));
    if (d.nextButton) d.nextButton->setVisible(true);
    const Vec2 from = d.panel.PointInView(this, touchPoint) + Vec2(70, 170);
    PagedDecorationPanel::FlyTopping(this, Picture("V2_CandyDeco_Use_Itm_%d_%d.png", kStickTab, item), from,
                                     DesignPoint(kStickDecorationPoint.x, kStickDecorationPoint.y), [this](Sprite* flying) {
                                         V2DecorationPhase& dd = decoration;
                                         if (dd.stickDecoration) {
                                             dd.stickDecoration->setTexture(flying->getResourceName());
                                             dd.stickDecoration->setVisible(true);
                                         }
                                         // The decoration takes the place of the plain stick,
                                         // which would otherwise show along with it.
                                         if (dd.stick) dd.stick->setVisible(false);
                                         Tool_Complete_Particle(DesignPoint(kStickDecorationPoint.x, kStickDecorationPoint.y),
                                                                false, true);
                                         Random_Vocal();
                                     });
}

void View2_MakeCandy::chooseScatter(int item) {
    V2DecorationPhase& d = decoration;
    const MouldRow& row = Row();
    TapSound();
    PagedDecorationPanel::PickSquash(d.panel.Item(kScatterTab, item));
    d.scatterPick = true;
    const int x = Random::uniformInt(row.scatterX[0], row.scatterX[1]);
    const int y = Random::uniformInt(row.scatterY[0], row.scatterY[1]);
    if (background) background->runAction(DelayTime::create(0.4f));
    if (d.nextButton) d.nextButton->setVisible(true);
    const std::string image = Picture("V2_CandyDeco_Use_Itm_%d_%d.png", kScatterTab, item);
    // Added to the view itself, since pickScatter, dragScatter and TapEatVisit look the items up
    // among the view's own children.
    Sprite* scatter = LevelFrame::AddSprite(this, image.c_str(), d.panel.PointInView(this, touchPoint) + Vec2(70, 170),
                                            kFloatingZ);
    if (!scatter) return;
    scatter->setScale(0);
    // The first item gets 501, the second 502. The count goes up only for a sprite that was made,
    // so the tags have no gaps and scatterCount is also the highest number in use.
    scatter->setTag(kScatterTagBase + 1 + d.scatterCount);
    ++d.scatterCount;
    const Vec2 to = DesignPoint(float(x), float(y));
    scatter->runAction(Sequence::create(Spawn::create(MoveTo::create(0.3f, to), ScaleTo::create(0.3f, 1.0f)),
                                        CallFunc::create([this, scatter] {
                                            PagedDecorationPanel::PickSquash(scatter, 0.1f, [this, scatter] {
                                                Tool_Complete_Particle(scatter->getPosition(), false, true);
                                                Random_Vocal();
                                            });
                                        })));
}

void View2_MakeCandy::pickScatter() {
    V2DecorationPhase& d = decoration;
    if (d.scatterCount < 1 || !d.scatterPick) return;
    // Searches from the oldest item, so where two overlap the one placed first is taken.
    for (int n = 1; n <= d.scatterCount; ++n) {
        Node* scatter = getChildByTag(kScatterTagBase + n);
        if (scatter && scatter->getBoundingBox().containsPoint(touchPoint)) {
            d.scatterDrag = true;
            TapSound();
            d.draggedScatter = n;
            return;
        }
    }
}

void View2_MakeCandy::dragScatter() {
    V2DecorationPhase& d = decoration;
    if (!d.scatterDrag) return;
    Node* scatter = getChildByTag(kScatterTagBase + d.draggedScatter);
    // Only inside the candy's box; elsewhere it stays at the last point inside.
    if (scatter && Row().dragBox.containsPoint(touchPoint)) scatter->setPosition(touchPoint);
}

// Places nothing yet: it lets placeSprinkle put down one sprinkle for each touch that starts
// inside kSprinkleRect. As this runs at the end of a touch, the choosing tap itself leaves none.
void View2_MakeCandy::chooseSprinkle(int item) {
    V2DecorationPhase& d = decoration;
    TapSound();
    PagedDecorationPanel::PickSquash(d.panel.Item(kSprinkleTab, item));
    d.sprinkleFlag = true;
    d.chosenSprinkle = item;
    CallHandIndication(2);
}

void View2_MakeCandy::placeSprinkle() {
    V2DecorationPhase& d = decoration;
    HideIndication();
    Audio::getInstance()->playEffect("spa_glitter.mp3");
    if (d.nextButton) d.nextButton->setVisible(true);
    // The tag uses the count before it is raised, giving 5001, 5002 and so on, the same numbers
    // TapEatVisit runs through.
    PagedDecorationPanel::PlaceSprinkle(this, Picture("V2_CandyDeco_Use_Itm_%d_%d.png", kSprinkleTab, d.chosenSprinkle),
                                        touchPoint, kSprinkleTagBase + 1 + d.sprinkleCount);
    ++d.sprinkleCount;
}

// --- eating -----------------------------------------------------------------------------------------

void View2_MakeCandy::TapEatVisit() {
    V2DecorationPhase& d = decoration;
    // The canvas (the cover as brushed) lies over the candy and its cream, under the decorations.
    std::vector<Node*> dish{d.candyBase, d.coat, d.canvas.Canvas(), d.slotItem};
    // Numbers start at 1, like the tags. With two scatter items and three sprinkles the list ends
    // up with nine entries: the four above and these five.
    for (int n = 1; n <= d.scatterCount; ++n) dish.push_back(getChildByTag(kScatterTagBase + n));
    for (int n = 1; n <= d.sprinkleCount; ++n) dish.push_back(getChildByTag(kSprinkleTagBase + n));
    d.canvas.DrawDishForEating(this, dish);
}

void View2_MakeCandy::bite() {
    V2DecorationPhase& d = decoration;
    HideIndication();
    // Brings back the button, hidden when eating began, whose next press ends the level.
    if (d.nextButton) d.nextButton->setVisible(true);
    Audio::getInstance()->playEffect("eat_cake.mp3");
    d.canvas.Bite(touchPoint, 2);
}
