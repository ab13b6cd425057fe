/*
 * Plays a list of image names on a sprite. Animation holds the names and the delay, and Animate
 * takes its duration from them, then maps the fraction done to a frame index. The sprite's texture
 * is set only when that index changes.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation) animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFiles(const std::vector<std::string>& files, float delayPerUnit) {
    if (files.empty()) {
        log("Animation: no frames");
        return nullptr;
    }
    Animation* animation = create();
    if (!animation) return nullptr;
    animation->frames_ = files;
    animation->setDelayPerUnit(delayPerUnit);
    return animation;
}

void Animation::setDelayPerUnit(float delay) {
    if (!std::isfinite(delay) || delay < 0) {
        log("Animation: delay %g is not a time; using 0", static_cast<double>(delay));
        delay = 0;
    }
    delay_ = delay;
}

Animate* Animate::create(Animation* animation) {
    if (!animation || animation->getFrames().empty()) {
        log("Animate: no animation frames");
        return nullptr;
    }
    auto* animate = new (std::nothrow) Animate();
    if (!animate) return nullptr;
    animation->retain();
    animate->animation_ = animation;
    // The duration is fixed here, while update() reads the frame list live: frames added to the
    // animation later share the same total time instead of lengthening it.
    animate->initWithDuration(animation->getDuration(), "Animate");
    animate->autorelease();
    return animate;
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    // The action still runs for its full duration on such a target, so a sequence keeps its
    // timing.
    if (!sprite_) log("Animate: the target is not a sprite; nothing to animate");
    // No index equals -1, so the first update after each start sets a texture.
    shown_ = -1;
}

void Animate::update(float t) {
    if (!target_ || !sprite_) return;
    const auto& frames = animation_->getFrames();
    const int count = static_cast<int>(frames.size());
    // Frame i shows from i delays on; the tiny bias keeps a frame boundary reached by a sum of
    // frame times from falling just short.
    int index = count - 1;
    // With 4 frames, t = 0.5 gives floor(2.00001), frame 2. The clamp holds the first frame when
    // an ease goes below 0.
    if (t < 1) index = std::clamp(static_cast<int>(std::floor(t * static_cast<float>(count) + 1e-5f)), 0, count - 1);
    if (index == shown_) return;
    shown_ = index;
    sprite_->setTexture(frames[static_cast<std::size_t>(index)]);
}

}  // namespace engine
