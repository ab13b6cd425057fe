// The window picture brought up to date from the boxes the renderer changed equals the picture
// composed whole, at the design size and scaled, with a banner over it or none.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "app/Frame.h"
#include "engine/textures/Image.h"

namespace {

using engine::Image;
using fondelix::OverlayState;
using fondelix::PixelRect;

Image noise(int w, int h, uint32_t seed) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(std::size_t(w) * std::size_t(h));
    std::mt19937 random(seed);
    for (uint32_t& p : image.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return image;
}

TEST(WindowPicture, UpdatingChangedBoxesEqualsComposingWhole) {
    struct Case {
        const char* name;
        int windowW, windowH;
        const char* banner;
    };
    const Case cases[] = {
        {"design size", 96, 128, ""},
        {"scaled down", 72, 96, ""},
        {"scaled up, with a banner", 150, 190, "banner"},
        {"design size, with a banner", 96, 128, "banner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayState overlay;
        overlay.banner = c.banner;
        overlay.bannerHeight = overlay.banner.empty() ? 0 : 20;
        Image game = noise(96, 128, 1);
        Image picture;
        fondelix::composeFrame(game, c.windowW, c.windowH, overlay, picture);
        std::mt19937 random(5);
        for (int frame = 0; frame < 20; ++frame) {
            // A few boxes of the game's frame change, some at its edges.
            std::vector<PixelRect> changed;
            for (int k = 0; k < 3; ++k) {
                const int x = int(random() % 96), y = int(random() % 128);
                const PixelRect r{x, y, std::min(96 - x, 1 + int(random() % 20)), std::min(128 - y, 1 + int(random() % 20))};
                for (int yy = r.y; yy < r.y + r.h; ++yy)
                    for (int xx = r.x; xx < r.x + r.w; ++xx)
                        game.pixels[std::size_t(yy) * 96 + std::size_t(xx)] = 0xFF000000u | (random() & 0xFFFFFFu);
                changed.push_back(r);
            }
            std::vector<PixelRect> updated;
            ASSERT_TRUE(fondelix::composeChanged(game, changed, overlay, picture, updated));
            Image whole;
            fondelix::composeFrame(game, c.windowW, c.windowH, overlay, whole);
            ASSERT_EQ(picture.pixels, whole.pixels) << "frame " << frame;
        }
    }
}

TEST(WindowPicture, AFullScreenCardIsComposedWhole) {
    OverlayState overlay;
    overlay.card = "interstitial";
    Image game = noise(32, 32, 2), picture;
    fondelix::composeFrame(game, 32, 32, overlay, picture);
    const Image before = picture;
    std::vector<PixelRect> updated;
    EXPECT_FALSE(fondelix::composeChanged(game, {{0, 0, 4, 4}}, overlay, picture, updated));
    EXPECT_EQ(picture.pixels, before.pixels);
}

}  // namespace
