// Phases 1 and 2 of level 3: fruits tapped from their boxes into the glass, then juice poured
// from the bottles of a scrolling shelf, layer over layer, until the glass is full.
#include <cstdio>
#include <string>

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "common/ScrollChooser.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/ui/ScrollView.h"
#include "levels/level3_juice/View3_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// A pattern with one number gets a alone; b then goes to snprintf as a spare argument, which it
// ignores. A name longer than 95 characters is cut short rather than written past the buffer.
std::string Numbered(const char* pattern, int a, int b = 0) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

// --- phase 1 ---
// Boxes 1 to 8, anchored at their foot: the front row, then the back row.
constexpr Vec2 kBoxes[] = {{106, 815}, {294, 815}, {490, 815}, {675, 815}, {120, 735}, {301, 735}, {484, 735}, {640, 735}};
constexpr Vec2 kGlassAt{393, 476};
constexpr Vec2 kFruitWaypoint{390, 639};
constexpr Vec2 kFruitSlots[3] = {{392, 413}, {392, 454}, {392, 493}};
constexpr float kBoxScale = 0.78f;
constexpr int kFruitTagBase = 1000;

// --- phase 2 ---
constexpr Vec2 kShelfGlassAt{393, 500};
constexpr Size kShelfViewSize{791, 500};
constexpr Size kShelfContentSize{2000, 400};
constexpr float kFirstBottleX = 430;
// Switch k carries the tag 2000 + k, and shelfTouchEnded hands the same base to the chooser, so
// the two uses must change together.
constexpr int kSwitchTagBase = 2000;
constexpr float kLayerSeconds = 5;
constexpr int kFoamTag = 9001;  // clear of the switches (2001..) and the layers (10001..)
// Only the bottle standing over the glass pours: the finger must be in this stretch of x.
constexpr float kWindowLo = 365;
constexpr float kWindowHi = 440;

}  // namespace

// --- phase 1: fruits into the glass -------------------------------------------------------------

void View3_MakeCandy::buildFruitPhase() {
    fruits.tables[0] = LevelFrame::AddSprite(this, "V3_CandyMake_Table_1.png", DesignPoint(380, 597), 2);
    fruits.tables[1] = LevelFrame::AddSprite(this, "V3_CandyMake_Table_2.png", DesignPoint(386, 777), 2);
    if (fruits.tables[1]) fruits.tables[1]->setLocalZOrder(1);

    for (int k = 1; k <= FruitPhase::kBoxes; ++k) {
        Sprite* box = LevelFrame::AddSprite(this, Numbered("V2_Box_PanelFriuit_%d.png", k).c_str(),
                                            DesignPoint(kBoxes[k - 1].x, kBoxes[k - 1].y), 2);
        fruits.boxes[k - 1] = box;
        if (!box) continue;
        box->setAnchorPoint(Vec2(0.5f, 0));
        box->setScale(0);
        DragTool::Disarm(box);
        // Box k waits k tenths of a second and grows for 0.3 s, so box 1 is full size at 0.4 s and
        // box 8 at 1.1 s. The glass arms them all at 0.8 s; until a late box has finished growing,
        // the running-action test in fruitTouchBegan keeps taps off it.
        box->runAction(Sequence::create(
            DelayTime::create(0.1f * static_cast<float>(k)),
            CallFunc::create([] { Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3"); }),
            EaseBackOut::create(ScaleTo::create(0.3f, kBoxScale))));
    }

    fruitGlass = LevelFrame::AddSprite(this, "V3_Glass_1.png", DesignPoint(kGlassAt.x - 500, kGlassAt.y), 2);
    // The arming of the boxes hangs on the glass's own action, so without a glass this method
    // leaves them disarmed and they take no taps.
    if (!fruitGlass) return;
    addGlassFronts(fruitGlass);
    fruitGlass->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] {
                                               Audio::getInstance()->playEffect("Panel Entry.mp3");
                                               for (Sprite* box : fruits.boxes) DragTool::Arm(box);
                                           }),
                                           EaseBackOut::create(MoveTo::create(0.5f, DesignPoint(kGlassAt.x, kGlassAt.y)))));
}

// The first box in the order 1 to 8 that is armed, idle and under the finger takes the touch, so
// overlapping boxes give one fruit and not two. The idle test also keeps a second squash from
// starting on a box whose first still runs.
void View3_MakeCandy::fruitTouchBegan() {
    for (int k = 1; k <= FruitPhase::kBoxes; ++k) {
        Sprite* box = fruits.boxes[k - 1];
        if (box && DragTool::IsArmed(box) && box->getNumberOfRunningActions() == 0 &&
            box->getBoundingBox().containsPoint(touchPoint)) {
            tapFruitBox(k);
            return;
        }
    }
}

// Needs k from 1 to 8 and a box that exists: fruitTouchBegan has tested the pointer and it is used
// here without a second look. The Next button comes up on the first tap, so the player need not
// fill all three slots.
void View3_MakeCandy::tapFruitBox(int k) {
    if (nextButton) nextButton->setVisible(true);
    TapSound();
    Sprite* box = fruits.boxes[k - 1];
    box->runAction(Sequence::create(ScaleXY(0.1f, 0.88f, 0.68f), ScaleXY(0.1f, 0.68f, 0.88f),
                                    ScaleTo::create(0.1f, kBoxScale)));

    ++fruits.fruitCount;
    ++fruits.slotIndex;
    Sprite* fruit = Sprite::create(Numbered("V3_Fruit_InGlass_%d.png", k));
    if (!fruit) return;
    fruit->setPosition(box->getPosition());
    fruit->setScale(0.6f);
    // At z 10 the fruit flies in front of the boxes and the glass, both at 2; the call-back at the
    // waypoint then drops it to 1.
    addChild(fruit, 10, kFruitTagBase + fruits.fruitCount);

    // There is no limit on fruits: later ones lie on the earlier ones in the same three slots.
    if (fruits.slotIndex == 4) fruits.slotIndex = 1;
    // The index was stepped above and wrapped at 4, so it is 1 to 3 here. From 0, three taps use
    // slots 1, 2 and 3; the fourth steps to 4, wraps to 1 and sends its fruit to (392, 413) again.
    const Vec2 slot = kFruitSlots[fruits.slotIndex - 1];
    fruit->runAction(Sequence::create(MoveTo::create(0.3f, DesignPoint(kFruitWaypoint.x, kFruitWaypoint.y)),
                                      CallFunc::create([fruit] { fruit->setLocalZOrder(1); }),  // behind the glass
                                      MoveTo::create(0.3f, DesignPoint(slot.x, slot.y)),
                                      CallFunc::create([this, fruit] { successAt(fruit->getPosition()); })));
}

// --- phase 2: the juice shelf ------------------------------------------------------------------

void View3_MakeCandy::buildShelfPhase() {
    juice.holder = LevelFrame::AddSprite(this, "V3_JuiceFill_Table_Dummy.png", DesignPoint(384, 515), 2);
    // Table and glass share z 0, and the glass is added later, so it stands in front of the table.
    // The holder at z 2 carries the shelf, so bottles and falling juice are drawn over the glass.
    juice.table = LevelFrame::AddSprite(this, "V3_JuiceFill_Table.png", DesignPoint(384, 515), 0);

    fruitGlass = LevelFrame::AddSprite(this, "V3_Glass_1.png", DesignPoint(kShelfGlassAt.x - 500, kShelfGlassAt.y), 0);
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    if (fruitGlass) {
        fruitGlass->runAction(EaseBackOut::create(MoveTo::create(0.5f, DesignPoint(kShelfGlassAt.x, kShelfGlassAt.y))));
        const Size size = fruitGlass->getContentSize();
        juice.fruitImage = readSnapshot(kFruitSnapshot);
        // The fruits come back as one stored picture, not as the sprites of phase 1. Child z -1
        // puts it behind the glass's own picture; when it cannot be read, the glass stays without
        // fruit and the phase goes on.
        if (juice.fruitImage) {
            juice.fruitImage->setPosition(size.width / 2, size.height / 2 + 50);
            juice.fruitImage->setOpacity(150);
            fruitGlass->addChild(juice.fruitImage, -1);
        }
        addGlassFronts(fruitGlass);
        juice.stack.Attach(fruitGlass, Vec2(size.width / 2, size.height / 2), &juice.layerDepth, kLayerSeconds);
    }

    if (!juice.holder) return;
    juice.shelf = ScrollView::create(kShelfViewSize);
    if (!juice.shelf) {
        log("View3_MakeCandy: cannot make the juice shelf");
        return;
    }
    juice.shelf->setContentSize(kShelfContentSize);
    juice.shelf->setAnchorPoint(Vec2::ZERO);
    juice.shelf->setPosition(0, 230);
    juice.shelf->setDirection(ScrollView::Direction::HORIZONTAL);
    // The juice falls from the spouts past the shelf's lower edge into the glass; clipped to
    // the view it would stop short of it. The view is wider than the window anyway.
    juice.shelf->setClippingToBounds(false);
    juice.holder->addChild(juice.shelf, 0);

    float x = kFirstBottleX;
    for (int k = 1; k <= ShelfPhase::kBottles; ++k) {
        Sprite* bottle = Sprite::create(Numbered("V3_Juice_Bottol_%d_%d.png", k, 1));
        juice.bottles[k - 1] = bottle;
        if (bottle) {
            bottle->setPosition(x, kShelfContentSize.height / 2);
            juice.shelf->addChild(bottle, 1);
        }
        if (auto* pour = ParticleSystemQuad::create(Numbered("V3_Juice_Particle_%d.plist", k))) {
            pour->setPosition(x, 50);
            // Held still until startPour calls resetSystem; otherwise juice would fall before a
            // switch is tapped.
            pour->stopSystem();
            juice.shelf->addChild(pour, 1);
            juice.pours[k - 1] = pour;
        }
        if (Sprite* toggle = Sprite::create("V3_Juice_Bottol_Off_1.png")) {
            toggle->setPosition(x, 100);
            juice.shelf->addChild(toggle, 1, kSwitchTagBase + k);
            juice.switches[k - 1] = toggle;
        }
        const float width = bottle ? bottle->getContentSize().width : 0;
        // The next centre lies one bottle width less 15 further on, cut to a whole number: a
        // bottle 200 wide at 430 puts the next at 615. Bottle, spout and switch of one number
        // share this x.
        x = static_cast<float>(static_cast<int>(x + (width - 15)));
    }

    ScrollIntro::Prepare(juice.shelf);
    ScrollIntro::Run(background, juice.shelf, 2);
}

void View3_MakeCandy::shelfTouchEnded() {
    if (juice.glassFull) return;
    const ScrollChooser chooser{this, juice.holder, juice.shelf, background, kSwitchTagBase, kWindowLo, kWindowHi};
    std::vector<Node*> items(std::begin(juice.switches), std::end(juice.switches));
    const int k = chooser.Choose(items, beganPoint, touchPoint);
    if (k == 0) return;
    TapSound();
    toggleBottle(k);
}

// At most one bottle pours at a time. A tap while one pours only ends that pour and k is not used,
// so changing the juice takes two taps.
void View3_MakeCandy::toggleBottle(int k) {
    if (juice.pouring)
        stopPour();
    else
        startPour(k);
}

void View3_MakeCandy::stopPour() {
    // The bottle that pours stops, whichever switch in the window took the tap: switches
    // overlap, so the tap may have hit its neighbour.
    const int k = juice.pouringBottle;
    if (Sprite* bottle = juice.bottles[k - 1]) bottle->stopAllActions();
    juice.stack.Stop();
    // The shelf was locked by startPour to hold the bottle over the glass; with the pour ended it
    // may scroll again.
    if (juice.shelf) juice.shelf->setTouchEnabled(true);
    juice.pouring = false;
    if (Sprite* toggle = juice.switches[k - 1]) toggle->setTexture("V3_Juice_Bottol_Off_1.png");
    Audio::getInstance()->stopAllEffects();
    if (juice.pours[k - 1]) juice.pours[k - 1]->stopSystem();
}

void View3_MakeCandy::startPour(int k) {
    juice.pouringBottle = k;
    if (Sprite* bottle = juice.bottles[k - 1]) {
        if (Animation* frames = Animation::createWithSpriteFiles(
                {Numbered("V3_Juice_Bottol_%d_%d.png", k, 1), Numbered("V3_Juice_Bottol_%d_%d.png", k, 2)}, 0.2f))
            bottle->runAction(RepeatForever::create(Animate::create(frames)));
    }
    if (juice.shelf) juice.shelf->setTouchEnabled(false);
    juice.pouring = true;
    if (Sprite* toggle = juice.switches[k - 1]) toggle->setTexture("V3_Juice_Bottol_Off_2.png");
    Audio::getInstance()->stopAllEffects();
    Audio::getInstance()->playEffect("pour_water.mp3", true);
    if (juice.pours[k - 1]) juice.pours[k - 1]->resetSystem();

    // k is copied into the call-back, which the stack makes when the glass is full, so glassFilled
    // knows which bottle's foam to lay on top.
    juice.stack.Start(Numbered("V3_Glass_Juice_%d.png", k), [this, k] { glassFilled(k); });
}

// Ends the phase with no further tap: foam on, particles and sound off, Next button shown.
// juice.pouring is not cleared here, but shelfTouchEnded looks at glassFull first and so
// toggleBottle is not reached again.
void View3_MakeCandy::glassFilled(int k) {
    if (fruitGlass) {
        const Size size = fruitGlass->getContentSize();
        juice.stack.AddFoam(Numbered("V2_TOP_Juice_Friot_1_%d.png", k), kFoamTag,
                            Vec2(size.width / 2 - 1, size.height / 2 - 21), 5);
    }
    if (juice.shelf) juice.shelf->setTouchEnabled(false);
    if (fruitGlass) fruitGlass->runAction(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.2f, 1.0f)));

    if (juice.pours[k - 1]) juice.pours[k - 1]->stopSystem();
    if (Sprite* toggle = juice.switches[k - 1]) toggle->setTexture("V3_Juice_Bottol_Off_1.png");
    if (nextButton) nextButton->setVisible(true);
    if (Sprite* bottle = juice.bottles[k - 1]) bottle->stopAllActions();
    juice.stack.Stop();
    Audio::getInstance()->stopAllEffects();
    juice.glassFull = true;

    successAt(fruitGlass ? fruitGlass->getPosition() : Vec2::ZERO);
    TakeCandyPhoto();
}
