#pragma once

#include <string>
#include <vector>

#include "app/HeadlessHost.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace fondelix {

// Where a headless run copies a shared image, inside its data folder; a window copies it into
// the user's pictures folder.
inline constexpr const char* kHeadlessPictures = "Pictures";

// The desktop host: the headless host with, unless told to run headless, an SDL window with real
// time, the mouse as the touch, the keys, sound, and the host activity's methods on the desktop.
class Host : public HeadlessHost {
public:
    Host(Options options, std::vector<ScriptEvent> events, platform::AdsConfig ads);
    ~Host() override;

    // The headless host's preparation, the host methods, and in a window the SDL window and
    // audio. False (with a message on stderr) when the run cannot start.
    bool prepare();

private:
    void runWindow() override;
    void handle(const SDL_Event& e);
    void present();
    void registerHostMethods();
    void shutdown() override;

    bool mouseDown_ = false;
    bool windowStateChanged_ = false;
    bool sdlVideo_ = false;
    bool sdlAudio_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // What the texture shows: the picture of the renderer's frame of this number with this
    // banner; 0 when it is not known.
    uint64_t shownFrame_ = 0;
    std::string shownBanner_;
    int shownBannerHeight_ = 0;
};

}  // namespace fondelix
