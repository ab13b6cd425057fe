#pragma once

#include "app/AdOverlay.h"
#include "engine/textures/Image.h"

namespace fondelix {

// The picture the player sees: the game's frame (drawn at the design size) scaled to the
// window's `width` x `height` pixels, with the ad overlay on top. Screenshots are this picture.
void composeFrame(const engine::Image& game, int width, int height, const OverlayState& overlay, engine::Image& out);

// Bilinear scale of `src` into `dst`, which keeps its size; a same-size copy when they match.
void scaleInto(const engine::Image& src, engine::Image& dst);

}  // namespace fondelix
