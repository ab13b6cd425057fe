#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/engine.h"

namespace harness {

using engine::Node;
using engine::Vec2;

struct Options {
    int width = 768;   // window in pixels
    int height = 1024;
    uint32_t seed = 1;
    int64_t clock = 1'700'000'000;  // wall clock at boot, seconds since the epoch
    // A resource the game asks for that does not exist fails the test.
    bool strictResources = true;
    // Keep the writable folder after the test (for looking at written files).
    bool keepFiles = false;
};

// Boots the engine headless with a fresh writable folder, a fixed seed and clock; steps
// frames of 1/60 s; injects input in any node's own coordinates; reads what a player or a
// file would show.
class Harness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit Harness(Options options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Creates the GL view as the phone's host does, then calls the launch hook.
    bool launch(engine::Application& app);
    // For engine tests: a view of the window size with the design resolution set to it.
    void useWindowAsDesign();

    // --- time ---------------------------------------------------------------------------------
    void step(int frames = 1);
    void run(float seconds);
    // Steps until `done` holds (true) or `maxSeconds` pass (false).
    bool runUntil(const std::function<bool()>& done, float maxSeconds);
    void advanceClock(int64_t seconds) { clock_ += seconds; }
    [[nodiscard]] int64_t clock() const { return clock_; }

    // --- input (delivered on the next frame) --------------------------------------------------
    [[nodiscard]] Vec2 toView(const Node* node, Vec2 local) const;
    void touchDown(const Node* node, Vec2 local);
    void touchMove(const Node* node, Vec2 local);
    void touchUp(const Node* node, Vec2 local);
    void touchCancel(const Node* node, Vec2 local);
    // Down and up in one frame each.
    void tap(const Node* node, Vec2 local);
    // Taps the centre of a node.
    void tapNode(const Node* node);
    // Down at `from`, `steps` moves to `to`, up; one frame per event.
    void drag(const Node* node, Vec2 from, Vec2 to, int steps = 10);
    void tapView(Vec2 viewPoint);
    void pressBack();
    void enterBackground();
    void enterForeground();

    // --- reading ------------------------------------------------------------------------------
    [[nodiscard]] engine::Scene* scene() const;
    // The first node of the running scene's tree drawn from this resource name.
    [[nodiscard]] engine::Sprite* findSprite(const std::string& resourceName, Node* root = nullptr) const;
    [[nodiscard]] std::vector<engine::Sprite*> findSprites(const std::string& resourceName, Node* root = nullptr) const;
    [[nodiscard]] Node* findByTag(int tag, Node* root = nullptr) const;
    // A node's position in world (design) space, at its anchor.
    [[nodiscard]] Vec2 worldPosition(const Node* node) const;

    [[nodiscard]] const std::vector<engine::Observation>& observed() const { return observed_; }
    [[nodiscard]] std::vector<std::string> observedTexts(const std::string& kind) const;
    [[nodiscard]] bool saw(const std::string& kind, const std::string& text) const;
    void clearObserved() { observed_.clear(); }
    [[nodiscard]] const std::vector<engine::AudioCall>& audio() const;
    [[nodiscard]] int plays(const std::string& file) const;
    [[nodiscard]] std::vector<std::string> missingResources() const;

    // The key-value store the game reads and writes; every harness starts with an empty one.
    [[nodiscard]] engine::UserDefault* store() const { return engine::UserDefault::getInstance(); }

    [[nodiscard]] const std::string& writablePath() const { return writable_; }
    [[nodiscard]] bool fileExists(const std::string& name) const;
    // Files written into the writable path so far, by name relative to it, in the order written.
    [[nodiscard]] std::vector<std::string> writtenFiles() const { return observedTexts("file"); }
    // Where tests may leave files for a person to look at (inside the build tree).
    [[nodiscard]] static std::string outputDir();
    // Renders the running scene at the design size into outputDir() + name, for a person to look at.
    bool screenshot(const std::string& name) const;

    [[nodiscard]] const Options& options() const { return options_; }

private:
    void queueTouch(engine::TouchPhase phase, Vec2 view);
    // With FONDELIX_RECORD_EVENTS=file set, the input and screenshots go to that file as an
    // events script for the real binary, timed by the frames stepped since the harness began.
    void record(const char* what, Vec2 view) const;
    void record(const std::string& line) const;

    Options options_;
    std::string writable_;
    int64_t clock_;
    engine::Application* app_ = nullptr;
    engine::ObserverId observer_ = 0;
    int64_t frames_ = 0;
    std::FILE* recording_ = nullptr;
    std::vector<engine::Observation> observed_;
};

}  // namespace harness
