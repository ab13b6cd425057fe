// The game's own scenes through the software renderer, built by the game code as a player
// reaches them: the menu, the level select, each phase of levels 1 to 4, level 4's cream maker,
// the start of levels 5 to 8 and level 8's scoop and decoration. Each scene is measured five ways:
//   full           a whole redraw (the renderer forgets its last frame first)
//   step           the frame after one 1/60 s step of the game (the step itself is not timed)
//   still          a frame in which nothing changed
//   full_uncached  a whole redraw with every renderer cache switched off
//   step_of_full   step again, each of its frames also redrawn whole right after it by a second
//                  renderer; its counter of_full is the one time over the other. Taken at the same
//                  moments, the two move together with the machine's load, but each step finds the
//                  caches as the whole redraw left them, so the figure errs on the high side.
// Each frame is timed here around its drawing alone: pausing the benchmark's own timer for the
// step costs most of a microsecond a frame, which it would count. All but still play the same
// kFrames steps from the same start, so they time the same frames:
// a scene's particles and hints come and go as it plays, and a whole redraw of the scene as it
// was first built would be a different picture from the ones the steps draw.
// BM_ColdStart times the launch to the main menu's first frame, with lazy decoding on and off.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render/SoftwareRenderer.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "levels/level4_cone/View4_ClassicCreamMaker.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScenes.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level8/Level8Player.h"
#include "tests/support/GameBoot.h"

namespace {

using namespace engine;
using harness::GameBoot;

// Opens a scene in a freshly booted game and lets its entrance play out; false when the scene
// could not be built.
using Opener = std::function<bool(harness::Harness&)>;

bool openMenu(harness::Harness& h) {
    Director::getInstance()->replaceScene(MainScreen::createScene());
    h.run(2.0f);
    return true;
}

bool openSelect(harness::Harness& h) {
    Director::getInstance()->replaceScene(LevelScreen::createScene());
    h.run(4.0f);
    return true;
}

Opener openLevel1(int phase) {
    return [phase](harness::Harness& h) {
        WhichLevel = 1;
        CandyViewNum = phase;
        Director::getInstance()->replaceScene(View1_MakeCandy::createScene());
        h.run(3.0f);
        return true;
    };
}

// A stage of a later level: `before` sets what the earlier stages would have left, the level's
// first scene comes as the loading screen or the previous phase brings it, and `after` (may be
// empty) plays on to a later stage of the same scene.
Opener openLevel(int level, int phase, float entrance, std::function<void()> before = {},
                 std::function<bool(harness::Harness&)> after = {}) {
    return [=](harness::Harness& h) {
        WhichLevel = level;
        CandyViewNum = phase;
        if (before) before();
        const LevelSceneFactory factory = LevelSceneFor(level);
        Scene* scene = factory ? factory() : nullptr;
        if (!scene) return false;
        Director::getInstance()->replaceScene(scene);
        h.run(entrance);
        return !after || after(h);
    };
}

// Level 2's later phases work on the first mould and fruits 2 and 3.
void level2Choice() {
    V2_WhichGlassSelect = 1;
    CountNoOfFruitSelected = 2;
    V2_SelectedFruit[1] = 2;
    V2_SelectedFruit[2] = 3;
}

// Level 4's cream maker for the locked flavour 6, pushed over the flavour phase.
bool pushCreamMaker(harness::Harness& h) {
    V4_WhichColorCornCreamOpn = 6;
    Scene* maker = View4_ClassicCreamMaker::createScene();
    if (!maker) return false;
    Director::getInstance()->pushScene(maker);
    h.run(2.0f);
    return true;
}

// Level 8's scoop: the freezer opened and the melon cut three times, the slice waiting for the
// spoon.
bool cutMelon(harness::Harness& h) {
    level8::Player player(h);
    if (!player.level()) return false;
    player.openFreezer();
    player.cutAll();
    return true;
}

// Level 8's decoration: the slice scooped, seeded and filled with cream, the panel risen.
bool decorateMelon(harness::Harness& h) {
    if (!cutMelon(h)) return false;
    level8::Player player(h);
    player.scoop(317);
    h.run(1.1f);
    player.seedAll();
    h.run(2.5f);
    player.tapMachineAt(430);
    h.run(4.1f);
    player.press(player.nextButton());
    h.run(2.0f);
    return true;
}

enum class Way { Full, Step, Still, FullUncached, StepOfFull };

constexpr benchmark::IterationCount kFrames = 600;  // ten seconds of play

void BM_Scene(benchmark::State& state, const Opener& open, Way way) {
    // A missing picture is reported here rather than failing a test that is not running.
    harness::BootOptions options;
    options.window.strictResources = false;
    auto boot = std::make_unique<GameBoot>(options);
    if (!boot->launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    harness::Harness& h = boot->harness();
    if (!open(h)) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    if (!h.missingResources().empty()) {
        state.SkipWithError(("missing resource " + h.missingResources().front()).c_str());
        return;
    }
    Scene* scene = h.scene();
    const Size size = Director::getInstance()->getWinSize();
    SoftwareRenderer renderer(int(size.width), int(size.height));
    renderer.setCaching(way != Way::FullUncached);
    renderer.renderScene(scene);
    std::unique_ptr<SoftwareRenderer> whole;
    if (way == Way::StepOfFull) {
        whole = std::make_unique<SoftwareRenderer>(int(size.width), int(size.height));
        whole->renderScene(scene);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration stepTime{}, wholeTime{};
    double changedPixels = 0;
    for (auto _ : state) {
        if (way != Way::Still) {
            h.step();
            scene = h.scene();
        }
        if (way == Way::Full) renderer.invalidate();
        const Clock::time_point start = Clock::now();
        renderer.renderScene(scene);
        benchmark::DoNotOptimize(renderer.surface().pixels.data());
        benchmark::ClobberMemory();
        const Clock::time_point drawn = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
        if (whole) {
            stepTime += drawn - start;
            whole->invalidate();
            whole->renderScene(scene);
            benchmark::DoNotOptimize(whole->surface().pixels.data());
            benchmark::ClobberMemory();
            wholeTime += Clock::now() - drawn;
        }
        for (const SoftwareRenderer::Box& b : renderer.changedBoxes()) changedPixels += double(b.width()) * b.height();
    }
    if (whole && wholeTime.count() > 0)
        state.counters["of_full"] = std::chrono::duration<double>(stepTime) / std::chrono::duration<double>(wholeTime);
    const double frames = double(state.iterations());
    state.counters["quads"] = double(renderer.stats().quadsDrawn) / (frames + 1);
    // The share of the window redrawn per frame.
    state.counters["redrawn"] = changedPixels / frames / (double(size.width) * size.height);
    // How often the still bottom layers were drawn anew.
    state.counters["bottom_made"] = double(renderer.stats().bottomMade);
}

void registerScene(const std::string& name, const Opener& open) {
    struct W {
        const char* name;
        Way way;
    };
    for (const W& w : {W{"full", Way::Full}, W{"step", Way::Step}, W{"still", Way::Still},
                       W{"full_uncached", Way::FullUncached}, W{"step_of_full", Way::StepOfFull}}) {
        auto* b = benchmark::RegisterBenchmark(("BM_Scene/" + name + "/" + w.name).c_str(),
                                               [open, way = w.way](benchmark::State& s) { BM_Scene(s, open, way); });
        b->Unit(benchmark::kMicrosecond)->UseManualTime();
        if (w.way != Way::Still) b->Iterations(kFrames);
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
    for (int phase = 1; phase <= 5; ++phase)
        registerScene("level2_phase" + std::to_string(phase), openLevel(2, phase, 3.0f, level2Choice));
    for (int phase = 1; phase <= 5; ++phase) registerScene("level3_phase" + std::to_string(phase), openLevel(3, phase, 3.0f));
    for (int phase = 1; phase <= 3; ++phase) registerScene("level4_phase" + std::to_string(phase), openLevel(4, phase, 3.0f));
    registerScene("level4_maker", openLevel(4, 2, 1.5f, {}, pushCreamMaker));
    for (int level = 5; level <= 8; ++level) registerScene("level" + std::to_string(level) + "_start", openLevel(level, 1, 3.0f));
    registerScene("level8_scoop", openLevel(8, 1, 0.1f, {}, cutMelon));
    registerScene("level8_decoration", openLevel(8, 1, 0.1f, {}, decorateMelon));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
