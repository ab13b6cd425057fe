/*
 * Moves a node's x and y scale evenly in t from the values read at the start to an end fixed at
 * that moment. Both kinds share all of this and differ only in endFrom. The create functions go
 * through initScale, which also hands the new action to autorelease.
 */
#include "engine/actions/ScaleTo.h"

#include <new>

#include "engine/nodes/Node.h"

namespace engine {

void ScaleTo::initScale(float duration, float scaleX, float scaleY, const char* kind) {
    initWithDuration(duration, kind);
    factors_ = Vec2(scaleX, scaleY);
    autorelease();
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new (std::nothrow) ScaleTo();
    if (action) action->initScale(duration, scaleX, scaleY, "ScaleTo");
    return action;
}
ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = new (std::nothrow) ScaleBy();
    if (action) action->initScale(duration, scaleX, scaleY, "ScaleBy");
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = Vec2(target->getScaleX(), target->getScaleY());
    // Through the virtual: a ScaleBy of 2 started at 1.5 ends on 3, and started again goes on to
    // 6.
    end_ = endFrom(start_);
}

void ScaleTo::update(float t) {
    if (!target_) return;
    Vec2 s = t == 1 ? end_ : start_ + (end_ - start_) * t;
    target_->setScale(s.x, s.y);
}

}  // namespace engine
