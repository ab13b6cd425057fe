#pragma once

// What the level tests read and do the same way in every level: the running layer, logged
// lines, praise and loop sounds, canvas pixels, screenshots, particle finders; the way from the
// menu to a level and home again, a level opened as the loading screen opens it, the rubbing
// and brushing gestures, and a bare stage for the shared devices.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ProgressTimer.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/support/GameBoot.h"
#include "tests/support/Harness.h"

namespace harness {

// The running scene's layer of type T, or nullptr.
template <class T>
T* Running(const Harness& h) {
    if (!h.scene()) return nullptr;
    for (Node* child : h.scene()->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// Whether an engine log line so far holds `part`.
inline bool Logged(const Harness& h, const std::string& part) {
    for (const std::string& line : h.observedTexts("enginelog"))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Steps until a fresh `Level` scene runs in `phase` (a phase change rebuilds the scene); the new
// layer, or nullptr when none comes within `seconds`.
template <class Level>
Level* WaitForPhase(Harness& h, int phase, const Level* previous, float seconds = 3) {
    const auto fresh = [&] {
        Level* level = Running<Level>(h);
        return CandyViewNum == phase && level && level != previous;
    };
    return h.runUntil(fresh, seconds) ? Running<Level>(h) : nullptr;
}

// Every praise clip's plays, added up.
inline int Praises(const Harness& h) {
    int n = 0;
    for (const char* clip : {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "perfect.mp3", "Well_Done.mp3"})
        n += h.plays(clip);
    return n;
}

// The premultiplied pixel of a picture under a GL point (y up), 0 outside the picture.
inline uint32_t PixelAt(const engine::Image& image, Vec2 glPoint) {
    const int x = static_cast<int>(glPoint.x);
    const int y = image.height - 1 - static_cast<int>(glPoint.y);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return image.at(x, y);
}
inline uint32_t PixelAt(const engine::Image& image, int x, int glY) {
    return PixelAt(image, Vec2(float(x), float(glY)));
}
inline uint8_t AlphaAt(const engine::Image& image, Vec2 glPoint) { return engine::alphaOf(PixelAt(image, glPoint)); }

// A failed screenshot fails the test: a person looks at these to see the level.
inline void Screenshot(const Harness& h, const std::string& name) { EXPECT_TRUE(h.screenshot(name)) << name; }

// The file of every looped effect still playing.
inline std::vector<std::string> PlayingLoops() {
    engine::Audio* audio = engine::Audio::getInstance();
    std::vector<std::string> files;
    for (unsigned id : audio->activeLoops())
        for (const engine::AudioCall& call : audio->calls())
            if (call.kind == engine::AudioCall::Kind::PlayEffect && call.id == id) files.push_back(call.file);
    return files;
}
// The id of the last play of `file`, or 0.
inline unsigned LastPlay(const Harness& h, const std::string& file) {
    unsigned id = 0;
    for (const engine::AudioCall& call : h.audio())
        if (call.kind == engine::AudioCall::Kind::PlayEffect && call.file == file) id = call.id;
    return id;
}
// Whether a looped play of `file` is still running.
inline bool LoopRunning(const Harness& h, const std::string& file) {
    for (unsigned id : engine::Audio::getInstance()->activeLoops())
        for (const engine::AudioCall& call : h.audio())
            if (call.kind == engine::AudioCall::Kind::PlayEffect && call.id == id && call.file == file) return true;
    return false;
}
// Whether `file` was ever started as a loop.
inline bool LoopStarted(const Harness& h, const std::string& file) {
    for (const engine::AudioCall& call : h.audio())
        if (call.kind == engine::AudioCall::Kind::PlayEffect && call.file == file && call.loop) return true;
    return false;
}

// From the boot to the level select as a player gets there: the menu, its play button, and
// truck 1 driven in. nullptr (the test failed, saying where) when a screen never comes.
inline LevelScreen* OpenLevelSelect(Harness& h) {
    if (!h.runUntil([&] { return Running<MainScreen>(h) != nullptr; }, 7)) {
        ADD_FAILURE() << "the menu never came";
        return nullptr;
    }
    h.run(1.5f);
    h.tapNode(h.findSprite("MS_Play.png"));
    if (!h.runUntil([&] { return Running<LevelScreen>(h) != nullptr; }, 5)) {
        ADD_FAILURE() << "the level select never came";
        return nullptr;
    }
    if (!h.runUntil([&] { return h.findSprite("LS_Next_Btn.png")->isVisible(); }, 8)) {
        ADD_FAILURE() << "truck 1 never drove in";
        return nullptr;
    }
    return Running<LevelScreen>(h);
}
// Taps the select's next arrow `steps` times, letting the strip drive one truck along each time.
inline void DriveTrucks(Harness& h, int steps) {
    for (int step = 0; step < steps; ++step) {
        h.tapNode(h.findSprite("LS_Next_Btn.png"));
        h.run(4.1f);
    }
}

// The level end's overlay 0.6 s after the last press: opened, its home button pulsing. The
// home button, or nullptr (the test failed) when there is none.
inline engine::Sprite* EndOverlayHome(Harness& h) {
    h.run(0.6f);
    engine::Sprite* home = h.findSprite("SettingItem2.png");
    if (!home) {
        ADD_FAILURE() << "the level end shows no home button";
        return nullptr;
    }
    EXPECT_GT(home->getScale(), 0.1f) << "the overlay opened";
    EXPECT_GT(home->getNumberOfRunningActions(), 0u) << "its home button pulses";
    return home;
}
// Home from the end overlay, through the loading screen, to the level select; false (the test
// failed) when the select never comes.
inline bool GoHome(Harness& h, engine::Sprite* home) {
    h.run(1.0f);
    h.tapNode(home);
    if (!h.runUntil([&] { return Running<LevelScreen>(h) != nullptr; }, 6)) {
        ADD_FAILURE() << "the level select never came back";
        return false;
    }
    return true;
}

// Opens a level as the loading screen does: the scene change comes with the input locked (the
// level's own set-up releases it), then one frame. The running level, or nullptr (the test
// failed) when its scene could not be built or did not come in.
template <class Level>
Level* OpenLevel(Harness& h) {
    engine::Director* director = engine::Director::getInstance();
    director->getEventDispatcher()->setEnabled(false);
    engine::Scene* scene = Level::createScene();
    if (!scene) {
        ADD_FAILURE() << "the level's scene could not be built";
        return nullptr;
    }
    director->replaceScene(scene);
    h.step();
    if (h.scene() != scene) {
        ADD_FAILURE() << "the level's scene did not come in";
        return nullptr;
    }
    return Running<Level>(h);
}

// The last progress bar in a tree (a level shows one at a time).
inline engine::ProgressTimer* LastProgressTimer(Node* root) {
    engine::ProgressTimer* bar = nullptr;
    root->forEachInTree([&](Node* n) {
        if (auto* timer = dynamic_cast<engine::ProgressTimer*>(n)) bar = timer;
    });
    return bar;
}

// The first of `parent`'s own particle systems drawn from a file whose name holds `plist`.
inline engine::ParticleSystemQuad* ParticleOn(const Node* parent, const std::string& plist) {
    for (Node* child : parent->getChildren()) {
        auto* p = dynamic_cast<engine::ParticleSystemQuad*>(child);
        if (p && p->getResourceFile().find(plist) != std::string::npos) return p;
    }
    return nullptr;
}
// The last such particle system anywhere in the tree under `root`.
inline engine::ParticleSystemQuad* LastParticleIn(Node* root, const std::string& plist) {
    engine::ParticleSystemQuad* found = nullptr;
    root->forEachInTree([&](Node* n) {
        auto* p = dynamic_cast<engine::ParticleSystemQuad*>(n);
        if (p && p->getResourceFile().find(plist) != std::string::npos) found = p;
    });
    return found;
}

// Holds a tool at `grip`, rubs it left and right between x `left` and `right` at height `y`
// for `moves` moves (20 a sweep), then lets go: the stirring and mixing gesture.
inline void Rub(Harness& h, const Node* layer, Vec2 grip, float y, int moves, float left, float right) {
    h.touchDown(layer, grip);
    for (int i = 0; i < moves; ++i) {
        const float t = float(i % 20) / 19.0f;
        const float x = (i / 20) % 2 == 0 ? left + (right - left) * t : right - (right - left) * t;
        h.touchMove(layer, Vec2(x, y));
    }
    h.touchUp(layer, Vec2(left, y));
}

// A brush stroke across the decorated dish at height `y`, from x `x0` to `x1` in `moves` moves.
inline void Brush(Harness& h, const Node* layer, float y, float x0 = 320, float x1 = 440, int moves = 12) {
    h.touchDown(layer, Vec2(x0, y));
    for (int i = 1; i <= moves; ++i) h.touchMove(layer, Vec2(x0 + (x1 - x0) * float(i) / float(moves), y));
    h.touchUp(layer, Vec2(x1, y));
}

// A bare layer running as the only scene, for the shared devices on their own. The levels
// squeeze their layer to 0.8; a fixture that needs that passes it.
class Stage : public testing::Test {
protected:
    explicit Stage(float scaleY = 1) : scaleY_(scaleY) {}

    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        stage = engine::Layer::create();
        if (scaleY_ != 1) stage->setScaleY(scaleY_);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(stage);
        engine::Director::getInstance()->replaceScene(scene);
        h->step();
        ASSERT_EQ(h->scene(), scene);
    }

    std::unique_ptr<GameBoot> boot;
    Harness* h = nullptr;
    engine::Layer* stage = nullptr;

private:
    float scaleY_;
};

}  // namespace harness
