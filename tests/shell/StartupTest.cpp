/*
 * Checks what a launch leaves behind: the application object, the view and its design size, the
 * screen globals, the stored advertising keys, and how the game goes to the background and
 * returns. GameBoot starts from an empty store, runs beforeLaunch so that a test can plant what an
 * earlier run left, then calls the entry function and the launch hook. Results are read from
 * globals, from the director, or from the store once storeAfterRestart() has dropped the copy in
 * memory. The parameterised suites run one body over a table of cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/director/Entry.h"
#include "engine/engine.h"
#include "shell/GameApplication.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"
#include "shell/SplashScreen.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::BootOptions;
using harness::GameBoot;

namespace {

// A fixed start makes the stored "AdCounter" exact: with a gap of 60 it is 1,699,999,940. That
// fits in 32 bits, so the casts in the expectations do not change it.
constexpr int64_t kLaunchTime = 1'700'000'000;

// The options not set here keep their defaults, so the boot launches the game at once.
BootOptions windowOf(int width, int height) {
    BootOptions options;
    options.window.width = width;
    options.window.height = height;
    options.window.clock = kLaunchTime;
    return options;
}

// The store is read after a restart, so only what was flushed counts.
UserDefault* storeAfterRestart() {
    UserDefault::purge();
    return UserDefault::getInstance();
}

}  // namespace

TEST(Startup, EntryFunctionLogsItselfAndMakesTheApplication) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    EXPECT_TRUE(boot->saw("log", "main engineLibraryLoaded"));
    EXPECT_NE(dynamic_cast<GameApplication*>(Application::getInstance()), nullptr);
}

TEST(Startup, ALaterLoadReplacesTheApplication) {
    GameBoot boot;
    Application* first = Application::getInstance();
    // GameBoot has loaded the library once already, so this is a second load in the same process,
    // with the first application still registered.
    engineLibraryLoaded(nullptr);
    Application* second = Application::getInstance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(dynamic_cast<GameApplication*>(second), nullptr);
}

TEST(Startup, AsksForTheContextAttributesAndTheFrameInterval) {
    BootOptions options;
    options.beforeLaunch = [] {
        // Planted values that differ from each expected one, so the checks below cannot pass on
        // what was there before the launch.
        Application::setGLContextAttrs(GLContextAttrs{1, 1, 1, 1, 0, 0, 4});
        Director::getInstance()->setAnimationInterval(0.5);
    };
    GameBoot boot(options);
    GLContextAttrs attrs = Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingCount, 0);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
}

TEST(Startup, RunsTheSplashFirst) {
    GameBoot boot;
    Scene* scene = boot->scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<SplashScreen*>(scene->getChildren().front()), nullptr);
}

TEST(Startup, MakesItsOwnViewWhenTheHostHasNone) {
    BootOptions options;
    // Harness::launch() would install a view first. With launch off there is none, and calling the
    // hook directly takes the path where the game makes its own.
    options.launch = false;
    GameBoot boot(options);
    engineLibraryLoaded(nullptr);
    ASSERT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Quenmar");
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(768, 1024));
}

TEST(Startup, FirstLaunchStoresTheAdvertisingKeys) {
    GameBoot boot(windowOf(1080, 1920));
    UserDefault* store = storeAfterRestart();
    EXPECT_EQ(SECOND_AFTER_AD, 60);
    EXPECT_EQ(store->getIntegerForKey("SECOND_AFTER_AD"), 60);
    EXPECT_EQ(store->getIntegerForKey("AdCounter"), static_cast<int32_t>(kLaunchTime - 60));
    EXPECT_TRUE(store->isKeyExist("AdScale"));
    // The fallback of -1 tells a stored 1.0 from a key that is absent.
    EXPECT_FLOAT_EQ(store->getFloatForKey("AdScale", -1), 1.0f);
}

// A clock at either end of 64 bits launches, and the last-closed time is the one-gap-ago
// time cut to the store's 32 bits (the sanitizer tree catches an overflow on the way).
TEST(Startup, ClockAtEitherEndLaunchesWithAWrappedAdCounter) {
    // The minimum plus 59 is the last clock value from which taking 60 still passes the low end,
    // by exactly one.
    for (int64_t clock : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() + 59,
                          std::numeric_limits<int64_t>::max()}) {
        SCOPED_TRACE(clock);
        BootOptions options = windowOf(768, 1024);
        options.window.clock = clock;
        GameBoot boot(options);
        ASSERT_TRUE(boot.launched());
        // Unsigned subtraction wraps by definition, where the signed one would overflow near the
        // minimum. The low 32 bits come to -60 for the minimum, -1 for the minimum plus 59, and
        // -61 for the maximum.
        const auto expected = static_cast<int32_t>(static_cast<uint64_t>(clock) - 60u);
        EXPECT_EQ(storeAfterRestart()->getIntegerForKey("AdCounter"), expected);
    }
}

// What a previous run left under "SECOND_AFTER_AD" and what this run uses.
struct StoredGapCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold just letters,
    // digits or underscores.
    const char* name;
    // Empty leaves the key out altogether, which is a separate case from a stored zero.
    std::optional<int> stored;
    int used;
};

class StoredGap : public testing::TestWithParam<StoredGapCase> {};

TEST_P(StoredGap, BelowOneBecomesSixtyAndIsWrittenBack) {
    const StoredGapCase& c = GetParam();
    BootOptions options = windowOf(768, 1024);
    // Runs inside the GameBoot constructor below, while c is still in scope, so capturing by
    // reference works.
    options.beforeLaunch = [&] {
        UserDefault* store = UserDefault::getInstance();
        if (c.stored) store->setIntegerForKey("SECOND_AFTER_AD", *c.stored);
        // The last run's banner scale must not survive the launch.
        store->setFloatForKey("AdScale", 0.9f);
        // An old closing time that the launch must overwrite. For a stored gap of 30 the new value
        // is 1,699,999,970.
        store->setIntegerForKey("AdCounter", 12345);
        // Without the flush these keys would not count as left by a previous run.
        store->flush();
    };
    GameBoot boot(options);
    UserDefault* store = storeAfterRestart();
    EXPECT_EQ(SECOND_AFTER_AD, c.used);
    EXPECT_EQ(store->getIntegerForKey("SECOND_AFTER_AD"), c.used);
    EXPECT_EQ(store->getIntegerForKey("AdCounter"), static_cast<int32_t>(kLaunchTime - c.used));
    EXPECT_FLOAT_EQ(store->getFloatForKey("AdScale"), 1.0f);
}

// One is the smallest gap that is kept; zero and anything negative fall back to 60.
INSTANTIATE_TEST_SUITE_P(Startup, StoredGap,
                         testing::Values(StoredGapCase{"Missing", std::nullopt, 60}, StoredGapCase{"Zero", 0, 60},
                                         StoredGapCase{"Negative", -5, 60}, StoredGapCase{"Thirty", 30, 30},
                                         StoredGapCase{"One", 1, 1}),
                         [](const testing::TestParamInfo<StoredGapCase>& info) { return info.param.name; });

// A window shape and the screen set-up it gets.
struct WindowCase {
    const char* name;
    int width, height;
    Size design;
    // The value I5_Height must take: 44 with the 768 by 1024 design, 0 with the landscape one. The
    // row helpers multiply it.
    int i5Height;
};

class WindowShape : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowShape, ChoosesTheDesignAndTheTallScreenOffset) {
    const WindowCase& c = GetParam();
    GameBoot boot(windowOf(c.width, c.height));
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getWinSize(), c.design);
    GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    // EXACT_FIT stretches the axes separately. A 1080 by 1920 window over 768 by 1024 gives
    // 1.40625 across and 1.875 down; the landscape row gives the same two numbers swapped.
    EXPECT_FLOAT_EQ(view->getScaleX(), float(c.width) / c.design.width);
    EXPECT_FLOAT_EQ(view->getScaleY(), float(c.height) / c.design.height);

    // Pixels, recorded before the design resolution took over what the director reports.
    EXPECT_EQ(CurscreenSize, Size(float(c.width), float(c.height)));
    EXPECT_FLOAT_EQ(Win_SizeX, float(c.width));
    EXPECT_FLOAT_EQ(Win_SizeY, float(c.height));

    // True for the landscape window as well, so this flag does not tell the designs apart;
    // I5_Height does.
    EXPECT_TRUE(isIphone5);
    EXPECT_EQ(I5_Height, c.i5Height);
    // Design points land on themselves on every window.
    EXPECT_EQ(DesignPoint(65, 965), Vec2(65, 965));
    EXPECT_FLOAT_EQ(FitScale(), 1.0f);
    // With 44, a row at 965 moves up by 110 to 1075 here and by 123.2 to 1088.2 in the next check.
    // With 0 both stay at 965.
    EXPECT_FLOAT_EQ(TopRowY(965), 965.0f + 2.5f * float(c.i5Height));
    EXPECT_FLOAT_EQ(MoreAppsRowY(965), static_cast<float>(965.0 + 2.8 * c.i5Height));
}

// The square row pins the tie: equal sides get the portrait design and its offset.
INSTANTIATE_TEST_SUITE_P(Startup, WindowShape,
                         testing::Values(WindowCase{"Portrait", 1080, 1920, Size(768, 1024), 44},
                                         WindowCase{"Landscape", 1920, 1080, Size(1024, 768), 0},
                                         WindowCase{"Square", 1000, 1000, Size(768, 1024), 44}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// Background and foreground, with the music switched on or off.
struct BackgroundCase {
    const char* name;
    bool musicOn;
    // True with the music off: effects paused on the way out are then not resumed.
    bool effectsPausedAfterReturn;
    // With the music off this is 0.001, not the 0 the test began with, because the return leaves
    // the volume as the background step set it.
    float musicVolumeAfterReturn;
};

class Background : public testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, QuietensAndRestoresOnlyWhatTheMusicSwitchAllows) {
    const BackgroundCase& c = GetParam();
    GameBoot boot;
    isBG_Sound = c.musicOn;
    BG_Music_Vol = c.musicOn ? 0.2f : 0.0f;
    Audio* audio = Audio::getInstance();
    audio->playBackgroundMusic("BackgroundMusic.mp3");
    audio->setBackgroundMusicVolume(BG_Music_Vol);
    // Looped, so that it is still there to be asked about after the pause; a single play could
    // have ended by itself.
    unsigned loop = audio->playEffect("main panel tap.mp3", true);
    Director* director = Director::getInstance();

    boot->enterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(audio->isEffectPaused(loop));
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.001f);
    // Nearly silent, but still playing.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Steps taken in the background do not add to the total. After the return one step must add
    // exactly one, which shows that the ten are not caught up.
    uint64_t frames = director->getTotalFrames();
    boot->step(10);
    EXPECT_EQ(director->getTotalFrames(), frames);

    boot->enterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(audio->isEffectPaused(loop), c.effectsPausedAfterReturn);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.musicVolumeAfterReturn);
    boot->step(1);
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
}

INSTANTIATE_TEST_SUITE_P(Startup, Background,
                         testing::Values(BackgroundCase{"MusicOn", true, false, 0.2f},
                                         BackgroundCase{"MusicOff", false, true, 0.001f}),
                         [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

// The scale reset around every off-screen capture, with the banner scale stored or not.
struct CaptureCase {
    const char* name;
    float storedAdScale;
    float sceneBefore;  // the running scene's vertical scale when the capture starts
    // Follows the stored scale, not sceneBefore: the third row goes in at 0.95 and comes out at 1.
    float sceneAfter;
};

class CaptureScaleReset : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureScaleReset, DrawsUnscaledThenRestoresTheLayerAndTheBannerScale) {
    const CaptureCase& c = GetParam();
    GameBoot boot;
    Layer* layer = Layer::create();
    Scene* scene = Scene::create();
    scene->addChild(layer);
    Director::getInstance()->replaceScene(scene);
    // The new scene becomes the running one in this frame. The scales are set afterwards, since
    // the reset acts on the running scene as well as on the layer passed in.
    boot->step();
    layer->setScaleY(0.8f);
    scene->setScaleY(c.sceneBefore);
    // Stored after the boot, because the launch itself writes 1.0 under this key.
    UserDefault::getInstance()->setFloatForKey("AdScale", c.storedAdScale);

    // The two calls belong together around a drawing: the first brings both nodes to full height,
    // the second puts the layer back and takes the scene's scale from the store.
    CaptureScaleResetBefore(layer);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    CaptureScaleResetAfter(layer);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), c.sceneAfter);
    // The vertical scale alone is touched, so the width stays as it was.
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Startup, CaptureScaleReset,
                         testing::Values(
                             // A scene built after the banner came starts at 1 and carries it afterwards.
                             CaptureCase{"BannerScaleStored", 0.9f, 1.0f, 0.9f},
                             CaptureCase{"NoBannerScale", 1.0f, 1.0f, 1.0f},
                             // Without a banner scale below 1 the scene stays at 1 after the capture.
                             CaptureCase{"SceneScaledButNothingStored", 1.0f, 0.95f, 1.0f}),
                         [](const testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });
