#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderTexture.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine
class SettingPanel;

// A window-sized render texture over the dish. A picked coat lies hidden under a paint cover
// drawn into it, which the colour brush erases; when eating starts the whole dish is drawn
// into it and every bite erases a round hole. The canvas image's pixel (x, y) shows at (x, y)
// of its parent, which sits untransformed at the origin like the level layer.
//
// Every drawing here happens inside the call, with the nodes' transforms as they are at that
// moment, so several strokes in one frame all land and a temporary sprite is never used after
// it is gone.
class DecorationCanvas {
public:
    static constexpr int kTag = 3000;
    static constexpr float kBrushSoundSeconds = 1.17f;
    // A sprite drawn with this blend into the canvas erases what it covers (the brush, a bite).
    static constexpr engine::BlendFunc kEraseBlend{engine::BlendFactor::Zero, engine::BlendFactor::OneMinusSrcAlpha};

    // Transparent, RGBA, at (W / 2, H / 2) on `parent`. False (logged) when it cannot be made.
    // Level 3's canvas carries a depth / stencil buffer for its masked glass.
    bool Build(engine::Node* parent, int z = 10, int tag = kTag,
               engine::DepthStencil depthStencil = engine::DepthStencil::None);
    [[nodiscard]] engine::RenderTexture* Canvas() const { return canvas_; }

    // Draws the nodes in order (hidden ones draw nothing; the canvas itself draws its image as
    // it was before this drawing). Nothing is cleared.
    void Draw(const std::vector<engine::Node*>& nodes);

    // VisitMask: the cover drawn into the canvas over whatever it holds, with the capture scale
    // reset around it and the shadow hidden while it draws.
    void VisitMask(engine::Node* level, engine::Node* cover, engine::Node* shadow);
    // The same with a cover made of several nodes, drawn in order (level 2: its second
    // background, then the candy).
    void VisitMask(engine::Node* level, const std::vector<engine::Node*>& covers);

    // The colour brush's stroke: the brush moves to `point`; over `coat` it erases a spot of the
    // cover at once and the result is true. Off the coat nothing is drawn.
    bool BrushStroke(engine::Sprite* brush, engine::Vec2 point, const engine::Node* coat);
    // The brush's sound throttle: while the level layer itself runs no action, the magic
    // particle restarts, the layer runs a delay of 1.17 s and "brush.mp3" plays. True when it
    // played.
    static bool BrushSound(engine::Node* level, engine::ParticleSystemQuad* magic);

    // A bite: a temporary "whitedot.png" eraser at `point`, at `scale`, drawn at once.
    void Bite(engine::Vec2 point, float scale = 2);

    // TapEatVisit: `dish` drawn at once in order (the canvas in the list stands for the cover as
    // brushed), with the capture scale reset around it; then every dish node but the canvas is
    // hidden, so the canvas alone shows the dish.
    void DrawDishForEating(engine::Node* level, const std::vector<engine::Node*>& dish);

    // The capture of TakeCandyPhoto: the overlay and `hide` are hidden and the panel layer
    // moved down by 500 while the level layer is drawn into a window-sized surface; all of them
    // come back (shown, also those that were hidden before) but `leaveHidden`, which level 2
    // hides for the capture and keeps hidden (its next buttons); the surface is saved as `file`
    // into the writable path. False (logged) when the save failed. `overlay` may be null.
    static bool TakePhoto(engine::Node* level, SettingPanel* overlay, const std::vector<engine::Node*>& hide,
                          engine::Node* panelLayer, const std::string& file,
                          const std::vector<engine::Node*>& leaveHidden = {});
    // Level 3 keeps its photo surface (with a depth / stencil buffer for the masked juice) on
    // the candy layer, where it shows the picture until the level parks it.
    struct KeptSurface {
        engine::Node* parent = nullptr;  // null: the surface is a temporary
        int z = 0;
        engine::DepthStencil depthStencil = engine::DepthStencil::None;
        engine::RenderTexture** surface = nullptr;  // receives the kept surface (null on failure)
    };
    static bool TakePhoto(engine::Node* level, SettingPanel* overlay, const std::vector<engine::Node*>& hide,
                          engine::Node* panelLayer, const std::string& file,
                          const std::vector<engine::Node*>& leaveHidden, const KeptSurface& keep);
    // The first half of SecondTimeVisitMask: `base` shows the snapshot `file` from the
    // writable path, at `position`. False (logged, `base` unchanged) when it cannot be read.
    static bool LoadPhoto(engine::Sprite* base, const std::string& file, engine::Vec2 position);

private:
    engine::RenderTexture* canvas_ = nullptr;
};
