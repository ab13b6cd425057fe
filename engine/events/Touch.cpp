/*
 * Holds one finger's points; moves shift the current point into the previous one.
 */
#include "engine/events/Touch.h"

namespace engine {

Touch* Touch::create(int id) {
    auto* touch = new Touch();
    touch->id_ = id;
    touch->autorelease();
    return touch;
}

void Touch::begin(Vec2 gl, Vec2 view) {
    location_ = previous_ = start_ = gl;
    locationInView_ = startInView_ = view;
}

void Touch::moveTo(Vec2 gl, Vec2 view) {
    // Must come before the overwrite, or getDelta() would be zero.
    previous_ = location_;
    location_ = gl;
    locationInView_ = view;
}

}  // namespace engine
