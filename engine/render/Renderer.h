#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Types.h"

namespace engine {

class Sprite;
class Texture2D;

// One textured quad: the texture's `rect` (pixels, origin top-left of the image) drawn as a
// quad of rect.size in local space, mapped to the target by `transform` (y up).
struct DrawQuad {
    const Texture2D* texture = nullptr;
    Rect rect;
    AffineTransform transform;
    Color3B color = Color3B::WHITE;
    uint8_t opacity = 255;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flipX = false;
    bool flipY = false;

    // Everything a sprite draws with: its texture rect, colour, opacity, blend and flips.
    [[nodiscard]] static DrawQuad ofSprite(const Sprite& sprite, const AffineTransform& transform);
};

// Draws nodes into a target surface. The software renderer implements it; node kinds only
// talk to this interface.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawQuad(const DrawQuad& quad) = 0;
    virtual void drawSprite(const Sprite& sprite, const AffineTransform& transform);

    // Clips later drawing to a rectangle given in the target's space (y up) until popped.
    virtual void pushClipRect(const Rect& rect) = 0;
    virtual void popClip() = 0;
    // Clips to a node's own rectangle: `nodeToTarget` is the transform the node was visited
    // with, so parent scales (a squeezed layer) and render-texture targets come out right.
    // A rotated node clips to the box around its rectangle.
    void pushClipRectInNode(const AffineTransform& nodeToTarget, const Rect& localRect) {
        pushClipRect(nodeToTarget.applyToRect(localRect));
    }
    // Content drawn until popStencil shows only where the stencil's alpha is above the
    // threshold (or at or below it, when inverted).
    virtual void pushStencil(const std::function<void(Renderer&)>& drawStencil, float alphaThreshold,
                             bool inverted) = 0;
    virtual void popStencil() = 0;

    // "Render at once". Every drawing here is synchronous: when a render texture's end()
    // returns, its image is complete, so this has nothing left to wait for.
    virtual void render() {}

    // The target that Node::visit() draws into: the innermost render texture between its
    // begin() and end(), or nullptr. Render textures push and pop themselves.
    [[nodiscard]] static Renderer* currentTarget();
    static void pushTarget(Renderer* target);
    static void popTarget(Renderer* target);

    // The engine's renderer, always there (game code asks it to render at once): forwards to
    // the current target, drops drawing when there is none.
    [[nodiscard]] static Renderer* shared();
};

}  // namespace engine
