/*
 * Runs a freezer door and its frost from two flags and a few timed actions. doorOpen_ follows each
 * opening and closing, while frozen_ is set at the end of CloseDoor's wait and is not cleared
 * again. The usual order is Attach, OpenDoor, CloseDoor and, once frozen, Unmould. The timers run
 * on the part nodes and capture this, so the Freezer must outlive them.
 */
#include "common/Freezer.h"

#include "common/DragTool.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"

using namespace engine;

void Freezer::Attach(const FreezerParts& parts, const FreezerRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

Freezer::DoorCase Freezer::NextCase() const {
    if (doorOpen_) return DoorCase::Closing;
    return frozen_ ? DoorCase::Unmoulding : DoorCase::FirstOpening;
}

void Freezer::OpenDoor() {
    Audio::getInstance()->playEffect(rules_.doorSound);
    doorOpen_ = true;
    if (!parts_.door) return;
    parts_.door->setTexture(rules_.doorOpenImage);
    if (rules_.openDoorZ != FreezerRules::kKeepZ) parts_.door->setLocalZOrder(rules_.openDoorZ);
}

void Freezer::CloseDoor(std::function<void()> frozen) {
    if (parts_.door && rules_.closedDoorZ != FreezerRules::kKeepZ) parts_.door->setLocalZOrder(rules_.closedDoorZ);
    doorOpen_ = false;
    Audio::getInstance()->playEffect(rules_.doorSound);
    if (parts_.door) parts_.door->setTexture(rules_.doorClosedImage);

    // The delay needs a node to run on: the particle, else the glitter runner. With neither, the
    // frost starts at once.
    Node* frostClock = parts_.snowParticle ? static_cast<Node*>(parts_.snowParticle) : parts_.glitterRunner;
    if (frostClock)
        frostClock->runAction(
            Sequence::create(DelayTime::create(rules_.snowDelay), CallFunc::create([this] { startFrost(); })));
    else
        startFrost();

    auto done = [this, frozen = std::move(frozen)] {
        // The callback runs before the flag is set, so Frozen() can still be false inside it.
        if (frozen) frozen();
        frozen_ = true;
        DragTool::Arm(parts_.door);
    };
    // The time counts from closing: by default the frost starts after 1 s and the freeze ends
    // after 10 s. Without a door there is no wait.
    if (parts_.door)
        parts_.door->runAction(Sequence::create(DelayTime::create(rules_.freezeSeconds), CallFunc::create(done)));
    else
        done();
}

void Freezer::startFrost() {
    if (parts_.snowParticle) parts_.snowParticle->resetSystem();
    if (parts_.snowStar) parts_.snowStar->setVisible(true);
    if (parts_.freeStar) parts_.freeStar->resetSystem();
    if (!parts_.glitterRunner) return;
    const char* sound = rules_.glitterSound;
    parts_.glitterRunner->runAction(
        RepeatForever::create(Sequence::create(CallFunc::create([sound] { Audio::getInstance()->playEffect(sound); }),
                                               DelayTime::create(rules_.glitterEvery))));
}

void Freezer::Unmould() {
    OpenDoor();
    if (parts_.snowStar) {
        Sprite* star = parts_.snowStar;
        star->runAction(Sequence::create(FadeTo::create(1.0f, 0), Hide::create(), CallFunc::create([this, star] {
                                             if (parts_.freeStar) parts_.freeStar->stopSystem();
                                             if (parts_.snowParticle) parts_.snowParticle->stopSystem();
                                             // This also removes the sequence it is called from,
                                             // so it has to stay the last step.
                                             star->stopAllActions();
                                         })));
    }
    if (parts_.glitterRunner) parts_.glitterRunner->stopAllActions();
}
