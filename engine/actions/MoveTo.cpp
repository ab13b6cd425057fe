/*
 * Moves a node along a straight path while keeping shifts made by others. The path is fixed at
 * start, and each update places the node at the path point plus the gathered drift.
 */
#include "engine/actions/MoveTo.h"

#include <new>

#include "engine/nodes/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new (std::nothrow) MoveBy();
    if (!action) return nullptr;
    action->initWithDuration(duration, "MoveBy");
    action->delta_ = delta;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new (std::nothrow) MoveTo();
    if (!action) return nullptr;
    action->initWithDuration(duration, "MoveTo");
    action->position_ = position;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = last_ = target->getPosition();
    end_ = endFrom(start_);
    drift_ = Vec2::ZERO;
}

void MoveBy::update(float t) {
    if (!target_) return;
    // If this action left the node at x = 25 and it is now at 30, drift grows by 5 and stays in
    // later positions.
    drift_ += target_->getPosition() - last_;
    Vec2 path = t == 1 ? end_ : start_ + (end_ - start_) * t + offsetAt(t);
    last_ = path + drift_;
    target_->setPosition(last_);
}

}  // namespace engine
