// Phase 3 of level 1: the lids tapped off three kulfi moulds, the chocolate poured into them,
// the lids tapped shut, a stick pushed into each, and the moulds frozen in the freezer until the
// made kulfi spins out.
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/StickDrop.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level1_kulfi/View1_Layout.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View1Layout;

namespace {

// Tap and drop rectangles, raw numbers in the layer's space.
constexpr Rect kLidsOffArea{334, 644, 75, 75};
constexpr Rect kLidsShutArea{300, 747, 150, 100};
constexpr Rect kMouldMouth{261, 638, 50, 30};  // where the bowl starts pouring
constexpr Rect kDoorArea{186, 473, 150, 120};
constexpr Rect kFreezerMouth{300, 500, 50, 50};

// The bowl pours into mould 3 first (the left one), then 2, then 1, from these points.
constexpr Vec2 kPourPoints[3] = {{406, 873}, {490, 880}, {579, 903}};
// These run in pouring order, left mould first, while the box, liquid, lid and stick arrays run by
// mould number. Index 0 here belongs to mould 3, and pourInto does the conversion.
constexpr Vec2 kPourBursts[3] = {{303, 632}, {404, 655}, {489, 675}};
// Turned one way before pouring and the same amount back after it, so the bowl leaves upright. The
// stream's own rotation in buildMouldPhase has to match this value.
constexpr float kPourTilt = 65;
// Dragged things hang this far above the finger.
constexpr Vec2 kBowlGrip{0, 20};
const StickDropRules kStickRules{};  // 30 above the finger, a 65-high jump, home in 0.2 s

constexpr const char* kBoxImages[3] = {"V1_Candy_Kulfi_Box_1.png", "V1_Candy_Kulfi_Box_2.png",
                                       "V1_Candy_Kulfi_Box_3.png"};
constexpr const char* kLiquidImages[3] = {"V1_Candy_Kulfi_Box_Liq_1.png", "V1_Candy_Kulfi_Box_Liq_2.png",
                                          "V1_Candy_Kulfi_Box_Liq_3.png"};
constexpr const char* kLidImages[3] = {"V1_Candy_Kulfi_Box_Top_1.png", "V1_Candy_Kulfi_Box_Top_2.png",
                                       "V1_Candy_Kulfi_Box_Top_3.png"};
// Mould boxes on the stand, and their liquid, lid and half stick on each box.
constexpr Vec2 kBoxPlaces[3] = {{251, 176}, {162, 147}, {82, 124}};
// These three arrays are in the space of the mould box, not of the stand, because the liquid, lid
// and half stick are children of their box and move with it.
constexpr Vec2 kLiquidPlaces[3] = {{80, 189}, {82, 198}, {79, 218}};
constexpr Vec2 kLidPlaces[3] = {{80, 213}, {80, 222}, {81, 238}};
constexpr Vec2 kHalfStickPlaces[3] = {{83, 280}, {80, 292}, {82, 308}};
// Where each big stick must land: its own mould only.
constexpr Vec2 kStickTargets[3] = {{492, 711}, {406, 692}, {299, 677}};

}  // namespace

// Rows name a parent by the address of its member pointer, and each parent's row stands above its
// children's; keep that order when adding rows. The stand starts at x 413 - 1000 = -587 and slides
// in at the end.
void View1_MakeCandy::buildMouldPhase() {
    // clang-format off
    std::vector<Row> rows = {{.file = "V1_Candy_Kulfi_Box_Stand_1.png", .sprite = &stand, .at = {413 - 1000, 492}}};
    for (int k = 0; k < kMoulds; ++k)
        rows.push_back({.file = kBoxImages[k], .sprite = &mouldBoxes[k], .parent = &stand, .place = In::Parent,
                        .at = kBoxPlaces[k]});
    // The front part of the stand is listed after the boxes, so at equal z it is drawn over them
    // and they look set into it.
    rows.push_back({.file = "V1_Candy_Kulfi_Box_Stand_2.png", .parent = &stand, .place = In::Parent, .at = {154, 35}});
    for (int k = 0; k < kMoulds; ++k) {
        rows.push_back({.file = kLiquidImages[k], .sprite = &liquids[k], .parent = &mouldBoxes[k],
                        .place = In::Parent, .at = kLiquidPlaces[k], .opacity = 0});
        rows.push_back({.file = kLidImages[k], .sprite = &lids[k], .parent = &mouldBoxes[k], .place = In::Parent,
                        .at = kLidPlaces[k]});
        // Opacity is more than looks here: stickLanded raises it to 255 and then reads it back to
        // learn which moulds already have a stick. Starting at 0 means "no stick yet".
        rows.push_back({.file = "V1_Candy_Kulfi_Half_Strick.png", .sprite = &halfSticks[k], .parent = &mouldBoxes[k],
                        .place = In::Parent, .at = kHalfStickPlaces[k], .opacity = 0});
    }
    // Invisible markers. Their positions serve as the landing goals handed to StickDrop::Carry and
    // as the places of the success bursts.
    for (int k = 0; k < kMoulds; ++k)
        rows.push_back({.file = "Dummy.png", .sprite = &stickTargets[k], .at = kStickTargets[k], .visible = false});
    for (int k = 0; k < kMoulds; ++k)
        rows.push_back({.file = "V1_Candy_Kulfi_Big_Strick.png", .sprite = &bigSticks[k],
                        .at = kStickHomes[k] + Vec2(0, 800)});
    // Things used later start away from their places: the bowl and the freezer 800 to the right,
    // the tray 500 to the left. The bowl also starts at kUsed, the opacity of a tool that cannot
    // be dragged.
    const Row rest[] = {
        {.file = "V1_Candy_Choco_bowl_1.png", .sprite = &mouldBowl, .at = kMouldBowlHome + Vec2(800, 0),
         .opacity = DragTool::kUsed, .scale = 0.6f},
        {.file = "V1_Candy_Choco_BackPrt.png", .sprite = &bowlBack, .parent = &mouldBowl, .place = In::Parent,
         .at = {244, 134}},
        {.file = "V1_Candy_Choco_Anim_3.png", .sprite = &bowlChocolate, .parent = &mouldBowl, .place = In::Parent,
         .at = {244, 134}},
        {.file = "ChocolateParical.plist", .particle = &chocolateStream, .parent = &mouldBowl, .place = In::Parent,
         .at = {46, 156}, .z = 10},
        {.file = "V1_Candy_Choco_bowl_2.png", .sprite = &bowlFront, .parent = &mouldBowl, .place = In::ParentCentre},
        {.file = "V1_Candy_Machine.png", .sprite = &freezerBody, .at = kFreezerHome + Vec2(800, 0)},
        {.file = "FreeStarParticle.plist", .particle = &freeStar, .at = {359, 837}, .z = 10},
        {.file = "V1_Candy_Machine_Kulfi_Box.png", .sprite = &innerTray, .parent = &freezerBody, .place = In::Parent,
         .at = {180, 152}, .visible = false},
        {.file = "V1_Candy_Machine_Door_Close.png", .sprite = &freezerDoor, .parent = &freezerBody,
         .place = In::Parent, .at = {46, 170}},
        {.file = "V1_Candy_Machine_Kulfi_Box.png", .sprite = &tray, .at = kTrayTarget - Vec2(500, 0)},
        {.file = "V1_Candy_Made_Kulfi.png", .sprite = &madeKulfi, .at = {319, 526}, .scale = 0},
        {.file = "Freez_snow.png", .sprite = &snowStar, .at = {371, 832}, .z = 10, .visible = false},
        {.file = "FreezSnowParticle.plist", .particle = &snowParticle, .at = {322, 557}, .z = 10},
    };
    // clang-format on
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    // The member pointers are filled here, so what touches the nodes has to come after this call.
    // The checks below skip a node that is null.
    Build(this, rows);

    // The stream leaves the bowl's lip: mirrored and turned to fall out of the tilted bowl.
    if (chocolateStream) {
        chocolateStream->setScaleX(-1);
        // The stream is a child of the bowl, which turns by -kPourTilt to pour. 65 - 65 = 0, so
        // the chocolate falls straight down on screen. Change both values together.
        chocolateStream->setRotation(65);
    }
    // Each round turns 270 + 90 = 360 degrees in one second and then rests for half a second, so
    // the star stops in the same pose each time.
    if (snowStar)
        snowStar->runAction(RepeatForever::create(
            Sequence::create(RotateBy::create(0.5f, 270), RotateBy::create(0.5f, 90), DelayTime::create(0.5f))));
    // Has to follow Build, which fills the door, star and particle pointers passed on here.
    freezer.Attach({freezerDoor, snowStar, snowParticle, freeStar, background});

    if (stand)
        stand->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(1.0f, DesignPoint(413, 492))),
                                          CallFunc::create([this] { CallHandIndication(1); })));
}

// --- touches ----------------------------------------------------------------------------------

void View1_MakeCandy::mouldTouchBegan() {
    // The lids need not be armed for the first tap, which may come while the stand slides in.
    if (!lidsOpen && kLidsOffArea.containsPoint(touchPoint)) openLids();
    // Offered on each touch without checking the step; whether the bowl can be taken depends on
    // its own tool state.
    DragTool::PickUp(mouldBowl, touchPoint, hintHand);
    // lids[0] stands for all three lids. It is disarmed by openLids and armed again at the end of
    // pourMoulds, so a tap during the pouring does nothing. The two lid areas do not overlap (y
    // ends at 719, the other starts at 747), so one tap cannot open and shut.
    if (lidsOpen && kLidsShutArea.containsPoint(touchPoint) && DragTool::IsArmed(lids[0])) shutLids();
    // One stick at a time: the flag stays set until the stick lands or has flown home after a
    // miss.
    if (!stickHeld) {
        for (int k = 0; k < kMoulds; ++k) {
            if (DragTool::PickUp(bigSticks[k], touchPoint, hintHand)) {
                stickHeld = true;
                // Stored one-based, so the third stick is kept as 3; the move and end handlers
                // take 1 off again and check the range.
                currentStick = k + 1;
                break;
            }
        }
    }
    // Three gates: the freezer has slid into place, the door is waiting for a tap, and the finger
    // is on it. The area is fixed in the layer, so it would not fit the door while the freezer is
    // still moving.
    if (freezer.Enabled() && DragTool::IsArmed(freezerDoor) && kDoorArea.containsPoint(touchPoint)) tapFreezerDoor();
    DragTool::PickUp(tray, touchPoint, hintHand);
}

void View1_MakeCandy::mouldTouchMoved() {
    if (DragTool::IsDragged(mouldBowl)) {
        mouldBowl->setPosition(touchPoint + kBowlGrip);
        if (DragTool::Drop(mouldBowl, kMouldMouth)) pourMoulds();
    }
    const int k = currentStick - 1;
    Sprite* stick = k >= 0 && k < kMoulds ? bigSticks[k] : nullptr;
    // stickHeld and currentStick are set together when a stick is picked up, so k is within 0 to 2
    // whenever this runs.
    if (stickHeld) StickDrop::Carry(stick, touchPoint, stickTargets[k], kStickRules, [this, k] { stickLanded(k); });
    if (DragTool::IsDragged(tray)) {
        tray->setPosition(touchPoint);
        if (DragTool::Drop(tray, kFreezerMouth)) trayIn();
    }
}

void View1_MakeCandy::mouldTouchEnded() {
    // A true result means the bowl was let go short of the mould and is on its way back, so the
    // hint for dragging it is given again.
    if (DragTool::ReturnHome(mouldBowl, Design(kMouldBowlHome))) CallHandIndication(2);
    // Landing a stick does not clear currentStick, so Miss is also called at the end of later
    // touches and has to tell from the stick itself whether there is anything to send home.
    const int k = currentStick - 1;
    if (k >= 0 && k < kMoulds) {
        // No other stick can be taken until this one is home.
        StickDrop::Miss(bigSticks[k], Design(kStickHomes[k]), kStickRules, [this] { stickHeld = false; });
    }
    if (DragTool::ReturnHome(tray, Design(kTrayTarget))) CallHandIndication(6);
}

// --- lids and pouring ------------------------------------------------------------------------------

void View1_MakeCandy::openLids() {
    TapSound();
    // Set at once, not after the animation, so a second tap cannot send the lids off twice.
    lidsOpen = true;
    HintHand::Park(hintHand);
    DragTool::Disarm(lids[0]);
    // Each lid moves by (-700, +100) in total. pourMoulds gives back the 700 and shutLids the 100;
    // as these are relative moves, the three amounts must cancel out or the lids will not sit on
    // the moulds.
    for (Sprite* lid : lids)
        if (lid)
            lid->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(0, 100)), MoveBy::create(0.3f, Vec2(-700, 0))));
    // The background only hosts the timer. The lids need 0.3 + 0.3 = 0.6 s, so the next tool comes
    // 0.4 s after they are gone.
    if (background)
        background->runAction(
            Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { PanelToolEntry(); })));
}

void View1_MakeCandy::pourMoulds() {
    // The way out is measured from the drop point: a bowl dropped at (280, 650) leaves for (980,
    // 650).
    const Vec2 dropped = mouldBowl->getPosition();
    mouldBowl->runAction(Sequence::create(
        MoveTo::create(0.3f, Design(kPourPoints[0])), RotateBy::create(0.3f, -kPourTilt), CallFunc::create([this] {
            Audio* audio = Audio::getInstance();
            audio->stopAllEffects();
            // Looped, so it plays until it is stopped. No sound id is kept; the end of the pouring
            // silences it with stopAllEffects.
            audio->playEffect("V1_pour_water.mp3", true);
            if (chocolateStream) chocolateStream->resetSystem();
            pourInto(3);
        }),
        DelayTime::create(2.0f), MoveTo::create(0.3f, Design(kPourPoints[1])),
        CallFunc::create([this] { pourInto(2); }), DelayTime::create(2.0f),
        MoveTo::create(0.3f, Design(kPourPoints[2])), CallFunc::create([this] { pourInto(1); }),
        DelayTime::create(2.0f), CallFunc::create([this] {
            // The stream is cut half a second before the bowl turns back, which lets the drops
            // already in the air fall.
            if (chocolateStream) chocolateStream->stopSystem();
            Audio::getInstance()->stopAllEffects();
        }),
        DelayTime::create(0.5f), RotateBy::create(0.3f, kPourTilt),
        EaseBackIn::create(MoveTo::create(0.5f, dropped + Vec2(700, 0))), CallFunc::create([this] {
            // Brings the lids back above the moulds, still 100 too high. The 0.3 s delay that
            // follows matches this move, so the lids are armed once they hang in place.
            for (Sprite* lid : lids)
                if (lid) lid->runAction(MoveBy::create(0.3f, Vec2(700, 0)));
        }),
        DelayTime::create(0.3f), CallFunc::create([this] {
            CallHandIndication(3);
            DragTool::Arm(lids[0]);
        })));
}

void View1_MakeCandy::pourInto(int mould) {
    // Two different indexes come from one mould number: mould 3 uses liquid and box 2 but burst 0,
    // mould 1 uses liquid and box 0 but burst 2.
    const int k = mould - 1;
    // Lasts as long as the 2 s wait in pourMoulds, so a mould is full just as the bowl moves on.
    if (liquids[k]) liquids[k]->runAction(FadeTo::create(2.0f, 255));
    successAt(Design(kPourBursts[kMoulds - mould]));
    DragTool::Squash(mouldBoxes[k], false);
}

void View1_MakeCandy::shutLids() {
    // Disarmed first: a second tap would lower the lids by another 100.
    DragTool::Disarm(lids[0]);
    TapSound();
    HintHand::Park(hintHand);
    for (Sprite* lid : lids)
        if (lid) lid->runAction(MoveBy::create(0.3f, Vec2(0, -100)));
    if (background)
        background->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { lidsClosed(); })));
}

void View1_MakeCandy::lidsClosed() {
    DragTool::Squash(stand);
    // The bowl has left by now: this burst goes off beyond the right edge.
    successAt(PositionOf(mouldBowl));
    // PanelToolEntry takes no argument, so the step has to be set before the call.
    stepCounter = 2;
    PanelToolEntry();
}

// --- sticks ------------------------------------------------------------------------------------------

void View1_MakeCandy::stickLanded(int k) {
    bigSticks[k]->setOpacity(0);
    // Frees the hand for the next stick; without this no other one could be picked up.
    stickHeld = false;
    if (halfSticks[k]) halfSticks[k]->setOpacity(255);
    successAt(PositionOf(stickTargets[k]));
    DragTool::Squash(mouldBoxes[k], false, 1.05f);

    // Sticks may land in any order, so the half sticks are checked again after each landing. The
    // phase goes on once all three show; a null one counts as missing.
    for (Sprite* half : halfSticks)
        if (!half || half->getOpacity() != 255) return;
    if (!stand || !freezerBody) return;
    // The entry in reverse: from x 413 back to -587.
    const Vec2 away = stand->getPosition() - Vec2(1000, 0);
    stand->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(1.0f, away)), CallFunc::create([this] {
                                          freezerBody->runAction(Sequence::create(
                                              EaseBackOut::create(MoveTo::create(0.5f, Design(kFreezerHome))),
                                              CallFunc::create([this] {
                                                  // Enabled only when the freezer stands at its home,
                                                  // where the fixed door area fits it.
                                                  freezer.Enable();
                                                  CallHandIndication(5);
                                              })));
                                      })));
}

// --- the freezer --------------------------------------------------------------------------------------

void View1_MakeCandy::tapFreezerDoor() {
    // Blocks further taps while the door or the tray is moving. For the closing tap, trayIn arms
    // the door again.
    DragTool::Disarm(freezerDoor);
    TapSound();
    HintHand::Park(hintHand);
    switch (freezer.NextCase()) {
        case Freezer::DoorCase::FirstOpening:
            freezer.OpenDoor();
            if (tray)
                tray->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kTrayTarget))),
                                                 CallFunc::create([this] { CallHandIndication(6); })));
            break;
        // The hint for the door is repeated once it has closed, since the next tap on it takes the
        // kulfi out.
        case Freezer::DoorCase::Closing: freezer.CloseDoor([this] { CallHandIndication(5); }); break;
        case Freezer::DoorCase::Unmoulding: takeKulfiOut(); break;
    }
}

void View1_MakeCandy::trayIn() {
    // The first opening left the door disarmed; without this the tap that closes it would be
    // ignored.
    DragTool::Arm(freezerDoor);
    // The tray stays where it was dropped, unseen; the one inside the freezer stands for it.
    if (tray) tray->setOpacity(0);
    if (innerTray) innerTray->setVisible(true);
    Tool_Complete_Particle(PositionOf(freezerBody), false, false);
    Random_Vocal();
    CallHandIndication(5);
    DragTool::Squash(innerTray);
}

void View1_MakeCandy::takeKulfiOut() {
    freezer.Unmould();
    if (innerTray) innerTray->setVisible(false);
    if (!madeKulfi) return;
    // Runs beside the scaling below: two turns in 0.4 s while the kulfi grows from 0 to full size
    // in 0.5 s. The next button follows half a second later.
    madeKulfi->runAction(Repeat::create(RotateBy::create(0.2f, 360), 2));
    madeKulfi->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)), DelayTime::create(0.5f),
                                          CallFunc::create([this] {
                                              if (nextButton) nextButton->setVisible(true);
                                              const Size win = Director::getInstance()->getWinSize();
                                              Tool_Complete_Particle(Vec2(win.width / 2, win.height / 2), false, false);
                                          })));
}
