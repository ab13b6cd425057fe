// Level 8, steps 1 and 2: the frozen watermelon taken out of the freezer, then cut three times
// with the knife along its arrows.
#include "common/DragTool.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "levels/level1_kulfi/View1_Layout.h"
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View1Layout;

// --- step 1: the freezer ----------------------------------------------------------------------

void View8_WaterMelonDeco::armDoorLater() {
    // The door waits a second, so a tap meant for the level select cannot open it.
    Sprite* door = freezer.door;
    if (!door) return;
    door->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([door] { DragTool::Arm(door); })));
}

bool View8_WaterMelonDeco::tapDoor() {
    Sprite* door = freezer.door;
    if (!DragTool::IsArmed(door) || !door->getBoundingBox().containsPoint(touchPoint)) return false;
    HideIndication();
    DragTool::Disarm(door);
    Audio::getInstance()->playEffect("fridge_Door.mp3");
    door->runAction(Sequence::create(MoveTo::create(0.5f, door->getPosition() + Vec2(5, 230)),
                                     CallFunc::create([this] { doorOpened(); })));
    if (Sprite* melon = freezer.melon)
        melon->runAction(Sequence::create(MoveTo::create(0.5f, PositionOf(cuts.melonFrames[0])),
                                          CallFunc::create([this] { melonOut(); })));
    return true;
}

void View8_WaterMelonDeco::doorOpened() {
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    for (Sprite* part : {freezer.door, freezer.body})
        if (part) part->runAction(EaseBackIn::create(MoveTo::create(0.5f, part->getPosition() - Vec2(1000, 0))));
}

void View8_WaterMelonDeco::melonOut() {
    if (freezer.melon) freezer.melon->setVisible(false);
    for (Sprite* frame : cuts.melonFrames) {
        if (!frame) continue;
        frame->setVisible(true);
        frame->setScale(0.5f);
        frame->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)));
    }
    if (plate) plate->runAction(EaseBackOut::create(MoveTo::create(0.2f, plate->getPosition() - Vec2(1000, 0))));
    if (Sprite* knife = cuts.knife)
        knife->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kKnifeHome))),
                                          CallFunc::create([this, knife] {
                                              DragTool::Arm(knife);
                                              CallHandIndication(2);
                                          })));
    successAt(PositionOf(cuts.melonFrames[0]));
}

// --- step 2: the knife cuts -------------------------------------------------------------------

bool View8_WaterMelonDeco::pickKnife() { return false; }

void View8_WaterMelonDeco::dragKnife() {}

void View8_WaterMelonDeco::releaseKnife() {}
