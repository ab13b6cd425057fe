// The window's share of a frame: bringing the texture's memory up to date with the game's
// frame, at the design size and scaled to the default window, with the home banner showing.
//
// "Texture": the window path, composing straight into the texture's memory and copying the
// banner from its cached strip. "Copied": the way it was done before, for comparison: the
// picture composed into an image of its own with the banner drawn again over it, then the
// changed rectangles and the banner strip copied into the texture's memory.
//
// "Changed" frames change a few tiles, as a hint hand or a pour does; "Whole" frames are composed
// whole, as after a scene change.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "app/AdOverlay.h"
#include "app/Frame.h"
#include "engine/textures/Image.h"

namespace {

using engine::Image;
using fondelix::OverlayState;
using fondelix::PixelRect;

constexpr int kGameW = 768, kGameH = 1024;

Image gameFrame() {
    Image image;
    image.width = kGameW;
    image.height = kGameH;
    image.pixels.resize(std::size_t(kGameW) * kGameH);
    std::mt19937 random(1);
    for (uint32_t& p : image.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return image;
}

OverlayState homeBanner() {
    OverlayState o;
    o.banner = "home";
    o.bannerHeight = 100;
    return o;
}

// Eight 16-px tiles in two groups of four, like a hand moving over a tool.
std::vector<PixelRect> someTiles(int frame) {
    std::vector<PixelRect> tiles;
    const int shift = (frame % 8) * 16;
    for (int k = 0; k < 4; ++k) {
        tiles.push_back({320 + shift + 16 * (k % 2), 400 + 16 * (k / 2), 16, 16});
        tiles.push_back({96 + 16 * (k % 2), 700 + shift + 16 * (k / 2), 16, 16});
    }
    return tiles;
}

// Texture memory with SDL's shape: rows of the window's width, locked a rectangle at a time.
class Memory : public fondelix::PictureMemory {
public:
    Memory(int w, int h) : w_(w), pixels_(std::size_t(w) * std::size_t(h)) {}
    bool lock(const PixelRect& r, uint32_t*& pixels, int& pitch) override {
        pixels = &pixels_[std::size_t(r.y) * std::size_t(w_) + std::size_t(r.x)];
        pitch = w_ * 4;
        return true;
    }
    void unlock() override {}
    void update(const PixelRect& r, const Image& from) {
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(&pixels_[std::size_t(y) * std::size_t(w_) + std::size_t(r.x)],
                        &from.pixels[std::size_t(y) * std::size_t(from.width) + std::size_t(r.x)],
                        std::size_t(r.w) * 4);
    }
    void* data() { return pixels_.data(); }

private:
    int w_;
    std::vector<uint32_t> pixels_;
};

void Texture(benchmark::State& state, int w, int h, bool changed) {
    const Image game = gameFrame();
    const OverlayState overlay = homeBanner();
    Memory memory(w, h);
    fondelix::WindowComposer composer;
    uint64_t frame = 1;
    composer.present(game, frame, {}, overlay, w, h, memory);
    for (auto _ : state) {
        // A frame number that skips one makes the composer compose whole.
        frame += changed ? 1 : 2;
        const std::vector<PixelRect> tiles = changed ? someTiles(int(frame)) : std::vector<PixelRect>{};
        composer.present(game, frame, tiles, overlay, w, h, memory);
        benchmark::DoNotOptimize(memory.data());
    }
}

void Copied(benchmark::State& state, int w, int h, bool changed) {
    const Image game = gameFrame();
    const OverlayState overlay = homeBanner();
    Memory memory(w, h);
    Image picture;
    fondelix::composeFrame(game, w, h, overlay, picture);
    fondelix::BannerStrip none;  // scaling only: the banner is drawn over the whole picture after
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (!changed) {
            fondelix::composeFrame(game, w, h, overlay, picture);
            memory.update({0, 0, w, h}, picture);
        } else {
            std::vector<PixelRect> rects = fondelix::windowRectsReached(someTiles(frame), kGameW, kGameH, w, h);
            const fondelix::PixelTarget whole = fondelix::PixelTarget::of(picture);
            for (const PixelRect& r : rects) fondelix::composeArea(game, OverlayState{}, none, whole.part(r));
            fondelix::drawOverlay(picture, overlay);
            rects.push_back(fondelix::bannerRect(w, h, overlay.bannerHeight));
            for (const PixelRect& r : rects) memory.update(r, picture);
        }
        benchmark::DoNotOptimize(memory.data());
    }
}

BENCHMARK_CAPTURE(Texture, Changed_DesignSize, 768, 1024, true);
BENCHMARK_CAPTURE(Copied, Changed_DesignSize, 768, 1024, true);
BENCHMARK_CAPTURE(Texture, Changed_Scaled, 576, 768, true);
BENCHMARK_CAPTURE(Copied, Changed_Scaled, 576, 768, true);
BENCHMARK_CAPTURE(Texture, Whole_DesignSize, 768, 1024, false);
BENCHMARK_CAPTURE(Copied, Whole_DesignSize, 768, 1024, false);
BENCHMARK_CAPTURE(Texture, Whole_Scaled, 576, 768, false);
BENCHMARK_CAPTURE(Copied, Whole_Scaled, 576, 768, false);

}  // namespace

BENCHMARK_MAIN();
