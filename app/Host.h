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

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {
class SoftwareRenderer;
}

namespace fondelix {

// The desktop host: prepares the engine and the platform stand-ins, then (after the game's
// entry function ran) launches the application and drives its frames, in a window with real
// time or headless with fixed 1/60 s frames as fast as the machine allows.
//
// A frame: the events file's input that is due, the ad plug-in's tick, the director's frame,
// the scene line of the trace, then (in a window) the picture. Time is game time: frames times
// their length, independent of whether the game stopped its own loop in the background.
class Host {
public:
    Host(Options options, std::vector<ScriptEvent> events, platform::AdsConfig ads);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Writable folder, resources, seed, clock, ads, host methods, trace, and in a window the
    // SDL window and audio. False (with a message on stderr) when the run cannot start.
    bool prepare();
    // Launches the application the entry function made and runs until the time is up, the
    // window closes or the game quits. The process exit status.
    int run();

    [[nodiscard]] double gameTime() const { return time_; }

private:
    bool launch();
    void runHeadless();
    void runWindow();
    void frame(float dt);
    void applyDueEvents();
    void apply(const ScriptEvent& e);
    void touch(int phase, float x, float y);
    void backKey(bool pressed);
    void enterBackground();
    void enterForeground();
    void handle(const SDL_Event& e);
    void present();
    // The game's last picture with the ad overlay on top; renders first when asked.
    const engine::Image& composed(bool renderNow);
    bool writeShot(const std::string& path, bool renderNow);
    void registerHostMethods();
    void shutdown();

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
    bool mouseDown_ = false;
    bool backDown_ = false;
    bool windowStateChanged_ = false;
    std::deque<ScriptEvent> nextFrame_;  // the second half of taps

    TouchRouter router_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<engine::SoftwareRenderer> renderer_;
    engine::Image composed_;

    bool sdlVideo_ = false;
    bool sdlAudio_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace fondelix
