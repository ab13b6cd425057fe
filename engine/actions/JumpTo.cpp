#include "engine/actions/JumpTo.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

bool JumpBy::initJump(float duration, float height, int jumps, const char* kind) {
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
    return true;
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

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = last_ = target->getPosition();
    end_ = endFrom(start_);
    drift_ = Vec2::ZERO;
}

void JumpBy::update(float t) {
    if (!target_) return;
    drift_ += target_->getPosition() - last_;
    Vec2 path = end_;
    if (t != 1) {
        // Each hop is the parabola 4h·f·(1−f) over its share f of the time: peak h at mid-hop.
        float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        if (hop < 0) hop += 1;
        path = start_ + (end_ - start_) * t;
        path.y += height_ * 4 * hop * (1 - hop);
    }
    last_ = path + drift_;
    target_->setPosition(last_);
}

}  // namespace engine
