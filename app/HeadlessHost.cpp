/*
 * Runs the game without a window at a fixed step of 1/60 s. prepareGame() sets up the engine's
 * shared state and has to succeed before run(), which launches the application, steps its frames,
 * writes the last screenshot if one is asked for and tears everything down. In a frame, script
 * events that are due become queued touches and keys before the director's loop runs. `time_` ties
 * the parts together: the event script, the trace and the installed clock source read it.
 */
#include "app/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "app/Frame.h"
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

#ifndef FONDELIX_RESOURCE_DIR
// Used when the build names no folder; prepareGame() puts a non-empty environment variable of the
// same name before it.
#define FONDELIX_RESOURCE_DIR "resources"
#endif

namespace fondelix {

namespace {

using engine::Director;
using engine::TouchPhase;

constexpr float kFrame = 1.0f / 60.0f;

int64_t systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void say(const char* format, const std::string& what) {
    std::fprintf(stderr, "fondelix: ");
    std::fprintf(stderr, format, what.c_str());
    std::fputc('\n', stderr);
}

HeadlessHost::HeadlessHost(Options options, std::vector<ScriptEvent> events, platform::AdsConfig ads)
    : options_(std::move(options)), events_(std::move(events)), ads_(std::move(ads)) {}

// Inside a destructor the virtual call reaches this class's own version, so a derived host has to
// release what it owns in its own destructor. run() may have shut down already, so shutdown() has
// to stand a second call.
HeadlessHost::~HeadlessHost() { shutdown(); }

bool HeadlessHost::prepareGame() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const char* resources = std::getenv("FONDELIX_RESOURCE_DIR");
    files->setResourceRoot(resources && *resources ? resources : FONDELIX_RESOURCE_DIR);
    // Absolute, so the paths the game hands to the host methods mean the same in any folder.
    std::string data = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    std::error_code ec;
    // The overload with an error code does not throw; when it fails, `data` stays as it was given.
    if (const std::filesystem::path absolute = std::filesystem::absolute(data, ec); !ec) data = absolute.string();
    if (!files->setWritablePath(data)) {
        say("cannot use \"%s\" as the writable folder", data);
        return false;
    }

    // A given seed comes first, then the fixed 1 of a headless run, and only a window without a
    // seed draws a random one.
    engine::Random::seed(options_.seedGiven ? options_.seed : options_.headless ? 1u : std::random_device{}());
    // Headless runs move the wall clock with game time, so a script sees the same times on
    // any machine; a window keeps the real clock unless told where to start.
    if (options_.clockGiven || options_.headless) {
        clockStart_ = options_.clockGiven ? options_.clock : systemSeconds();
        // Whole seconds only: a start of 1000 with `time_` at 2.75 reads 1002. The source captures
        // `this`, so shutdown() has to take it out before the host goes away.
        engine::Clock::setSource([this] { return clockStart_ + int64_t(std::floor(time_)); });
    }

    platform::Ads::reset();
    platform::Ads::setConfig(ads_);
    if (options_.trace) trace_ = std::make_unique<Trace>(stdout, [this] { return time_; });

    return true;
}

int HeadlessHost::run() {
    if (!launch()) {
        shutdown();
        return 1;
    }
    if (options_.headless)
        runHeadless();
    else
        runWindow();
    // This comes before shutdown(), which drops the renderer. A headless run has drawn no frames
    // on its own and renders now; a window reuses its last picture.
    if (!options_.screenshot.empty() && !writeShot(options_.screenshot, options_.headless)) failed_ = true;
    shutdown();
    return failed_ ? 1 : 0;
}

bool HeadlessHost::launch() {
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        say("%s", "the game made no application object");
        return false;
    }
    Director* director = Director::getInstance();
    // A view that is already there is kept; otherwise one is made with the size from the options.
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
    // Rounded to whole pixels and held to 1..8192, so a design width of 0 still gives a surface
    // one pixel wide.
    const int fw = std::clamp(int(std::lround(design.width)), 1, 8192);
    const int fh = std::clamp(int(std::lround(design.height)), 1, 8192);
    renderer_ = std::make_unique<engine::SoftwareRenderer>(fw, fh);
    // Only a window draws on each frame. A headless run sets no hook and renders just when
    // composed() is asked to, so its frames cost no drawing.
    if (!options_.headless) {
        director->setRenderHook([this](engine::Scene* scene) { renderer_->renderScene(scene); });
        director->setRenderEveryFrame(true);
    }
    if (trace_) trace_->checkScene(director->getRunningScene());
    return true;
}

// The number of frames is fixed up front: 2.5 s makes 150. `time_` is worked out from the frame
// number rather than summed, so rounding errors do not pile up; frame 90 starts at exactly 1.5.
void HeadlessHost::runHeadless() {
    const double seconds = options_.secondsGiven ? options_.seconds : kDefaultHeadlessSeconds;
    const int64_t frames = std::llround(seconds * 60.0);
    Director* director = Director::getInstance();
    for (int64_t n = 0; n < frames && !quit_; ++n) {
        time_ = double(n) / 60.0;
        frame(kFrame);
        if (director->isEndRequested()) quit_ = true;
    }
    // A full run ends at the end of its last frame, 150 / 60 = 2.5, and a final screenshot sees
    // that time. After a quit, `time_` stays at the start of the frame that quit.
    if (!quit_) time_ = double(frames) / 60.0;
}

void HeadlessHost::frame(float dt) {
    // A close that came too early is carried out here, before this frame's input, so an ad that
    // appeared during the last frame is gone at the start of this one.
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

void HeadlessHost::applyDueEvents() {
    std::deque<ScriptEvent> deferred;
    // Swapped out first, because apply() adds to `nextFrame_`: a tap on frame 60 goes down there
    // and comes up on frame 61. The releases left from the last frame go before new events, so an
    // old tap ends before another begins. Events have to be sorted by time, since one that is not
    // due holds back those behind it.
    deferred.swap(nextFrame_);
    for (const ScriptEvent& e : deferred) apply(e);
    // A tiny slack so "1.0" lands on frame 60 although 60 * (1/60) is not exact in binary.
    while (nextEvent_ < events_.size() && events_[nextEvent_].time <= time_ + 1e-9) apply(events_[nextEvent_++]);
}

void HeadlessHost::apply(const ScriptEvent& e) {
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
            // Press and release fall in the same frame. If the press closes an ad, backKey() drops
            // the release too.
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

// `phase` has to be a TouchPhase value. Positions are held inside the picture, so x = 500 at a
// width of 480 becomes 479. The router sees the touch first, and the game gets it only when
// route() returns true.
void HeadlessHost::touch(int phase, float x, float y) {
    const auto p = TouchPhase(phase);
    x = std::clamp(x, 0.0f, float(options_.width - 1));
    y = std::clamp(y, 0.0f, float(options_.height - 1));
    if (router_.route(p, x, y, options_.width, options_.height))
        Director::getInstance()->getEventDispatcher()->queueTouch(p, engine::Vec2(x, y));
}

void HeadlessHost::backKey(bool pressed) {
    // Back closes a full-screen ad, as it does on the phone; the game never sees that press.
    if (pressed && platform::Ads::isShowing()) {
        platform::Ads::close();
        return;
    }
    // Remembers that the game got the press. A release without one, such as that of a press that
    // closed an ad, is dropped, so the game does not see half a key stroke.
    if (pressed) backDown_ = true;
    if (!pressed && !backDown_) return;
    if (!pressed) backDown_ = false;
    Director::getInstance()->getEventDispatcher()->queueKey(engine::KeyCode::KEY_BACK, pressed);
}

void HeadlessHost::enterBackground() {
    // Repeated calls do nothing, so the application hears of each change once and in turn.
    if (inBackground_) return;
    inBackground_ = true;
    if (engine::Application* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void HeadlessHost::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (engine::Application* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

// The result refers to `composed_`, which the next call overwrites. Before launch() has made a
// renderer, an empty image takes the place of the game's frame.
const engine::Image& HeadlessHost::composed(bool renderNow) {
    if (renderNow && renderer_) renderer_->renderScene(Director::getInstance()->getRunningScene());
    static const engine::Image none;
    composeFrame(renderer_ ? renderer_->surface() : none, options_.width, options_.height, OverlayState::current(),
                 composed_);
    return composed_;
}

bool HeadlessHost::writeShot(const std::string& path, bool renderNow) {
    const engine::Image& picture = composed(renderNow);
    if (!engine::savePNG(picture, path)) {
        say("cannot write the screenshot \"%s\"", path);
        return false;
    }
    return true;
}

void HeadlessHost::runWindow() { runHeadless(); }

void HeadlessHost::shutdown() {
    if (trace_) trace_->flush();
    // The render hook set in launch() draws through `renderer_`, so the director is reset before
    // the renderer is let go.
    Director::getInstance()->reset();
    platform::Ads::reset();
    engine::Clock::setSource(nullptr);
    trace_.reset();
    renderer_.reset();
}

}  // namespace fondelix
