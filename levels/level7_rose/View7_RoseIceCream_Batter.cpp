// Groups 1 to 4: the batter in the mixing bowl, on the shared batter steps with level 7's
// values: sugar, two eggs, flour through the sifter, water, four butter slices, salt, and the
// mixing with the beater or the whisk.
#include <array>
#include <vector>

#include "common/BatterChain.h"
#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/TiltingPour.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level7_rose/View7_Layout.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;
using namespace View7Layout;

namespace {
// Spans x 332 to 432 and y 414 to 454. The water jug pours as soon as it meets this rectangle
// during a drag, without waiting for the finger to lift.
const Rect kWaterDrop{332, 414, 100, 40};
const Rect kMixingArea{261, 333, 230, 80};
// The last picture in the mixing list comes at 140, so the fourth one stays for 20 more counts
// before mixed() puts up the fifth.
constexpr int kMixEnd = 160;
// Level 7 throttles the mixing sound and the bowl's pulse more tightly than level 5.
constexpr float kMixThrottle = 2;
// Seconds for each half of the pulse: shrinking and growing back take 2 seconds together, which
// equals kMixThrottle. Change the two values together, or pulses started at that spacing will
// overlap.
constexpr float kBowlPulse = 1;
}  // namespace

// Fills in the shared steps and ties them into one chain: the closing callback of each step sets
// currentTool and arms or brings in the next tool. The sprites are read from batter here, so they
// have to be built before this runs.
void View7_RoseIceCream::attachBatter() {
    // The index decides the ingredient: 1 is sugar, 2 and 3 the eggs, kFlourLayer the flour, 5 the
    // water, 6 to 9 the butter slices and 10 the salt. The other methods rely on the same
    // numbering.
    Sprite** layers = batter.bowlLayers;
    sugar.Attach({PanelTool(SugarJar), batter.jarParts[3], batter.sugarSpoon, batter.spoonSugar, layers[1],
                  batter.sugarParticle},
                 {}, &pourSoundId);
    sugar.spoonReady = [this] { CallHandIndication(2); };
    sugar.poured = [this] { successAt(PositionOf(batter.mixingBowl)); };
    sugar.done = [this] {
        currentTool = EggTray;
        CallHandIndication(3);
        DragTool::Arm(PanelTool(EggTray));
    };

    flour.Attach({PanelTool(FlourBag), batter.flourBagParts[2], batter.flourScoop, batter.scoopFlour,
                  batter.scoopFlourParticle, batter.sifter, batter.sifterPowder, batter.flourParticle,
                  layers[kFlourLayer]},
                 {});
    flour.scoopReady = [this] { CallHandIndication(5); };
    flour.scoopDone = [this] { successAt(PositionOf(batter.mixingBowl)); };
    flour.sifterReady = [this] { CallHandIndication(6); };
    flour.sifted = [this] { successAt(PositionOf(batter.mixingBowl)); };
    // The jug is brought in through ToolCome(3), unlike the egg tray after the sugar, which is
    // armed directly.
    flour.done = [this] {
        currentTool = WaterJug;
        ToolCome(3);
    };

    BatterChain::ButterParts parts;
    parts.dish = PanelTool(ButterDish);
    parts.dishButter = batter.dishButter;
    parts.lump = batter.butterLump;
    // The step counts slices from 0 while batter.butterSlices starts at 1. For k = 2 the step gets
    // butterSlices[3] and bowl layer 8.
    for (int k = 0; k < 4; ++k) {
        parts.slices[static_cast<std::size_t>(k)] = batter.butterSlices[k + 1];
        parts.bowlLayers[static_cast<std::size_t>(k)] = layers[6 + k];
    }
    parts.busyGuard = background;
    BatterChain::ButterRules butterRules;
    butterRules.sliceSound = "main panel tap.mp3";  // the tap sound, where level 5 plays the panel entry
    butter.Attach(parts, butterRules);
    butter.lumpDropped = [this] { CallHandIndication(9); };
    butter.sliceIn = [this](bool last) {
        // Butter layers begin at 6, so a SlicesIn() of 2 gives layer 8.
        nextBowlLayer = 6 + butter.SlicesIn();
        if (!last) {
            CallHandIndication(9);
            return;
        }
        // Only the last slice gets this far. The dish slides out to the left while the salt shaker
        // is armed at once, without waiting for that half second to end.
        successAt(PositionOf(batter.mixingBowl));
        Audio::getInstance()->playEffect("Panel Entry.mp3");
        if (Sprite* dish = PanelTool(ButterDish))
            dish->runAction(EaseBackIn::create(MoveTo::create(0.5f, dish->getPosition() - Vec2(800, 0))));
        currentTool = SaltShaker;
        DragTool::Arm(PanelTool(SaltShaker));
        CallHandIndication(7);
    };

    MixerRules mixing;
    mixing.area = kMixingArea;
    mixing.endCount = kMixEnd;
    mixing.throttleSeconds = kMixThrottle;
    mixing.pictureLayer = layers[kFlourLayer];
    mixing.pictures = {{30, "V5_Bowl_Mixure_1.png"},
                       {60, "V5_Bowl_Mixure_2.png"},
                       {100, "V5_Bowl_Mixure_3.png"},
                       {140, "V5_Bowl_Mixure_4.png"}};
    // The flour layer carries the mixing pictures, so it must stay out of the fading list; the
    // other nine layers fade away over it.
    for (int k = 1; k <= 10; ++k)
        if (k != kFlourLayer) mixing.fadingLayers.push_back(layers[k]);
    mixing.exitBy = {-800, 0};
    mixer.Attach(mixing, background, probe);
    mixer.onCount = [this](int, bool) { mixerCounted(); };
    mixer.onSound = [this] { mixerSound(); };
    mixer.onEnd = [this] { mixed(); };
}

// The touch is offered to all four pickers in turn with no early return, and the hint goes away
// when one of them reports that it took the touch.
void View7_RoseIceCream::batterTouchBegan() {
    if (sugar.PickSpoon(touchPoint)) HideIndication();
    if (flour.PickScoop(touchPoint)) HideIndication();
    if (flour.TapSifter(touchPoint)) HideIndication();
    if (butter.TapSlice(touchPoint)) HideIndication();
}

// Handles the tools that react to being picked. The water jug and the salt shaker fall through to
// default because they act during the drag, in batterToolMoved().
void View7_RoseIceCream::batterToolPicked(int n) {
    switch (n) {
        case SugarJar: sugar.TapJar(); break;
        case EggTray: {
            Sprite* tray = PanelTool(EggTray);
            // Disarmed while the egg is cracking, so the tray is not ready for another pick in the
            // meantime. eggIn() arms it again after the first egg only.
            DragTool::Disarm(tray);
            PanelTools::PickSquash(tray);
            // The range test guards the index into trayEggs. eggNumber moves on only in eggIn(),
            // so the egg hidden here and the layer shown there belong to the same number.
            if (eggNumber >= 1 && eggNumber <= 2 && batter.trayEggs[eggNumber]) batter.trayEggs[eggNumber]->setVisible(false);
            BatterChain::CrackEgg({this, batter.crackedEgg, batter.eggYolk}, [this] { eggIn(); });
            break;
        }
        case FlourBag: flour.TapBag(); break;
        case ButterDish: butter.PickDish(touchPoint); break;
        default: break;
    }
}

// Runs when a cracked egg has reached the bowl. Number 1 shows layer 2 and arms the tray for
// another egg; otherwise layer 3 is shown, the tray leaves and the flour bag comes.
void View7_RoseIceCream::eggIn() {
    successAt(PositionOf(batter.mixingBowl));
    Sprite* tray = PanelTool(EggTray);
    if (eggNumber == 1) {
        if (batter.bowlLayers[2]) batter.bowlLayers[2]->setOpacity(255);
        CallHandIndication(3);
        DragTool::Arm(tray);
    } else {
        if (batter.bowlLayers[3]) batter.bowlLayers[3]->setOpacity(255);
        Audio::getInstance()->playEffect("Panel Entry.mp3");
        if (tray) tray->runAction(EaseBackIn::create(MoveTo::create(0.5f, tray->getPosition() - Vec2(500, 0))));
        currentTool = FlourBag;
        ToolCome(2);
    }
    // Counted up last, because the branch above needs the number of the egg that has just landed.
    ++eggNumber;
}

void View7_RoseIceCream::spoonAndScoopMoved() {
    sugar.DragSpoon(touchPoint);
    flour.DragScoop(touchPoint);
}

void View7_RoseIceCream::spoonAndScoopEnded() {
    if (sugar.ReleaseSpoon()) CallHandIndication(2);
    if (flour.ReleaseScoop()) CallHandIndication(5);
}

void View7_RoseIceCream::butterLumpMoved() { butter.DragLump(touchPoint); }

void View7_RoseIceCream::butterLumpEnded() {
    if (butter.ReleaseLump()) CallHandIndication(8);
}

// Called while a tool is dragged. The beater and the whisk go to the mixer alone and never reach
// panel.Drag(); the other tools follow the panel's drag and are then tested against their target.
void View7_RoseIceCream::batterToolMoved(int n) {
    Sprite* tool = PanelTool(n);
    if (n == Beater || n == Whisk) {
        if (mixer.Drag(touchPoint) == Mixer::Move::Outside) mixerOutside();
        return;
    }
    panel.Drag(touchPoint);
    if (n == WaterJug && DragTool::Meets(tool, kWaterDrop)) {
        // The drag is ended before the pour begins, so that the finger and the pour do not both
        // move the jug.
        panel.Release();
        tool->setTag(DragTool::kIdleTag);
        DragTool::Disarm(tool);
        PourRules pour;
        pour.standPoint = DesignPoint(495, 599);
        pour.moveSeconds = 0.5f;
        pour.pourSeconds = 4;
        pour.loopSound = "pour_water.mp3";
        pour.loopStop = PourRules::LoopStop::AllEffects;
        pour.layer = PourRules::Layer::Grow;
        // The start position is read after panel.Release(), so it is where the jug stands at that
        // moment. Of the three callbacks the first is left empty, the second gives the praise and
        // the third opens the butter step.
        TiltingPour::Run({tool, batter.waterParticle, batter.bowlLayers[5]}, pour, tool->getPosition(), nullptr,
                         {{},
                          [this] { successAt(PositionOf(batter.mixingBowl)); },
                          [this] {
                              currentTool = ButterDish;
                              DragTool::Arm(PanelTool(ButterDish));
                              CallHandIndication(8);
                          }});
    } else if (n == SaltShaker && DragTool::Meets(tool, BatterChain::kBowlMouth)) {
        panel.Release();
        toolDragged = false;
        tool->setTag(DragTool::kIdleTag);
        DragTool::Disarm(tool);
        BatterChain::ShakeSalt({tool, batter.saltParticle, batter.bowlLayers[10]}, {}, &pourSoundId,
                               [this] { successAt(PositionOf(batter.mixingBowl)); },
                               [this] {
                                   currentTool = Beater;
                                   ToolCome(4);
                               });
    }
}

// Keeps the sparkle at the tool's working end, below and left of the finger. A touch at (400, 500)
// puts it at (325, 400) for the beater and at (350, 400) for the whisk.
void View7_RoseIceCream::mixerCounted() {
    const Vec2 sparkle = touchPoint + (touchedTool == Beater ? Vec2(-75, -100) : Vec2(-50, -100));
    if (magicParticle) magicParticle->setPosition(sparkle);
}

void View7_RoseIceCream::mixerSound() {
    Sprite* beater = PanelTool(Beater);
    // The frames start only on a beater with no running action, so repeated calls do not stack
    // endless animations on it.
    if (touchedTool == Beater && beater && beater->getNumberOfRunningActions() == 0) {
        Action* frames = RepeatForever::create(Animate::create(Animation::createWithSpriteFiles(
            {"V4_Make_Cream_Use_Tool_6_1.png", "V4_Make_Cream_Use_Tool_6_2.png"}, 0.1f)));
        // mixerOutside() finds the animation by this tag and can stop it without touching the
        // beater's other actions.
        frames->setTag(kBeaterFramesTag);
        beater->runAction(frames);
    }
    Audio::getInstance()->playEffect(touchedTool == Beater ? "spa_steam machine.mp3" : "spa_glitter.mp3");
    if (Sprite* flourLayer = batter.bowlLayers[kFlourLayer])
        flourLayer->runAction(Sequence::create(ScaleTo::create(kBowlPulse, 0.95f), ScaleTo::create(kBowlPulse, 1)));
}

// Off the bowl only the beater's whirring stops; the whisk has none, and a leaving beater must
// keep moving.
void View7_RoseIceCream::mixerOutside() {
    if (touchedTool == Beater) {
        if (Sprite* beater = PanelTool(Beater)) {
            beater->stopActionByTag(kBeaterFramesTag);
            // Back to the first frame, since the animation may have been stopped on the second
            // one.
            beater->setTexture("V4_Make_Cream_Use_Tool_6_1.png");
        }
    }
    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
}

void View7_RoseIceCream::mixed() {
    panel.Release();
    // Every sound is cut before the praise, a mixing sound or an earlier praise too.
    Audio::getInstance()->stopAllEffects();
    // Has to come after stopAllEffects(), which would otherwise cut this praise as well.
    successAt(PositionOf(batter.mixingBowl));
    if (batter.bowlLayers[kFlourLayer]) batter.bowlLayers[kFlourLayer]->setTexture("V5_Bowl_Mixure_5.png");
    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
    // The cone machine step is called in only after the bowl has left to the right.
    if (Sprite* bowl = batter.mixingBowl)
        bowl->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, bowl->getPosition() + Vec2(1000, 0))),
                                         CallFunc::create([this] { ToolCome(5); })));
}
