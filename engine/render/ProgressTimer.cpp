/*
 * Shows a rectangular part of a sprite's image, sized by a percentage. Each axis gets a visible
 * span within 0..1, getShownRect scales the two spans to the sprite's size, and draw maps the
 * result to texels and submits one quad. The sprite supplies the texture and flips, and opacity
 * and colour set on the timer are passed on to it.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// One axis of the bar: the shown span [lo, hi] of 0..1, grown around the midpoint and pushed
// back inside the image when it would stick out.
void barSpan(float midpoint, float rate, float progress, float& lo, float& hi) {
    // Rate 0 gives 1 at any progress and rate 1 gives the progress itself. Rate 0.5 at progress
    // 0.4 gives 0.5 + 0.2 = 0.7.
    const float extent = (1 - rate) + progress * rate;
    lo = midpoint - extent / 2;
    hi = midpoint + extent / 2;
    // Shifts the span without shrinking it: midpoint 0 with extent 0.4 turns -0.2..0.2 into
    // 0..0.4.
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > 1) {
        lo -= hi - 1;
        hi = 1;
    }
    // Rounding in the shift above can leave lo slightly below 0.
    lo = std::max(lo, 0.0f);
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: no sprite to show");
        return nullptr;
    }
    auto* timer = new ProgressTimer();
    timer->init();
    timer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size::ZERO);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = {unit(midpoint.x), unit(midpoint.y)}; }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = {unit(rate.x), unit(rate.y)}; }

void ProgressTimer::setPercentage(float percentage) {
    // std::clamp would let NaN through, so it is caught first and the old value stays.
    if (!std::isfinite(percentage)) {
        log("ProgressTimer: percentage %g is not a number; kept at %g", double(percentage), double(percentage_));
        return;
    }
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_) sprite_->setColor(color);
}

Rect ProgressTimer::getShownRect() const {
    if (!sprite_) return Rect::ZERO;
    const Size size = sprite_->getContentSize();
    const float progress = percentage_ / 100.0f;
    float x0, x1, y0, y1;
    barSpan(midpoint_.x, barChangeRate_.x, progress, x0, x1);
    barSpan(midpoint_.y, barChangeRate_.y, progress, y0, y1);
    return Rect(x0 * size.width, y0 * size.height, (x1 - x0) * size.width, (y1 - y0) * size.height);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!sprite_ || !sprite_->getTexture()) return;
    const Rect shown = getShownRect();
    // At 0 percent an axis with rate 1 has no extent, so nothing is submitted.
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    // The shown part of the node maps to the same part of the texture rect, whose rows run
    // top-down, mirrored where the sprite is flipped.
    const Rect& tex = sprite_->getTextureRect();
    const float w = tex.size.width, h = tex.size.height;
    // A flipped sprite starts from the mirrored edge. With a texture rect at x 10, width 100, and
    // 0..30 shown, tx is 10 unflipped and 80 flipped.
    const float tx = sprite_->isFlippedX() ? tex.origin.x + w - shown.getMaxX() : tex.origin.x + shown.getMinX();
    // Node y runs up but texture rows run down, so the unflipped case measures from the bottom:
    // height 50 with 0..20 shown starts 30 rows in.
    const float ty = sprite_->isFlippedY() ? tex.origin.y + shown.getMinY() : tex.origin.y + h - shown.getMaxY();

    // The translation moves the quad's corner to that of the shown part. The rect is then
    // replaced, since only that part of the texture is wanted.
    DrawQuad quad =
        DrawQuad::ofSprite(*sprite_, transform * AffineTransform::translation(shown.getMinX(), shown.getMinY()));
    quad.rect = Rect(tx, ty, shown.size.width, shown.size.height);
    renderer.drawQuad(quad);
}

}  // namespace engine
