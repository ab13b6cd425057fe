/*
 * Plays the batter steps: sugar spooned from a jar, an egg cracked, butter sliced in, salt shaken,
 * and flour scooped and then sifted. The steps do not call one another; the caller hands each its
 * nodes and rules, passes touches in and hears of progress through callbacks. The draggable tools
 * keep their state on the sprites: arming lets a tool be picked, a pick tags it as dragged, and a
 * landing clears that tag. The waiting is done by actions, whose callbacks use the step object or
 * captured nodes, so those have to outlive them.
 */
#include "common/BatterChain.h"

#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "common/PanelTools.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace BatterChain {

namespace {

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

// The target is fixed from where the node stands when this is called, not when the action starts.
// Stop or finish other moves of the node first, or it leaves for a point worked out from a passing
// position.
FiniteTimeAction* LeaveBy(Node* node, Vec2 by) {
    return EaseBackIn::create(MoveTo::create(0.5f, node->getPosition() + by));
}

// A drag's landing: tagged and meeting the rectangle.
bool Lands(Sprite* node, Vec2 point, const Rect& rect) {
    // The node follows the finger even when it misses, since it is moved before the rectangle is
    // tested. On a hit the tag goes idle, so further drag events for the same touch are refused
    // and a landing is reported once per pick.
    if (!DragTool::IsDragged(node)) return false;
    node->setPosition(point);
    if (!DragTool::Meets(node, rect)) return false;
    node->setTag(DragTool::kIdleTag);
    return true;
}

}  // namespace

// --- sugar spoon ------------------------------------------------------------------------------

void SugarSpoon::Attach(const SugarSpoonParts& parts, const SugarSpoonRules& rules, unsigned* loopSoundId) {
    parts_ = parts;
    rules_ = rules;
    // Only the pointer is kept, and it is passed on when the pour starts, so the variable behind
    // it has to live at least until then.
    loopSoundId_ = loopSoundId;
}

void SugarSpoon::TapJar() {
    if (!parts_.jar || !parts_.spoon) return;
    DragTool::Disarm(parts_.jar);
    PanelTools::PickSquash(parts_.jar);
    if (parts_.jarSpoon) parts_.jarSpoon->setVisible(false);
    parts_.spoon->setVisible(true);
    // The spoon is armed only when its 0.3 s slide ends, so PickSpoon refuses it on the way. The
    // end point, spoonOut, is also the home that ReleaseSpoon sends it back to.
    parts_.spoon->runAction(Sequence::create(MoveTo::create(0.3f, rules_.spoonOut), CallFunc::create([this] {
                                                 if (spoonReady) spoonReady();
                                                 DragTool::Arm(parts_.spoon);
                                             })));
}

bool SugarSpoon::PickSpoon(Vec2 point) {
    Sprite* spoon = parts_.spoon;
    if (!spoon || !DragTool::IsArmed(spoon) || !spoon->getBoundingBox().containsPoint(point)) return false;
    TapSound();
    spoon->setTag(DragTool::kDraggedTag);
    return true;
}

bool SugarSpoon::DragSpoon(Vec2 point) {
    Sprite* spoon = parts_.spoon;
    if (!spoon || !Lands(spoon, point, rules_.bowlMouth)) return false;
    // Landing has cleared only the dragged tag; disarming as well keeps PickSpoon from taking the
    // spoon again during the pour.
    DragTool::Disarm(spoon);
    PourRules pour;
    pour.standPoint = {411, 528};
    pour.tiltX = 20;
    pour.tiltY = 30;
    pour.pourSeconds = 3;
    pour.loopSound = "maker_pouring_sugar.mp3";
    pour.tiltBack = false;
    pour.entrySoundOnExit = false;
    pour.exitBy = {1000, 0};
    // The spoon's sugar fades to opacity 50 over 3 s, the same length as pourSeconds. The jar
    // leaves by the same 1000 to the right as the spoon's exitBy, so the two go off on the same
    // side.
    TiltingPour::Run({spoon, parts_.particle, parts_.bowlLayer}, pour, point, loopSoundId_,
                     {[this] {
                          if (parts_.spoonSugar) parts_.spoonSugar->runAction(FadeTo::create(3, 50));
                      },
                      [this] {
                          if (poured) poured();
                          PanelEntrySound();
                          if (parts_.jar) parts_.jar->runAction(LeaveBy(parts_.jar, {1000, 0}));
                      },
                      [this] {
                          if (done) done();
                      }});
    return true;
}

bool SugarSpoon::ReleaseSpoon() { return DragTool::ReturnHome(parts_.spoon, rules_.spoonOut); }

// --- eggs -------------------------------------------------------------------------------------

bool CrackEgg(const EggParts& parts, std::function<void()> broken) {
    // True means that the egg was made and its animation started, not that it is broken. The egg
    // reaches the knocking place at 0.5 s, the two knocks end at 0.9 and 1.3 s, it opens over the
    // bowl at 1.6 s, and broken runs at 2.1 s.
    if (!parts.layer) {
        log("BatterChain: no layer for the egg");
        return false;
    }
    Sprite* egg = Sprite::create("V4_Use_Egg.png");
    if (!egg) return false;
    egg->setPosition(142, 503);
    parts.layer->addChild(egg, 5);
    // Each call builds new actions, so the two knocks in the sequence do not share one. A knock
    // goes 30 left and back, leaving the egg where it was for the next.
    auto knock = [] { return Sequence::create(MoveBy::create(0.2f, {-30, 0}), MoveBy::create(0.2f, {30, 0})); };
    auto breakEgg = [egg, parts] {
        Audio::getInstance()->playEffect("egg.mp3");
        // The egg is hidden rather than removed because this callback is a step of its own
        // sequence, which still has the wait and eggIn to run.
        egg->setVisible(false);
        if (parts.crackedEgg) parts.crackedEgg->setVisible(true);
        if (Sprite* yolk = parts.eggYolk) {
            yolk->setVisible(true);
            // The yolk grows and drops for 0.5 s, which matches the wait before eggIn hides it.
            yolk->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(0.5f, 0.75f)),
                                          MoveBy::create(0.5f, {0, -245})));
        }
    };
    auto eggIn = [parts, broken = std::move(broken)] {
        if (parts.crackedEgg) parts.crackedEgg->setVisible(false);
        if (Sprite* yolk = parts.eggYolk) {
            // The yolk's move is stopped before its place and scale are put back, so that no last
            // step can overwrite them. It then waits hidden at scale 0 for another egg; from 653
            // its drop of 245 ends at 408.
            yolk->stopAllActions();
            yolk->setPosition(383, 653);
            yolk->setScale(0);
            yolk->setVisible(false);
        }
        if (broken) broken();
    };
    egg->runAction(Sequence::create(
        JumpBy::create(0.2f, Vec2::ZERO, 20, 1), MoveTo::create(0.3f, {608, 371}),
        CallFunc::create([] { Audio::getInstance()->playEffect("egg_crack.mp3"); }), knock(),
        CallFunc::create([egg] { egg->setTexture("V4_Use_Egg_Crecked.png"); }), knock(),
        MoveTo::create(0.3f, {380, 631}), CallFunc::create(breakEgg), DelayTime::create(0.5f), CallFunc::create(eggIn)));
    return true;
}

// --- butter -----------------------------------------------------------------------------------

void ButterSlices::Attach(const ButterParts& parts, const ButterRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

void ButterSlices::PickDish(Vec2 point) {
    // The point is not tested here, so the caller has to know that the dish was touched. The
    // butter on the dish is hidden while the lump is under the finger, so that only one of them
    // shows.
    if (parts_.dishButter) parts_.dishButter->setVisible(false);
    if (!parts_.lump) return;
    parts_.lump->setPosition(point);
    parts_.lump->setTag(DragTool::kDraggedTag);
}

bool ButterSlices::DragLump(Vec2 point) {
    if (!parts_.lump || !Lands(parts_.lump, point, rules_.drop)) return false;
    // The lump is done with once it lands: it is parked, the dish is disarmed against another
    // pick, and the slices take its place, ready to be tapped.
    parts_.lump->setPosition(LevelFrame::kParkingPosition);
    if (parts_.dish) DragTool::Disarm(parts_.dish);
    for (Sprite* slice : parts_.slices)
        if (slice) {
            slice->setVisible(true);
            DragTool::Arm(slice);
        }
    if (lumpDropped) lumpDropped();
    return true;
}

bool ButterSlices::ReleaseLump() {
    // After a successful landing the tag is already idle, so this returns false and the butter
    // does not come back to the dish. After a miss the dish is still armed as before and shows its
    // butter again.
    if (!DragTool::IsDragged(parts_.lump)) return false;
    parts_.lump->setTag(DragTool::kIdleTag);
    if (parts_.dishButter) parts_.dishButter->setVisible(true);
    parts_.lump->setPosition(LevelFrame::kParkingPosition);
    return true;
}

bool ButterSlices::TapSlice(Vec2 point) {
    // Any action running on the guard blocks the tap, not just the delay started below. That delay
    // of 0.4 s outlasts the slice's 0.3 s slide, so with a guard set one slice is in before the
    // next can be tapped.
    if (parts_.busyGuard && parts_.busyGuard->getNumberOfRunningActions() > 0) return false;
    for (std::size_t i = 0; i < parts_.slices.size(); ++i) {
        Sprite* slice = parts_.slices[i];
        if (!slice || !slice->isVisible() || !DragTool::IsArmed(slice) || !slice->getBoundingBox().containsPoint(point))
            continue;
        Audio::getInstance()->playEffect(rules_.sliceSound);
        if (parts_.busyGuard) parts_.busyGuard->runAction(DelayTime::create(0.4f));
        DragTool::Disarm(slice);
        slice->runAction(Sequence::create(MoveBy::create(0.3f, {0, -70}), CallFunc::create([this, slice] {
                                              slice->setVisible(false);
                                              // The bowl layer goes by the order of arrival, not
                                              // by which slice was tapped: if the third slice goes
                                              // in first, it fades in layer 0. The count is raised
                                              // after that, and sliceIn gets true with the fourth
                                              // slice.
                                              const std::size_t layer = static_cast<std::size_t>(slicesIn_);
                                              if (layer < parts_.bowlLayers.size() && parts_.bowlLayers[layer])
                                                  parts_.bowlLayers[layer]->runAction(FadeTo::create(0.3f, 255));
                                              ++slicesIn_;
                                              if (sliceIn) sliceIn(slicesIn_ == 4);
                                          })));
        return true;
    }
    return false;
}

// --- salt -------------------------------------------------------------------------------------

void ShakeSalt(const SaltParts& parts, const SaltRules& rules, unsigned* loopSoundId, std::function<void()> salted,
               std::function<void()> gone) {
    Node* shaker = parts.shaker;
    if (!shaker) return;
    shaker->setPosition(rules.standPoint);
    auto salting = [parts, rules, loopSoundId, salted = std::move(salted), gone = std::move(gone)] {
        // The id is kept so that this loop alone can be stopped later, leaving other effects
        // playing; the caller gets a copy if it gave a pointer.
        const unsigned id = Audio::getInstance()->playEffect("salt.mp3", true);
        if (loopSoundId) *loopSoundId = id;
        if (parts.particle) parts.particle->resetSystem();
        parts.shaker->runAction(
            RepeatForever::create(Sequence::create(MoveBy::create(0.2f, {30, -30}), MoveBy::create(0.2f, {-30, 30}))));
        // The shaking repeats without end, so the bowl layer's fade serves as the clock: when it
        // has run for rules.seconds, saltIn stops the shaker.
        auto saltIn = [parts, rules, id, salted, gone] {
            if (salted) salted();
            if (parts.particle) parts.particle->stopSystem();
            Audio::getInstance()->stopEffect(id);
            Node* shaker = parts.shaker;
            // The endless shake has to stop before the leave is built, since LeaveBy reads the
            // position here. Turning by -140 undoes the first tilt of 140 and does not shift the
            // shaker, so the target still holds afterwards.
            shaker->stopAllActions();
            shaker->runAction(Sequence::create(RotateBy::create(0.3f, -140), CallFunc::create(PanelEntrySound),
                                               LeaveBy(shaker, rules.exitBy), CallFunc::create([gone] {
                                                   if (gone) gone();
                                               })));
        };
        if (parts.bowlLayer)
            parts.bowlLayer->runAction(Sequence::create(FadeTo::create(rules.seconds, 255), CallFunc::create(saltIn)));
    };
    shaker->runAction(Sequence::create(RotateBy::create(0.3f, 140), CallFunc::create(salting)));
}

// --- flour ------------------------------------------------------------------------------------

void FlourSifter::Attach(const FlourParts& parts, const FlourRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

void FlourSifter::TapBag() {
    if (!parts_.bag || !parts_.scoop) return;
    DragTool::Disarm(parts_.bag);
    if (parts_.bagFlour) parts_.bagFlour->setVisible(false);
    Sprite* scoop = parts_.scoop;
    // The scoop starts at scoopHome, and its two moves cancel out, so after 0.4 s it is back
    // there, filled and armed. ReleaseScoop uses the same point as its home.
    scoop->setPosition(rules_.scoopHome);
    scoop->setVisible(true);
    scoop->runAction(Sequence::create(MoveBy::create(0.2f, {30, 30}), MoveBy::create(0.2f, {-30, -30}),
                                      CallFunc::create([this] {
                                          if (parts_.scoopFlour) parts_.scoopFlour->setVisible(true);
                                          DragTool::Arm(parts_.scoop);
                                          if (scoopReady) scoopReady();
                                      })));
}

bool FlourSifter::PickScoop(Vec2 point) {
    Sprite* scoop = parts_.scoop;
    if (!scoop || !DragTool::IsArmed(scoop) || !scoop->getBoundingBox().containsPoint(point)) return false;
    TapSound();
    scoop->setTag(DragTool::kDraggedTag);
    return true;
}

bool FlourSifter::DragScoop(Vec2 point) {
    Sprite* scoop = parts_.scoop;
    if (!scoop || !Lands(scoop, point, rules_.sifterMouth)) return false;
    DragTool::Disarm(scoop);
    // The stirring path starts and ends at this point, so the loop repeats without a jump, one
    // round taking 2 s.
    scoop->setPosition(511, 715);
    scoop->runAction(RepeatForever::create(Sequence::create(MoveTo::create(0.5f, {538, 634}),
                                                            MoveTo::create(0.5f, {358, 625}),
                                                            MoveTo::create(0.5f, {407, 675}),
                                                            MoveTo::create(0.5f, {511, 715}))));
    auto pours = [this] {
        if (parts_.scoopParticle) parts_.scoopParticle->resetSystem();
        Audio::getInstance()->playEffect("pour_flour.mp3", true);
        // The fade is meant to run longer than the pour: it is cut off when the scoop is done.
        if (parts_.scoopFlour) parts_.scoopFlour->runAction(FadeTo::create(12, 200));
        if (Sprite* powder = parts_.sifterPowder)
            powder->runAction(Sequence::create(
                FadeTo::create(1, 255), DelayTime::create(0.5f),
                Animate::create(Animation::createWithSpriteFiles(
                    {"V5_PowderGarni_Powder_2.png", "V5_PowderGarni_Powder_3.png", "V5_PowderGarni_Powder_4.png"}, 2))));
    };
    auto scooped = [this] {
        if (parts_.scoopParticle) parts_.scoopParticle->stopSystem();
        // The flour loop is stopped before scoopDone and the panel sound, so that a sound started
        // by either is not cut off with it.
        Audio::getInstance()->stopAllEffects();
        if (scoopDone) scoopDone();
        PanelEntrySound();
        if (parts_.scoopFlour) parts_.scoopFlour->stopAllActions();
        // The endless stirring would otherwise go on moving the scoop against its leave.
        parts_.scoop->stopAllActions();
        parts_.scoop->runAction(LeaveBy(parts_.scoop, {1000, 0}));
    };
    Sprite* bag = parts_.bag;
    // The timing runs on the bag because scooped stops all the scoop's actions, which would drop
    // the remaining steps if they ran there. The sifter is armed only after the bag's 0.5 s exit,
    // just after sifterReady.
    bag->runAction(Sequence::create(CallFunc::create(pours), DelayTime::create(rules_.seconds), CallFunc::create(scooped),
                                    EaseBackIn::create(MoveTo::create(0.5f, bag->getPosition() + Vec2(1000, 0))),
                                    CallFunc::create([this] {
                                        if (sifterReady) sifterReady();
                                        if (parts_.sifter) DragTool::Arm(parts_.sifter);
                                    })));
    return true;
}

bool FlourSifter::ReleaseScoop() { return DragTool::ReturnHome(parts_.scoop, rules_.scoopHome); }

bool FlourSifter::TapSifter(Vec2 point) {
    Sprite* sifter = parts_.sifter;
    // Its running actions are not asked: it is armed only once the bag has gone.
    if (!sifter || !DragTool::IsArmed(sifter) || !sifter->getBoundingBox().containsPoint(point)) return false;
    TapSound();
    DragTool::Disarm(sifter);
    if (parts_.sifterParticle) parts_.sifterParticle->resetSystem();
    Audio::getInstance()->playEffect("pour_flour.mp3", true);
    auto sifting = [this] {
        // The powder's pictures run from 4 down to 2 while the bowl's run from 2 up to 4, so the
        // sifter empties as the bowl fills. Both start from the powder's sequence, half a second
        // after the tap.
        if (Sprite* powder = parts_.sifterPowder)
            powder->runAction(Animate::create(Animation::createWithSpriteFiles(
                {"V5_PowderGarni_Powder_4.png", "V5_PowderGarni_Powder_3.png", "V5_PowderGarni_Powder_2.png"}, 2)));
        if (Sprite* layer = parts_.bowlLayer)
            layer->runAction(Sequence::create(
                FadeTo::create(1, 255), DelayTime::create(0.5f),
                Animate::create(Animation::createWithSpriteFiles(
                    {"V5_BowlFlour_2.png", "V5_BowlFlour_3.png", "V5_BowlFlour_4.png"}, 2))));
    };
    if (parts_.sifterPowder)
        parts_.sifterPowder->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(sifting)));
    auto siftedOut = [this] {
        Audio::getInstance()->stopAllEffects();
        Sprite* s = parts_.sifter;
        // This stops the sway and also the sequence that called it, which has no steps left. The
        // sifter then leaves from wherever the sway had brought it, at most 30 to either side of
        // its place.
        s->stopAllActions();
        if (parts_.sifterParticle) parts_.sifterParticle->stopSystem();
        if (sifted) sifted();
        PanelEntrySound();
        s->runAction(Sequence::create(LeaveBy(s, {-1000, 0}), CallFunc::create([this] {
                                          if (done) done();
                                      })));
    };
    // The four moves add up to zero, so the sifter sways about its place in rounds of 1.2 s
    // without drifting. The timer below runs beside the sway as a second action, since an endless
    // one cannot be followed by another step.
    sifter->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.3f, {-30, 0}), MoveBy::create(0.3f, {30, 0}),
                                                             MoveBy::create(0.3f, {30, 0}),
                                                             MoveBy::create(0.3f, {-30, 0}))));
    sifter->runAction(Sequence::create(DelayTime::create(rules_.seconds), CallFunc::create(siftedOut)));
    return true;
}

}  // namespace BatterChain
