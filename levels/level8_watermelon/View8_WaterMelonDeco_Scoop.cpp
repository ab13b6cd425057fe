// Level 8, steps 3 and 4: the slice scooped with the spoon while the progress bar fills, then
// five seeds carried from the dish onto the slice.
#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;

namespace {
// The dragged seed hangs above the finger, so the player sees where it lands.
constexpr Vec2 kSeedGrip{0, 30};
}  // namespace

// --- step 3: the scoop ------------------------------------------------------------------------

void View8_WaterMelonDeco::attachScoop() {
    StirRules rules;
    // The probe sits below and left of the finger, where the spoon's bowl is.
    rules.probeOffset = {-60, -40};
    rules.percentPerMove = 0.3f;
    rules.endPercent = 95;
    // The hidden target lies on the same spot as the drawn line but at 0.7 of its size, so the box
    // to be reached is smaller than the picture.
    rules.target = scoop.target;
    rules.loopSound = nullptr;
    // The background also runs the scroll intros and the delay in melonCut, so stopping all its
    // actions would touch those as well.
    rules.throttleRunner = background;
    rules.throttleSound = "brush.mp3";
    rules.throttleSeconds = 1.17f;
    rules.particleOnTarget = true;
    rules.hideBarOnRelease = false;
    rules.stopParticleAtEnd = false;
    rules.exitDelay = 0;
    rules.exitBy = {1000, 0};
    rules.exitEaseIn = true;
    // The end of the scoop leads on to the seed step through this callback.
    scoop.progress.onEnd = [this] { scoopDone(); };
    scoop.progress.Attach({scoop.spoon, scoop.probe, scoop.progressBack, scoop.progressBar, scoop.particle}, rules,
                          nullptr, hand);
}

void View8_WaterMelonDeco::scoopDone() {
    // The line was shown when the spoon was picked up, in onTouchBegan.
    if (scoop.line) scoop.line->setVisible(false);
    successAt(PositionOf(scoop.target));
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    Sprite* dish = seeds.dish;
    if (!dish) return;
    // The dish waits half a second, then slides in for another half.
    dish->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
        EaseBackOut::create(MoveTo::create(0.5f, dish->getPosition() - Vec2(1000, 0))), CallFunc::create([this, dish] {
            // The armed tag is what lets pickSeed work. The dish itself is not dragged.
            DragTool::Arm(dish);
            CallHandIndication(4);
        })));
}

// --- step 4: the seeds ------------------------------------------------------------------------

bool View8_WaterMelonDeco::pickSeed() {
    Sprite* dish = seeds.dish;
    if (!DragTool::IsArmed(dish)) return false;
    // The seeds are children of the dish and their boxes are in its space, so the touch has to be
    // converted before the test.
    const Vec2 inDish = dish->convertToNodeSpace(touchPoint);
    for (int k = 0; k < kSeeds; ++k) {
        Sprite* seed = seeds.dishSeeds[k];
        // A hidden seed has already been taken. Where boxes overlap the lowest index wins, and one
        // touch takes one seed.
        if (!seed || !seed->isVisible() || !seed->getBoundingBox().containsPoint(inDish)) continue;
        HideIndication();
        if (seeds.indicator) seeds.indicator->setVisible(true);
        TapSound();
        seed->setVisible(false);
        // Counted from 1, so that 0 can mean that no seed has been picked yet. releaseSeed uses it
        // to put the right seed back.
        seeds.pickedDishSeed = k + 1;
        if (Sprite* dragged = seeds.dragged) {
            dragged->setPosition(touchPoint + kSeedGrip);
            dragged->setTag(DragTool::kDraggedTag);
        }
        return true;
    }
    return false;
}

void View8_WaterMelonDeco::dragSeed() {
    Sprite* dragged = seeds.dragged;
    if (!DragTool::IsDragged(dragged)) return;
    dragged->setPosition(touchPoint + kSeedGrip);
    for (int k = 0; k < kSeeds; ++k) {
        Sprite* slot = seeds.slots[k];
        // The seed lands as soon as the boxes touch, during the drag and not on release. If it
        // touches two slots at once, the lower index takes it.
        if (slot && dragged->getBoundingBox().intersectsRect(slot->getBoundingBox())) {
            seedLanded(k);
            return;
        }
    }
}

void View8_WaterMelonDeco::seedLanded(int slot) {
    // Slot k shows slice seed k whichever dish seed was carried: the picture is the same.
    Sprite* dragged = seeds.dragged;
    // With the tag idle, the release that follows finds nothing dragged and leaves the dish seed
    // hidden.
    dragged->setTag(DragTool::kIdleTag);
    if (Sprite* seed = seeds.sliceSeeds[slot]) seed->setVisible(true);
    successAt(seeds.slots[slot]->getPosition());
    // Parking the slot takes it out of the test in dragSeed, so it cannot be filled twice. The
    // reward above has to come first, because it reads the slot's position.
    seeds.slots[slot]->setPosition(LevelFrame::kParkingPosition);
    dragged->setPosition(LevelFrame::kParkingPosition);
    ++seeds.seedsPlaced;
    // Seeds 1 to 4 bring the hint back and the fifth ends the step.
    if (seeds.seedsPlaced < kSeeds)
        CallHandIndication(4);
    else
        seedsDone();
}

// Reached with a seed still in hand only if it touched no slot. It then shows again in the dish
// and can be picked once more.
void View8_WaterMelonDeco::releaseSeed() {
    Sprite* dragged = seeds.dragged;
    if (!DragTool::IsDragged(dragged)) return;
    dragged->setTag(DragTool::kIdleTag);
    dragged->setPosition(LevelFrame::kParkingPosition);
    const int picked = seeds.pickedDishSeed;
    if (picked >= 1 && picked <= kSeeds && seeds.dishSeeds[picked - 1]) seeds.dishSeeds[picked - 1]->setVisible(true);
    CallHandIndication(4);
}

void View8_WaterMelonDeco::seedsDone() {
    if (Sprite* indicator = seeds.indicator) {
        // The pulse repeats forever, so it has to be stopped as well as hidden.
        indicator->stopAllActions();
        indicator->setVisible(false);
    }
    // Hidden while the cream is chosen. ToolCome(2) shows it again.
    if (plate) plate->setVisible(false);
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    // The dish keeps its armed tag, but its five seeds are all hidden by now, so pickSeed finds
    // nothing in it.
    if (Sprite* dish = seeds.dish)
        dish->runAction(EaseBackIn::create(MoveTo::create(0.5f, dish->getPosition() + Vec2(800, 0))));
    // The slice goes down from y 485 to 335 to make room for the machine panel, which comes in
    // during the same half second.
    for (Sprite* half : {sliceBack, sliceFront})
        if (half) half->runAction(MoveTo::create(0.5f, half->getPosition() - Vec2(0, 150)));
    bringMachines();
}
