#include "app/Frame.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

namespace fondelix {

namespace {
// Scales the part `r` of the window picture: each pixel from the same samples as a whole scale.
void scalePart(const engine::Image& src, engine::Image& dst, const PixelRect& r) {
    if (src.width == dst.width && src.height == dst.height) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::size_t at = std::size_t(y) * std::size_t(src.width) + std::size_t(r.x);
            std::copy(src.pixels.begin() + std::ptrdiff_t(at), src.pixels.begin() + std::ptrdiff_t(at + std::size_t(r.w)),
                      dst.pixels.begin() + std::ptrdiff_t(at));
        }
        return;
    }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, src.width, src.height,
                                                 const_cast<uint32_t*>(src.pixels.data()), src.width * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dst.width, dst.height, dst.pixels.data(),
                                                 dst.width * 4);
    if (s && d) {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(src.width) / dst.width),
                                    pixman_double_to_fixed(double(src.height) / dst.height));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, r.x, r.y, 0, 0, r.x, r.y, r.w, r.h);
    }
    if (s) pixman_image_unref(s);
    if (d) pixman_image_unref(d);
}
}  // namespace

bool composeChanged(const engine::Image& game, const std::vector<PixelRect>& changed, const OverlayState& overlay,
                    engine::Image& out, std::vector<PixelRect>& updated) {
    updated.clear();
    if (!overlay.card.empty() || game.empty() || out.empty() ||
        game.pixels.size() < std::size_t(game.width) * std::size_t(game.height) ||
        out.pixels.size() != std::size_t(out.width) * std::size_t(out.height))
        return false;
    // A window pixel samples the two game pixels around its centre: a changed box reaches the
    // window pixels over it and one more on each side.
    const double rx = double(out.width) / game.width, ry = double(out.height) / game.height;
    for (const PixelRect& c : changed) {
        const int x0 = std::max(0, int(std::floor((c.x - 1) * rx)) - 1);
        const int y0 = std::max(0, int(std::floor((c.y - 1) * ry)) - 1);
        const int x1 = std::min(out.width, int(std::ceil((c.x + c.w + 1) * rx)) + 1);
        const int y1 = std::min(out.height, int(std::ceil((c.y + c.h + 1) * ry)) + 1);
        if (x1 > x0 && y1 > y0) updated.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    for (const PixelRect& r : updated) scalePart(game, out, r);
    if (!overlay.banner.empty() && overlay.bannerHeight > 0 && !updated.empty()) {
        // The banner starts with an opaque fill of its whole strip, so drawing it again over
        // itself changes nothing; over a rescaled part it restores it.
        drawOverlay(out, overlay);
        updated.push_back(bannerRect(out.width, out.height, overlay.bannerHeight));
    }
    return true;
}

void scaleInto(const engine::Image& src, engine::Image& dst) {
    const std::size_t dstCount = std::size_t(std::max(0, dst.width)) * std::size_t(std::max(0, dst.height));
    dst.pixels.resize(dstCount);
    if (dstCount == 0) return;
    if (src.empty() || src.pixels.size() < std::size_t(src.width) * std::size_t(src.height)) {
        std::fill(dst.pixels.begin(), dst.pixels.end(), 0xFF000000u);
        return;
    }
    if (src.width == dst.width && src.height == dst.height) {
        std::copy(src.pixels.begin(), src.pixels.begin() + std::ptrdiff_t(dstCount), dst.pixels.begin());
        return;
    }
    // pixman only reads the source; the cast is its API's.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, src.width, src.height,
                                                 const_cast<uint32_t*>(src.pixels.data()), src.width * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dst.width, dst.height, dst.pixels.data(),
                                                 dst.width * 4);
    if (!s || !d) {
        if (s) pixman_image_unref(s);
        if (d) pixman_image_unref(d);
        std::fill(dst.pixels.begin(), dst.pixels.end(), 0xFF000000u);
        return;
    }
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(src.width) / dst.width),
                                pixman_double_to_fixed(double(src.height) / dst.height));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dst.width, dst.height);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void composeFrame(const engine::Image& game, int width, int height, const OverlayState& overlay, engine::Image& out) {
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    scaleInto(game, out);
    drawOverlay(out, overlay);
}

}  // namespace fondelix
