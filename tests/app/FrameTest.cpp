// The window composes its picture straight into the texture's memory, a rectangle at a time;
// whatever the frames, the banner and the card do, that memory holds what composeFrame() makes.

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

constexpr int kGameW = 96, kGameH = 128;
constexpr uint32_t kGuard = 0x12345678u;

Image noise(int w, int h, uint32_t seed) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(std::size_t(w) * std::size_t(h));
    std::mt19937 random(seed);
    for (uint32_t& p : image.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return image;
}

// A texture stand-in: a picture in plain memory whose rows are longer than the picture, with a
// guard row above and below. A lock scribbles over the rectangle it lends, as a texture's
// undefined old contents may look, so a pixel the composer leaves unwritten shows.
class PitchedMemory : public fondelix::PictureMemory {
public:
    PitchedMemory(int w, int h, int pad) : w_(w), h_(h), stride_(w + pad) {
        data_.assign(std::size_t(stride_) * std::size_t(h + 2), kGuard);
    }
    bool lock(const PixelRect& r, uint32_t*& pixels, int& pitch) override {
        locked.push_back(r);
        if (failNext) {
            failNext = false;
            return false;
        }
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) data_[index(x, y)] = random_();
        pixels = &data_[index(r.x, r.y)];
        pitch = stride_ * 4;
        return true;
    }
    void unlock() override {}

    [[nodiscard]] Image picture() const {
        Image out;
        out.width = w_;
        out.height = h_;
        out.pixels.resize(std::size_t(w_) * std::size_t(h_));
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                out.pixels[std::size_t(y) * std::size_t(w_) + std::size_t(x)] = data_[index(x, y)];
        return out;
    }
    // Nothing was written outside the picture: not past a row's end, not above or below.
    [[nodiscard]] bool guardsIntact() const {
        for (int y = -1; y <= h_; ++y)
            for (int x = 0; x < stride_; ++x)
                if ((y < 0 || y == h_ || x >= w_) &&
                    data_[std::size_t(y + 1) * std::size_t(stride_) + std::size_t(x)] != kGuard)
                    return false;
        return true;
    }

    std::vector<PixelRect> locked;
    bool failNext = false;

private:
    [[nodiscard]] std::size_t index(int x, int y) const {
        return std::size_t(y + 1) * std::size_t(stride_) + std::size_t(x);
    }
    int w_, h_, stride_;
    std::vector<uint32_t> data_;
    std::mt19937 random_{9};
};

// One step of the run: how the renderer's frame number moves, and what the overlay shows.
struct Step {
    int frames;  // 0: the renderer drew nothing new; 2: the window missed a frame
    const char* banner;
    int bannerHeight;
    const char* card;
};

// A banner arrives, changes its text and its height, a card comes over it and goes, a strip
// lower than its letters, the banner leaves; on the way the window misses a frame, and a frame
// comes that changed nothing.
const Step kSteps[] = {
    {1, "", 0, ""},         {1, "", 0, ""},                                        // no ad
    {1, "home", 20, ""},    {1, "home", 20, ""},    {0, "home", 20, ""},           // a banner arrives
    {1, "home", 20, ""},    {2, "home", 20, ""},    {1, "home", 20, ""},           // a frame missed
    {1, "level", 20, ""},   {1, "level", 20, ""},                                  // new text
    {1, "level", 11, ""},   {1, "level", 11, ""},                                  // lower
    {1, "level", 11, "gameover"}, {1, "level", 11, "gameover"}, {0, "level", 11, "gameover"},
    {1, "level", 11, ""},   {1, "level", 11, ""},                                  // the card gone
    {1, "level", 3, ""},    {1, "level", 3, ""},                                   // lower than letters
    {1, "", 0, ""},         {1, "", 0, ""},                                        // the banner gone
    {1, "", 0, "rewarded"}, {1, "", 0, ""},         {1, "", 0, ""},
};

// A few boxes of the game's frame get new pixels, some at its edges.
std::vector<PixelRect> changeSome(Image& game, std::mt19937& random) {
    std::vector<PixelRect> changed;
    for (int k = 0; k < 3; ++k) {
        const int x = int(random() % kGameW), y = int(random() % kGameH);
        const int w = std::min(kGameW - x, 1 + int(random() % 20)), h = std::min(kGameH - y, 1 + int(random() % 20));
        const PixelRect r{x, y, w, h};
        for (int yy = r.y; yy < r.y + r.h; ++yy)
            for (int xx = r.x; xx < r.x + r.w; ++xx)
                game.pixels[std::size_t(yy) * kGameW + std::size_t(xx)] = 0xFF000000u | (random() & 0xFFFFFFu);
        changed.push_back(r);
    }
    changed.push_back({0, kGameH - 1, kGameW, 1});  // the bottom row, under the banner
    return changed;
}

long area(const std::vector<PixelRect>& rects) {
    long sum = 0;
    for (const PixelRect& r : rects) sum += long(r.w) * r.h;
    return sum;
}

TEST(WindowPicture, ComposedIntoTheTexturesMemoryEqualsComposingWhole) {
    struct Size {
        const char* name;
        int w, h, pad;
    };
    const Size sizes[] = {
        {"design size", kGameW, kGameH, 5},
        {"scaled down", 72, 96, 1},
        {"scaled up", 150, 190, 16},
        {"odd scale", 61, 83, 3},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        Image game = noise(kGameW, kGameH, 1);
        PitchedMemory memory(size.w, size.h, size.pad);
        fondelix::WindowComposer composer;
        std::mt19937 random(5);
        uint64_t frame = 1;
        OverlayState last;
        for (std::size_t i = 0; i < std::size(kSteps); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = kSteps[i];
            std::vector<PixelRect> changed;
            for (int n = 0; n < s.frames; ++n) changed = changeSome(game, random);
            frame += uint64_t(s.frames);
            OverlayState overlay;
            overlay.banner = s.banner;
            overlay.bannerHeight = s.bannerHeight;
            overlay.card = s.card;
            overlay.rewarded = overlay.card == "rewarded";

            memory.locked.clear();
            composer.present(game, frame, changed, overlay, size.w, size.h, memory);
            Image whole;
            fondelix::composeFrame(game, size.w, size.h, overlay, whole);
            ASSERT_EQ(memory.picture().pixels, whole.pixels);
            ASSERT_TRUE(memory.guardsIntact());

            // What it cost: only a plain next frame under the same overlay is composed in parts.
            const bool sameOverlay = i > 0 && overlay.banner == last.banner &&
                                     overlay.bannerHeight == last.bannerHeight && last.card.empty() &&
                                     overlay.card.empty();
            if (s.frames == 0 && sameOverlay)
                EXPECT_TRUE(memory.locked.empty()) << "an unchanged frame locks nothing";
            else if (s.frames == 1 && sameOverlay)
                EXPECT_LT(area(memory.locked), long(size.w) * size.h / 2) << "a changed frame locks only what changed";
            else
                EXPECT_EQ(area(memory.locked), long(size.w) * size.h);
            last = overlay;
        }
    }
}

TEST(WindowPicture, AFailedLockIsComposedWholeNextFrame) {
    Image game = noise(kGameW, kGameH, 2);
    PitchedMemory memory(72, 96, 2);
    fondelix::WindowComposer composer;
    std::mt19937 random(3);
    const OverlayState overlay;
    composer.present(game, 1, {}, overlay, 72, 96, memory);
    memory.failNext = true;
    composer.present(game, 2, changeSome(game, random), overlay, 72, 96, memory);
    memory.locked.clear();
    composer.present(game, 3, changeSome(game, random), overlay, 72, 96, memory);
    ASSERT_EQ(memory.locked.size(), 1u);
    EXPECT_EQ(area(memory.locked), 72L * 96);
    Image whole;
    fondelix::composeFrame(game, 72, 96, overlay, whole);
    EXPECT_EQ(memory.picture().pixels, whole.pixels);

    memory.locked.clear();
    composer.forget();
    composer.present(game, 3, {}, overlay, 72, 96, memory);
    EXPECT_EQ(area(memory.locked), 72L * 96) << "memory the window lost is composed whole";
}

TEST(WindowPicture, MemoryThatCannotHoldItsRectangleIsLeftAlone) {
    // A pitch shorter than a row, or not of whole pixels: nothing is written.
    for (int pitch : {4 * 10, 4 * 72 + 2}) {
        fondelix::PixelTarget t{nullptr, pitch, {0, 0, 72, 96}, 72, 96};
        std::vector<uint32_t> data(std::size_t(73) * 96, kGuard);
        t.pixels = data.data();
        EXPECT_FALSE(t.valid()) << pitch;
        fondelix::BannerStrip banner;
        OverlayState overlay;
        overlay.banner = "home";
        overlay.bannerHeight = 20;
        fondelix::composeArea(noise(kGameW, kGameH, 4), overlay, banner, t);
        for (uint32_t p : data) ASSERT_EQ(p, kGuard) << pitch;
    }
}

}  // namespace
