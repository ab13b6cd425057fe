#pragma once

#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "app/Frame.h"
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

protected:
    // What the window shows now, read back from it. False when there is no window or it
    // cannot be read.
    bool readWindow(engine::Image& out) const;

private:
    void runWindow() override;
    void handle(const SDL_Event& e);
    void present();
    // Whether the texture, copied over the window's whole drawing area, covers every pixel of
    // the window (it does not when a resized window letterboxes it).
    [[nodiscard]] bool textureCoversWindow() const;
    void registerHostMethods();
    void shutdown() override;

    bool mouseDown_ = false;
    bool windowStateChanged_ = false;
    bool sdlVideo_ = false;
    bool sdlAudio_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The streaming texture's memory, one locked rectangle at a time.
    class TextureMemory : public PictureMemory {
    public:
        explicit TextureMemory(SDL_Texture*& texture) : texture_(texture) {}
        bool lock(const PixelRect& r, uint32_t*& pixels, int& pitch) override;
        void unlock() override;

    private:
        SDL_Texture*& texture_;
        bool failed_ = false;  // said once
    };
    TextureMemory memory_{texture_};
    WindowComposer composer_;
    std::vector<PixelRect> changed_;  // kept to save an allocation a frame
};

}  // namespace fondelix
