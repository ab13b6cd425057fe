/*
 * Keeps the process-wide stack of drawing targets and a renderer that passes each drawing call on
 * to the top one. With an empty stack those calls do nothing. Sprites are turned into plain quads
 * here, so a target only has to implement drawQuad().
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace engine {

namespace {
std::vector<Renderer*>& targets() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::vector<Renderer*> stack;
    return stack;
}

class ForwardingRenderer final : public Renderer {
public:
    void drawQuad(const DrawQuad& quad) override {
        if (Renderer* t = currentTarget()) t->drawQuad(quad);
    }
    void pushClipRect(const Rect& rect) override {
        if (Renderer* t = currentTarget()) t->pushClipRect(rect);
    }
    void popClip() override {
        if (Renderer* t = currentTarget()) t->popClip();
    }
    void pushStencil(const std::function<void(Renderer&)>& drawStencil, float alphaThreshold,
                     bool inverted) override {
        if (Renderer* t = currentTarget()) t->pushStencil(drawStencil, alphaThreshold, inverted);
    }
    void popStencil() override {
        if (Renderer* t = currentTarget()) t->popStencil();
    }
};
}  // namespace

DrawQuad DrawQuad::ofSprite(const Sprite& sprite, const AffineTransform& transform) {
    DrawQuad quad;
    quad.texture = sprite.getTexture();
    quad.rect = sprite.getTextureRect();
    quad.transform = transform;
    quad.color = sprite.getColor();
    quad.opacity = sprite.getOpacity();
    quad.blend = sprite.getBlendFunc();
    quad.flipX = sprite.isFlippedX();
    quad.flipY = sprite.isFlippedY();
    return quad;
}

void Renderer::drawSprite(const Sprite& sprite, const AffineTransform& transform) {
    drawQuad(DrawQuad::ofSprite(sprite, transform));
}

Renderer* Renderer::currentTarget() { return targets().empty() ? nullptr : targets().back(); }

void Renderer::pushTarget(Renderer* target) {
    // Null is never stored, so a null currentTarget() means that the stack is empty.
    if (target) targets().push_back(target);
}

void Renderer::popTarget(Renderer* target) {
    auto& stack = targets();
    // Ends out of order (begin A, begin B, end A) drop exactly the one that ended.
    auto it = std::find(stack.rbegin(), stack.rend(), target);
    if (it == stack.rend()) return;
    // A reverse iterator's base() lies one past its element, hence the step. With A, B stacked and
    // A ending, base() is B's position and the stepped one is A's.
    stack.erase(std::next(it).base());
}

Renderer* Renderer::shared() {
    // It looks the target up on each call, so the pointer can be kept across begin() and end().
    // Never push it as a target: it would forward to itself endlessly.
    static ForwardingRenderer renderer;
    return &renderer;
}

}  // namespace engine
