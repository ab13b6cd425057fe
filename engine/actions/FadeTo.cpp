/*
 * Fades opacity between the value found at start and a fixed end. All three factories share
 * initFade() and differ only in the end byte.
 */
#include "engine/actions/FadeTo.h"

#include <new>

#include "engine/base/ColorMath.h"
#include "engine/nodes/Node.h"

namespace engine {

void FadeTo::initFade(float duration, uint8_t opacity, const char* kind) {
    initWithDuration(duration, kind);
    to_ = opacity;
    autorelease();
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new (std::nothrow) FadeTo();
    if (action) action->initFade(duration, opacity, "FadeTo");
    return action;
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new (std::nothrow) FadeIn();
    if (action) action->initFade(duration, 255, "FadeIn");
    return action;
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new (std::nothrow) FadeOut();
    if (action) action->initFade(duration, 0, "FadeOut");
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so earlier actions in a sequence are taken into
    // account.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // From 255 to 0, t = 0.5 gives 127.5, rounded to 128.
    target_->setOpacity(t == 1 ? to_ : color_math::lerpByte(from_, to_, t));
}

}  // namespace engine
