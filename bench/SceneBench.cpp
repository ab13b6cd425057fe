// The game's own scenes through the software renderer, built by the game code as a player
// reaches them. Each scene is measured four ways:
//   full           a whole redraw (the renderer forgets its last frame first)
//   step           the frame after one 1/60 s step of the game (the step itself is not timed)
//   still          a frame in which nothing changed
//   full_uncached  a whole redraw with every renderer cache switched off
// BM_ColdStart times the launch to the main menu's first frame, with lazy decoding on and off.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render/SoftwareRenderer.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/support/GameBoot.h"

namespace {

using namespace engine;
using harness::GameBoot;

// Opens a scene in a freshly booted game and lets its entrance play out.
using Opener = std::function<void(harness::Harness&)>;

void openMenu(harness::Harness& h) {
    Director::getInstance()->replaceScene(MainScreen::createScene());
    h.run(2.0f);
}

void openSelect(harness::Harness& h) {
    Director::getInstance()->replaceScene(LevelScreen::createScene());
    h.run(4.0f);
}

Opener openLevel1(int phase) {
    return [phase](harness::Harness& h) {
        WhichLevel = 1;
        CandyViewNum = phase;
        Director::getInstance()->replaceScene(View1_MakeCandy::createScene());
        h.run(3.0f);
    };
}

enum class Way { Full, Step, Still, FullUncached };

void BM_Scene(benchmark::State& state, const Opener& open, Way way) {
    auto boot = std::make_unique<GameBoot>();
    if (!boot->launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    harness::Harness& h = boot->harness();
    open(h);
    Scene* scene = h.scene();
    const Size size = Director::getInstance()->getWinSize();
    SoftwareRenderer renderer(int(size.width), int(size.height));
    renderer.setCaching(way != Way::FullUncached);
    renderer.renderScene(scene);
    double changedPixels = 0;
    for (auto _ : state) {
        if (way == Way::Step) {
            state.PauseTiming();
            h.step();
            scene = h.scene();
            state.ResumeTiming();
        } else if (way == Way::Full) {
            renderer.invalidate();
        }
        renderer.renderScene(scene);
        benchmark::DoNotOptimize(renderer.surface().pixels.data());
        benchmark::ClobberMemory();
        for (const SoftwareRenderer::Box& b : renderer.changedBoxes()) changedPixels += double(b.width()) * b.height();
    }
    const double frames = double(state.iterations());
    state.counters["quads"] = double(renderer.stats().quadsDrawn) / (frames + 1);
    // The share of the window redrawn per frame.
    state.counters["redrawn"] = changedPixels / frames / (double(size.width) * size.height);
}

void registerScene(const std::string& name, const Opener& open) {
    struct W {
        const char* name;
        Way way;
    };
    for (const W& w : {W{"full", Way::Full}, W{"step", Way::Step}, W{"still", Way::Still},
                       W{"full_uncached", Way::FullUncached}}) {
        benchmark::RegisterBenchmark(("BM_Scene/" + name + "/" + w.name).c_str(),
                                     [open, way = w.way](benchmark::State& s) { BM_Scene(s, open, way); })
            ->Unit(benchmark::kMicrosecond);
    }
}

// Launch to the main menu's first frame: boot, the splash and the loading, the menu drawn once.
void BM_ColdStart(benchmark::State& state) {
    const bool lazy = state.range(0) != 0;
    Texture2D::setLazyDecoding(lazy);
    for (auto _ : state) {
        GameBoot boot;
        harness::Harness& h = boot.harness();
        const bool reached = h.runUntil(
            [&] {
                Scene* s = h.scene();
                if (!s) return false;
                for (Node* child : s->getChildren())
                    if (dynamic_cast<MainScreen*>(child)) return true;
                return false;
            },
            10);
        if (!reached) {
            state.SkipWithError("the main menu did not come");
            break;
        }
        const Size size = Director::getInstance()->getWinSize();
        SoftwareRenderer renderer(int(size.width), int(size.height));
        renderer.renderScene(h.scene());
        benchmark::DoNotOptimize(renderer.surface().pixels.data());
    }
    Texture2D::setLazyDecoding(true);
}
BENCHMARK(BM_ColdStart)->ArgName("lazy")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    registerScene("menu", openMenu);
    registerScene("select", openSelect);
    for (int phase = 1; phase <= 4; ++phase) registerScene("level1_phase" + std::to_string(phase), openLevel1(phase));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
