/*
 * Adds hops to the straight moves of MoveBy. The base class does the starting, stacking and
 * positioning, and asks offsetAt() for the height at each fraction. JumpTo differs only in its end
 * point, which it gives through endFrom().
 */
#include "engine/actions/JumpTo.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"

namespace engine {

void JumpBy::initJump(float duration, float height, int jumps, const char* kind) {
    initWithDuration(duration, kind);
    if (jumps < 0) {
        log("%s: %d jumps; using 0", kind, jumps);
        jumps = 0;
    }
    if (!std::isfinite(height)) {
        log("%s: height is not a number; using 0", kind);
        height = 0;
    }
    height_ = height;
    jumps_ = jumps;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = new (std::nothrow) JumpBy();
    if (!action) return nullptr;
    action->initJump(duration, height, jumps, "JumpBy");
    action->delta_ = delta;
    action->autorelease();
    return action;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = new (std::nothrow) JumpTo();
    if (!action) return nullptr;
    action->initJump(duration, height, jumps, "JumpTo");
    action->position_ = position;
    action->autorelease();
    return action;
}

Vec2 JumpBy::offsetAt(float t) const {
    // Each hop is the parabola 4h·f·(1−f) over its share f of the time: peak h at mid-hop.
    float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // fmod keeps the sign, and an ease may pass t below 0: -0.2 becomes 0.8.
    if (hop < 0) hop += 1;
    return {0, height_ * 4 * hop * (1 - hop)};
}

}  // namespace engine
