/*
 * Runs a small recording game under the host with scripted input, and checks what reaches the
 * game, what observers are told and which files appear. A test first sets fields on the options,
 * the ads and the app; run() then parses the script, prepares a host and runs it to its end, while
 * the game's launch callback reads the app's fields and schedules what they ask for. Input and
 * lifecycle calls land in `seen`, ad reports in `told`, both stamped with the director's frame
 * count. The last test builds its own windowed host instead and compares window pixels with the
 * composed picture.
 */
#include "app/Host.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/EventScript.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Clock.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "platform/Ads.h"
#include "platform/HostMethods.h"
#include "shell/GameGlobals.h"

namespace {

namespace fs = std::filesystem;
using engine::Director;

// A tiny game: one layer that writes down the input it gets, with the frame it came in.
class ProbeApp : public engine::Application {
public:
    // Entries read like "began 10,20 @31": what happened, where, and the frame count at that
    // moment.
    std::vector<std::string> seen;
    // Holds two readings after a long enough run: one at launch and one 2.5 seconds into it.
    std::vector<int64_t> clocks;
    float showAdAt = -1;  // seconds after launch; < 0: never
    float shareAt = -1;   // the host's share method, called with `shared`
    std::string shared;
    // Called at the end of launch, before the scene runs, so its timers count from the same start
    // as the ones above.
    std::function<void(engine::Layer*)> build;  // more of the scene, when set

    // The fields above are read here once, so a test must set them before it starts the host.
    bool applicationDidFinishLaunching() override {
        auto* scene = engine::Scene::create();
        auto* layer = engine::Layer::create();
        scene->addChild(layer);
        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            note("began", t->getLocationInView());
            // Claims the touch, so that its later moves and its end come to this listener too.
            return true;
        };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { note("moved", t->getLocationInView()); };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { note("ended", t->getLocationInView()); };
        // No test expects a cancel; noting it makes an unwanted one show up as a mismatch in
        // `seen`.
        touches->onTouchCancelled = [this](engine::Touch* t, engine::Event*) {
            note("cancelled", t->getLocationInView());
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) {
            seen.push_back("key " + std::to_string(int(k)) + " @" + frame());
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        clocks.push_back(engine::Clock::now());
        // Half a second away from a whole second, so the reading cannot tip either way: 1000 + 2.5
        // reads as 1002.
        layer->scheduleOnce([this](float) { clocks.push_back(engine::Clock::now()); }, 2.5f, "clock");
        platform::AdMob::init();
        platform::AdMob::cache("gameover");
        if (showAdAt >= 0)
            layer->scheduleOnce([](float) { platform::AdMob::show("gameover"); }, showAdAt, "show");
        if (shareAt >= 0)
            layer->scheduleOnce(
                [this](float) {
                    platform::HostMethodInfo info;
                    // When the lookup fails the call is skipped without a word; the share test
                    // then notices that the picture is not there.
                    if (platform::HostMethods::getInstance()->getStaticMethodInfo(info, AppActivityPath1, "callShare",
                                                                                  "(Ljava/lang/String;)V"))
                        platform::HostMethods::getInstance()->callStaticVoidMethod(info, shared);
                },
                shareAt, "share");
        if (build) build(layer);
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        seen.push_back("background @" + frame());
        // Stopping the animation also stops the frame count, so an event that comes while the game
        // is in the background carries the old number.
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        seen.push_back("foreground @" + frame());
        Director::getInstance()->startAnimation();
    }

private:
    static std::string frame() { return std::to_string(Director::getInstance()->getTotalFrames()); }
    // Coordinates are cut to whole numbers, which is enough because the scripts use whole numbers.
    void note(const char* what, engine::Vec2 p) {
        seen.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " @" +
                       frame());
    }
};

// Gives a test its own folder, a fresh app and fixed settings: a headless 200x100 view, three
// seconds of game time and a clock that starts at 1000. Tests change these before they call run().
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("fondelix-host-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder of the same name may be left from an earlier process with the same id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        options.headless = true;
        options.width = 200;
        options.height = 100;
        options.secondsGiven = true;
        options.seconds = 3;
        options.clockGiven = true;
        options.clock = 1000;
        options.dataDir = (dir_ / "data").string();
        ads = platform::AdsConfig::defaults();
        // Without a delay, the frame on which the card acts depends on the script and `showAdAt`
        // alone.
        ads.placements["gameover"].delay = 0;
        // The callback holds `this`, so TearDown has to remove it before the fixture goes away.
        observer_ = engine::addObserver([this](const engine::Observation& o) {
            if (o.kind == "ad") told.push_back(o.text + " @" + std::to_string(Director::getInstance()->getTotalFrames()));
        });
    }
    void TearDown() override {
        engine::removeObserver(observer_);
        engine::setLogToStderr(true);
        fs::remove_all(dir_);
    }

    // Returns -1 when the host cannot be prepared, otherwise the status of its run. A script that
    // does not parse fails the test but does not stop it here.
    int run(const std::string& script) {
        std::vector<fondelix::ScriptEvent> events;
        std::vector<std::string> errors;
        EXPECT_TRUE(fondelix::parseEventScript(script, "test", options.width, options.height, events, errors));
        fondelix::Host host(options, events, ads);
        if (!host.prepare()) return -1;
        return host.run();
    }

    fondelix::Options options;
    platform::AdsConfig ads;
    ProbeApp app;
    std::vector<std::string> told;
    fs::path dir_;
    engine::ObserverId observer_ = 0;
};

TEST_F(HostTest, ScriptedInputReachesTheGameOnItsFrames) {
    // Event at T applies before the frame that starts at T, which is frame T * 60 + 1.
    EXPECT_EQ(run("0.5 tap 10 20\n"
                  "1 down 30 40\n1 move 50 60\n1.5 up 70 80\n"
                  "2 key back\n"
                  "2.25 background\n2.5 background\n2.75 foreground\n"),
              0);
    // At 60 frames a second, 0.5 s gives frame 31, and the tap's release follows one frame later.
    // The background call at 2.25 s comes before frame 136 has counted itself, so it reads 135;
    // the foreground call half a second later reads the same.
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 10,20 @31", "ended 10,20 @32", "began 30,40 @61",
                                                  "moved 50,60 @61", "ended 70,80 @91", "key 6 @121",
                                                  "background @135", "foreground @135"}))
        << "the second background is not the game's; while stopped, the director counts no frames";
}

TEST_F(HostTest, WallClockStartsWhereToldAndFollowsGameTime) {
    EXPECT_EQ(run(""), 0);
    // The launch reads the given start exactly, and 2.5 s of game time add two whole seconds.
    EXPECT_EQ(app.clocks, (std::vector<int64_t>{1000, 1002}));
}

TEST_F(HostTest, CardTakesTouchesAndTheBackKeyClosesIt) {
    app.showAdAt = 0.25f;
    // The card is up from 0.25 s to 0.75 s, so the first tap falls on it and the second, after the
    // close, reaches the game.
    EXPECT_EQ(run("0.5 tap 100 50\n0.75 key back\n1 tap 100 50\n"), 0);
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 100,50 @61", "ended 100,50 @62"}))
        << "neither the tap on the card nor the back key that closed it reach the game";
    // 0.75 s is 45 frames; the close is reported before frame 46 counts itself.
    EXPECT_NE(std::find(told.begin(), told.end(), "close gameover @45"), told.end());
}

// The request to close comes 0.75 s before there is a card, so it has to be remembered until the
// show.
TEST_F(HostTest, AdCloseBeforeTheAdShowsClosesItWhenItAppears) {
    app.showAdAt = 1.0f;
    EXPECT_EQ(run("0.25 ad close\n"), 0);
    std::vector<std::string> lifecycle;
    std::vector<std::string> frames;
    for (const std::string& t : told) {
        const std::string what = t.substr(0, t.find(" @"));
        // rfind with position 0 is a prefix test. It drops other ad reports, such as the one for
        // caching, and keeps the order of the rest.
        if (what.rfind("show", 0) == 0 || what.rfind("close", 0) == 0 || what.rfind("will", 0) == 0 ||
            what.rfind("did", 0) == 0) {
            lifecycle.push_back(what);
            frames.push_back(t.substr(t.find(" @") + 2));
        }
    }
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"show gameover", "close gameover", "willpresent gameover",
                                                   "willdismiss gameover", "diddismiss gameover"}));
    // Closed as the frame after the show starts, before that frame counts itself.
    ASSERT_EQ(frames.size(), 5u);
    // The size check above must stop the test first, because frames[0] does not exist in an empty
    // list.
    for (const std::string& f : frames) EXPECT_EQ(f, frames[0]);
    EXPECT_FALSE(platform::Ads::isShowing());
}

TEST_F(HostTest, ScreenshotsAreWrittenAtTheirTimeAndAtExit) {
    options.screenshot = (dir_ / "last.png").string();
    // The space in the name checks that a shot's path runs to the end of the script line.
    const std::string mid = (dir_ / "mid shot.png").string();
    EXPECT_EQ(run("1 shot " + mid + "\n"), 0);
    for (const std::string& path : {mid, options.screenshot}) {
        engine::Image img;
        ASSERT_TRUE(engine::loadPNG(path, img)) << path;
        EXPECT_EQ(img.width, 200);
        EXPECT_EQ(img.height, 100);
    }
}

// Points the user's pictures folder at a path that does not exist yet, so a picture saved there by
// mistake would create it and be noticed.
TEST_F(HostTest, HeadlessShareStaysInsideTheDataFolder) {
    const fs::path pictures = dir_ / "home pictures";
    const char* before = std::getenv("XDG_PICTURES_DIR");
    // Copied because setenv may invalidate the pointer from getenv; after that, `before` serves
    // only to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    // The picture to share is written before the host runs, so its folder has to be made here.
    fs::create_directories(options.dataDir);
    app.shared = (fs::path(options.dataDir) / "Fondelix.png").string();
    engine::Image image;
    image.width = image.height = 2;
    // Four pixels for the 2x2 image; the pixel count must match the width times the height.
    image.pixels.assign(4, engine::packARGB(255, 10, 20, 30));
    ASSERT_TRUE(engine::savePNG(image, app.shared));
    app.shareAt = 0.5f;

    // The status is kept and checked after the environment is back as it was.
    const int status = run("");
    if (before)
        ::setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::path(options.dataDir) / fondelix::kHeadlessPictures / "Fondelix.png"));
    EXPECT_FALSE(fs::exists(pictures)) << "a headless run must not write into the user's pictures";
}

TEST_F(HostTest, UnwritableScreenshotFailsTheRun) {
    options.screenshot = (dir_ / "no such folder" / "last.png").string();
    // The status 1 comes from the run itself; a failed prepare would give -1.
    EXPECT_EQ(run(""), 1);
}

// The desktop host with what a test needs to see the window.
class WindowHost : public fondelix::Host {
public:
    using Host::Host;
    using Host::readWindow;
    using HeadlessHost::composed;
};

// Compares the window's pixels with the composed picture at five moments: bare game, banner twice,
// card over banner, and banner again after the card has closed.
TEST_F(HostTest, TheWindowShowsTheScreenshotsPictureUnderABannerAndACard) {
    // A real window and renderer without a display, through SDL's offscreen driver.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    options.headless = false;
    // Long enough for the last check at 1.6 s.
    options.seconds = 1.7f;
    ads.placements["home"].delay = 0;
    ads.placements["home"].height = 23;
    app.showAdAt = 1.1f;  // the card over the banner, closed at 1.4 s
    std::vector<std::string> checked;
    // Filled in once the host exists; the callbacks read it only while the host runs.
    WindowHost* host = nullptr;
    app.build = [&](engine::Layer* layer) {
        // The game draws at half the window's size, so the window scales it; an opaque
        // backdrop of noise, with a sprite that moves on it every frame.
        Director::getInstance()->getOpenGLView()->setDesignResolutionSize(100, 50, engine::ResolutionPolicy::EXACT_FIT);
        engine::Image noise;
        noise.width = 100;
        noise.height = 50;
        noise.pixels.resize(100 * 50);
        // A fixed seed gives the same noise in each run, and noise makes a picture that is shifted
        // or scaled differently show up in the comparison.
        std::mt19937 random(7);
        // The top byte makes the pixel opaque and the low 24 bits are random colour.
        for (uint32_t& p : noise.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
        auto* backdrop = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(noise));
        backdrop->setPosition(engine::Vec2(50, 25));
        layer->addChild(backdrop);
        engine::Image red;
        red.width = red.height = 6;
        red.pixels.assign(36, 0xFFE02020u);
        auto* mover = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(red));
        mover->setPosition(engine::Vec2(10, 20));
        layer->addChild(mover);
        // The sprite goes out and back in 0.8 s without rest, so a window that shows an older
        // frame would differ.
        mover->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(0.4f, engine::Vec2(70, 13)), engine::MoveBy::create(0.4f, engine::Vec2(-70, -13)))));
        platform::AdMob::cache("home");
        layer->scheduleOnce([](float) { platform::AdMob::show("home"); }, 0.3f, "banner");
        // Inside a frame, before it draws: the window shows the frame before, which is the
        // renderer's picture still.
        for (float at : {0.2f, 0.6f, 0.9f, 1.25f, 1.6f})
            layer->scheduleOnce(
                [&, at](float) {
                    // `at` is captured by value because the loop variable is gone when the
                    // callback runs.
                    engine::Image shown;
                    // A failed assertion leaves only this callback; its entry is then missing from
                    // `checked`, which the final comparison catches.
                    ASSERT_TRUE(host->readWindow(shown));
                    const engine::Image& shot = host->composed(false);
                    EXPECT_EQ(shown.pixels, shot.pixels) << "at " << at;
                    // Four characters turn "0.200000" into "0.20"; the suffixes record which ads
                    // were up at that moment.
                    checked.push_back(std::to_string(at).substr(0, 4) + (platform::Ads::isShowing() ? " card" : "") +
                                      (platform::Ads::isBannerShowing() ? " banner" : ""));
                },
                at, "check " + std::to_string(at));
    };
    std::vector<fondelix::ScriptEvent> events;
    std::vector<std::string> errors;
    ASSERT_TRUE(fondelix::parseEventScript("1.4 ad close\n", "test", options.width, options.height, events, errors));
    WindowHost window(options, events, ads);
    host = &window;
    if (!window.prepare()) GTEST_SKIP() << "no SDL video here";
    EXPECT_EQ(window.run(), 0);
    // Proves that the five checks really ran, and with the ads that each was meant to cover.
    EXPECT_EQ(checked,
              (std::vector<std::string>{"0.20", "0.60 banner", "0.90 banner", "1.25 card banner", "1.60 banner"}));
}

}  // namespace
