// Groups 5 to 7: the cone machine greased, filled and baked, then the paper sleeve that rolls
// the wafer into the big cone on its stand.
#include <vector>

#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level7_rose/View7_Layout.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;
using namespace View7Layout;

namespace {
// A swipe on the sleeve rolls it only when it is longer than this.
constexpr float kSwipeLength = 100;
// Spans x 307 to 357 and y 310 to 350. The former does its work as soon as it meets this rectangle
// during the drag, before the finger lifts.
const Rect kFormerTarget{307, 310, 50, 40};
// The coat is counted against fixed rectangles: the spray's probe and the butter each their own.
const Rect kSprayArea{256, 350, 200, 50};
// Spans x 280 to 430 and y 397 to 467, so it lies mostly above the spray's rectangle and shares
// only a thin strip with it.
const Rect kBrushArea{280, 397, 150, 70};
}  // namespace

// The rows hold addresses of the wafer pointers, because the sprites do not exist until Build()
// runs. That is how the button can name the machine as its parent within the same table. The
// button's place is measured inside the machine, so it moves along with it.
void View7_RoseIceCream::buildWaferNodes() {
    // clang-format off
    const std::vector<Row> rows = {
        {.file = "V7_Cone_Machine_2.png", .sprite = &wafer.coneMachine, .at = {1387, 490}},
        {.file = "V7_Cone_Machine_Butto_Off.png", .sprite = &wafer.machineButton, .parent = &wafer.coneMachine,
         .place = In::Parent, .at = {193, 203}, .visible = false},
        {.file = "V7_Machine_Cone_Paper_1.png", .sprite = &wafer.greaseCoat, .at = {374, 380}, .opacity = 0},
        {.file = "V7_Machine_Cone_Paper_2.png", .sprite = &wafer.waferSheet, .at = {374, 380}, .visible = false,
         .scale = 0},
        {.file = "WefferMachineParticle.plist", .particle = &wafer.waferParticle, .at = {368, 420}, .z = 30,
         .scale = FitScale()},
        {.file = "V6_Carpet.png", .sprite = &wafer.rollingMat, .at = {386, 332}, .opacity = 0},
        {.file = "V7_ConeWrap_0.png", .sprite = &wafer.paperSleeve, .at = {1211, 334}, .opacity = 254},
        {.file = "V7_Cone_Tool.png", .sprite = &wafer.coneTool, .at = {1327, 488}, .opacity = 254},
    };
    // clang-format on
    Build(this, rows);
}

// Connects greasing, pouring and baking. The end of greasing calls ToolCome(6), the returning jug
// leads to jugBack(), which arms the baking, and the departing cone calls ToolCome(7). The sprites
// are read here, so buildWaferNodes() has to come first.
void View7_RoseIceCream::attachWafer() {
    GreaseParts grease;
    grease.spray = PanelTool(ButterSpray);
    grease.sprayParticle = wafer.sprayParticle;
    grease.brushPlate = PanelTool(ButterBrush);
    grease.butterOverlay = wafer.butterOverlay;
    grease.butterPiece = wafer.butterPiece;
    grease.probe = probe;
    // A single coat. The same sprite is given to the jug step below as its only half, which ties
    // the pour to the greased plate.
    grease.coats = {wafer.greaseCoat};
    grease.busyGuard = background;
    GreaseRules greaseRules;
    greaseRules.sprayHome = ToolHome(ButterSpray);
    greaseRules.plateExitOnFinish = {-1200, 0};
    greaseRules.sprayArea = kSprayArea;
    greaseRules.brushArea = kBrushArea;
    greasing.Attach(grease, greaseRules);
    // One coat: its finish is the tool's, and the feedback stands at the machine.
    greasing.coatFinished = [this](Sprite*) { successAt(PositionOf(wafer.coneMachine)); };
    greasing.finished = [this] { ToolCome(6); };

    BatterJugParts jugParts;
    jugParts.jug = wafer.batterJug;
    jugParts.jugBatter = wafer.jugBatter;
    jugParts.probe = probe;
    jugParts.halves = {wafer.greaseCoat};
    // This one sprite plays both the poured batter and, in the baking step, the cone. jugBack()
    // changes its picture between the two.
    jugParts.batters = {wafer.waferSheet};
    BatterJugRules jugRules;
    jugRules.rest = DesignPoint(kJugRest.x, kJugRest.y);
    jugRules.releasedAt = DesignPoint(kJugMissPoint.x, kJugMissPoint.y);
    jug.Attach(jugParts, jugRules);
    jug.filled = [this] { CallHandIndication(13); };
    jug.poured = [this](Sprite* sheet) { successAt(sheet->getPosition()); };
    // The flag is ignored: with only one sheet to fill, each return of the jug leads straight to
    // jugBack().
    jug.back = [this](bool) { jugBack(); };

    BakeParts bakeParts;
    bakeParts.machine = wafer.coneMachine;
    bakeParts.smoke = wafer.waferParticle;
    bakeParts.bakedCone = wafer.waferSheet;
    bakeParts.button = wafer.machineButton;
    BakeRules bakeRules;
    // jugBack() has already shown the machine's other picture and played the door sound by the
    // time the button can be tapped, so the tap does not have to close it.
    bakeRules.closeOnTap = false;
    bakeRules.openImage = "V7_Cone_Machine_2.png";
    bakeRules.buttonOnImage = "V7_Cone_Machine_Butto_On.png";
    bakeRules.bakeSeconds = 5;
    bakeRules.steamDelay = 0;
    bakeRules.smokeDelay = 0;
    bakeRules.doorSoundOnOpen = true;
    bakeRules.coneJumps = false;
    bakeRules.exitBy = {-800, 0};
    bakeRules.coneExitSeconds = 0.5f;
    bakeRules.coneExitTail = 0;
    baking.Attach(bakeParts, bakeRules);
    baking.baked = [this](Vec2 at) { successAt(at); };
    baking.gone = [this] { ToolCome(7); };
}

// One pour fills the plate; the machine then closes by itself and waits for the button.
void View7_RoseIceCream::jugBack() {
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    if (Sprite* jugSprite = wafer.batterJug)
        jugSprite->runAction(EaseBackIn::create(MoveTo::create(0.5f, jugSprite->getPosition() - Vec2(1000, 0))));
    // The bowl leaves first, and everything up to arming the button hangs on the end of that
    // movement, 0.5 seconds later.
    Sprite* bowl = batter.mixingBowl;
    if (!bowl) return;
    bowl->runAction(Sequence::create(
        EaseBackIn::create(MoveTo::create(0.5f, bowl->getPosition() + Vec2(800, 0))), CallFunc::create([this] {
            if (wafer.waferSheet) {
                // Hidden before its picture changes, so that the switch from batter to wafer is
                // not seen.
                wafer.waferSheet->setVisible(false);
                wafer.waferSheet->setTexture("V7_Machine_Cone_Paper_3.png");
            }
            if (wafer.greaseCoat) wafer.greaseCoat->setVisible(false);
            if (wafer.coneMachine) wafer.coneMachine->setTexture("V7_Cone_Machine_1.png");
            Audio::getInstance()->playEffect("fridge_Door.mp3");
            if (wafer.machineButton) {
                wafer.machineButton->setVisible(true);
                DragTool::Arm(wafer.machineButton);
            }
            CallHandIndication(14);
            // Comes last, when the button is visible and armed and the machine shows its new
            // picture.
            baking.Arm();
        })));
}

// Tests each object of the three groups on its own, without an early return. Which of them reacts
// depends on what is armed or ready at the time.
void View7_RoseIceCream::waferTouchBegan() {
    if (jug.Touched(touchPoint)) {
        HideIndication();
        TapSound();
        jug.Tap();
    }
    if (baking.Tap(touchPoint)) HideIndication();
    if (DragTool::IsArmed(wafer.coneTool) && wafer.coneTool->getBoundingBox().containsPoint(touchPoint)) {
        TapSound();
        wafer.coneTool->setTag(DragTool::kDraggedTag);
        HideIndication();
    }
    if (DragTool::IsArmed(wafer.paperSleeve) && wafer.paperSleeve->getBoundingBox().containsPoint(touchPoint)) {
        // The tag only marks that a swipe has begun; waferTouchMoved() does not move the sleeve.
        // The tap point is kept so that waferTouchEnded() can measure the swipe.
        wafer.paperSleeve->setTag(DragTool::kDraggedTag);
        HideIndication();
        sleeveTapPoint = touchPoint;
    }
    // The stand is a child of the rose layer, which the decoration later lifts.
    Sprite* stand = rose.coneStand;
    // The visibility test matters because the stand is built hidden and appears only when the
    // sleeve has been rolled. The null tests have to stay in front, as the later conditions use
    // both pointers.
    if (stand && rose.roseLayer && stand->isVisible() && DragTool::IsArmed(stand) &&
        stand->getBoundingBox().containsPoint(rose.roseLayer->convertToNodeSpace(convertToWorldSpace(touchPoint)))) {
        TapSound();
        HideIndication();
        // Disarmed before its exit starts, so a second tap cannot send it off again or call
        // ToolCome(8) twice.
        DragTool::Disarm(stand);
        stand->runAction(Sequence::create(
            DelayTime::create(0.3f), CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
            MoveTo::create(0.5f, stand->getPosition() + Vec2(0, 1000))));
        // Called right away, while the stand still needs 0.8 seconds to wait and move up.
        ToolCome(8);
    }
}

// Passes each move to the brush and the jug, then handles the former itself. When the former meets
// its target the drag ends under the finger and the sleeve takes over.
void View7_RoseIceCream::waferTouchMoved() {
    greasing.MoveBrush(touchPoint);
    jug.Move(touchPoint);
    Sprite* former = wafer.coneTool;
    if (DragTool::IsDragged(former)) {
        former->setPosition(touchPoint);
        if (DragTool::Meets(former, kFormerTarget)) {
            // The former stays invisible and disarmed for the rest of the level.
            former->setTag(DragTool::kIdleTag);
            former->setOpacity(0);
            // The sleeve is armed here, so in this group it can be swiped only after the former
            // has reached it.
            if (wafer.paperSleeve) {
                wafer.paperSleeve->setTexture("V7_ConeWrap_1.png");
                DragTool::Arm(wafer.paperSleeve);
            }
            CallHandIndication(18);
        }
    }
}

void View7_RoseIceCream::waferTouchEnded() {
    greasing.ReleaseBrush();
    if (jug.Release()) CallHandIndication(13);
    // Still marked as dragged means that the former never met its target. It goes back to its rest
    // and hint 17 is shown again.
    if (DragTool::IsDragged(wafer.coneTool)) {
        wafer.coneTool->setTag(DragTool::kIdleTag);
        wafer.coneTool->setPosition(DesignPoint(kFormerRest.x, kFormerRest.y));
        CallHandIndication(17);
    }
    Sprite* sleeve = wafer.paperSleeve;
    if (DragTool::IsDragged(sleeve)) {
        sleeve->setTag(DragTool::kIdleTag);
        // Only the straight distance from the tap counts; a short swipe leaves the sleeve armed.
        if (sleeveTapPoint.distance(touchPoint) > kSwipeLength) rollSleeve();
    }
}

// Plays the rolling, then swaps the sleeve for the big cone on its stand. The sleeve is disarmed
// first, so another swipe cannot start the sequence again.
void View7_RoseIceCream::rollSleeve() {
    Sprite* sleeve = wafer.paperSleeve;
    Audio::getInstance()->playEffect("Candy Wrapper Sound Effect.mp3");
    DragTool::Disarm(sleeve);
    Animation* frames = Animation::createWithSpriteFiles(
        {"V7_ConeWrap_1.png", "V7_ConeWrap_2.png", "V7_ConeWrap_3.png", "V7_ConeWrap_4.png"}, 0.5f);
    // Four frames of 0.5 seconds take 2 seconds, and turning and growing take another 0.5. The
    // cone then appears with hint 19, and the stand can be tapped 0.5 seconds later, 3 seconds
    // after the swipe.
    sleeve->runAction(Sequence::create(
        Animate::create(frames), CallFunc::create([this, sleeve] {
            // Cuts the wrapper sound. It has to stand before successAt(), or the praise would be
            // silenced too.
            Audio::getInstance()->stopAllEffects();
            successAt(sleeve->getPosition());
        }),
        Spawn::create(ScaleTo::create(0.5f, 2), MoveTo::create(0.5f, DesignPoint(411, 508)), RotateBy::create(0.5f, -100)),
        CallFunc::create([this, sleeve] {
            sleeve->setVisible(false);
            // These parts were built hidden on the rose layer. The petals are not in the list
            // because they are hidden by opacity and come up one by one.
            for (Sprite* part : {rose.bigCone, rose.bigConeFront, rose.coneStand})
                if (part) part->setVisible(true);
            CallHandIndication(19);
        }),
        DelayTime::create(0.5f), CallFunc::create([this] { DragTool::Arm(rose.coneStand); })));
}

