// One full frame of a level-shaped scene through the software renderer, against the floor of
// copying one frame of memory. The ratio of the two (the counter "frame_per_copy") is the
// figure we track. Google Benchmark's own flags apply (--benchmark_format, --benchmark_filter,
// --benchmark_repetitions, --benchmark_out, ...).
//
// FONDELIX_BENCH_FRAME=path.png saves the benchmarked frame for a person to look at.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SoftwareRenderer.h"

namespace {

using namespace engine;

constexpr int kWidth = 768;
constexpr int kHeight = 1024;

uint32_t premultiply(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    auto pm = [a](uint8_t c) { return uint8_t((c * a + 127) / 255); };
    return packARGB(a, pm(r), pm(g), pm(b));
}

Texture2D* makeTexture(int w, int h, uint32_t (*shade)(int x, int y, int w, int h, uint32_t seed), uint32_t seed) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pixels[static_cast<std::size_t>(y) * w + x] = shade(x, y, w, h, seed);
    return Texture2D::createWithImage(std::move(image));
}

// An opaque vertical gradient with stripes, like a kitchen backdrop.
uint32_t backdrop(int x, int y, int, int h, uint32_t) {
    uint8_t band = ((x / 48 + y / 64) % 2) ? 20 : 0;
    return premultiply(255, uint8_t(200 - 120 * y / h + band), uint8_t(160 + band), uint8_t(120 + 80 * y / h));
}

// A soft-edged disc or rounded box in one colour: the typical cut-out item of a level.
uint32_t item(int x, int y, int w, int h, uint32_t seed) {
    const double nx = (x + 0.5) / w * 2 - 1, ny = (y + 0.5) / h * 2 - 1;
    const double d = (seed % 2) ? std::sqrt(nx * nx + ny * ny) : std::max(std::fabs(nx), std::fabs(ny)) * 1.02;
    const double edge = std::clamp((1 - d) * w / 3, 0.0, 1.0);
    const uint8_t a = uint8_t(edge * 255);
    return premultiply(a, uint8_t(60 + seed * 37 % 190), uint8_t(40 + seed * 91 % 200), uint8_t(30 + seed * 53 % 210));
}

struct LevelFrame {
    Scene* scene = nullptr;
    RenderTexture* canvas = nullptr;
};

// Particle systems: two running systems, stepped ahead so the frame shows them in full flow:
// an additive spray of sparks over the dish and a soft drift over the whole backdrop.
void addParticleSystems(Layer* layer) {
    EmitterConfig spray;
    spray.maxParticles = 120;
    spray.emissionRate = 80;
    spray.life = 1.2f;
    spray.lifeVar = 0.4f;
    spray.angle = 90;
    spray.angleVar = 60;
    spray.speed = 220;
    spray.speedVar = 80;
    spray.gravity = {0, -260};
    spray.startSize = 36;
    spray.startSizeVar = 12;
    spray.endSize = 8;
    spray.startColor = {1, 0.85f, 0.4f, 1};
    spray.startColorVar = {0, 0.15f, 0.4f, 0};
    spray.endColor = {1, 1, 1, 0};
    spray.endSpin = 270;
    spray.endSpinVar = 180;
    spray.sourcePositionVar = {30, 30};
    spray.blendSource = 0x0302;  // src alpha, one: additive, as the game's bursts are
    spray.blendDestination = 1;

    EmitterConfig drift = spray;
    drift.maxParticles = 60;
    drift.emissionRate = 20;
    drift.life = 3;
    drift.angle = 270;
    drift.angleVar = 20;
    drift.speed = 40;
    drift.speedVar = 20;
    drift.gravity = {0, 0};
    drift.startSize = 48;
    drift.endSize = 48;
    drift.startColor = {1, 1, 1, 0.6f};
    drift.startColorVar = {0, 0, 0, 0.3f};
    drift.sourcePositionVar = {384, 512};
    drift.positionType = 2;
    drift.blendSource = 1;
    drift.blendDestination = 0x0303;

    struct Placement {
        const EmitterConfig* config;
        Vec2 position;
        uint32_t textureSeed;
    } placements[] = {{&spray, {384, 600}, 201}, {&drift, {384, 512}, 202}};
    for (const Placement& p : placements) {
        ParticleSystemQuad* system = ParticleSystemQuad::createWithConfig(*p.config);
        system->setTexture(makeTexture(32, 32, item, p.textureSeed));
        system->setPosition(p.position);
        for (int i = 0; i < 180; ++i) system->update(1.0f / 60);
        layer->addChild(system, 20);
    }
}

LevelFrame buildLevelFrame() {
    Director* director = Director::getInstance();
    GLView* view = GLView::createWithRect("bench", Rect(0, 0, kWidth, kHeight));
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);

    LevelFrame frame;
    frame.scene = Scene::create();
    Layer* layer = Layer::create();
    frame.scene->addChild(layer);

    Sprite* background = Sprite::createWithTexture(makeTexture(kWidth, kHeight, backdrop, 0));
    background->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    layer->addChild(background, 0);

    std::mt19937 random(7);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 60; ++i) {
        const int w = uniform(80, 300), h = uniform(80, 300);
        Sprite* sprite = Sprite::createWithTexture(makeTexture(w, h, item, uint32_t(i)));
        sprite->setPosition(float(uniform(0, kWidth)), float(uniform(0, kHeight)));
        // Most items sit at their place; some carry the fit scale, a few are tilted tools.
        if (i % 3 == 0) sprite->setScale(0.85f + 0.05f * float(i % 5));
        if (i % 7 == 0) sprite->setRotation(float(uniform(-30, 30)));
        if (i % 11 == 0) sprite->setOpacity(180);
        layer->addChild(sprite, 1 + i % 5);
    }

    // The decoration canvas: a full-screen render texture over the dish, partly painted.
    frame.canvas = RenderTexture::create(kWidth, kHeight);
    frame.canvas->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    layer->addChild(frame.canvas, 10);
    frame.canvas->begin();
    for (int i = 0; i < 12; ++i) {
        Sprite* paint = Sprite::createWithTexture(makeTexture(160, 160, item, uint32_t(100 + i)));
        paint->setPosition(float(100 + 50 * i), float(300 + 30 * i));
        paint->visit();
    }
    frame.canvas->end();

    addParticleSystems(layer);

    director->runWithScene(frame.scene);
    AutoreleasePool::drain();
    return frame;
}

LevelFrame& levelFrame() {
    static LevelFrame frame = buildLevelFrame();
    return frame;
}

// The floor a frame is measured against: one frame's worth of memory copied.
struct FrameCopy {
    std::vector<uint32_t> from = std::vector<uint32_t>(static_cast<std::size_t>(kWidth) * kHeight, 0x80402010u);
    std::vector<uint32_t> to = std::vector<uint32_t>(from.size());
    void once() {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ratio is a counter of this benchmark, so it appears in every output format and is
// aggregated over repetitions with the time it belongs to. The copies are timed right after
// the frames, on the same warm machine.
void BM_RenderLevelFrame(benchmark::State& state) {
    LevelFrame& frame = levelFrame();
    SoftwareRenderer renderer(kWidth, kHeight);
    // The frame never changes here: with the caches on every frame after the first would be
    // skipped, so this measures the drawing itself.
    renderer.setCaching(false);
    const auto framesStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        renderer.renderScene(frame.scene);
        benchmark::DoNotOptimize(renderer.surface().pixels.data());
        benchmark::ClobberMemory();
    }
    const double perFrame = secondsSince(framesStart) / double(state.iterations());
    FrameCopy copy;
    copy.once();
    const int64_t copies = std::max<int64_t>(state.iterations(), 200);
    const auto copiesStart = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < copies; ++i) copy.once();
    const double perCopy = secondsSince(copiesStart) / double(copies);
    state.counters["quads"] = double(renderer.stats().quadsDrawn) / double(state.iterations());
    state.counters["frame_per_copy"] = perCopy > 0 ? perFrame / perCopy : 0;
    if (const char* path = std::getenv("FONDELIX_BENCH_FRAME")) {
        if (!renderer.saveScreenshot(path)) state.SkipWithError("could not save the frame");
    }
}
BENCHMARK(BM_RenderLevelFrame)->Unit(benchmark::kMicrosecond);

// Small rotated, tinted and fading dots blended additively by their own alpha, as a level's
// drifting motes: the per-pixel resampler on its own.
void BM_RotatedParticles(benchmark::State& state) {
    static Texture2D* dot = [] {
        Texture2D* t = makeTexture(32, 32, item, 1);
        t->retain();
        return t;
    }();
    SoftwareRenderer renderer(kWidth, kHeight);
    std::vector<DrawQuad> quads;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 40; ++i) {
        DrawQuad q;
        q.texture = dot;
        q.rect = Rect(0, 0, 32, 32);
        const float size = 10 + 16 * unit(random), angle = 6.2832f * unit(random);
        const float k = size / 32, c = std::cos(angle) * k, s = std::sin(angle) * k;
        q.transform = {c, -s * 1.2f, s, c * 1.2f, 40 + 680 * unit(random), 40 + 940 * unit(random)};
        q.color = Color3B(255, uint8_t(200 + 55 * unit(random)), 255);
        q.opacity = uint8_t(60 + 190 * unit(random));
        q.blend = BlendFunc::ADDITIVE;
        quads.push_back(q);
    }
    for (auto _ : state) {
        for (const DrawQuad& q : quads) renderer.drawQuad(q);
        benchmark::DoNotOptimize(renderer.surface().pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(renderer.stats().pixelsTouched) / double(state.iterations());
}
BENCHMARK(BM_RotatedParticles)->Unit(benchmark::kMicrosecond);

void BM_CopyFrame(benchmark::State& state) {
    FrameCopy copy;
    for (auto _ : state) copy.once();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Director::getInstance()->reset();
    return 0;
}
