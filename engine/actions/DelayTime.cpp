/*
 * Builds an action that only lets time pass, since its update() is empty and changes nothing.
 */
#include "engine/actions/DelayTime.h"

#include <new>

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new (std::nothrow) DelayTime();
    if (!action) return nullptr;
    action->initWithDuration(duration, "DelayTime");
    action->autorelease();
    return action;
}

}  // namespace engine
