// Phase 1 of level 1: milk and heavy milk poured into the wok, chocolate powder carried over
// with a spoon, the stove lit with a tap on its knob, and the wok stirred until the bar fills.
#include "common/DragTool.h"
#include "common/HintHand.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level1_kulfi/View1_Layout.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View1Layout;

namespace {

// Drop rectangles, raw numbers in the layer's space.
constexpr Rect kWokMouth{345, 622, 50, 30};    // the bottles pour here
// Which of these two areas counts depends on spoonEmpty: an empty spoon can be dropped only here,
// a full one only at the wok.
constexpr Rect kPowderBowl{559, 819, 50, 30};  // the empty spoon fills here
constexpr Rect kWokForPowder{322, 626, 70, 30};
// Dragged bottles hang above the finger, the powder spoon to its left.
constexpr Vec2 kBottleGrip{0, 30};
constexpr Vec2 kSpoonGrip{-40, 0};
constexpr Vec2 kExitPoint{1359, 812};

// Index 0 and 1 are the layers of steps 1 and 2, index 2 is the powder and index 3 the ready
// chocolate. The stirring relies on this order: it raises the last and fades the first three.
constexpr const char* kWokLayerImages[4] = {"V1_Candy_Kadai_Milk.png", "V1_Candy_Kadai_HeavyMilk.png",
                                            "V1_Candy_Spoon_ChocoPowder.png", "V1_Candy_Kadai_Chocolate_Ready.png"};
constexpr const char* kToolImages[3] = {"V1_Candy_Milk_Bottel.png", "V1_Candy_HeavyMilk_bottol_1.png",
                                        "V1_Candy_Chocolate_Bowl_2.png"};

// The ready chocolate shows through as the stirring goes on; the first three fade under it.
constexpr int kReadyLayerTop = 251;
// Matches the top value: fading from 255 to 4 takes 251 counted stirs, just as many as raising the
// ready layer from 0 to 251, so both finish together.
constexpr int kRawLayerFloor = 4;

}  // namespace

// The four wok layers are listed between the back and the front image of the wok, so the contents
// appear inside it. They start at opacity 0 and are faded in as things are poured.
void View1_MakeCandy::buildStovePhase() {
    // The three tools wait stacked on one spot, 500 to the right of the place where they are used.
    const Vec2 toolStart = kToolHome + Vec2(500, 0);
    // clang-format off
    const Row rows[] = {
        {.file = "V1_Candy_Stove.png", .sprite = &stove, .at = {403 - 800, 492}},
        {.file = "V1_Candy_Stove_Shadow.png", .parent = &stove, .place = In::Parent, .at = {274, 140}, .z = -1},
        {.file = "V1_Candy_Stove_Btn_Arrow.png", .sprite = &knob, .parent = &stove, .place = In::Parent,
         .at = {248, 111}},
        {.file = "GasFire.plist", .particle = &gasFire, .at = {391, 583}},
        {.file = "MilkParticle.plist", .particle = &milkSplash, .at = {382, 660}, .z = 50},
        {.file = "V1_Candy_Kadai_1.png", .sprite = &wok, .at = {387 - 800, 628 + 300}},
        {.file = kWokLayerImages[0], .sprite = &wokLayers[0], .parent = &wok, .place = In::ParentCentre,
         .at = {0, -10}, .opacity = 0},
        {.file = kWokLayerImages[1], .sprite = &wokLayers[1], .parent = &wok, .place = In::ParentCentre,
         .at = {0, -10}, .opacity = 0},
        {.file = kWokLayerImages[2], .sprite = &wokLayers[2], .parent = &wok, .place = In::Parent,
         .at = {282, 147}, .opacity = 0},
        {.file = kWokLayerImages[3], .sprite = &wokLayers[3], .parent = &wok, .place = In::ParentCentre,
         .at = {0, -10}, .opacity = 0},
        {.file = "V1_Candy_Kadai_2.png", .parent = &wok, .place = In::ParentCentre},
        {.file = kToolImages[0], .sprite = &stoveTools[0], .at = toolStart},
        {.file = kToolImages[1], .sprite = &stoveTools[1], .at = toolStart},
        // The chocolate bowl only holds the powder: the spoon works on it, it is never dragged.
        {.file = kToolImages[2], .sprite = &stoveTools[2], .at = toolStart, .opacity = DragTool::kUsed},
        {.file = "V1_Candy_HeavyMilk_bottol_0.png", .sprite = &heavyMilkInside, .parent = &stoveTools[1],
         .place = In::ParentCentre, .at = {0, -50}, .z = -1},
        {.file = "V1_Candy_HeavyMilk_bottol_2.png", .sprite = &heavyMilkCap, .parent = &stoveTools[1],
         .place = In::ParentCentre},
        {.file = "V1_Candy_Choco_bowl_Item.png", .sprite = &bowlChocolate, .parent = &stoveTools[2],
         .place = In::Parent, .at = {96, 69}, .anchor = {0.5f, 0}},
        // Waits off the left edge during the bottles: narrower than 280 px keeps it out of reach.
        {.file = "V1_Candy_Spoon.png", .sprite = &powderSpoon, .at = kSpoonHome - Vec2(500, 0)},
        {.file = "V1_Candy_Spoon_ChocoPowder.png", .sprite = &spoonPowder, .parent = &powderSpoon,
         .place = In::ParentCentre, .opacity = 0},
        {.file = "MilkParical.plist", .particle = &milkStream, .at = {423, 876}},
        {.file = "HotAirSmoke.plist", .particle = &hotAir, .at = {373, 664}},
    };
    // clang-format on
    Build(this, rows);
    if (knob) knob->setFlippedX(true);
    // Only positioned here. Its visibility is the switch for lighting the stove: tipPowder shows
    // it and lightStove hides it.
    if (roundIndicator) roundIndicator->setPosition(DesignPoint(381, 458));

    // Waits 1 s, then covers the 800 it was built to the left of its place, ending at x 403.
    if (stove)
        stove->runAction(Sequence::create(DelayTime::create(1.0f),
                                          CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
                                          EaseBackOut::create(MoveBy::create(0.5f, Vec2(800, 0)))));
    // Timed against the stove, which stands still at 1.5 s: the wok lands from the upper left at
    // 1.2 + 0.5 = 1.7 s, and the first tool is called at 2.0 s.
    if (wok)
        wok->runAction(Sequence::create(DelayTime::create(1.2f), MoveTo::create(0.5f, DesignPoint(387, 628)),
                                        DelayTime::create(0.3f), CallFunc::create([this] { PanelToolEntry(); })));
}

// Steps count from 1, the array from 0. Outside 1 to 3 the result is null, so callers can pass
// stepCounter as it is without reading past the array.
Sprite* View1_MakeCandy::stoveTool(int step) const { return step >= 1 && step <= 3 ? stoveTools[step - 1] : nullptr; }

// --- touches ----------------------------------------------------------------------------------

void View1_MakeCandy::stoveTouchBegan() {
    if (stepCounter != 3) {
        // The cap comes off only if the heavy milk was really picked up, as PickUp is tested
        // first. stoveTouchEnded puts it back when the bottle is let go too early.
        if (DragTool::PickUp(stoveTool(stepCounter), touchPoint, hintHand) && stepCounter == 2 && heavyMilkCap)
            heavyMilkCap->setVisible(false);
    } else {
        // The spoon waits armed off screen during the bottles; it counts only from its own step.
        DragTool::PickUp(powderSpoon, touchPoint, hintHand);
    }
    // A hidden indicator still has a bounding box, so visibility is checked as well. lightStove
    // uses the pointer unchecked and relies on this test.
    if (roundIndicator && roundIndicator->isVisible() && roundIndicator->getBoundingBox().containsPoint(touchPoint))
        lightStove();
}

void View1_MakeCandy::stoveTouchMoved() {
    if (stepCounter != 3) {
        Sprite* bottle = stoveTool(stepCounter);
        if (DragTool::IsDragged(bottle)) {
            bottle->setPosition(touchPoint + kBottleGrip);
            if (DragTool::Drop(bottle, kWokMouth)) pourBottle(stepCounter);
        }
    } else if (DragTool::IsDragged(powderSpoon)) {
        powderSpoon->setPosition(touchPoint + kSpoonGrip);
        // The same spoon makes two trips in step 3, first to the bowl and then to the wok; this
        // flag tells them apart.
        if (spoonEmpty) {
            if (DragTool::Drop(powderSpoon, kPowderBowl)) fillSpoon();
        } else if (DragTool::Drop(powderSpoon, kWokForPowder)) {
            tipPowder();
        }
    }
    // Passed on in each step, outside the branches above; the stirring itself has to decide
    // whether a drag counts.
    stirring.Drag(touchPoint);
}

void View1_MakeCandy::stoveTouchEnded() {
    if (stepCounter != 3) {
        // False means no bottle had to go back, so neither the hint nor the cap needs restoring.
        if (!DragTool::ReturnHome(stoveTool(stepCounter), Design(kToolHome))) return;
        CallHandIndication(1);
        if (stepCounter == 2 && heavyMilkCap) heavyMilkCap->setVisible(true);
    } else if (DragTool::ReturnHome(powderSpoon, Design(kSpoonHome))) {
        // The hint fits the trip that was broken off: 2 for an empty spoon, 3 for a filled one.
        CallHandIndication(spoonEmpty ? 2 : 3);
    }
}

// --- steps 1 and 2: the bottles -----------------------------------------------------------------

void View1_MakeCandy::pourBottle(int step) {
    // Counted from the drop: the bottle moves for 0.5 s and tilts for 0.3 s, so the splash starts
    // 0.7 s after the stream.
    if (milkSplash)
        milkSplash->runAction(
            Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { milkSplash->resetSystem(); })));
    Sprite* bottle = stoveTool(step);
    auto pour = [this, step] {
        // The id is kept so that bottlePoured can stop this loop and leave other sounds playing.
        loopSoundId = Audio::getInstance()->playEffect("pour_milk.mp3", true);
        if (step == 2) {
            // The heavy milk bottle is tipped further and held 50 higher than the first, so its
            // stream needs another starting point. Step 1 uses the one given in the row.
            if (milkStream) milkStream->setPosition(DesignPoint(405, 863));
            if (heavyMilkInside) heavyMilkInside->runAction(FadeTo::create(3.0f, 0));
        }
        if (milkStream) milkStream->resetSystem();
        // The 3 s fade equals the pouring delay in the sequence below, so the wok layer is fully
        // shown when the stream stops.
        if (Sprite* layer = wokLayers[step - 1]) layer->runAction(FadeTo::create(3.0f, 255));
    };
    auto next = [this, step] {
        // The powder spoon comes in with the chocolate bowl, after the heavy milk.
        if (step == 2 && powderSpoon)
            powderSpoon->runAction(EaseBackOut::create(MoveTo::create(0.5f, Design(kSpoonHome))));
        // The step moves on only after the bottle has left, and before PanelToolEntry is called
        // for the next tool. The lambdas work with the captured step, which this does not change.
        ++stepCounter;
        PanelToolEntry();
    };
    // Used with both signs, so the bottle is upright again when it leaves.
    const float tilt = step == 1 ? 45 : 90;
    const Vec2 pourAt = step == 1 ? DesignPoint(509, 812) : DesignPoint(509, 862);
    bottle->runAction(Sequence::create(
        MoveTo::create(0.5f, pourAt), RotateBy::create(0.3f, -tilt), CallFunc::create(pour), DelayTime::create(3.0f),
        CallFunc::create([this] { bottlePoured(); }), RotateBy::create(0.3f, tilt),
        EaseBackIn::create(MoveTo::create(0.5f, Design(kExitPoint))), CallFunc::create(next)));
}

// Called while the bottle is still tipped, so that sound and stream end before it turns back.
void View1_MakeCandy::bottlePoured() {
    Audio::getInstance()->stopEffect(loopSoundId);
    if (milkStream) milkStream->stopSystem();
    successAt(PositionOf(wok));
    DragTool::Squash(wok);
}

// --- step 3: the chocolate powder ------------------------------------------------------------------

void View1_MakeCandy::fillSpoon() {
    // The drop may happen anywhere in the area; jumping to a fixed point makes the scoop look the
    // same each time.
    powderSpoon->setPosition(DesignPoint(614, 902));
    powderSpoon->runAction(Sequence::create(RotateBy::create(0.3f, -15), CallFunc::create([this] {
                                                Audio::getInstance()->playEffect("Powder drag.mp3");
                                                // The powder is anchored at the middle of its bottom
                                                // edge, so scaling to 0.9 lowers the top of the heap
                                                // while its base stays put.
                                                if (bowlChocolate)
                                                    bowlChocolate->runAction(ScaleTo::create(0.3f, 0.9f));
                                                if (spoonPowder) spoonPowder->runAction(FadeTo::create(0.1f, 255));
                                            }),
                                            RotateBy::create(0.3f, 15), MoveTo::create(0.3f, Design(kSpoonHome)),
                                            CallFunc::create([this] {
                                                // Changed before the spoon is armed, so the next
                                                // drag already aims at the wok. Arming comes last,
                                                // when the spoon is home, which keeps it from being
                                                // grabbed while it moves.
                                                spoonEmpty = false;
                                                CallHandIndication(3);
                                                DragTool::Arm(powderSpoon);
                                            })));
}

void View1_MakeCandy::tipPowder() {
    powderSpoon->setPosition(DesignPoint(479, 722));
    powderSpoon->runAction(Sequence::create(
        RotateBy::create(0.3f, -15), CallFunc::create([this] {
            Audio::getInstance()->playEffect("Powder drag.mp3");
            // The powder appears in the wok over the same 0.6 s in which it vanishes from the
            // spoon, and the delay below holds the spoon tilted for that time.
            if (wokLayers[2]) wokLayers[2]->runAction(FadeTo::create(0.6f, 255));
            if (spoonPowder) spoonPowder->runAction(FadeTo::create(0.6f, 0));
        }),
        DelayTime::create(0.6f), RotateBy::create(0.3f, 15), MoveTo::create(0.3f, Design(kSpoonHome)),
        CallFunc::create([this] {
            successAt(PositionOf(wok));
            DragTool::Squash(wok);
            if (stoveTools[2]) stoveTools[2]->runAction(EaseBackIn::create(MoveTo::create(0.5f, Design(kExitPoint))));
        }),
        EaseBackIn::create(MoveTo::create(0.5f, DesignPoint(479 + 800, 722))), CallFunc::create([this] {
            // Last step of the powder: the spoon is not armed again, and showing the indicator
            // lets the next tap on it light the stove.
            if (roundIndicator) roundIndicator->setVisible(true);
        })));
}

// --- the stove and the stirring ----------------------------------------------------------------------

void View1_MakeCandy::lightStove() {
    Audio* audio = Audio::getInstance();
    audio->playEffect("oven_turn_on.mp3");
    // Hidden at once, so a second tap cannot light the stove and turn the knob again.
    roundIndicator->setVisible(false);
    TapSound();
    if (knob) knob->runAction(RotateBy::create(0.5f, 180));
    if (gasFire) gasFire->resetSystem();
    if (hotAir) hotAir->resetSystem();
    // Without the mixing spoon the flame and smoke still start, but the machine sound and the
    // stirring hint are left out.
    if (!mixingSpoon) return;
    mixingSpoon->runAction(
        Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kMixingSpoonHome))), CallFunc::create([this] {
                             // Has an id of its own, apart from the one used for the pouring loop.
                             // It starts when the spoon has arrived, together with the hint to
                             // stir.
                             stoveSoundId = Audio::getInstance()->playEffect("machine.mp3", true);
                             CallHandIndication(4);
                         })));
}

// One counted stir shifts each layer by a single opacity step: after 100 stirs the ready layer is
// at 100 and a raw layer that began at 255 is at 155. The limits keep the byte from wrapping
// round.
void View1_MakeCandy::stoveStirCounted() {
    if (Sprite* ready = wokLayers[3]; ready && ready->getOpacity() < kReadyLayerTop)
        ready->setOpacity(static_cast<uint8_t>(ready->getOpacity() + 1));
    for (int k = 0; k < 3; ++k) {
        Sprite* layer = wokLayers[k];
        // A layer at or below the floor is left alone, so one that was never shown stays at 0
        // instead of jumping to 255.
        if (layer && layer->getOpacity() > kRawLayerFloor)
            layer->setOpacity(static_cast<uint8_t>(layer->getOpacity() - 1));
    }
}

void View1_MakeCandy::stoveStirred() {
    successAt(PositionOf(wok));
    DragTool::Squash(wok);
}
