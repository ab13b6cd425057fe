// Phases 3 and 4 of level 3: a stick pushed into the glass of juice, then the glass frozen in
// the candy machine and spun out as a candy. The juice is never redrawn: phase 3 shows the
// juice snapshot in the glass, phase 4 shows it through a stencil in the juice's shape.
#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/MaskBuilder.h"
#include "common/StickDrop.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ClippingNode.h"
#include "levels/level3_juice/View3_Layout.h"
#include "levels/level3_juice/View3_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using View3Layout::Design;

namespace {

// --- phase 3 ---
constexpr Vec2 kGlassAt{393, 500};
constexpr Vec2 kStickHome{394, 806};
// Corner and size: x from 370 to 410 and y from 569 to 589, a narrow strip that StickDrop::Carry
// is given as the place to land.
constexpr Rect kStickTarget{370, 569, 40, 20};
constexpr Vec2 kStickIn{393, 673};
// The stick hangs 20 above the finger, jumps 30 in 0.3 s as it lands, and a miss is home at once.
constexpr StickDropRules kStickRules{{0, 20}, 30, 0.3f, 0};

// --- phase 4 ---
constexpr Vec2 kMachineHome{438, 536};
constexpr Vec2 kDoorHome{182, 525};
constexpr Vec2 kFrozenGlassHome{76, 509};
// The door takes taps here, right of its own picture.
constexpr Rect kDoorArea{235, 470, 150, 130};
constexpr Rect kMachineMouth{307, 486, 120, 90};
constexpr Vec2 kGlassInMachine{338, 500};
// The frozen glass is shown see-through: armed at its own opacity, used one below.
constexpr int kGlassArmed = 200;
constexpr int kGlassUsed = 199;
constexpr int kDoorClosedZ = 2;
constexpr int kDoorOpenZ = 0;

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

}  // namespace

// Shows the stored picture at contentPath only inside the stencil's shape and hangs the result on
// the frozen glass. That glass must be made first, as buildMachinePhase does; without it, or when
// the mask cannot be built, nothing is added.
void View3_MakeCandy::MaskSprite(const std::string& stencil, Vec2 stencilAt, const std::string& contentPath,
                                 Vec2 contentAt) {
    machine.glassMask = MaskBuilder::Build(stencil, stencilAt, readSnapshotPath(contentPath), contentAt);
    if (!machine.glassMask || !machine.frozenGlass) return;
    machine.glassMask->setPosition(0, 0);
    machine.frozenGlass->addChild(machine.glassMask);
}

// --- phase 3: the stick ------------------------------------------------------------------------

void View3_MakeCandy::buildStickPhase() {
    fruitGlass = LevelFrame::AddSprite(this, "V3_Glass_1.png", DesignPoint(kGlassAt.x - 500, kGlassAt.y), 0);
    PanelEntrySound();
    if (fruitGlass) {
        // The snapshot was drawn in the glass's own coordinates: its corner on the glass's.
        stickPhase.content = readSnapshot(kJuiceSnapshot);
        if (stickPhase.content) {
            stickPhase.content->setAnchorPoint(Vec2::ZERO);
            stickPhase.content->setPosition(0, 0);
            fruitGlass->addChild(stickPhase.content);
        }
        // The glass is fitted out at 0.3 s while still 500 to the left, waits until 0.8 s and
        // slides in by 1.3 s, so the parts are in place before it moves.
        fruitGlass->runAction(Sequence::create(
            DelayTime::create(0.3f), CallFunc::create([this] {
                // Without this the juice would stay at child z 0 and be drawn over the glass's own
                // picture; at -1 it lies behind it.
                if (stickPhase.content) stickPhase.content->setLocalZOrder(-1);
                addGlassFronts(fruitGlass);
                stickPhase.cap = LevelFrame::AddSprite(fruitGlass, "V3_CandyCap.png", Vec2(78, 186), 0);
                stickPhase.halfStick = LevelFrame::AddSprite(fruitGlass, "V1_Candy_Kulfi_Half_Strick.png", Vec2(76, 223), 0);
                if (stickPhase.halfStick) stickPhase.halfStick->setVisible(false);
            }),
            DelayTime::create(0.5f), CallFunc::create(PanelEntrySound),
            EaseBackOut::create(MoveTo::create(0.5f, DesignPoint(kGlassAt.x, kGlassAt.y)))));
    }

    stickPhase.stick =
        LevelFrame::AddSprite(this, "V1_Candy_Kulfi_Big_Strick.png", DesignPoint(kStickHome.x + 800, kStickHome.y), 5);
    if (!stickPhase.stick) return;
    // The stick cannot be taken until it arrives at 1.0 s; picked up in flight, it would be moved
    // by the finger and by MoveTo at once.
    DragTool::Disarm(stickPhase.stick);
    stickPhase.stick->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(PanelEntrySound),
                                                 EaseBackOut::create(MoveTo::create(0.5f, Design(kStickHome))),
                                                 CallFunc::create([this] {
                                                     CallHandIndication(1);
                                                     DragTool::Arm(stickPhase.stick);
                                                 })));
}

void View3_MakeCandy::stickTouchBegan() {
    if (DragTool::PickUp(stickPhase.stick, touchPoint, hintHand)) HideIndication();
}

// Landing is decided while the finger moves, not when it lifts: Carry gets the target, the resting
// point and the call to stickLanded. stickTouchEnded then deals only with a stick let go
// elsewhere.
void View3_MakeCandy::stickTouchMoved() {
    StickDrop::Carry(stickPhase.stick, touchPoint, kStickTarget, kStickRules, [this] { stickLanded(); }, Design(kStickIn));
}

void View3_MakeCandy::stickLanded() {
    // The stick stays where it landed, unseen; the half stick in the glass stands for it.
    stickPhase.stick->setOpacity(0);
    if (stickPhase.halfStick) stickPhase.halfStick->setVisible(true);
    successAt(DesignPoint(391, 580));
    if (nextButton) nextButton->setVisible(true);
}

void View3_MakeCandy::stickTouchEnded() {
    StickDrop::Miss(stickPhase.stick, Design(kStickHome), kStickRules, [this] { CallHandIndication(1); });
}

// --- phase 4: the candy machine ------------------------------------------------------------------

void View3_MakeCandy::buildMachinePhase() {
    // Machine and door start 800 to the right and travel for the same 0.5 s with the same easing,
    // so the door keeps its place on the machine all the way in.
    machine.machine = LevelFrame::AddSprite(this, "V3_Candy_Machine.png", DesignPoint(kMachineHome.x + 800, kMachineHome.y), 0);
    machine.door = LevelFrame::AddSprite(this, "V3_Candy_Machine_Door_1.png", DesignPoint(kDoorHome.x + 800, kDoorHome.y), 0);
    PanelEntrySound();
    if (machine.machine) machine.machine->runAction(EaseBackOut::create(MoveTo::create(0.5f, Design(kMachineHome))));
    if (machine.door) {
        DragTool::Disarm(machine.door);
        machine.door->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kDoorHome))),
                                                 CallFunc::create([this] {
                                                     DragTool::Arm(machine.door);
                                                     CallHandIndication(1);
                                                 })));
    }

    // Added after the machine and the door: drawn in front of them at the same z.
    machine.frozenGlass = LevelFrame::AddSprite(this, "V3_Glass_White_JuiceBlank.png",
                                                DesignPoint(kFrozenGlassHome.x - 500, kFrozenGlassHome.y), 0);
    if (machine.frozenGlass) {
        // The glass is armed from the start but stands 500 left of home, at x -424; tapDoor slides
        // it in when the door first opens.
        DragTool::Arm(machine.frozenGlass, kGlassArmed);
        MaskSprite("V3_Glass_White_Juice.png", Vec2::ZERO,
                   FileUtils::getInstance()->getWritablePath() + kJuiceSnapshot, Vec2::ZERO);
        machine.bigStick = LevelFrame::AddSprite(machine.frozenGlass, "V1_Candy_Kulfi_Big_Strick.png", Vec2(78, 172), -1);
        if (machine.bigStick) {
            machine.bigStick->setScaleX(1.05f);
            machine.bigStick->setScaleY(0.8f);
        }
        fruitGlass = LevelFrame::AddSprite(machine.frozenGlass, "V3_Glass_1.png", Vec2(76, 104), 0);
        // Cap and half stick are children of this glass, so when unmould hides it they go too,
        // while the mask and the big stick hang on frozenGlass and stay.
        if (fruitGlass) {
            addGlassFronts(fruitGlass);
            LevelFrame::AddSprite(fruitGlass, "V3_CandyCap.png", Vec2(78, 186), 0);
            LevelFrame::AddSprite(fruitGlass, "V1_Candy_Kulfi_Half_Strick.png", Vec2(78, 224), 0);
        }
    }

    machine.snowStar = LevelFrame::AddSprite(this, "Freez_snow.png", DesignPoint(371, 832), 10);
    if (machine.snowStar) {
        machine.snowStar->setVisible(false);
        // 270 and 90 degrees make one full turn in 1 s, followed by 0.5 s of rest. The loop runs
        // even while the star is hidden, so it is already turning when it is shown.
        machine.snowStar->runAction(RepeatForever::create(Sequence::create(
            RotateBy::create(0.5f, 270), RotateBy::create(0.5f, 90), DelayTime::create(0.5f))));
    }
    machine.snowParticle = LevelFrame::AddParticle(this, "FreezSnowParticle.plist", DesignPoint(322, 557), 10, false);
    machine.freeStar = LevelFrame::AddParticle(this, "FreeStarParticle.plist", DesignPoint(359, 837), 10, false);

    FreezerRules rules;
    rules.doorOpenImage = "V3_Candy_Machine_Door_2.png";
    rules.doorClosedImage = "V3_Candy_Machine_Door_1.png";
    rules.closedDoorZ = kDoorClosedZ;
    rules.openDoorZ = kDoorOpenZ;
    // Comes last because the freezer is handed the door, star and particle pointers as they are
    // now, and they must have been created by then.
    machine.freezer.Attach({machine.door, machine.snowStar, machine.snowParticle, machine.freeStar, background}, rules);
}

void View3_MakeCandy::machineTouchBegan() {
    // The door is tried before the glass, and both are tried on each touch. tapDoor disarms the
    // door, so further taps on it are ignored until it is armed again.
    if (DragTool::IsArmed(machine.door) && kDoorArea.containsPoint(touchPoint)) tapDoor();
    if (DragTool::PickUp(machine.frozenGlass, touchPoint, hintHand, kGlassArmed)) HideIndication();
}

void View3_MakeCandy::tapDoor() {
    // The door takes its taps without the tap sound: the door's own sound is the answer.
    HideIndication();
    DragTool::Disarm(machine.door);
    // Which stage the door has reached is the freezer's knowledge; this code keeps no count of
    // taps. The first opening also brings in the glass, which waits 0.5 s and slides for 0.5 s
    // before hint 2.
    switch (machine.freezer.NextCase()) {
        case Freezer::DoorCase::Closing: machine.freezer.CloseDoor([this] { CallHandIndication(1); }); break;
        case Freezer::DoorCase::FirstOpening:
            machine.freezer.OpenDoor();
            // The door stays disarmed until the glass is in.
            if (machine.frozenGlass)
                machine.frozenGlass->runAction(Sequence::create(
                    DelayTime::create(0.5f), EaseBackOut::create(MoveTo::create(0.5f, Design(kFrozenGlassHome))),
                    CallFunc::create([this] { CallHandIndication(2); })));
            break;
        case Freezer::DoorCase::Unmoulding: unmould(); break;
    }
}

void View3_MakeCandy::machineTouchMoved() {
    Sprite* glass = machine.frozenGlass;
    if (!DragTool::IsDragged(glass)) return;
    glass->setPosition(touchPoint);
    // Until the glass is over the mouth, x 307 to 427 and y 486 to 576, Drop answers false and the
    // move ends here. On a drop the glass takes opacity 199; PickUp asks for 200, so it cannot be
    // picked up again.
    if (!DragTool::Drop(glass, kMachineMouth, nullptr, kGlassUsed)) return;
    glass->runAction(Sequence::create(Spawn::create(MoveTo::create(0.3f, Design(kGlassInMachine)),
                                                    EaseBackIn::create(ScaleTo::create(0.3f, 0.8f))),
                                      CallFunc::create([this] { glassIn(); })));
}

void View3_MakeCandy::glassIn() {
    successAt(machine.frozenGlass->getPosition());
    CallHandIndication(1);
    // Armed only now, so the door cannot be shut before the glass stands inside.
    DragTool::Arm(machine.door);
}

void View3_MakeCandy::machineTouchEnded() {
    if (DragTool::ReturnHome(machine.frozenGlass, Design(kFrozenGlassHome))) CallHandIndication(2);
}

void View3_MakeCandy::unmould() {
    machine.freezer.Unmould();
    if (fruitGlass) fruitGlass->setVisible(false);  // the frozen juice, its stick and the body stay
    Sprite* glass = machine.frozenGlass;
    if (!glass) return;
    glass->setPositionY(glass->getPositionY() + 80);
    // Three full turns in 0.3 s leave the angle as it was; the instant half turn after them leaves
    // the candy upside down.
    glass->runAction(Sequence::create(Repeat::create(RotateBy::create(0.1f, 360), 3), RotateBy::create(0, 180)));
    // A second action beside the spin: it grows the candy from 0.8 to 1.5 in 0.5 s, waits as long
    // again and brings up the Next button at 1.0 s, well after the spin has ended.
    glass->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.5f, 1.5f)), DelayTime::create(0.5f),
                                      CallFunc::create([this] {
                                          if (nextButton) nextButton->setVisible(true);
                                          Tool_Complete_Particle(Vec2::ZERO, true, false);
                                      })));
}
