/*
 * Turns the moves of a held tool into counted mixing steps. Attach wires a StirProgress to this
 * object, SetTool hands it the tool, and Drag passes each point on. A counted move comes back
 * through counted(), which updates sound, layers and pictures.
 */
#include "common/Mixer.h"

#include "common/DragTool.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

void Mixer::Attach(const MixerRules& rules, Node* busyGuard, Sprite* probe) {
    rules_ = rules;
    busyGuard_ = busyGuard;
    throttle_ = rules.throttleSeconds;
    StirRules stir;
    stir.pot = rules.area;
    stir.loopSound = nullptr;
    stir.endCount = rules.endCount > 0 ? rules.endCount : 1;
    stir.exitDelay = rules.exitDelay;
    stir.exitBy = rules.exitBy;
    stir.exitEaseIn = true;
    stir.exitSound = rules.exitSound;
    // These callbacks capture this, so the mixer must stay at one address once attached.
    stir_.onCount = [this](float) { counted(); };
    stir_.onEnd = [this] {
        if (onEnd) onEnd();
    };
    stir_.onFinal = [this] {
        if (onFinal) onFinal();
    };
    StirParts parts;
    parts.probe = probe;
    stir_.Attach(parts, stir, nullptr, nullptr);
}

// Attach resets the throttle, so an override given here must come after it.
void Mixer::SetTool(Sprite* tool, Vec2 probeOffset, float throttleSeconds) {
    stir_.SetTool(tool, probeOffset);
    throttle_ = throttleSeconds >= 0 ? throttleSeconds : rules_.throttleSeconds;
}

Mixer::Move Mixer::Drag(Vec2 point) {
    if (!DragTool::IsDragged(stir_.Parts().spoon)) return Move::NotHeld;
    return stir_.Drag(point) ? Move::Counted : Move::Outside;
}

void Mixer::counted() {
    bool sounded = false;
    if (busyGuard_ && busyGuard_->getNumberOfRunningActions() == 0) {
        if (onSound) onSound();
        // The delay only keeps the guard busy: until it ends, counted moves stay silent.
        busyGuard_->runAction(DelayTime::create(throttle_));
        sounded = true;
    }
    const int count = stir_.StirCount();
    // Skipping layers below fadeStep keeps the byte from wrapping: in steps of 5, opacity 254
    // stops at 4.
    for (Sprite* layer : rules_.fadingLayers)
        if (layer && layer->getOpacity() >= rules_.fadeStep)
            layer->setOpacity(static_cast<uint8_t>(layer->getOpacity() - rules_.fadeStep));
    // Counts 6 and 7 both look up 6, so a picture with an odd count never matches.
    const int even = count & ~1;
    if (rules_.pictureLayer)
        for (const MixPicture& picture : rules_.pictures)
            if (picture.count == even && picture.image) rules_.pictureLayer->setTexture(picture.image);
    if (onCount) onCount(count, sounded);
}
