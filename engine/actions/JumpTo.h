#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target by an offset in `jumps` parabolic hops of `height` points. Like moves,
// jumps stack with whatever else moves the target.
class JumpBy : public ActionInterval {
public:
    // A negative jump count is logged and taken as 0 (a plain move).
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    bool initJump(float duration, float height, int jumps, const char* kind);
    [[nodiscard]] virtual Vec2 endFrom(const Vec2& start) const { return start + delta_; }

    Vec2 delta_;

private:
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
    Vec2 end_;
    Vec2 drift_;
    Vec2 last_;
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
