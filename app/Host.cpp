/*
 * Shows the game in an SDL window, feeds it mouse and key input, and answers the calls it makes to
 * its Android activity. prepare() builds the window, renderer, texture and audio; runWindow() then
 * loops over events, one game frame, the picture and a wait, with `time_` following the real
 * clock. Mouse and keys go through the same touch() and backKey() as scripted events. present()
 * composes the changed parts of the picture into the streaming texture through `memory_`. In a
 * headless run prepare() stops before SDL video starts, and only the activity calls are set up.
 */
#include "app/Host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "app/Desktop.h"
#include "app/Frame.h"
#include "app/SdlAudio.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/textures/Image.h"
#include "platform/Ads.h"
#include "platform/HostMethods.h"
#include "platform/OpenURL.h"
#include "shell/GameGlobals.h"

#ifndef FONDELIX_RESOURCE_DIR
#define FONDELIX_RESOURCE_DIR "resources"
#endif

namespace fondelix {

namespace {

using engine::Director;
using engine::TouchPhase;

// The shortest loop that runWindow() aims for; the step given to the game is the measured time,
// not this value.
constexpr float kFrame = 1.0f / 60.0f;
// A stall (a dialog, a debugger) must not turn into one giant step of the game.
constexpr double kLongestFrame = 0.25;
constexpr const char* kTag = "fondelix";

}  // namespace

Host::Host(Options options, std::vector<ScriptEvent> events, platform::AdsConfig ads)
    : HeadlessHost(std::move(options), std::move(events), std::move(ads)) {}

// SDL objects have to be released here: once this destructor is done, the base destructor runs
// only the base version of shutdown().
Host::~Host() { shutdown(); }

// A step that fails returns at once and leaves what was made before it; shutdown() checks each
// piece and releases those that exist.
bool Host::prepare() {
    if (!prepareGame()) return false;
    // Headless runs get these too; the handlers check the option themselves and touch neither the
    // screen nor the pictures folder.
    registerHostMethods();
    if (!options_.headless) {
        platform::setOpenURLHandler([](const std::string& address) {
            // Looked up on the first call and kept for the rest of the process.
            static const std::string opener = findOnPath("xdg-open");
            if (opener.empty()) {
                engine::androidLog(engine::LOG_INFO, kTag, "no xdg-open here; not opening %s", address.c_str());
                return false;
            }
            return spawnDetached(opener, address);
        });
    }
    if (options_.headless) return true;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        say("cannot start SDL video: %s (try --headless)", SDL_GetError());
        return false;
    }
    // Set right after SDL starts, so that shutdown() also quits SDL when a later step fails.
    sdlVideo_ = true;
    // Without a display (CI) there is no GPU worth asking for, and probing for one loads GL
    // libraries that leak; draw in software there.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool noDisplay = driver == "offscreen" || driver == "dummy";
    if (noDisplay) {
        // SDL reads these hints when it makes the window's drawing surface and the renderer, so
        // they have to be set before both.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    window_ = SDL_CreateWindow("Fondelix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        say("cannot open a window: %s (try --headless)", SDL_GetError());
        return false;
    }
    // With -1 SDL picks the first driver that supports the flags. The software renderer below
    // serves both a machine without a display and one where this call fails.
    if (!noDisplay) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        say("cannot draw into the window: %s", SDL_GetError());
        return false;
    }
    // The frame keeps its size and aspect in a resized window; mouse positions come back in
    // frame pixels.
    SDL_RenderSetLogicalSize(sdlRenderer_, options_.width, options_.height);
    // SDL reads this hint when a texture is created, so it has to stand before SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The picture is opaque: a texture without alpha is what a window surface is made of, so
    // the software renderer copies it over the window row by row instead of converting it.
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, options_.width,
                                 options_.height);
    // Both formats take 32 bits a pixel with red, green and blue in the same places, so the
    // composed pixels fit either one.
    if (!texture_)
        texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     options_.width, options_.height);
    if (!texture_) {
        say("cannot make the frame texture: %s", SDL_GetError());
        return false;
    }
    // Copied over the window, the texture replaces what is there.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    // Sound is optional: if the device does not open, the window still runs. The flag tells
    // shutdown() whether there is a device to close.
    sdlAudio_ = SdlAudio::openDevice();
    if (sdlAudio_) engine::Audio::getInstance()->setBackend(std::make_unique<SdlAudio>());
    return true;
}

// Each handler is added under the activity's path, a method name and a JNI signature: (I)V takes
// an int, the other a string, and both return nothing. The handlers capture `this`, so shutdown()
// has to clear them before the host is gone.
void Host::registerHostMethods() {
    platform::HostMethods* methods = platform::HostMethods::getInstance();
    // A std::string must not be built from a null pointer, so a missing path becomes an empty one.
    const std::string activity = AppActivityPath1 ? AppActivityPath1 : "";
    methods->add(activity, "AlertDialougeBox", "(I)V", [this](const platform::HostArg&) {
        if (options_.headless) {
            engine::androidLog(engine::LOG_INFO, kTag, "exit dialog answered no (headless run)");
            return;
        }
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        };
        // The 2 is the number of entries in `buttons` and has to change with them.
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window_, "Fondelix", "exit the game?", 2, buttons,
                                     nullptr};
        int pressed = 0;
        // Blocks until the player answers. The loop's step limit keeps that wait from reaching the
        // game as one long step.
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            engine::androidLog(engine::LOG_WARN, kTag, "cannot show the exit dialog (%s); staying", SDL_GetError());
            return;
        }
        engine::androidLog(engine::LOG_INFO, kTag, "exit dialog answered %s", pressed == 1 ? "yes" : "no");
        // SDL reports -1 when the box is closed without a button, so only an explicit 1 quits. The
        // flag just ends the loop; nothing is torn down in the middle of a frame.
        if (pressed == 1) quit_ = true;
    });
    methods->add(activity, "callShare", "(Ljava/lang/String;)V", [this](const platform::HostArg& arg) {
        // A headless run (a test, a script) writes nothing outside its data folder; the call
        // itself is in the trace.
        const std::string folder = options_.headless
                                       ? engine::FileUtils::getInstance()->getWritablePath() + kHeadlessPictures
                                       : picturesFolder();
        std::string error;
        // An empty result means the copy failed and `error` says why. The outcome is only logged;
        // the handler returns nothing to the game.
        const std::string copy = copyIntoFolder(arg.stringValue, folder, error);
        if (copy.empty())
            engine::androidLog(engine::LOG_WARN, kTag, "share failed: %s", error.c_str());
        else
            engine::androidLog(engine::LOG_INFO, kTag, "shared image saved as %s", copy.c_str());
    });
}

// Ends on a quit, on the director's end request or when the given seconds are over. The first
// frame gets a step of 0, since no time has been measured yet.
void Host::runWindow() {
    Director* director = Director::getInstance();
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = 0;
    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_) break;
        // Looked at once the queue is empty, so a hide followed by a show in one batch ends as
        // shown and the game is not sent to the background.
        if (windowStateChanged_) {
            windowStateChanged_ = false;
            const Uint32 flags = SDL_GetWindowFlags(window_);
            if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
                enterBackground();
            else
                enterForeground();
        }
        frame(float(dt));
        present();
        if (director->isEndRequested()) break;

        // Counts events, frame and drawing since the last wait ended. If they took 10 ms, about
        // 6.67 ms remain and the delay is cut to 6; the loop then runs slightly early, and the
        // next measured step takes that up.
        const double spent = double(SDL_GetPerformanceCounter() - last) / freq;
        // Vsync is not everywhere (offscreen drivers, some compositors): pace to 60 frames.
        // A minimised game draws nothing; it only waits for the window to come back.
        if (inBackground_)
            SDL_WaitEventTimeout(nullptr, 100);
        else if (spent < kFrame)
            SDL_Delay(Uint32((kFrame - spent) * 1000.0));
        const Uint64 now = SDL_GetPerformanceCounter();
        // Taken after the wait, so the step covers the whole loop. A stall of 3 s moves the game
        // and `time_` on by only 0.25 s.
        dt = std::min(kLongestFrame, double(now - last) / freq);
        last = now;
        time_ += dt;
        if (options_.secondsGiven && time_ >= options_.seconds) break;
    }
}

// Turns the left mouse button into one finger: `mouseDown_` is set from press to release, and
// movement counts only in between.
void Host::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // Some drivers send hidden and shown again while a window opens; the state the
                // window is left in after the whole batch of events is what counts.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: windowStateChanged_ = true; return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A finger that left the window with the focus is not coming back down.
                    if (mouseDown_) {
                        // Cleared here so that a later button release does not end the same touch
                        // a second time.
                        mouseDown_ = false;
                        int x = 0, y = 0;
                        SDL_GetMouseState(&x, &y);
                        touch(int(TouchPhase::Cancelled), float(x), float(y));
                    }
                    return;
                default: return;
            }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return;
            mouseDown_ = true;
            touch(int(TouchPhase::Began), float(e.button.x), float(e.button.y));
            return;
        case SDL_MOUSEMOTION:
            // A mouse moving with no button held has no counterpart on a touch screen.
            if (!mouseDown_) return;
            touch(int(TouchPhase::Moved), float(e.motion.x), float(e.motion.y));
            return;
        case SDL_MOUSEBUTTONUP:
            // Also drops the release that follows a touch cancelled by the loss of focus.
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return;
            mouseDown_ = false;
            touch(int(TouchPhase::Ended), float(e.button.x), float(e.button.y));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode k = e.key.keysym.sym;
            // Escape, Backspace and the system's back key all act as the phone's back button.
            if (k != SDLK_ESCAPE && k != SDLK_BACKSPACE && k != SDLK_AC_BACK) return;
            // A held key sends repeated presses; only the first one counts.
            if (e.key.repeat) return;
            backKey(e.type == SDL_KEYDOWN);
            return;
        }
        default: return;
    }
}

void Host::present() {
    if (!texture_) return;
    static const engine::Image none;
    // A member that is cleared rather than made anew, so its storage is reused from frame to
    // frame. The renderer's boxes hold corners, and the composer wants a position and a size.
    changed_.clear();
    if (renderer_)
        for (const auto& b : renderer_->changedBoxes()) changed_.push_back({b.x0, b.y0, b.width(), b.height()});
    composer_.present(renderer_ ? renderer_->surface() : none, renderer_ ? renderer_->framesRendered() : 0, changed_,
                      OverlayState::current(), options_.width, options_.height, memory_);
    // The texture is opaque and replaces what it covers (its blend mode is none); only a
    // letterboxed window has bars around it to clear.
    if (!textureCoversWindow()) {
        SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
        SDL_RenderClear(sdlRenderer_);
    }
    // Without rectangles the whole texture fills the whole logical area, which SDL scales to the
    // window.
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(sdlRenderer_);
}

// `pixels` is set only on success. present() comes here again and again, so `failed_` keeps a
// lasting failure down to one line in the log.
bool Host::TextureMemory::lock(const PixelRect& r, uint32_t*& pixels, int& pitch) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    void* memory = nullptr;
    if (!texture_ || SDL_LockTexture(texture_, &rect, &memory, &pitch) != 0) {
        if (!failed_)
            engine::androidLog(engine::LOG_WARN, kTag, "cannot lock the frame texture: %s", SDL_GetError());
        failed_ = true;
        return false;
    }
    pixels = static_cast<uint32_t*>(memory);
    return true;
}

// Hands the written pixels to SDL for the texture; it belongs only after a lock() that returned
// true.
void Host::TextureMemory::unlock() { SDL_UnlockTexture(texture_); }

// The viewport is in logical units, so it is multiplied by the scale before it is compared with
// output pixels. A 480 x 800 picture in a 960 x 1600 window has scale 2 and covers it; in a 1000 x
// 1600 window the viewport starts to the right of 0 and leaves bars. If the size cannot be read,
// false merely costs a clear.
bool Host::textureCoversWindow() const {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &outW, &outH) != 0) return false;
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdlRenderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdlRenderer_, &sx, &sy);
    return viewport.x == 0 && viewport.y == 0 && float(viewport.w) * sx >= float(outW) &&
           float(viewport.h) * sy >= float(outH);
}

// Reads back what the renderer drew as ARGB, with rows of `width` * 4 bytes. Without a renderer
// `out` is left alone; when the read itself fails, it has already been resized.
bool Host::readWindow(engine::Image& out) const {
    if (!sdlRenderer_) return false;
    out.width = options_.width;
    out.height = options_.height;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0u);
    return SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), out.width * 4) == 0;
}

void Host::shutdown() {
    // The game goes first, while the window, the audio and the handlers it may use still exist.
    HeadlessHost::shutdown();
    platform::setOpenURLHandler(nullptr);
    platform::HostMethods::getInstance()->clear();
    if (sdlAudio_) {
        // The backend is taken out before its device is closed.
        engine::Audio::getInstance()->setBackend(nullptr);
        SdlAudio::closeDevice();
        sdlAudio_ = false;
    }
    // Destroying a renderer also frees its textures, so the texture has to go first, then the
    // renderer, then the window it draws into. The pointers are set to null afterwards, which
    // makes a second call from the destructor harmless.
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    sdlRenderer_ = nullptr;
    window_ = nullptr;
    if (sdlVideo_) SDL_Quit();
    sdlVideo_ = false;
}

}  // namespace fondelix
