#include "shell/GameApplication.h"

#include <cstdint>
#include <memory>
#include <new>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Entry.h"
#include "engine/director/GLView.h"
#include "engine/platform/Clock.h"
#include "engine/storage/UserDefault.h"
#include "platform/HostMethods.h"
#include "shell/GameGlobals.h"
#include "shell/SplashScreen.h"

using namespace engine;

namespace {

constexpr int32_t kDefaultSecondsAfterAd = 60;
// Nearly silent rather than stopped, so the track resumes where it was.
constexpr float kBackgroundMusicVolume = 0.001f;

// The one application object; replaced by a later load, destroyed at process exit.
std::unique_ptr<GameApplication>& applicationSlot() {
    static std::unique_ptr<GameApplication> slot;
    return slot;
}

}  // namespace

void engineLibraryLoaded(void* nativeEnv) {
    androidLog(LOG_DEBUG, "main", "%s", __func__);
    // The host activity's methods are looked up through this environment; none (the desktop host,
    // the tests) leaves the host-method registry in charge.
    platform::HostMethods::getInstance()->setEnvironment(nativeEnv);
    auto* app = new (std::nothrow) GameApplication();
    if (!app) {
        log("engineLibraryLoaded: out of memory; the earlier application stays");
        return;
    }
    // The new object is made first, so the engine's current application is never none.
    applicationSlot().reset(app);
}

void GameApplication::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    // The window in pixels, before the design resolution replaces it in what the director reports.
    CurscreenSize = director->getWinSize();
    if (!view) {
        view = GLView::create("Quenmar");
        director->setOpenGLView(view);
    }
    Size window = director->getWinSize();
    Win_SizeX = window.width;
    Win_SizeY = window.height;

    // The engine has no statistics display to switch off.
    director->setAnimationInterval(1.0 / 60);

    UserDefault* store = UserDefault::getInstance();
    int32_t storedGap = store->getIntegerForKey("SECOND_AFTER_AD");
    if (storedGap < 1) {
        SECOND_AFTER_AD = kDefaultSecondsAfterAd;
        store->setIntegerForKey("SECOND_AFTER_AD", SECOND_AFTER_AD);
        store->flush();
    } else {
        SECOND_AFTER_AD = storedGap;
    }

    // Stored as a 32-bit int (the stored format stays; it runs out in 2038). The difference is
    // taken in unsigned 64 bits and wrapped, so a clock at either end cannot overflow it.
    // "Closed one gap ago": the first return from a level may show an interstitial at once.
    store->setIntegerForKey("AdCounter",
                            static_cast<int32_t>(static_cast<uint64_t>(Clock::now()) - uint64_t(SECOND_AFTER_AD)));
    store->flush();
    // The previous run's banner scale is forgotten.
    store->setFloatForKey("AdScale", 1.0f);
    store->flush();

    bool landscape = Win_SizeX > Win_SizeY;
    if (view) {
        view->setDesignResolutionSize(landscape ? 1024.0f : 768.0f, landscape ? 768.0f : 1024.0f,
                                      ResolutionPolicy::EXACT_FIT);
    }

    // The tall-screen layout is on for every device; only portrait windows raise the top row.
    isIphone5 = true;
    if (!landscape) I5_Height = 44;

    director->runWithScene(SplashScreen::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    Audio* audio = Audio::getInstance();
    audio->pauseAllEffects();
    audio->setBackgroundMusicVolume(kBackgroundMusicVolume);
}

void GameApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    if (!isBG_Sound) return;
    Audio* audio = Audio::getInstance();
    audio->resumeAllEffects();
    audio->setBackgroundMusicVolume(BG_Music_Vol);
}
