#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Scales the target to x and y factors; ends exactly on them.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    // The end factors, fixed when the action starts (x in .x, y in .y).
    [[nodiscard]] virtual Vec2 endFrom(const Vec2& /*start*/) const { return factors_; }
    void initScale(float duration, float scaleX, float scaleY, const char* kind);

    Vec2 factors_{1, 1};

private:
    Vec2 start_;
    Vec2 end_;
};

// Multiplies the target's scale by x and y factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);

protected:
    ScaleBy() = default;
    [[nodiscard]] Vec2 endFrom(const Vec2& start) const override {
        return {start.x * factors_.x, start.y * factors_.y};
    }
};

}  // namespace engine
