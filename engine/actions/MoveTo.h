#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target by an offset. Moves stack: whatever else shifts the target while this runs
// (another move, a jump, game code) is kept on top of it, so a node can hop while it travels.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    // The end of the path, fixed when the action starts.
    [[nodiscard]] virtual Vec2 endFrom(const Vec2& start) const { return start + delta_; }
    // What a kind of move adds to the straight path before its end (a jump's height).
    [[nodiscard]] virtual Vec2 offsetAt(float /*t*/) const { return Vec2::ZERO; }

    Vec2 delta_;

private:
    Vec2 start_;
    Vec2 end_;
    Vec2 drift_;  // what others moved the target by since the start
    Vec2 last_;   // where this action last put it
};

// Moves the target to a point; without other movers it ends exactly on the point.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

protected:
    MoveTo() = default;
    [[nodiscard]] Vec2 endFrom(const Vec2&) const override { return position_; }

private:
    Vec2 position_;
};

}  // namespace engine
