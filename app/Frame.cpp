#include "app/Frame.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fondelix {

namespace {

bool wholeImage(const engine::Image& image) {
    return !image.empty() && image.pixels.size() >= std::size_t(image.width) * std::size_t(image.height);
}

// Scales the game's pixels for the target's area: each pixel from the same samples as a
// whole scale, so the parts of a picture composed apart join without a seam.
void scaleArea(const engine::Image& game, const PixelTarget& t) {
    const PixelRect& r = t.area;
    if (!wholeImage(game)) {
        pixman_fill(t.pixels, t.pitch / 4, 32, 0, 0, r.w, r.h, 0xFF000000u);
        return;
    }
    if (game.width == t.width && game.height == t.height) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            const uint32_t* from = game.pixels.data() + std::size_t(y) * std::size_t(game.width) + std::size_t(r.x);
            std::copy(from, from + r.w, t.at(r.x, y));
        }
        return;
    }
    // pixman only reads the source; the cast is its API's.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, game.width, game.height,
                                                 const_cast<uint32_t*>(game.pixels.data()), game.width * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, r.w, r.h, t.pixels, t.pitch);
    if (s && d) {
        pixman_transform_t m;
        pixman_transform_init_scale(&m, pixman_double_to_fixed(double(game.width) / t.width),
                                    pixman_double_to_fixed(double(game.height) / t.height));
        pixman_image_set_transform(s, &m);
        pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, r.x, r.y, 0, 0, 0, 0, r.w, r.h);
    } else {
        pixman_fill(t.pixels, t.pitch / 4, 32, 0, 0, r.w, r.h, 0xFF000000u);
    }
    if (s) pixman_image_unref(s);
    if (d) pixman_image_unref(d);
}

}  // namespace

void composeArea(const engine::Image& game, const OverlayState& overlay, BannerStrip& banner,
                 const PixelTarget& target) {
    if (!target.valid()) return;
    // The banner strip is opaque across the whole width: the game under it never shows.
    PixelRect shown{0, 0, target.width, target.height};
    if (!overlay.banner.empty() && overlay.bannerHeight > 0)
        shown.h = bannerRect(target.width, target.height, overlay.bannerHeight).y;
    if (const PixelTarget above = target.part(shown); above.valid()) scaleArea(game, above);
    banner.drawInto(target, overlay);
    drawCard(target, overlay);
}

std::vector<PixelRect> windowRectsReached(const std::vector<PixelRect>& changed, int gameWidth, int gameHeight,
                                          int width, int height) {
    std::vector<PixelRect> rects;
    if (gameWidth <= 0 || gameHeight <= 0 || width <= 0 || height <= 0) return rects;
    // A window pixel samples the two game pixels around its centre: a changed box reaches the
    // window pixels over it and one more on each side.
    const double rx = double(width) / gameWidth, ry = double(height) / gameHeight;
    for (const PixelRect& c : changed) {
        const int x0 = std::max(0, int(std::floor((c.x - 1) * rx)) - 1);
        const int y0 = std::max(0, int(std::floor((c.y - 1) * ry)) - 1);
        const int x1 = std::min(width, int(std::ceil((c.x + c.w + 1) * rx)) + 1);
        const int y1 = std::min(height, int(std::ceil((c.y + c.h + 1) * ry)) + 1);
        if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return rects;
}

void WindowComposer::present(const engine::Image& game, uint64_t frame, const std::vector<PixelRect>& changed,
                             const OverlayState& overlay, int width, int height, PictureMemory& memory) {
    // A card dims the game and is composed whole, and rarely. The changed boxes are the last
    // frame's against the one before: a frame missed between them left changes unseen.
    const bool known = shownFrame_ != 0 && overlay.card.empty() && overlay.banner == shownBanner_ &&
                       overlay.bannerHeight == shownBannerHeight_ && width == shownWidth_ && height == shownHeight_;
    bool done = true;
    if (!known || (frame != shownFrame_ && frame != shownFrame_ + 1)) {
        done = compose(game, overlay, {0, 0, width, height}, width, height, memory);
    } else if (frame == shownFrame_ + 1) {
        for (const PixelRect& r : windowRectsReached(changed, game.width, game.height, width, height))
            done = compose(game, overlay, r, width, height, memory) && done;
    }
    shownFrame_ = done && overlay.card.empty() ? frame : 0;
    shownBanner_ = overlay.banner;
    shownBannerHeight_ = overlay.bannerHeight;
    shownWidth_ = width;
    shownHeight_ = height;
}

bool WindowComposer::compose(const engine::Image& game, const OverlayState& overlay, const PixelRect& r, int width,
                             int height, PictureMemory& memory) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!memory.lock(r, pixels, pitch)) return false;
    const PixelTarget target{pixels, pitch, r, width, height};
    const bool ok = target.valid();
    if (ok) composeArea(game, overlay, banner_, target);
    memory.unlock();
    return ok;
}

void scaleInto(const engine::Image& src, engine::Image& dst) {
    dst.pixels.resize(std::size_t(std::max(0, dst.width)) * std::size_t(std::max(0, dst.height)));
    if (const PixelTarget whole = PixelTarget::of(dst); whole.valid()) scaleArea(src, whole);
}

void composeFrame(const engine::Image& game, int width, int height, const OverlayState& overlay, engine::Image& out) {
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    scaleInto(game, out);
    drawOverlay(out, overlay);
}

}  // namespace fondelix
