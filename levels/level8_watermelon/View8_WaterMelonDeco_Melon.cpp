// Level 8, steps 1 and 2: the frozen watermelon taken out of the freezer, then cut three times
// with the knife along its arrows.
#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;

// --- step 1: the freezer ----------------------------------------------------------------------

void View8_WaterMelonDeco::armDoorLater() {
    // Armed a second after the start: the player sees the freezer before it opens.
    Sprite* door = freezer.door;
    if (!door) return;
    // The door runs this action itself, so the captured pointer is valid when the callback fires.
    door->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([door] { DragTool::Arm(door); })));
}

bool View8_WaterMelonDeco::tapDoor() {
    Sprite* door = freezer.door;
    if (!DragTool::IsArmed(door) || !door->getBoundingBox().containsPoint(touchPoint)) return false;
    HideIndication();
    // Disarmed before anything moves: a second tap during the half second of opening would
    // otherwise start the moves again and run doorOpened and melonOut twice.
    DragTool::Disarm(door);
    Audio::getInstance()->playEffect("fridge_Door.mp3");
    door->runAction(Sequence::create(MoveTo::create(0.5f, door->getPosition() + Vec2(5, 230)),
                                     CallFunc::create([this] { doorOpened(); })));
    // The melon flies to the place of the whole frames in the same half second as the door takes,
    // so melonOut can swap the pictures on the spot.
    if (Sprite* melon = freezer.melon)
        melon->runAction(Sequence::create(MoveTo::create(0.5f, PositionOf(cuts.melonFrames[0])),
                                          CallFunc::create([this] { melonOut(); })));
    return true;
}

void View8_WaterMelonDeco::doorOpened() {
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    // Both parts move by the same distance, not to a fixed place, so the door keeps the raised
    // position that tapDoor gave it relative to the body.
    for (Sprite* part : {freezer.door, freezer.body})
        if (part) part->runAction(EaseBackIn::create(MoveTo::create(0.5f, part->getPosition() - Vec2(1000, 0))));
}

void View8_WaterMelonDeco::melonOut() {
    if (freezer.melon) freezer.melon->setVisible(false);
    // The four frames appear together and grow from half size, so they read as one melon although
    // each can be swapped alone later.
    for (Sprite* frame : cuts.melonFrames) {
        if (!frame) continue;
        frame->setVisible(true);
        frame->setScale(0.5f);
        frame->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)));
    }
    // From x 1384 to 384, where the slice will later rest above it.
    if (plate) plate->runAction(EaseBackOut::create(MoveTo::create(0.2f, plate->getPosition() - Vec2(1000, 0))));
    if (Sprite* knife = cuts.knife)
        knife->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kKnifeHome))),
                                          CallFunc::create([this, knife] {
                                              // Armed only on arrival, so the knife cannot be
                                              // picked up on its way in, and the hint points at a
                                              // knife that is already there.
                                              DragTool::Arm(knife);
                                              CallHandIndication(2);
                                          })));
    successAt(PositionOf(cuts.melonFrames[0]));
}

// --- step 2: the knife cuts -------------------------------------------------------------------

void View8_WaterMelonDeco::attachKnife() {
    KnifeCutRow row;
    // Three cuts make four pieces, which matches the four whole and four opened frames.
    row.cuts = kCuts;
    row.pieces = 4;
    row.pieceHome = kMelonPlace;
    // The points must stand in the same order as the arrows passed to Attach below, since cut k
    // uses entry k of both.
    for (Sprite* arrow : cuts.arrows)
        row.cutPoints.push_back(PositionOf(arrow));
    KnifeCutRules rules;
    rules.strikeFrom = {-50, 100};
    rules.mirrored = true;
    rules.pieceShift = {-5, 0};
    rules.lastPieceShifts = false;
    rules.showMarkerOnPickUp = true;
    rules.leaveBy = {500, 0};
    KnifeCut& knife = cuts.knifeCut;
    // Piece k is a column of the melon: its whole frame hides and its opened frame shows.
    knife.cutPiece = [this](int piece) -> Node* {
        // Pieces are counted from 1 and the arrays from 0: piece 2 hides melonFrames[1] and shows
        // cutFrames[1] in the same place. A number outside 1 to 4 changes nothing and gives no
        // node.
        if (piece < 1 || piece > 4) return nullptr;
        if (Sprite* whole = cuts.melonFrames[piece - 1]) whole->setVisible(false);
        Sprite* opened = cuts.cutFrames[piece - 1];
        if (opened) opened->setVisible(true);
        return opened;
    };
    // No hint between cuts: the knife is armed again at home and the next arrow shows on its pick-up.
    knife.afterCut = [this](int, bool last) {
        // Every cut is rewarded at the melon's centre, and the last one also starts the change to
        // the slice.
        successAt(Design(kMelonPlace));
        if (last) melonCut();
    };
    knife.Attach(cuts.knife, Design(kKnifeHome), {cuts.arrows[0], cuts.arrows[1], cuts.arrows[2]}, row, rules);
}

void View8_WaterMelonDeco::melonCut() {
    // The pieces cannot be touched while they leave.
    if (background) background->runAction(DelayTime::create(0.7f));
    for (int k = 0; k < 4; ++k) {
        Sprite* piece = cuts.cutFrames[k];
        if (!piece) continue;
        // Piece k starts after 0.1 * (k + 1) seconds and needs 0.3, so the last one starts at 0.4
        // and ends at 0.7, exactly as long as the background's delay above.
        piece->runAction(Sequence::create(DelayTime::create(0.1f * float(k + 1)),
                                          EaseBackIn::create(MoveTo::create(0.3f, piece->getPosition() - Vec2(1000, 0)))));
    }
    for (Sprite* half : {sliceFront, sliceBack}) {
        if (!half) continue;
        // Both halves run the same sequence side by side. Only the front one plays the sound, so
        // it is heard once.
        const bool sounds = half == sliceFront;
        half->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([sounds] {
                                             if (sounds) Audio::getInstance()->playEffect("Panel Entry.mp3");
                                         }),
                                         EaseBackOut::create(MoveTo::create(0.5f, half->getPosition() - Vec2(1000, 0)))));
    }
    Sprite* spoon = scoop.spoon;
    if (!spoon) return;
    // The spoon is armed and hinted at only once it has reached its home.
    spoon->runAction(Sequence::create(
        DelayTime::create(2.0f), CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
        EaseBackOut::create(MoveTo::create(0.5f, Design(kSpoonHome))), CallFunc::create([this, spoon] {
            DragTool::Arm(spoon);
            CallHandIndication(3);
        })));
}
