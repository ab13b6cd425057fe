#pragma once

// Small tools shared by the engine suites: a node that logs what happens to it, a renderer
// that records its quads, an action that counts its steps, and tiny PNG fixtures.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/engine.h"
#include "engine/render/Renderer.h"
#include "tests/support/Harness.h"

namespace enginetest {

using namespace engine;

// Logs "draw NAME", "enter NAME", "exit NAME" and "free NAME" into a shared journal.
class Probe : public Node {
public:
    static Probe* create(std::string name, std::vector<std::string>* journal) {
        auto* probe = new Probe();
        probe->init();
        probe->setName(name);
        probe->journal_ = journal;
        probe->autorelease();
        return probe;
    }
    void draw(Renderer&, const AffineTransform& transform) override {
        lastDrawTransform = transform;
        note("draw");
    }
    void onEnter() override {
        note("enter");
        Node::onEnter();
    }
    void onExit() override {
        note("exit");
        Node::onExit();
    }

    AffineTransform lastDrawTransform;

protected:
    ~Probe() override { note("free"); }

private:
    Probe() = default;
    void note(const char* what) {
        if (journal_) journal_->push_back(std::string(what) + " " + getName());
    }
    std::vector<std::string>* journal_ = nullptr;
};

// Only the entries of a journal that start with `prefix` ("draw", "enter", ...), without it.
inline std::vector<std::string> entries(const std::vector<std::string>& journal, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : journal)
        if (line.rfind(prefix + " ", 0) == 0) out.push_back(line.substr(prefix.size() + 1));
    return out;
}

class RecordingRenderer : public Renderer {
public:
    void drawQuad(const DrawQuad& quad) override { quads.push_back(quad); }
    void pushClipRect(const Rect&) override {}
    void popClip() override {}
    void pushStencil(const std::function<void(Renderer&)>&, float, bool) override {}
    void popStencil() override {}

    std::vector<DrawQuad> quads;
};

// Never finishes; counts the frames it was stepped in (also into `sink`, which outlives it).
class CountingAction : public FiniteTimeAction {
public:
    static CountingAction* create(int* sink = nullptr) {
        auto* action = new CountingAction();
        action->sink_ = sink;
        action->autorelease();
        return action;
    }
    void step(float) override {
        ++steps;
        if (sink_) ++*sink_;
    }
    [[nodiscard]] bool isDone() const override { return false; }
    int steps = 0;

private:
    CountingAction() = default;
    int* sink_ = nullptr;
};

// A fresh headless engine per test, with the window as the design size. The journal outlives
// the harness, so probes freed while the harness shuts down can still write to it.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        h_ = std::make_unique<harness::Harness>(harnessOptions());
        h_->useWindowAsDesign();
    }
    void TearDown() override { h_.reset(); }
    [[nodiscard]] virtual harness::Options harnessOptions() const { return {}; }
    harness::Harness& h() { return *h_; }
    static Director* director() { return Director::getInstance(); }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    std::vector<std::string> journal;

private:
    std::unique_ptr<harness::Harness> h_;
};

// A running scene of the window size, for tests that need one.
inline Scene* runNewScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    return scene;
}

// A w x h image filled with one straight (non-premultiplied) colour.
inline Image solidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Image image;
    image.width = w;
    image.height = h;
    auto pm = [a](uint8_t c) { return uint8_t((c * a + 127) / 255); };
    image.pixels.assign(static_cast<std::size_t>(w) * h, packARGB(a, pm(r), pm(g), pm(b)));
    return image;
}

inline void writeFixture(const std::string& path, int w, int h, uint8_t r = 200, uint8_t g = 40, uint8_t b = 40) {
    ASSERT_TRUE(savePNG(solidImage(w, h, r, g, b), path)) << path;
}

inline void expectNear(Vec2 actual, Vec2 expected, float eps = 1e-3f) {
    EXPECT_TRUE(actual.fuzzyEquals(expected, eps)) << "got " << toString(actual) << ", want " << toString(expected);
}

inline void expectNear(const Rect& actual, const Rect& expected, float eps = 1e-3f) {
    EXPECT_TRUE(actual.origin.fuzzyEquals(expected.origin, eps) &&
                std::fabs(actual.size.width - expected.size.width) <= eps &&
                std::fabs(actual.size.height - expected.size.height) <= eps)
        << "got " << toString(actual) << ", want " << toString(expected);
}

}  // namespace enginetest
