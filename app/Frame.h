#pragma once

#include "app/AdOverlay.h"
#include "engine/textures/Image.h"

#include <vector>

namespace fondelix {

// The picture the player sees: the game's frame (drawn at the design size) scaled to the
// window's `width` x `height` pixels, with the ad overlay on top. Screenshots are this picture.
void composeFrame(const engine::Image& game, int width, int height, const OverlayState& overlay, engine::Image& out);

// Bilinear scale of `src` into `dst`, which keeps its size; a same-size copy when they match.
void scaleInto(const engine::Image& src, engine::Image& dst);

// Brings `out`, the picture composeFrame() made of the game's previous frame with the same
// overlay, up to date after the game's frame changed only inside `changed` (its pixels, rows
// top-down): only the window pixels those boxes reach are scaled again, and the banner is
// drawn again over them. `updated` gets the window rectangles that changed. False, with `out`
// untouched, when that cannot be done (a full-screen card, or a size that does not match).
bool composeChanged(const engine::Image& game, const std::vector<PixelRect>& changed, const OverlayState& overlay,
                    engine::Image& out, std::vector<PixelRect>& updated);

}  // namespace fondelix
