/*
 * Counts finger moves that bring a probe over a target, shows them on a progress bar and ends with
 * the tool's exit. Attach comes first; then PickUp starts a hold, Drag counts, and Release ends
 * the hold but keeps the count, so stirring can take several holds. The Drag that reaches the goal
 * runs finish, which ends the hold itself and calls onEnd; onFinal follows once the tool has left.
 */
#include "common/StirProgress.h"

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ProgressTimer.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

void StirProgress::Attach(const StirParts& parts, const StirRules& rules, unsigned* loopSoundId, Sprite* hand) {
    parts_ = parts;
    rules_ = rules;
    // Drag uses this value as the divisor of %, so 0 would be a division by zero.
    if (rules_.movesPerPercent < 1) {
        log("StirProgress: %d moves per percent makes no sense; using 1", rules_.movesPerPercent);
        rules_.movesPerPercent = 1;
    }
    loopSoundId_ = loopSoundId;
    hand_ = hand;
}

void StirProgress::stopLoop() {
    if (!loopSoundId_ || *loopSoundId_ == 0) return;
    Audio::getInstance()->stopEffect(*loopSoundId_);
}

void StirProgress::showBar(bool shown) {
    const uint8_t opacity = shown ? 255 : 0;
    if (parts_.back) parts_.back->setOpacity(opacity);
    if (parts_.bar) parts_.bar->setOpacity(opacity);
}

bool StirProgress::PickUp(Vec2 point) {
    Sprite* spoon = parts_.spoon;
    if (!DragTool::IsArmed(spoon) || !spoon->getBoundingBox().containsPoint(point)) return false;
    stopLoop();
    if (rules_.loopSound) {
        const unsigned id = Audio::getInstance()->playEffect(rules_.loopSound, true);
        if (loopSoundId_) *loopSoundId_ = id;
    }
    if (parts_.particle && !rules_.particleOnTarget) parts_.particle->resetSystem();
    showBar(true);
    return DragTool::PickUp(spoon, point, hand_);
}

bool StirProgress::Drag(Vec2 point) {
    Sprite* spoon = parts_.spoon;
    if (!DragTool::IsDragged(spoon)) return false;
    spoon->setPosition(point);
    if (parts_.probe) parts_.probe->setPosition(point + rules_.probeOffset);
    const Rect target = rules_.target ? rules_.target->getBoundingBox() : rules_.pot;
    if (!DragTool::Meets(parts_.probe, target)) {
        if (rules_.particleOnTarget) particleOver(false);
        return false;
    }

    Node* runner = rules_.throttleRunner;
    // The waiting runner is the timer: at the default 1.17 s, moves at 0, 0.5 and 1.0 s give one
    // sound and a move at 1.2 s the next. The moves count either way.
    if (runner && runner->getNumberOfRunningActions() == 0) {
        runner->runAction(DelayTime::create(rules_.throttleSeconds));
        Audio::getInstance()->playEffect(rules_.throttleSound);
    }
    if (rules_.particleOnTarget) particleOver(true);
    ++stirCount_;
    if (rules_.percentPerMove > 0) {
        // From the count, so a long scoop does not drift from n times the share.
        percentage_ = static_cast<float>(stirCount_) * rules_.percentPerMove;
        if (parts_.bar) parts_.bar->setPercentage(percentage_);
    } else if (stirCount_ % rules_.movesPerPercent == 0) {
        // With 4 moves per percent the bar steps on moves 4, 8, 12, so an end at 98 percent takes
        // 392 counted moves.
        percentage_ += 1;
        if (parts_.bar) parts_.bar->setPercentage(percentage_);
    }
    if (onCount) onCount(percentage_);
    // An endCount replaces the percentage test: with endCount 30 the 30th counted move ends the
    // stirring, whatever the bar shows.
    const bool done = rules_.endCount > 0 ? stirCount_ >= rules_.endCount : percentage_ >= rules_.endPercent;
    if (done) finish();
    return true;
}

// Opacity serves as the running flag: kArmed means stopped, kUsed running. A start is made from
// kArmed alone, so the particle must have that opacity before the first move over the target.
void StirProgress::particleOver(bool over) {
    ParticleSystemQuad* particle = parts_.particle;
    if (!particle) return;
    if (!over) {
        particle->setOpacity(DragTool::kArmed);
        particle->stopSystem();
    } else if (particle->getOpacity() == DragTool::kArmed) {
        particle->setOpacity(DragTool::kUsed);
        particle->resetSystem();
    }
}

void StirProgress::finish() {
    finished_ = true;
    percentage_ = 100;
    if (parts_.bar) parts_.bar->setPercentage(100);
    stopLoop();
    if (parts_.probe) parts_.probe->setPosition(LevelFrame::kParkingPosition);
    Sprite* spoon = parts_.spoon;
    // Dropping the tag before onEnd is called makes a later Drag or Release of this touch return
    // false, so the end does not run twice.
    spoon->setTag(DragTool::kIdleTag);
    DragTool::Disarm(spoon);
    if (parts_.particle && rules_.stopParticleAtEnd) parts_.particle->stopSystem();
    if (parts_.back) parts_.back->runAction(FadeTo::create(1.0f, 0));
    if (parts_.bar) parts_.bar->runAction(FadeTo::create(1.0f, 0));
    if (onEnd) onEnd();
    // The local spoon was read before onEnd, so the exit still moves the finished tool when onEnd
    // calls SetTool.
    ActionInterval* exit = MoveBy::create(0.5f, rules_.exitBy);
    exit = rules_.exitEaseIn ? static_cast<ActionInterval*>(EaseBackIn::create(exit)) : EaseBackOut::create(exit);
    const char* exitSound = rules_.exitSound;
    spoon->runAction(Sequence::create(DelayTime::create(rules_.exitDelay), CallFunc::create([exitSound] {
                                          if (exitSound) Audio::getInstance()->playEffect(exitSound);
                                      }),
                                      exit,
                                      CallFunc::create([this] {
                                          // The sequence holds this object's pointer, so the
                                          // object has to live until the exit is over, by default
                                          // 1 s after the end (0.5 s delay and 0.5 s move).
                                          if (onFinal) onFinal();
                                      })));
}

// The count and percentage are kept, so a new tool goes on from the bar's present state.
void StirProgress::SetTool(Sprite* spoon, Vec2 probeOffset) {
    parts_.spoon = spoon;
    rules_.probeOffset = probeOffset;
}

bool StirProgress::Release(Vec2 home) {
    Sprite* spoon = parts_.spoon;
    if (!DragTool::IsDragged(spoon)) return false;
    stopLoop();
    if (parts_.probe) parts_.probe->setPosition(LevelFrame::kParkingPosition);
    if (parts_.particle) {
        // Marked as stopped, so the next move over the target starts it again.
        if (rules_.particleOnTarget) parts_.particle->setOpacity(DragTool::kArmed);
        parts_.particle->stopSystem();
    }
    if (rules_.hideBarOnRelease) showBar(false);
    spoon->setTag(DragTool::kIdleTag);
    spoon->setPosition(home);
    return true;
}

Sprite* StirProgress::AddBar(Node* parent, const char* backImage, const char* frontImage, Vec2 position, int z,
                             ProgressTimer** bar) {
    Sprite* back = LevelFrame::AddSprite(parent, backImage, position, z);
    if (!back) return nullptr;
    back->setScale(FitScale());
    back->setOpacity(0);
    Sprite* front = Sprite::create(frontImage);
    ProgressTimer* timer = front ? ProgressTimer::create(front) : nullptr;
    if (timer) {
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(Vec2(0, 1));
        // Growth is along x alone, from a midpoint at x = 0: at 25 percent the left quarter shows.
        timer->setBarChangeRate(Vec2(1, 0));
        timer->setPercentage(0);
        const Size size = back->getContentSize();
        timer->setPosition(Vec2(size.width / 2, size.height / 2));
        back->addChild(timer, 0);
    }
    if (bar) *bar = timer;
    return back;
}
