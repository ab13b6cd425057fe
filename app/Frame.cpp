#include "app/Frame.h"

#include <pixman.h>

#include <algorithm>

namespace fondelix {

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
