#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "app/EventScript.h"
#include "app/Options.h"
#include "app/Trace.h"
#include "engine/textures/Image.h"
#include "platform/AdsConfig.h"

namespace engine {
class SoftwareRenderer;
}

namespace fondelix {

// "fondelix: " and the message on stderr; `format` holds one %s for `what`.
void say(const char* format, const std::string& what);

// What every host shares, with no window library behind it: prepares the engine and the platform
// stand-ins, then (after the game's entry function ran) launches the application and drives its
// frames headless, with fixed 1/60 s frames as fast as the machine allows. The desktop window
// builds on it; a library loaded by a Java host runs it as it is.
//
// A frame: the events file's input that is due, the ad plug-in's tick, the director's frame,
// the scene line of the trace, then (in a window) the picture. Time is game time: frames times
// their length, independent of whether the game stopped its own loop in the background.
class HeadlessHost {
public:
    HeadlessHost(Options options, std::vector<ScriptEvent> events, platform::AdsConfig ads);
    virtual ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Writable folder, resources, seed, clock, ads and trace. False (with a message on stderr)
    // when the run cannot start.
    bool prepareGame();
    // Launches the application the entry function made and runs until the time is up, the
    // window closes or the game quits. The process exit status.
    int run();

    [[nodiscard]] double gameTime() const { return time_; }

protected:
    bool launch();
    void runHeadless();
    // Headless here; the window host runs its own loop.
    virtual void runWindow();
    void frame(float dt);
    void applyDueEvents();
    void apply(const ScriptEvent& e);
    void touch(int phase, float x, float y);
    void backKey(bool pressed);
    void enterBackground();
    void enterForeground();
    // The game's last picture with the ad overlay on top; renders first when asked.
    const engine::Image& composed(bool renderNow);
    bool writeShot(const std::string& path, bool renderNow);
    virtual void shutdown();

    Options options_;
    std::vector<ScriptEvent> events_;
    std::size_t nextEvent_ = 0;
    platform::AdsConfig ads_;

    double time_ = 0;  // game time at the start of the current frame
    int64_t clockStart_ = 0;
    bool quit_ = false;
    bool failed_ = false;
    bool inBackground_ = false;
    bool closeNextAd_ = false;  // "ad close" came while no ad was on show
    bool backDown_ = false;
    std::deque<ScriptEvent> nextFrame_;  // the second half of taps

    TouchRouter router_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<engine::SoftwareRenderer> renderer_;
    engine::Image composed_;
};

}  // namespace fondelix
