// Level 5, groups 1 to 4: sugar with the spoon, two eggs, flour through the sifter, water,
// butter in four slices, salt, then mixing with the beater or the whisk until 160 counted moves.
#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level5_fishcone/View5_FishIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// Tested against the jug in dropWater. A release outside it makes that method return before it has
// changed anything, so the drag state is still intact.
constexpr Rect kWaterDrop{332, 414, 100, 40};
constexpr Rect kMixingArea{261, 333, 230, 80};
constexpr int kMixEnd = 160;
constexpr float kMixThrottle = 3;
// A tool number as tool() takes it, compared with touchedTool. Any other tool in the mixing code
// gets the second offset, the second sound and no frame animation.
constexpr int kBeater = 7;

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

// The target is fixed when this is called, from the node's position at that moment, not when the
// move starts. A node at x 400 sent by -800 ends at -400. Build it while the node stands at rest,
// or the exit is measured from a point on its way.
FiniteTimeAction* LeaveBy(Node* node, Vec2 by) {
    return EaseBackIn::create(MoveTo::create(0.5f, node->getPosition() + by));
}

}  // namespace

// Wires the sugar, flour, butter and mixer helpers to this scene's nodes, which must already exist
// because the current pointers are handed over here. Each helper reports back through callbacks,
// and those advance currentTool and arm or bring the next tool. Eggs, water and salt have no
// callbacks here; tapEggTray, dropWater and dropSalt carry the chain across those gaps. The sugar,
// water and salt pours share pourSoundId.
void View5_FishIceCream::attachBatter() {
    sugar.Attach({tool(1), jarParts[2], sugarSpoon, spoonSugar, bowlLayers[0], sugarParticle}, {}, &pourSoundId);
    sugar.spoonReady = [this] { CallHandIndication(2); };
    sugar.poured = [this] { successAtBowl(); };
    sugar.done = [this] {
        currentTool = 2;
        CallHandIndication(3);
        DragTool::Arm(tool(2));
    };

    flour.Attach({tool(3), flourBagParts[1], flourScoop, scoopFlour, scoopFlourParticle, sifter, sifterPowder,
                  flourParticle, bowlLayers[3]},
                 {});
    flour.scoopReady = [this] { CallHandIndication(5); };
    flour.scoopDone = [this] { successAtBowl(); };
    flour.sifterReady = [this] { CallHandIndication(6); };
    flour.sifted = [this] { successAtBowl(); };
    // Group 3 covers water, butter and salt: dropWater and sliceIn only arm the tool that follows,
    // and the next ToolCome is the one at the end of dropSalt.
    flour.done = [this] {
        currentTool = 4;
        ToolCome(3);
    };

    butter.Attach({tool(5), dishButter, butterLump, butterSlices, {bowlLayers[5], bowlLayers[6], bowlLayers[7], bowlLayers[8]},
                   background},
                  {});
    butter.lumpDropped = [this] { CallHandIndication(9); };
    butter.sliceIn = [this](bool last) { sliceIn(last); };

    MixerRules rules;
    rules.area = kMixingArea;
    rules.endCount = kMixEnd;
    rules.throttleSeconds = kMixThrottle;
    // Layer 3 is also the flour's layer, so the flour picture itself turns into the mixture. These
    // four pictures belong to counts 30 to 140; the fifth is set by onEnd when the count reaches
    // kMixEnd.
    rules.pictureLayer = bowlLayers[3];
    rules.pictures = {{30, "V5_Bowl_Mixure_1.png"}, {60, "V5_Bowl_Mixure_2.png"}, {100, "V5_Bowl_Mixure_3.png"},
                      {140, "V5_Bowl_Mixure_4.png"}};
    // The nine other layers fade as the mixture forms. Layer 3 is left out because it carries the
    // mixture pictures and would vanish with them.
    for (std::size_t i = 0; i < bowlLayers.size(); ++i)
        if (i != 3) rules.fadingLayers.push_back(bowlLayers[i]);
    rules.exitBy = {-800, 0};
    mixer.Attach(rules, background, probe);
    mixer.onCount = [this](int count, bool) { mixCount = count; };
    // Runs again and again during a long stir, so the beater's endless animation starts only when
    // the beater has no running action; otherwise copies would pile up. The mixture's two scalings
    // take 1.5 + 1.5 = 3 seconds, the same as kMixThrottle.
    mixer.onSound = [this] {
        if (touchedTool == kBeater) {
            Sprite* beater = tool(kBeater);
            if (beater && beater->getNumberOfRunningActions() == 0)
                beater->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFiles(
                    {"V4_Make_Cream_Use_Tool_6_1.png", "V4_Make_Cream_Use_Tool_6_2.png"}, 0.1f))));
            Audio::getInstance()->playEffect("spa_steam machine.mp3");
        } else {
            Audio::getInstance()->playEffect("spa_glitter.mp3");
        }
        if (Sprite* mixture = bowlLayers[3])
            mixture->runAction(Sequence::create(ScaleTo::create(1.5f, 0.95f), ScaleTo::create(1.5f, 1)));
    };
    // The particle is parked and the tool released before the bowl slides out. Group 5 comes only
    // from the end of that slide, so the old bowl has left its place by then.
    mixer.onEnd = [this] {
        successAtBowl();
        if (bowlLayers[3]) bowlLayers[3]->setTexture("V5_Bowl_Mixure_5.png");
        if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
        tools.Release();
        if (mixingBowl)
            mixingBowl->runAction(
                Sequence::create(LeaveBy(mixingBowl, {1000, 0}), CallFunc::create([this] { ToolCome(5); })));
    };
}

// --- eggs -------------------------------------------------------------------------------------

void View5_FishIceCream::tapEggTray() {
    Sprite* tray = tool(2);
    // No second tap may start while this egg is cracking; eggIn arms the tray again, and only
    // after the first egg.
    DragTool::Disarm(tray);
    PanelTools::PickSquash(tray);
    // eggNumber counts from 1, so egg 1 hides trayEggs[0] and egg 2 hides trayEggs[1]. After both
    // it stands at 3, and the check keeps the index inside the array.
    if (eggNumber >= 1 && eggNumber <= 2)
        if (Sprite* egg = trayEggs[static_cast<std::size_t>(eggNumber - 1)]) egg->setVisible(false);
    BatterChain::CrackEgg({this, crackedEgg, eggYolk}, [this] { eggIn(); });
}

// Called when the crack animation ends. The first egg shows layer 1 and gives the tray back to the
// player; the second shows layer 2, sends the tray away and moves on to the flour. The number
// rises only after the branch, which needs the egg that has just landed.
void View5_FishIceCream::eggIn() {
    successAtBowl();
    Sprite* tray = tool(2);
    if (eggNumber == 1) {
        if (bowlLayers[1]) bowlLayers[1]->setOpacity(255);
        CallHandIndication(3);
        DragTool::Arm(tray);
    } else {
        if (bowlLayers[2]) bowlLayers[2]->setOpacity(255);
        PanelEntrySound();
        if (tray) tray->runAction(LeaveBy(tray, {-500, 0}));
        currentTool = 3;
        ToolCome(2);
    }
    ++eggNumber;
}

// --- butter -----------------------------------------------------------------------------------

void View5_FishIceCream::sliceIn(bool last) {
    // Taken from the helper's own count rather than stepped here, so the two cannot drift apart: a
    // count of 2 gives 8.
    nextBowlLayer = 6 + butter.SlicesIn();
    // Until the last slice only the hint is renewed; currentTool stays at the butter.
    if (!last) {
        CallHandIndication(9);
        return;
    }
    successAtBowl();
    PanelEntrySound();
    if (Sprite* dish = tool(5)) dish->runAction(LeaveBy(dish, {-800, 0}));
    currentTool = 6;
    DragTool::Arm(tool(6));
    CallHandIndication(7);
}

// --- water and salt ---------------------------------------------------------------------------

void View5_FishIceCream::dropWater() {
    Sprite* jugTool = tool(4);
    if (!DragTool::Meets(jugTool, kWaterDrop)) return;
    // The jug leaves the player's drag before the pour begins, since both would otherwise move it.
    jugTool->setTag(DragTool::kIdleTag);
    DragTool::Disarm(jugTool);
    tools.Release();
    PourRules pour;
    pour.standPoint = DesignPoint(495, 599);
    pour.moveSeconds = 0.5f;
    pour.loopSound = "pour_water.mp3";
    pour.loopStop = PourRules::LoopStop::AllEffects;
    pour.layer = PourRules::Layer::Grow;
    // The jug's position is read here, before the pour moves it. The bowl's success comes from one
    // callback and the step to the butter from the next, so the butter is not armed by the success
    // itself.
    TiltingPour::Run({jugTool, waterParticle, bowlLayers[4]}, pour, jugTool->getPosition(), &pourSoundId,
                     {nullptr, [this] { successAtBowl(); },
                      [this] {
                          currentTool = 5;
                          DragTool::Arm(tool(5));
                          CallHandIndication(8);
                      }});
}

void View5_FishIceCream::dropSalt() {
    Sprite* shaker = tool(6);
    if (!DragTool::Meets(shaker, BatterChain::kBowlMouth)) return;
    toolDragged = false;
    shaker->setTag(DragTool::kIdleTag);
    DragTool::Disarm(shaker);
    tools.Release();
    // Layer 9 is the last of the ten bowl layers, so after the salt the bowl is complete and the
    // final callback brings the mixing tools.
    BatterChain::ShakeSalt({shaker, saltParticle, bowlLayers[9]}, {}, &pourSoundId, [this] { successAtBowl(); },
                           [this] {
                               currentTool = 7;
                               ToolCome(4);
                           });
}

// --- mixing -----------------------------------------------------------------------------------

void View5_FishIceCream::pickMixer(int n) {
    // moveMixer places the magic particle with offsets of its own, and the beater's differ by 20
    // in y, so a change here does not move the particle.
    mixer.SetTool(tool(n), n == kBeater ? Vec2(-75, -120) : Vec2(-50, -100));
}

void View5_FishIceCream::moveMixer() {
    const Mixer::Move move = mixer.Drag(touchPoint);
    if (move == Mixer::Move::Counted) {
        // A counted move can be the one that ends the mixing, and the particle must then stay
        // where onEnd parks it. With the beater, a touch at (400, 400) puts it at (325, 300).
        if (!mixer.Finished() && magicParticle)
            magicParticle->setPosition(touchPoint + (touchedTool == kBeater ? Vec2(-75, -100) : Vec2(-50, -100)));
        return;
    }
    // A move that is neither counted nor outside the area leaves animation and particle as they
    // are.
    if (move != Mixer::Move::Outside) return;
    if (touchedTool == kBeater) {
        Sprite* beater = tool(kBeater);
        // Stopping can leave either frame showing, so the first is set again. With no action left
        // running, onSound can restart the animation when stirring resumes.
        beater->stopAllActions();
        beater->setTexture("V4_Make_Cream_Use_Tool_6_1.png");
    }
    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
}

void View5_FishIceCream::releaseMixer() {
    // Home with its panel image, the beater's frames and every sound stopped; the count and the
    // faded layers stay, so a later drag goes on from there.
    tools.Miss();
}
