// Level 5, groups 5 to 7: the mould greased with the spray or the brush, the batter poured from
// the jug into both halves, the bake, and five trims with the scissors in any order.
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

// Tool numbers as tool() takes them. The brush is 10, written out where greasing is attached, and
// the scissors are the last of the eleven.
constexpr int kSpray = 9;
constexpr int kScissors = 11;

FiniteTimeAction* LeaveBy(Node* node, Vec2 by) {
    return EaseBackIn::create(MoveTo::create(0.5f, node->getPosition() + by));
}

}  // namespace

// Chains the three machine stages: finished greasing brings the jug's group, the last pour arms
// the bake, and the baked cone's exit brings the scissors. Both grease layers are given to all
// three helpers and both batter layers to jug and baking, so a change to one stage's layers is
// seen by the next. The nodes must exist before this runs.
void View5_FishIceCream::attachCone() {
    greasing.Attach({tool(kSpray), sprayParticle, tool(10), butterOverlay, butterPiece, probe,
                     {greaseLayers[0], greaseLayers[1]}, background},
                    {.sprayHome = ToolHome(kSpray)});
    greasing.coatFinished = [this](Sprite* coat) { Tool_Complete_Particle(coat->getPosition()); };
    greasing.finished = [this] {
        tools.Release();
        ToolCome(6);
    };

    jug.Attach({batterJug, jugBatter, probe, {greaseLayers[0], greaseLayers[1]}, {batterLayers[0], batterLayers[1]}}, {});
    jug.filled = [this] { CallHandIndication(13); };
    jug.poured = [this](Sprite* batter) { Tool_Complete_Particle(batter->getPosition()); };
    // With one half still empty the jug stays and the pouring hint is shown again. After the last
    // pour jug and bowl leave together, and baking is armed only when the bowl's half-second exit
    // has ended.
    jug.back = [this](bool allPoured) {
        if (!allPoured) {
            CallHandIndication(12);
            return;
        }
        Audio::getInstance()->playEffect("Panel Entry.mp3");
        batterJug->runAction(LeaveBy(batterJug, {-1000, 0}));
        mixingBowl->runAction(Sequence::create(LeaveBy(mixingBowl, {800, 0}), CallFunc::create([this] {
                                                   CallHandIndication(14);
                                                   baking.Arm();
                                               })));
    };

    baking.Attach({coneMachine, machineSmoke, bakedConeInMachine,
                   {greaseLayers[0], greaseLayers[1], batterLayers[0], batterLayers[1]}},
                  {});
    // The baked cone's own position value, used as a layer point.
    baking.baked = [this](Vec2 point) { Tool_Complete_Particle(point); };
    baking.gone = [this] {
        currentTool = kScissors;
        ToolCome(7);
    };
}

// --- trimming ---------------------------------------------------------------------------------

void View5_FishIceCream::moveScissors() {
    Sprite* scissors = tool(kScissors);
    tools.Drag(touchPoint);
    int b = 0;
    // The loop stops at the first area met, so where two overlap the lower number wins. b counts
    // from 1, and 0 means that nothing was met and the drag simply goes on.
    for (int i = 1; i <= kCuts && !b; ++i)
        if (DragTool::Meets(scissors, cutAreas[static_cast<std::size_t>(i - 1)]->getBoundingBox())) b = i;
    if (!b) return;

    Sprite* area = cutAreas[static_cast<std::size_t>(b - 1)];
    const Vec2 at = area->getPosition();
    // Cuts 1 and 2 are made from the left with tilted scissors, the others from the lower right
    // without a tilt. For an area at (300, 200) that gives (250, 200) or (345, 170).
    scissors->setPosition(b <= 2 ? at + Vec2(-50, 0) : at + Vec2(45, -30));
    // A used area waits out of reach.
    area->setPosition(LevelFrame::kParkingPosition);
    scissors->setTag(DragTool::kIdleTag);
    // The scissors stay disarmed until cutDone has brought them home, so two cuts cannot overlap.
    DragTool::Disarm(scissors);
    tools.Release();
    scissors->runAction(RepeatForever::create(
        Animate::create(Animation::createWithSpriteFiles({"V5_Scieser_1.png", "V5_Scieser_2.png"}, 0.2f))));
    auto cutting = [this] {
        Audio::getInstance()->playEffect("Scissors.mp3", true);
        if (cutParticle) cutParticle->resetSystem();
    };
    // For the tilted cuts, sound and particles wait for the half-second turn.
    if (b <= 2)
        scissors->runAction(Sequence::create(RotateTo::create(0.5f, 65), CallFunc::create(cutting)));
    else
        cutting();
    // Counted at the start of the cut, so cutDone already sees this one included: on the fifth it
    // reads 5 and ends the trimming.
    ++cutCount;
    Sprite* part = cutParts[static_cast<std::size_t>(b - 1)];
    // The delay matches the tilt, so cutDone follows 0.5 + 2 = 2.5 seconds after the scissors
    // touch the area.
    part->runAction(
        Sequence::create(DelayTime::create(0.5f), FadeTo::create(2, 0), CallFunc::create([this, b] { cutDone(b); })));
}

void View5_FishIceCream::cutDone(int b) {
    Sprite* part = cutParts[static_cast<std::size_t>(b - 1)];
    part->setVisible(false);
    // The cutting sound loops and its id is not kept, so it is ended by stopping every effect.
    Audio::getInstance()->stopAllEffects();
    // The cone-space point taken to world space and used as a layer point, as the game always has.
    Tool_Complete_Particle(fullCone->convertToWorldSpace(part->getPosition()));
    Sprite* scissors = tool(kScissors);
    // This ends the endless blade animation and must come before the move home is started below,
    // or it would cancel that too.
    scissors->stopAllActions();
    if (cutParticle) cutParticle->stopSystem();
    scissors->setTexture("V5_Scieser_1.png");
    // Runs once the scissors are home, so after the last cut LeaveBy measures the exit from there.
    // Before that they are only armed again for the next area.
    auto next = [this, scissors] {
        if (cutCount < kCuts) {
            DragTool::Arm(scissors);
            return;
        }
        Audio::getInstance()->playEffect("Panel Entry.mp3");
        if (coneOutline) coneOutline->runAction(FadeTo::create(0.1f, 0));
        scissors->runAction(Sequence::create(LeaveBy(scissors, {1000, 0}), CallFunc::create([this] { ToolCome(8); })));
    };
    scissors->runAction(Sequence::create(
        Spawn::create(RotateTo::create(0.3f, 0), MoveTo::create(0.3f, ToolHome(kScissors))), CallFunc::create(next)));
}

void View5_FishIceCream::releaseScissors() {
    tools.Miss();
    // The tilt is undone here as a separate action beside the miss handling.
    if (Sprite* scissors = tool(kScissors)) scissors->runAction(RotateTo::create(0.3f, 0));
}
