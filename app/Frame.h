#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "engine/textures/Image.h"

namespace fondelix {

// The picture the player sees: the game's frame (drawn at the design size) scaled to the
// window's `width` x `height` pixels, with the ad overlay on top. Screenshots are this picture.
void composeFrame(const engine::Image& game, int width, int height, const OverlayState& overlay, engine::Image& out);

// Bilinear scale of `src` into `dst`, which keeps its size; a same-size copy when they match.
void scaleInto(const engine::Image& src, engine::Image& dst);

// Writes every pixel of `target.area` with what composeFrame() makes of `game` and `overlay` at
// the target's picture size, and nothing outside it: the window composes straight into the
// rectangles of its texture that it locks, whose old contents are undefined. The banner comes
// from `banner`'s copy of it.
void composeArea(const engine::Image& game, const OverlayState& overlay, BannerStrip& banner,
                 const PixelTarget& target);

// The rectangles of a `width` x `height` window picture whose pixels can change when the
// game's frame changes only inside `changed` (its pixels, rows top-down).
[[nodiscard]] std::vector<PixelRect> windowRectsReached(const std::vector<PixelRect>& changed, int gameWidth,
                                                        int gameHeight, int width, int height);

// Memory the window's picture lives in, lent one rectangle at a time (a streaming texture).
class PictureMemory {
public:
    virtual ~PictureMemory() = default;
    // The memory of the window rectangle `r`: `pixels` at its top-left pixel, rows `pitch`
    // bytes apart; its old contents are undefined. False when it cannot be had.
    virtual bool lock(const PixelRect& r, uint32_t*& pixels, int& pitch) = 0;
    virtual void unlock() = 0;
};

// Keeps a window's picture the one composeFrame() makes of the game's last frame, composing
// into the picture's own memory only the rectangles that changed since the frame it shows.
class WindowComposer {
public:
    // Brings `memory`, a `width` x `height` picture, up to the renderer's frame `frame` of
    // `game`, whose boxes that changed against the frame before are `changed`, under
    // `overlay`.
    void present(const engine::Image& game, uint64_t frame, const std::vector<PixelRect>& changed,
                 const OverlayState& overlay, int width, int height, PictureMemory& memory);
    // The memory lost what it showed: the next present() composes it whole.
    void forget() { shownFrame_ = 0; }

private:
    bool compose(const engine::Image& game, const OverlayState& overlay, const PixelRect& r, int width, int height,
                 PictureMemory& memory);

    // What the memory holds: the picture of the renderer's frame of this number with this
    // banner, at this size; frame 0 when that is not known.
    uint64_t shownFrame_ = 0;
    std::string shownBanner_;
    int shownBannerHeight_ = 0, shownWidth_ = 0, shownHeight_ = 0;
    BannerStrip banner_;
};

}  // namespace fondelix
