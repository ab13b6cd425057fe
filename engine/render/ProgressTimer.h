#pragma once

#include "engine/nodes/Node.h"

namespace engine {

class Sprite;

// Shows part of a sprite's image as a bar. The bar grows from the midpoint (0..1 of the
// image, y up) along the axes whose change rate is 1; an axis with rate 0 is always shown
// whole. Midpoint (0, 0) with rate (0, 1) fills from the bottom up. The timer's opacity and
// colour are its sprite's, so fades and tints on the timer change what it draws.
class ProgressTimer : public Node {
public:
    enum class Type { BAR };

    // nullptr (with a log line) without a sprite.
    static ProgressTimer* create(Sprite* sprite);

    void setType(Type type) { type_ = type; }
    [[nodiscard]] Type getType() const { return type_; }
    // Components clamped to 0..1.
    void setMidpoint(const Vec2& midpoint);
    [[nodiscard]] const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    [[nodiscard]] const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    [[nodiscard]] float getPercentage() const { return percentage_; }

    void setSprite(Sprite* sprite);
    [[nodiscard]] Sprite* getSprite() const { return sprite_; }

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

    // The part of the content rect that shows (node space).
    [[nodiscard]] Rect getShownRect() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

private:
    Sprite* sprite_ = nullptr;  // retained, drawn by the timer rather than as a child
    Type type_ = Type::BAR;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
