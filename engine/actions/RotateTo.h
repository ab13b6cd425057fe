#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Rotates the target by degrees (clockwise); separate x and y angles turn the two skew angles.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, float degreesX, float degreesY);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    // Sets the turn (diff_) and the exact end angles (end_) from the start angles.
    virtual void plan(const Vec2& start);
    void initRotate(float duration, float degreesX, float degreesY, const char* kind);

    Vec2 angles_;  // x and y angles as given to create
    Vec2 start_;
    Vec2 diff_;
    Vec2 end_;
};

// Rotates the target to angles, each the short way round (never more than 180 degrees), and
// ends exactly on the angles asked for.
class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, float degreesX, float degreesY);

protected:
    RotateTo() = default;
    void plan(const Vec2& start) override;
};

}  // namespace engine
