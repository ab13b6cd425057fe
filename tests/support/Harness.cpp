/*
 * Drives the engine without a device: it resets the shared singletons, steps the main loop frame
 * by frame, feeds in touches and keys, and keeps what the game reports. Input is queued and
 * handled in the step() that follows, which is why the touch helpers end with one. The director,
 * store, audio and clock source are process-wide, so two harnesses must not live at once. When
 * FONDELIX_RECORD_EVENTS names a file, the input is also written there as a timed script.
 */
#include "tests/support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/SoftwareRenderer.h"
#include "engine/storage/UserDefault.h"

#ifndef FONDELIX_RESOURCE_DIR
#define FONDELIX_RESOURCE_DIR ""
#endif
#ifndef FONDELIX_TEST_OUTPUT_DIR
#define FONDELIX_TEST_OUTPUT_DIR "/tmp/fondelix-test-output"
#endif

namespace harness {

namespace fs = std::filesystem;
using namespace engine;

namespace {
std::string makeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "fondelix-test-XXXXXX").string();
    // mkdtemp() writes the chosen name over the six X characters, so it needs a writable,
    // zero-terminated copy. If it fails, a fixed name is returned instead.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return (fs::temp_directory_path() / "fondelix-test").string();
    return std::string(buf.data());
}
}  // namespace

Harness::Harness(Options options) : options_(options), clock_(options.clock) {
    Director::getInstance()->reset();
    setLogToStderr(std::getenv("FONDELIX_VERBOSE") != nullptr);
    resetMissingResources();
    // The slash matters: fileExists() appends a file name directly to this path.
    writable_ = makeTempFolder() + "/";
    FileUtils::getInstance()->setResourceRoot(FONDELIX_RESOURCE_DIR);
    FileUtils::getInstance()->setWritablePath(writable_);
    // Purged after the writable path is set, so the next store opened belongs to the new folder.
    UserDefault::purge();
    Audio::getInstance()->reset();
    Random::seed(options.seed);
    // This callback and the observer below hold a pointer to the harness, so the destructor has to
    // detach both.
    Clock::setSource([this] { return clock_; });
    if (const char* file = std::getenv("FONDELIX_RECORD_EVENTS"); file && *file) recording_ = std::fopen(file, "w");
    observer_ = addObserver([this](const Observation& o) {
        observed_.push_back(o);
        if (o.kind == "missing" && options_.strictResources) ADD_FAILURE() << "missing resource \"" << o.text << "\"";
    });
}

Harness::~Harness() {
    // The director is reset while the observer is still attached, so what the teardown reports is
    // still recorded, and a missing resource can still fail the test.
    Director::getInstance()->reset();
    removeObserver(observer_);
    Clock::setSource(nullptr);
    UserDefault::purge();
    Audio::getInstance()->reset();
    setLogToStderr(true);
    if (recording_) std::fclose(recording_);
    if (!options_.keepFiles) {
        // The overload with an error code does not throw when the folder cannot be removed, which
        // matters in a destructor.
        std::error_code ec;
        fs::remove_all(writable_, ec);
    }
}

bool Harness::launch(Application& app) {
    app_ = &app;
    Director* director = Director::getInstance();
    // A view that is already set is kept, so a test can install its own before launching.
    if (!director->getOpenGLView()) {
        GLView* view = GLView::createWithRect("harness", Rect(0, 0, float(options_.width), float(options_.height)));
        director->setOpenGLView(view);
    }
    app.initGLContextAttrs();
    bool ok = app.applicationDidFinishLaunching();
    AutoreleasePool::drain();
    return ok;
}

void Harness::useWindowAsDesign() {
    Director* director = Director::getInstance();
    GLView* view = GLView::createWithRect("harness", Rect(0, 0, float(options_.width), float(options_.height)));
    view->setDesignResolutionSize(float(options_.width), float(options_.height), ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
}

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        Director::getInstance()->mainLoop(kFrame);
        // Counts calls, even those in which a paused director draws nothing, so the times in a
        // recording keep moving in the background.
        ++frames_;
    }
}

void Harness::record(const std::string& line) const {
    if (!recording_) return;
    // Rounded down to the millisecond, so the binary applies it before the same frame.
    const int64_t ms = frames_ * 1000 / 60;
    std::fprintf(recording_, "%lld.%03lld %s\n", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000),
                 line.c_str());
}

void Harness::record(const char* what, Vec2 view) const {
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f %.2f", what, double(view.x), double(view.y));
    record(text);
}

void Harness::run(float seconds) {
    // Adding a half rounds to the nearest frame. Without it a product such as 230.99998 would be
    // cut to 230.
    int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    step(frames);
}

bool Harness::runUntil(const std::function<bool()>& done, float maxSeconds) {
    // The condition is tested before a step and once more after the last, so zero seconds still
    // gives it one look.
    int frames = static_cast<int>(maxSeconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

Vec2 Harness::toView(const Node* node, Vec2 local) const {
    // Without a node the point is taken as a world position already.
    Vec2 world = node ? node->convertToWorldSpace(local) : local;
    return Director::getInstance()->convertToUI(world);
}

void Harness::queueTouch(TouchPhase phase, Vec2 view) {
    switch (phase) {
        case TouchPhase::Began: record("down", view); break;
        case TouchPhase::Moved: record("move", view); break;
        case TouchPhase::Ended: record("up", view); break;
        case TouchPhase::Cancelled:
            // A script has no cancel; the line says where the recording cannot be replayed.
            if (recording_) std::fprintf(recording_, "# a cancelled touch here cannot be replayed\n");
            break;
    }
    Director::getInstance()->getEventDispatcher()->queueTouch(phase, view);
}

void Harness::touchDown(const Node* node, Vec2 local) {
    queueTouch(TouchPhase::Began, toView(node, local));
    step();
}

void Harness::touchMove(const Node* node, Vec2 local) {
    queueTouch(TouchPhase::Moved, toView(node, local));
    step();
}

void Harness::touchUp(const Node* node, Vec2 local) {
    queueTouch(TouchPhase::Ended, toView(node, local));
    step();
}

void Harness::touchCancel(const Node* node, Vec2 local) {
    queueTouch(TouchPhase::Cancelled, toView(node, local));
    step();
}

void Harness::tap(const Node* node, Vec2 local) {
    touchDown(node, local);
    touchUp(node, local);
}

void Harness::tapNode(const Node* node) {
    // Stopped here because the conversion accepts a null node and would tap some point of the
    // world instead.
    if (!node) {
        ADD_FAILURE() << "tapNode: no node";
        return;
    }
    Size s = node->getContentSize();
    tap(node, Vec2(s.width / 2, s.height / 2));
}

void Harness::drag(const Node* node, Vec2 from, Vec2 to, int steps) {
    touchDown(node, from);
    for (int i = 1; i <= steps; ++i) {
        // With four steps the moves land at 0.25, 0.5, 0.75 and 1, so the finger reaches the
        // target before it lifts. Zero steps skip the loop and its division.
        float t = float(i) / float(steps);
        touchMove(node, from + (to - from) * t);
    }
    touchUp(node, to);
}

void Harness::tapView(Vec2 viewPoint) {
    queueTouch(TouchPhase::Began, viewPoint);
    step();
    queueTouch(TouchPhase::Ended, viewPoint);
    step();
}

void Harness::pressBack() {
    record("key back");
    // Press and release are queued together and handled in the same frame; the recording holds one
    // line for both.
    Director::getInstance()->getEventDispatcher()->queueKey(KeyCode::KEY_BACK, true);
    Director::getInstance()->getEventDispatcher()->queueKey(KeyCode::KEY_BACK, false);
    step();
}

void Harness::enterBackground() {
    record("background");
    // Calls the application hook at once, without a step. Before launch() there is no application
    // and the call is just recorded.
    if (app_) app_->applicationDidEnterBackground();
}

void Harness::enterForeground() {
    record("foreground");
    if (app_) app_->applicationWillEnterForeground();
}

Scene* Harness::scene() const { return Director::getInstance()->getRunningScene(); }

std::vector<Sprite*> Harness::findSprites(const std::string& resourceName, Node* root) const {
    std::vector<Sprite*> out;
    if (!root) root = scene();
    if (!root) return out;
    root->forEachInTree([&](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getResourceName() == resourceName) out.push_back(s);
    });
    return out;
}

Sprite* Harness::findSprite(const std::string& resourceName, Node* root) const {
    auto all = findSprites(resourceName, root);
    return all.empty() ? nullptr : all.front();
}

Node* Harness::findByTag(int tag, Node* root) const {
    if (!root) root = scene();
    Node* found = nullptr;
    if (root)
        root->forEachInTree([&](Node* n) {
            // The walk goes on after a match, so the test on found keeps the first node from being
            // replaced by a later one with the same tag.
            if (!found && n->getTag() == tag) found = n;
        });
    return found;
}

Vec2 Harness::worldPosition(const Node* node) const {
    if (!node) return {};
    Node* parent = node->getParent();
    // A node's position is given in its parent's space, so the parent converts it. A node without
    // a parent is already in world space.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

std::vector<std::string> Harness::observedTexts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const Observation& o : observed_)
        if (o.kind == kind) out.push_back(o.text);
    return out;
}

bool Harness::saw(const std::string& kind, const std::string& text) const {
    for (const Observation& o : observed_)
        if (o.kind == kind && o.text == text) return true;
    return false;
}

const std::vector<AudioCall>& Harness::audio() const { return Audio::getInstance()->calls(); }

int Harness::plays(const std::string& file) const { return Audio::getInstance()->countPlays(file); }

std::vector<std::string> Harness::missingResources() const { return observedTexts("missing"); }

bool Harness::fileExists(const std::string& name) const { return fs::exists(writable_ + name); }

std::string Harness::outputDir() {
    std::string dir = FONDELIX_TEST_OUTPUT_DIR;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir + "/";
}

bool Harness::screenshot(const std::string& name) const {
    Size design = Director::getInstance()->getWinSize();
    // Drawn at the design size, so the picture does not depend on the window's pixels.
    SoftwareRenderer renderer(int(design.width), int(design.height));
    renderer.renderScene(scene());
    record("shot " + name);
    return renderer.saveScreenshot(outputDir() + name);
}

}  // namespace harness
