/*
 * Drives an inner interval action through a curve. The wrapper takes over the inner duration and
 * runs as an ordinary interval, passing each fraction through ease() to the inner update(), so the
 * inner step() is never called from here. Start and stop are forwarded, which keeps both on one
 * target.
 */
#include "engine/actions/ActionEase.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {

void ActionEase::initWithAction(ActionInterval* inner) {
    inner->retain();
    inner_ = inner;
    initWithDuration(inner->getDuration(), "ease");
    autorelease();
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::update(float t) {
    if (!target_) return;
    inner_->update(t == 0 || t == 1 ? t : ease(t));
}

void ActionEase::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    if (!action) {
        log("EaseBackIn: no action");
        return nullptr;
    }
    auto* ease = new (std::nothrow) EaseBackIn();
    if (ease) ease->initWithAction(action);
    return ease;
}

float EaseBackIn::ease(float t) const {
    if (t == 0 || t == 1) return t;
    // At t = 0.5 this is 0.25 * (1.35079 - 1.70158), about -0.088: behind the start.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    if (!action) {
        log("EaseBackOut: no action");
        return nullptr;
    }
    auto* ease = new (std::nothrow) EaseBackOut();
    if (ease) ease->initWithAction(action);
    return ease;
}

float EaseBackOut::ease(float t) const {
    if (t == 0 || t == 1) return t;
    float u = t - 1;
    // EaseBackIn's curve turned around: t = 0.5 gives about 1.088.
    return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}

}  // namespace engine
