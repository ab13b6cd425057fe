#pragma once

// Pixel helpers for the renderer suites: tiny generated textures, GL-space pixel reads and
// colour comparisons with a tolerance, with expectations computed from GL's blend formula.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/render/SoftwareRenderer.h"
#include "tests/engine/EngineTestSupport.h"

namespace rendertest {

using namespace engine;
using enginetest::runNewScene;

// Straight (non-premultiplied) colour with components 0..255.
struct Colour {
    double r = 0, g = 0, b = 0, a = 255;
};

// Premultiplied components 0..1, the form blending works on.
struct Premul {
    double a = 0, r = 0, g = 0, b = 0;
    static Premul of(Colour c) { return {c.a / 255, c.r * c.a / 65025, c.g * c.a / 65025, c.b * c.a / 65025}; }
    static Premul of(uint32_t p) { return {alphaOf(p) / 255.0, redOf(p) / 255.0, greenOf(p) / 255.0, blueOf(p) / 255.0}; }
    [[nodiscard]] uint32_t pack() const {
        auto q = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        return packARGB(q(a), q(r), q(g), q(b));
    }
};

inline uint32_t premultiplied(Colour c) { return Premul::of(c).pack(); }

inline Image patternImage(int w, int h, const std::function<uint32_t(int x, int y)>& pixelAt) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pixels[static_cast<std::size_t>(y) * w + x] = pixelAt(x, y);
    return image;
}

inline Texture2D* solidTexture(int w, int h, Colour c) {
    const uint32_t p = premultiplied(c);
    return Texture2D::createWithImage(patternImage(w, h, [p](int, int) { return p; }));
}

inline Sprite* solidSprite(int w, int h, Colour c) { return Sprite::createWithTexture(solidTexture(w, h, c)); }

// A pixel by GL coordinates: x right, y up from the bottom row.
inline uint32_t glPixel(const Image& image, int x, int y) { return image.at(x, image.height - 1 - y); }

inline std::string describe(uint32_t p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(a%u r%u g%u b%u)", alphaOf(p), redOf(p), greenOf(p), blueOf(p));
    return buf;
}

inline ::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    auto diff = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
    if (diff(alphaOf(actual), alphaOf(expected)) <= tolerance && diff(redOf(actual), redOf(expected)) <= tolerance &&
        diff(greenOf(actual), greenOf(expected)) <= tolerance && diff(blueOf(actual), blueOf(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", want " << describe(expected);
}

#define EXPECT_GL_PIXEL(image, x, y, expected)                                                \
    EXPECT_TRUE(::rendertest::pixelNear(::rendertest::glPixel(image, x, y), expected))       \
        << "at (" << (x) << ", " << (y) << ")"

inline constexpr uint32_t kBlack = 0xff000000u;
inline constexpr uint32_t kClear = 0u;

// A Sprite anchored at its lower-left corner, so positions name pixels directly.
inline Sprite* placed(Sprite* sprite, float x, float y) {
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(x, y);
    return sprite;
}

// A 64 x 64 window for every render test: small fixtures, exact pixels.
class RenderTest : public enginetest::EngineTest {
protected:
    [[nodiscard]] harness::Options harnessOptions() const override {
        harness::Options options;
        options.width = 64;
        options.height = 64;
        return options;
    }
};

}  // namespace rendertest
