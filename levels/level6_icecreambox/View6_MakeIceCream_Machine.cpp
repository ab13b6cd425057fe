// Group 4 of level 6: the ice-cream machine slides in and is assembled from five parts, the
// small bowl pours the mix into it, three cups of chocolate are emptied by two taps each, and
// the switch runs it for 12 s.
#include <cstdio>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level6_icecreambox/View6_Layout.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View6Layout;
using LayoutTable::In;
using LayoutTable::Row;

namespace {

// Indexed by part number minus one, like the part and tool pictures. The loops in buildMachineArea
// run to kMachineParts, so this table needs at least that many entries.
constexpr Vec2 kPartPlaces[5] = {{366, 413}, {364, 517}, {364, 552}, {366, 555}, {362, 576}};
// Parts are built at opacity 0, so this half-strength value is also what first makes a waiting
// part show.
constexpr uint8_t kBlinkOpacity = 150;
constexpr float kRunSeconds = 12;
// Three cream pictures share the run: 12 / 3 = 4 s for each. The divisor has to follow the number
// of frames listed in tapSwitch.
constexpr float kCreamFrameSeconds = kRunSeconds / 3;

// The pattern must hold exactly one %d. A name longer than 95 characters would be cut short by
// snprintf rather than overrun the buffer.
std::string Numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The blink of the part to fix next: grey and back, for as long as it waits.
void Blink(Sprite* part) {
    if (!part) return;
    part->setOpacity(kBlinkOpacity);
    // One grey-and-back round takes 1 s and repeats with no end of its own; Settle is what stops
    // it.
    part->runAction(RepeatForever::create(
        Sequence::create(TintTo::create(0.5f, 150, 150, 150), TintTo::create(0.5f, 255, 255, 255))));
}

// A fixed piece stops blinking where the tint stood, so it is set back to white with it.
void Settle(Sprite* piece) {
    if (!piece) return;
    // The blink has to stop before the colour is set, or its next step would tint the piece again.
    piece->stopAllActions();
    piece->setOpacity(255);
    piece->setColor(Color3B(255, 255, 255));
}

}  // namespace

// Builds the machine on a layer of its own, 1500 to the right, so that body, parts, switch and
// tools travel and shake as one. Everything placed here is in that layer's coordinates, which is
// why touches on it go through machinePoint.
void View6_MakeIceCream::buildMachineArea() {
    machine.machineLayer = Layer::create();
    if (!machine.machineLayer) return;
    machine.machineLayer->setPosition(Vec2(1500, 0));
    addChild(machine.machineLayer);
    // The rows are handed c_str() pointers into these strings, so the strings live in arrays that
    // outlast the Build call at the end.
    std::string partImages[kMachineParts], toolImages[kMachineParts];
    for (int k = 0; k < kMachineParts; ++k) {
        partImages[k] = Numbered("V6_Michine_Part_%d.png", k + 1);
        toolImages[k] = Numbered("V6_Machine_PanelTool_%d.png", k + 1);
    }
    // clang-format off
    std::vector<Row> rows = {{.file = "V6_Use_Michine_1.png", .sprite = &machine.bodyBack, .at = kMachineBody}};
    // The fifth part (k == 4) gets z 2 where the others get 0, so it is drawn above them. All five
    // stay invisible at opacity 0 until Blink reaches them.
    for (int k = 0; k < kMachineParts; ++k)
        rows.push_back({.file = partImages[k].c_str(), .sprite = &machine.machineParts[k], .at = kPartPlaces[k], .z = k == 4 ? 2 : 0, .opacity = 0});
    const Row rest[] = {
        {.file = "V6_Machine_Cream_1.png", .sprite = &machine.machineCream, .at = {368, 646}, .visible = false},
        {.file = "V6_Machine_Chocolate_1.png", .sprite = &machine.chocolateLayers[0], .at = {372, 649}, .visible = false},
        {.file = "V6_Machine_Chocolate_2.png", .sprite = &machine.chocolateLayers[1], .at = {372, 649}, .visible = false},
        {.file = "V6_Michine_Part_4_1.png", .sprite = &machine.part4Extra, .parent = &machine.machineParts[3], .place = In::Parent, .at = {118, 142}, .z = -1, .opacity = 0},
        {.file = "V6_Use_Michine_2.png", .sprite = &machine.bodyFront, .at = kMachineBody},
        {.file = "V6_Machine_Off.png", .sprite = &machine.machineSwitch, .at = {370, 385}, .opacity = DragTool::kUsed},
    };
    // These rows go in behind the parts because the extra piece of part 4 is a child of
    // machineParts[3], which the fourth part's own row fills. That piece has its own opacity, so
    // it is blinked and settled separately from its parent.
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    for (int k = 0; k < kMachineParts; ++k)
        rows.push_back({.file = toolImages[k].c_str(), .sprite = &machine.machineTools[k], .at = kMachineToolHomes[k]});
    // clang-format on
    LayoutTable::Build(machine.machineLayer, rows);
}

// Builds the bowl, plate and cups on the view itself, not on the machine layer, so their boxes can
// be compared with touchPoint directly. They wait to the right of their homes, the bowl by 700 and
// the plate and cups by 500, until fixPart and pourSmallBowl bring them in.
void View6_MakeIceCream::buildChocolate() {
    // clang-format off
    std::vector<Row> rows = {
        {.file = "V6_Small_Bowl_Back.png", .sprite = &choc.smallBowl, .at = kSmallBowlHome + Vec2(700, 0), .opacity = DragTool::kUsed},
        {.file = "V6_Small_Bowl_Cream.png", .sprite = &choc.smallBowlCream, .parent = &choc.smallBowl, .place = In::ParentCentre},
        {.file = "V6_Small_Bowl_Frount.png", .sprite = &choc.smallBowlFront, .parent = &choc.smallBowl, .place = In::ParentCentre},
        {.file = "V6_Choco_Plate.png", .sprite = &choc.chocolatePlate, .at = kPlateHome + Vec2(500, 0)},
    };
    // The cups start as used and are armed at the end of pourSmallBowl, once they and the plate
    // have arrived.
    for (int k = 0; k < kCups; ++k)
        rows.push_back({.file = "V6_Cup_Choco_1.png", .sprite = &choc.chocolateCups[k], .at = kCupHomes[k] + Vec2(500, 0), .opacity = DragTool::kUsed});
    // One pouring cup stands in for whichever cup was dropped. It waits at its final place with
    // opacity 0 and is reset there after each pour.
    rows.push_back({.file = "V6_Cup_Choco_1.png", .sprite = &choc.pouringCup, .at = kPouringCupPlace, .opacity = 0});
    rows.push_back({.file = "MachineMixStarParticle.plist", .particle = &choc.starParticle, .at = {362, 666}, .z = 50});
    // clang-format on
    LayoutTable::Build(this, rows);
}

// Turns the touch from the view's space into the machine layer's by way of world space. With the
// layer shifted to x = -5, for instance, a touch at (370, 385) becomes (375, 385), so hits stay
// right wherever the layer stands. Without a layer the touch is returned unchanged.
Vec2 View6_MakeIceCream::machinePoint() const {
    if (!machine.machineLayer) return touchPoint;
    return machine.machineLayer->convertToNodeSpace(convertToWorldSpace(touchPoint));
}

// --- the assembly ---------------------------------------------------------------------------------

void View6_MakeIceCream::EffectMachineTool() {
    // nextPart counts from 1 and reaches kMachineParts + 1 when the assembly is complete; there is
    // nothing to blink then.
    if (nextPart < 1 || nextPart > kMachineParts) return;
    Blink(machine.machineParts[nextPart - 1]);
    if (nextPart == 4) Blink(machine.part4Extra);
}

// Takes the first armed tool under the touch, so where two boxes overlap the lower number wins. A
// tool may be picked out of turn; machineToolMoved decides whether it fits.
void View6_MakeIceCream::pickMachineTool() {
    const Vec2 point = machinePoint();
    for (int i = 1; i <= kMachineParts; ++i) {
        Sprite* tool = machine.machineTools[i - 1];
        if (!DragTool::IsArmed(tool) || !tool->getBoundingBox().containsPoint(point)) continue;
        TapSound();
        // The number is kept 1-based so that it can be compared with nextPart.
        touchedMachineTool = i;
        machineToolDragged = true;
        tool->setTag(DragTool::kDraggedTag);
        return;
    }
}

// Moves the held tool and fixes the waiting part when the right tool meets it. Flag, number and
// tag must all agree before anything moves.
void View6_MakeIceCream::machineToolMoved() {
    if (!machineToolDragged || touchedMachineTool < 1 || touchedMachineTool > kMachineParts) return;
    Sprite* tool = machine.machineTools[touchedMachineTool - 1];
    if (!DragTool::IsDragged(tool)) return;
    tool->setPosition(touchPoint);
    // A wrong tool still follows the finger but has no effect: with nextPart at 3, tool 5 can be
    // dragged right across the parts and fixes none of them.
    if (nextPart > kMachineParts || touchedMachineTool != nextPart) return;
    Sprite* part = machine.machineParts[nextPart - 1];
    if (!part || !DragTool::Meets(tool, part->getBoundingBox())) return;
    // The tag goes back to idle before the part is fixed, so further moves of the same touch stop
    // at the IsDragged check and cannot fix the next part too.
    tool->setTag(DragTool::kIdleTag);
    tool->setOpacity(0);
    fixPart(nextPart);
}

// Advances the assembly first and finishes the old part second. For k = 4, nextPart becomes 5,
// part 5 starts to blink, and then part 4 and its extra piece are settled. k is passed by value,
// so raising nextPart does not change it.
void View6_MakeIceCream::fixPart(int k) {
    ++nextPart;
    if (nextPart <= kMachineParts) {
        EffectMachineTool();
    } else {
        Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
        // After the last part the small bowl slides in. It is armed in the closing callback, so it
        // cannot be grabbed while it is still moving.
        if (choc.smallBowl)
            choc.smallBowl->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, kSmallBowlHome)),
                                                       CallFunc::create([this] {
                                                           arm(choc.smallBowl);
                                                           CallHandIndication(8);
                                                       })));
    }
    // From here on the part just fixed, k, not the one that now blinks.
    if (k == 4) Settle(machine.part4Extra);
    Sprite* part = machine.machineParts[k - 1];
    if (!part) return;
    // Settle stops every action on the part, so it must come before the pop below, which it would
    // otherwise cancel.
    Settle(part);
    part->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.3f, 1.1f)), ScaleTo::create(0.2f, 1.0f)));
    successAt(part->getPosition());
}

// --- the small bowl -------------------------------------------------------------------------------

void View6_MakeIceCream::smallBowlBegan() {
    // A bowl that is already held is refused, so a second touch does not repeat the sound or the
    // pick.
    Sprite* bowl = choc.smallBowl;
    if (!DragTool::IsArmed(bowl) || DragTool::IsDragged(bowl) || !bowl->getBoundingBox().containsPoint(touchPoint))
        return;
    TapSound();
    hideHint();
    bowl->setTag(DragTool::kDraggedTag);
}

void View6_MakeIceCream::smallBowlMoved() {
    Sprite* bowl = choc.smallBowl;
    if (!DragTool::IsDragged(bowl)) return;
    bowl->setPosition(touchPoint);
    if (DragTool::Drop(bowl, kSmallBowlDrop)) pourSmallBowl();
}

// Runs the pour as one timeline on the bowl: 0.5 s tilt, 0.5 s wait, 0.5 s back upright and 0.5 s
// out to the right, so the cups start to arrive after 2 s. The two turns, -90 and 90, cancel out.
void View6_MakeIceCream::pourSmallBowl() {
    Sprite* bowl = choc.smallBowl;
    bowl->setPosition(Vec2(460, 850));
    auto entrySound = [] { Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3"); };
    bowl->runAction(Sequence::create(
        RotateBy::create(0.5f, -90), CallFunc::create([this] {
            if (!choc.smallBowlCream) return;
            // The mix is a child of the bowl, which is turned by -90 at this moment, so (-80, 50)
            // shows in the view as (-50, -80), down and to the left. Its 0.3 s fit inside the
            // bowl's 0.5 s wait, so the mix is gone before the bowl turns back.
            choc.smallBowlCream->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(-80, 50)), CallFunc::create([this] {
                                                                choc.smallBowlCream->setVisible(false);
                                                                if (Sprite* cream = machine.machineCream) {
                                                                    // Scale 0 is set before the cream becomes visible,
                                                                    // so it grows into view instead of flashing at full
                                                                    // size.
                                                                    cream->setScale(0);
                                                                    cream->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)));
                                                                    cream->setVisible(true);
                                                                }
                                                                successAt(kMachineBody);
                                                            })));
        }),
        DelayTime::create(0.5f), RotateBy::create(0.5f, 90), CallFunc::create(entrySound),
        EaseBackIn::create(MoveTo::create(0.5f, Vec2(1260, 850))), CallFunc::create([this, entrySound] {
            entrySound();
            // Cups and plate travel for the same 0.5 s, so the plate's closing callback can arm
            // the cups knowing that they stand at their homes.
            for (int k = 0; k < kCups; ++k)
                if (Sprite* cup = choc.chocolateCups[k]) cup->runAction(EaseBackOut::create(MoveTo::create(0.5f, kCupHomes[k])));
            if (!choc.chocolatePlate) return;
            choc.chocolatePlate->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, kPlateHome)),
                                                            CallFunc::create([this] {
                                                                for (Sprite* cup : choc.chocolateCups) arm(cup);
                                                                CallHandIndication(9);
                                                            })));
        })));
}

// --- the chocolate cups ---------------------------------------------------------------------------

void View6_MakeIceCream::cupBegan() {
    // The plate acts as the gate for the cups: cupMoved disarms it when a cup is dropped and
    // cupWaitEnded arms it again, so no second cup can be taken while one is being poured.
    if (!DragTool::IsArmed(choc.chocolatePlate) || cupDragged) return;
    for (int k = 1; k <= kCups; ++k) {
        Sprite* cup = choc.chocolateCups[k - 1];
        if (!DragTool::IsArmed(cup) || !cup->getBoundingBox().containsPoint(touchPoint)) continue;
        TapSound();
        hideHint();
        touchedCup = k;
        cupDragged = true;
        cup->setTag(DragTool::kDraggedTag);
        return;
    }
}

void View6_MakeIceCream::cupMoved() {
    if (!cupDragged || touchedCup < 1 || touchedCup > kCups) return;
    Sprite* cup = choc.chocolateCups[touchedCup - 1];
    if (!DragTool::IsDragged(cup)) return;
    cup->setPosition(touchPoint);
    // Once it meets the drop area the dragged cup is parked and hidden, and the pouring cup takes
    // over at its fixed place.
    if (!DragTool::Meets(cup, kCupDrop)) return;
    cupDragged = false;
    cup->setTag(DragTool::kIdleTag);
    cup->setPosition(LevelFrame::kParkingPosition);
    cup->setOpacity(0);
    CallHandIndication(10);
    arm(choc.pouringCup);
    DragTool::Disarm(choc.chocolatePlate);
}

void View6_MakeIceCream::tapPouringCup() {
    Sprite* cup = choc.pouringCup;
    if (!DragTool::IsArmed(cup) || !cup->getBoundingBox().containsPoint(touchPoint)) return;
    hideHint();
    Audio::getInstance()->playEffect("eat_cake.mp3");
    // The count doubles as the picture number. Starting from 1, the first tap shows picture 2 and
    // the second picture 3, which cupWaitEnded takes as empty.
    ++cupTapCount;
    cup->setTexture(Numbered("V6_Cup_Choco_%d.png", cupTapCount));
    // Disarmed for the 0.3 s wait, so that fast taps cannot push the count past 3, which
    // cupWaitEnded tests for exactly.
    DragTool::Disarm(cup);
    cup->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { cupWaitEnded(); })));
}

// Ends the wait after a tap. Below 3 the cup is armed for another tap; at 3 it is emptied, and
// either the plate opens for the next cup or the switch is made ready.
void View6_MakeIceCream::cupWaitEnded() {
    Sprite* cup = choc.pouringCup;
    if (cupTapCount != 3) {
        CallHandIndication(10);
        arm(cup);
        return;
    }
    // Back to 1 because the next cup starts with picture 1.
    cupTapCount = 1;
    ++cupsPoured;
    const bool last = cupsPoured == kCups;
    cup->runAction(Sequence::create(MoveTo::create(0.3f, Vec2(354, 655)), CallFunc::create([this, last] {
                                        Sprite* first = machine.chocolateLayers[0];
                                        // The first cup shows layer 0 and the second finds it
                                        // visible and shows layer 1. A third cup picks layer 1
                                        // again, which changes nothing, as there are two layers
                                        // for three cups.
                                        Sprite* layer = first && first->isVisible() ? machine.chocolateLayers[1] : first;
                                        if (layer) layer->setVisible(true);
                                        Sprite* poured = choc.pouringCup;
                                        poured->setOpacity(0);
                                        poured->setTexture("V6_Cup_Choco_1.png");
                                        poured->setPosition(kPouringCupPlace);
                                        // The plate takes the next cup only now: a cup dropped
                                        // during the move would arm the pouring cup, and this
                                        // end would hide it again with nothing left to tap.
                                        if (last) return;
                                        CallHandIndication(9);
                                        arm(choc.chocolatePlate);
                                    })));
    successAt(Vec2(353, 639));
    if (!last) return;
    Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
    Sprite* plate = choc.chocolatePlate;
    // The plate leaves while the last cup is still moving. The cup needs 0.3 s and the plate 0.5
    // s, so the switch is armed after the chocolate is in.
    plate->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, plate->getPosition() + Vec2(500, 0))),
                                      CallFunc::create([this] {
                                          arm(machine.machineSwitch);
                                          CallHandIndication(11);
                                      })));
}

// --- the run --------------------------------------------------------------------------------------

void View6_MakeIceCream::tapSwitch() {
    Sprite* button = machine.machineSwitch;
    // The switch is a child of the machine layer, so the touch is converted first.
    if (!DragTool::IsArmed(button) || !button->getBoundingBox().containsPoint(machinePoint())) return;
    hideHint();
    TapSound();
    DragTool::Disarm(button);
    if (machineStarted) return;
    // The sound loops until stopAllEffects in machineRunEnded.
    Audio::getInstance()->playEffect("machine.mp3", true);
    // Each round of the shake lasts 0.2 s and returns to its start, so the layer does not drift
    // during the run.
    machine.machineLayer->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(0.1f, Vec2(-5, 0)), MoveBy::create(0.1f, Vec2(5, 0)))));
    if (choc.starParticle) choc.starParticle->resetSystem();
    machineStarted = true;
    button->setTexture("V6_Machine_On.png");
    for (Sprite* layer : machine.chocolateLayers)
        if (layer) layer->runAction(FadeTo::create(3.0f, 0));
    Animation* frames = Animation::createWithSpriteFiles(
        {"V6_Machine_Cream_1.png", "V6_Machine_Cream_2.png", "V6_Machine_Cream_3.png"}, kCreamFrameSeconds);
    // The cream's animation is the clock of the run: three frames of 4 s, then machineRunEnded.
    // The chocolate layers have faded out after the first 3 s.
    if (machine.machineCream && frames)
        machine.machineCream->runAction(
            Sequence::create(Animate::create(frames), CallFunc::create([this] { machineRunEnded(); })));
}

void View6_MakeIceCream::machineRunEnded() {
    Layer* layer = machine.machineLayer;
    // The endless shake has to stop before the exit below, or both would move the layer at once.
    layer->stopAllActions();
    if (choc.starParticle) choc.starParticle->stopSystem();
    machine.machineSwitch->setTexture("V6_Machine_Off.png");
    // Ends the looping machine sound, and comes before successAt so that no sound started by the
    // feedback is cut off.
    Audio::getInstance()->stopAllEffects();
    successAt(kMachineBody);
    // The target is taken from where the shake stopped, 800 to the left of it. The next stage is
    // called when the layer has gone.
    layer->runAction(Sequence::create(DelayTime::create(1.0f),
                                      CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
                                      EaseBackIn::create(MoveTo::create(0.5f, layer->getPosition() - Vec2(800, 0))),
                                      CallFunc::create([this] { ToolCome(5); })));
}
