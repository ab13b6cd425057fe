/*
 * Turns a node's two skew angles evenly in t. Starting reads the angles the node has at that
 * moment and hands them to the virtual plan, the one step where turning by and turning to differ;
 * update then only blends along diff_. Each start plans afresh, so a repeated turn-by adds up.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>
#include <new>

#include "engine/nodes/Node.h"

namespace engine {

namespace {
// The turn from `from` to `to` the short way: in [-180, 180].
float shortTurn(float from, float to) {
    // fmod keeps the sign of to - from, so both corrections are needed: 350 to 10 gives -340, then
    // 20; 10 to 350 gives 340, then -20.
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return turn;
}
}  // namespace

void RotateBy::initRotate(float duration, float degreesX, float degreesY, const char* kind) {
    initWithDuration(duration, kind);
    angles_ = Vec2(degreesX, degreesY);
    autorelease();
}

RotateBy* RotateBy::create(float duration, float degrees) { return create(duration, degrees, degrees); }
RotateBy* RotateBy::create(float duration, float degreesX, float degreesY) {
    auto* action = new (std::nothrow) RotateBy();
    if (action) action->initRotate(duration, degreesX, degreesY, "RotateBy");
    return action;
}
RotateTo* RotateTo::create(float duration, float degrees) { return create(duration, degrees, degrees); }
RotateTo* RotateTo::create(float duration, float degreesX, float degreesY) {
    auto* action = new (std::nothrow) RotateTo();
    if (action) action->initRotate(duration, degreesX, degreesY, "RotateTo");
    return action;
}

void RotateBy::plan(const Vec2& start) {
    diff_ = angles_;
    end_ = start + angles_;
}

void RotateTo::plan(const Vec2& start) {
    diff_ = Vec2(shortTurn(start.x, angles_.x), shortTurn(start.y, angles_.y));
    // Not start + diff_: from 350 to 10 that would end on 370.
    end_ = angles_;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = Vec2(target->getRotationSkewX(), target->getRotationSkewY());
    plan(start_);
}

void RotateBy::update(float t) {
    if (!target_) return;
    Vec2 a = t == 1 ? end_ : start_ + diff_ * t;
    target_->setRotationSkewX(a.x);
    target_->setRotationSkewY(a.y);
}

}  // namespace engine
