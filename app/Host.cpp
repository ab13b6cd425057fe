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

constexpr float kFrame = 1.0f / 60.0f;
// A stall (a dialog, a debugger) must not turn into one giant step of the game.
constexpr double kLongestFrame = 0.25;
constexpr const char* kTag = "fondelix";

void say(const char* format, const std::string& what) {
    std::fprintf(stderr, "fondelix: ");
    std::fprintf(stderr, format, what.c_str());
    std::fputc('\n', stderr);
}

int64_t systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Host::Host(Options options, std::vector<ScriptEvent> events, platform::AdsConfig ads)
    : options_(std::move(options)), events_(std::move(events)), ads_(std::move(ads)) {}

Host::~Host() { shutdown(); }

bool Host::prepare() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const char* resources = std::getenv("FONDELIX_RESOURCE_DIR");
    files->setResourceRoot(resources && *resources ? resources : FONDELIX_RESOURCE_DIR);
    // Absolute, so the paths the game hands to the host methods mean the same in any folder.
    std::string data = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    std::error_code ec;
    if (const std::filesystem::path absolute = std::filesystem::absolute(data, ec); !ec) data = absolute.string();
    if (!files->setWritablePath(data)) {
        say("cannot use \"%s\" as the writable folder", data);
        return false;
    }

    engine::Random::seed(options_.seedGiven ? options_.seed : options_.headless ? 1u : std::random_device{}());
    // Headless runs move the wall clock with game time, so a script sees the same times on
    // any machine; a window keeps the real clock unless told where to start.
    if (options_.clockGiven || options_.headless) {
        clockStart_ = options_.clockGiven ? options_.clock : systemSeconds();
        engine::Clock::setSource([this] { return clockStart_ + int64_t(std::floor(time_)); });
    }

    platform::Ads::reset();
    platform::Ads::setConfig(ads_);
    registerHostMethods();
    if (!options_.headless) {
        platform::setOpenURLHandler([](const std::string& address) {
            static const std::string opener = findOnPath("xdg-open");
            if (opener.empty()) {
                engine::androidLog(engine::LOG_INFO, kTag, "no xdg-open here; not opening %s", address.c_str());
                return false;
            }
            return spawnDetached(opener, address);
        });
    }
    if (options_.trace) trace_ = std::make_unique<Trace>(stdout, [this] { return time_; });

    if (options_.headless) return true;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        say("cannot start SDL video: %s (try --headless)", SDL_GetError());
        return false;
    }
    sdlVideo_ = true;
    // Without a display (CI) there is no GPU worth asking for, and probing for one loads GL
    // libraries that leak; draw in software there.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool noDisplay = driver == "offscreen" || driver == "dummy";
    if (noDisplay) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    window_ = SDL_CreateWindow("Fondelix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        say("cannot open a window: %s (try --headless)", SDL_GetError());
        return false;
    }
    if (!noDisplay) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        say("cannot draw into the window: %s", SDL_GetError());
        return false;
    }
    // The frame keeps its size and aspect in a resized window; mouse positions come back in
    // frame pixels.
    SDL_RenderSetLogicalSize(sdlRenderer_, options_.width, options_.height);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 options_.width, options_.height);
    if (!texture_) {
        say("cannot make the frame texture: %s", SDL_GetError());
        return false;
    }
    sdlAudio_ = SdlAudio::openDevice();
    if (sdlAudio_) engine::Audio::getInstance()->setBackend(std::make_unique<SdlAudio>());
    return true;
}

void Host::registerHostMethods() {
    platform::HostMethods* methods = platform::HostMethods::getInstance();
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
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window_, "Fondelix", "exit the game?", 2, buttons,
                                     nullptr};
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            engine::androidLog(engine::LOG_WARN, kTag, "cannot show the exit dialog (%s); staying", SDL_GetError());
            return;
        }
        engine::androidLog(engine::LOG_INFO, kTag, "exit dialog answered %s", pressed == 1 ? "yes" : "no");
        if (pressed == 1) quit_ = true;
    });
    methods->add(activity, "callShare", "(Ljava/lang/String;)V", [](const platform::HostArg& arg) {
        std::string error;
        const std::string copy = copyIntoFolder(arg.stringValue, picturesFolder(), error);
        if (copy.empty())
            engine::androidLog(engine::LOG_WARN, kTag, "share failed: %s", error.c_str());
        else
            engine::androidLog(engine::LOG_INFO, kTag, "shared image saved as %s", copy.c_str());
    });
}

bool Host::launch() {
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        say("%s", "the game made no application object");
        return false;
    }
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        engine::GLView* view = engine::GLView::createWithRect(
            "fondelix", engine::Rect(0, 0, float(options_.width), float(options_.height)));
        director->setOpenGLView(view);
    }
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        say("%s", "the game did not finish launching");
        return false;
    }
    // The game draws in design units; its frame has the design size and is scaled to the window.
    const engine::Size design = director->getWinSize();
    const int fw = std::clamp(int(std::lround(design.width)), 1, 8192);
    const int fh = std::clamp(int(std::lround(design.height)), 1, 8192);
    renderer_ = std::make_unique<engine::SoftwareRenderer>(fw, fh);
    if (!options_.headless) {
        director->setRenderHook([this](engine::Scene* scene) { renderer_->renderScene(scene); });
        director->setRenderEveryFrame(true);
    }
    if (trace_) trace_->checkScene(director->getRunningScene());
    return true;
}

int Host::run() {
    if (!launch()) {
        shutdown();
        return 1;
    }
    if (options_.headless)
        runHeadless();
    else
        runWindow();
    if (!options_.screenshot.empty() && !writeShot(options_.screenshot, options_.headless)) failed_ = true;
    shutdown();
    return failed_ ? 1 : 0;
}

void Host::runHeadless() {
    const double seconds = options_.secondsGiven ? options_.seconds : kDefaultHeadlessSeconds;
    const int64_t frames = std::llround(seconds * 60.0);
    Director* director = Director::getInstance();
    for (int64_t n = 0; n < frames && !quit_; ++n) {
        time_ = double(n) / 60.0;
        frame(kFrame);
        if (director->isEndRequested()) quit_ = true;
    }
    if (!quit_) time_ = double(frames) / 60.0;
}

void Host::runWindow() {
    Director* director = Director::getInstance();
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = 0;
    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_) break;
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

        const double spent = double(SDL_GetPerformanceCounter() - last) / freq;
        // Vsync is not everywhere (offscreen drivers, some compositors): pace to 60 frames.
        // A minimised game draws nothing; it only waits for the window to come back.
        if (inBackground_)
            SDL_WaitEventTimeout(nullptr, 100);
        else if (spent < kFrame)
            SDL_Delay(Uint32((kFrame - spent) * 1000.0));
        const Uint64 now = SDL_GetPerformanceCounter();
        dt = std::min(kLongestFrame, double(now - last) / freq);
        last = now;
        time_ += dt;
        if (options_.secondsGiven && time_ >= options_.seconds) break;
    }
}

void Host::frame(float dt) {
    if (closeNextAd_ && platform::Ads::isShowing()) {
        closeNextAd_ = false;
        platform::Ads::close();
    }
    applyDueEvents();
    platform::Ads::tick(dt);
    Director* director = Director::getInstance();
    director->mainLoop(dt);
    if (trace_) {
        trace_->checkScene(director->getRunningScene());
        // Once a frame, so a reader of a piped trace sees it as the game runs.
        trace_->flush();
    }
}

void Host::applyDueEvents() {
    std::deque<ScriptEvent> deferred;
    deferred.swap(nextFrame_);
    for (const ScriptEvent& e : deferred) apply(e);
    // A tiny slack so "1.0" lands on frame 60 although 60 * (1/60) is not exact in binary.
    while (nextEvent_ < events_.size() && events_[nextEvent_].time <= time_ + 1e-9) apply(events_[nextEvent_++]);
}

void Host::apply(const ScriptEvent& e) {
    using K = ScriptEvent::Kind;
    switch (e.kind) {
        case K::Tap: {
            touch(int(TouchPhase::Began), e.x, e.y);
            ScriptEvent up = e;
            up.kind = K::Up;
            nextFrame_.push_back(up);
            return;
        }
        case K::Down: touch(int(TouchPhase::Began), e.x, e.y); return;
        case K::Move: touch(int(TouchPhase::Moved), e.x, e.y); return;
        case K::Up: touch(int(TouchPhase::Ended), e.x, e.y); return;
        case K::KeyBack:
            backKey(true);
            backKey(false);
            return;
        case K::Background: enterBackground(); return;
        case K::Foreground: enterForeground(); return;
        case K::Shot:
            if (!writeShot(e.file, options_.headless)) failed_ = true;
            return;
        case K::AdClose:
            if (!platform::Ads::close()) {
                // Nothing on show yet: the next full-screen ad closes as soon as it appears.
                closeNextAd_ = true;
                engine::log("events line %d: no ad on show; closing the next one when it shows", e.line);
            }
            return;
    }
}

void Host::touch(int phase, float x, float y) {
    const auto p = TouchPhase(phase);
    x = std::clamp(x, 0.0f, float(options_.width - 1));
    y = std::clamp(y, 0.0f, float(options_.height - 1));
    if (router_.route(p, x, y, options_.width, options_.height))
        Director::getInstance()->getEventDispatcher()->queueTouch(p, engine::Vec2(x, y));
}

void Host::backKey(bool pressed) {
    // Back closes a full-screen ad, as it does on the phone; the game never sees that press.
    if (pressed && platform::Ads::isShowing()) {
        platform::Ads::close();
        return;
    }
    if (pressed) backDown_ = true;
    if (!pressed && !backDown_) return;
    if (!pressed) backDown_ = false;
    Director::getInstance()->getEventDispatcher()->queueKey(engine::KeyCode::KEY_BACK, pressed);
}

void Host::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    if (engine::Application* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void Host::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (engine::Application* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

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
            if (!mouseDown_) return;
            touch(int(TouchPhase::Moved), float(e.motion.x), float(e.motion.y));
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return;
            mouseDown_ = false;
            touch(int(TouchPhase::Ended), float(e.button.x), float(e.button.y));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k != SDLK_ESCAPE && k != SDLK_BACKSPACE && k != SDLK_AC_BACK) return;
            if (e.key.repeat) return;
            backKey(e.type == SDL_KEYDOWN);
            return;
        }
        default: return;
    }
}

const engine::Image& Host::composed(bool renderNow) {
    if (renderNow && renderer_) renderer_->renderScene(Director::getInstance()->getRunningScene());
    static const engine::Image none;
    composeFrame(renderer_ ? renderer_->surface() : none, options_.width, options_.height, OverlayState::current(),
                 composed_);
    return composed_;
}

void Host::present() {
    if (!texture_) return;
    const engine::Image& picture = composed(false);
    SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), picture.width * 4);
    SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_);
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(sdlRenderer_);
}

bool Host::writeShot(const std::string& path, bool renderNow) {
    const engine::Image& picture = composed(renderNow);
    if (!engine::savePNG(picture, path)) {
        say("cannot write the screenshot \"%s\"", path);
        return false;
    }
    return true;
}

void Host::shutdown() {
    if (trace_) trace_->flush();
    Director::getInstance()->reset();
    platform::Ads::reset();
    platform::setOpenURLHandler(nullptr);
    platform::HostMethods::getInstance()->clear();
    engine::Clock::setSource(nullptr);
    if (sdlAudio_) {
        engine::Audio::getInstance()->setBackend(nullptr);
        SdlAudio::closeDevice();
        sdlAudio_ = false;
    }
    trace_.reset();
    renderer_.reset();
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
