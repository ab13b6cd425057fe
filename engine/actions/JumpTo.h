#pragma once

#include "engine/actions/MoveTo.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target by an offset in `jumps` parabolic hops of `height` points. A jump is a move
// with hops on top, so it stacks with whatever else moves the target the way moves do.
class JumpBy : public MoveBy {
public:
    // A negative jump count is logged and taken as 0 (a plain move).
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);

protected:
    JumpBy() = default;
    void initJump(float duration, float height, int jumps, const char* kind);
    [[nodiscard]] Vec2 offsetAt(float t) const override;

private:
    float height_ = 0;
    int jumps_ = 1;
};

// Jumps to a point; without other movers it lands exactly on the point.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

protected:
    JumpTo() = default;
    [[nodiscard]] Vec2 endFrom(const Vec2&) const override { return position_; }

private:
    Vec2 position_;
};

}  // namespace engine
