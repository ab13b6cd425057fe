#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "platform/Ads.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/LoadingScreen.h"
#include "shell/MainScreen.h"
#include "shell/SplashScreen.h"
#include "tests/shell/ShellScreens.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::BootOptions;
using harness::GameBoot;
using shelltest::running;

namespace {

// A player going through the shell: taps on what the screen shows, found by its image, and
// waits as long as a person would have to.
struct Player {
    harness::Harness& h;
    std::string shotPrefix;

    Sprite* find(const std::string& image) {
        Sprite* s = h.findSprite(image);
        EXPECT_NE(s, nullptr) << "nothing on screen shows " << image;
        return s;
    }

    void tap(const std::string& image) {
        if (Sprite* s = find(image)) h.tapNode(s);
    }

    template <class T>
    T* waitFor(float maxSeconds) {
        return shelltest::waitFor<T>(h, maxSeconds);
    }

    void waitUntil(const std::function<bool()>& done, float maxSeconds, const char* what) {
        EXPECT_TRUE(h.runUntil(done, maxSeconds)) << "waited in vain for " << what;
    }

    void screenshot(const std::string& name) { EXPECT_TRUE(h.screenshot(shotPrefix + name + ".png")); }

    // Steps the level select with an arrow and waits for the strip to stop.
    void arrow(const std::string& image, LevelScreen* select) {
        tap(image);
        waitUntil([&] { return select->getTruckStrip()->getNumberOfRunningActions() == 0; }, 5, "the step's end");
        h.run(0.1f);
    }

    // Launch, splash, menu, play, level select after its drive-in, arrows to level 3 and
    // back, home, menu.
    void playThroughTheShell() {
        ASSERT_NE(running<SplashScreen>(h), nullptr);
        h.run(1);
        screenshot("1_splash");

        MainScreen* menu = waitFor<MainScreen>(6);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(WhichLevel, 1);
        Sprite* play = find("MS_Play.png");
        ASSERT_NE(play, nullptr);
        waitUntil([&] { return play->getOpacity() == 255; }, 2, "the play button");
        h.run(1);
        screenshot("2_main_menu");
        tap("MS_Play.png");

        ASSERT_NE(waitFor<LoadingScreen>(2), nullptr);
        h.run(0.5f);
        screenshot("3_loading");

        LevelScreen* select = waitFor<LevelScreen>(2);
        ASSERT_NE(select, nullptr);
        Sprite* next = find("LS_Next_Btn.png");
        Sprite* previous = find("LS_Prev_Btn.png");
        ASSERT_TRUE(next && previous);
        waitUntil([&] { return next->isVisible(); }, 6, "the drive-in");
        EXPECT_FALSE(previous->isVisible());
        EXPECT_FLOAT_EQ(select->getTruckStrip()->getPositionX(), 0);
        screenshot("4_level_select");

        arrow("LS_Next_Btn.png", select);
        arrow("LS_Next_Btn.png", select);
        EXPECT_EQ(WhichLevel, 3);
        EXPECT_FLOAT_EQ(select->getTruckStrip()->getPositionX(), -1536);
        EXPECT_TRUE(next->isVisible());
        EXPECT_TRUE(previous->isVisible());
        // Truck 3 stands on screen.
        Vec2 cabin = h.worldPosition(select->getTruck(3).cabin);
        EXPECT_GT(cabin.x, 0);
        EXPECT_LT(cabin.x, 768);
        screenshot("5_level_select_truck_3");

        arrow("LS_Prev_Btn.png", select);
        arrow("LS_Prev_Btn.png", select);
        EXPECT_EQ(WhichLevel, 1);
        EXPECT_FLOAT_EQ(select->getTruckStrip()->getPositionX(), 0);
        EXPECT_FALSE(previous->isVisible());
        EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());

        tap("Setting_Home.png");
        MainScreen* back = waitFor<MainScreen>(1);
        ASSERT_NE(back, nullptr);
        h.run(2.5f);
        EXPECT_EQ(WhichLevel, 1);
        EXPECT_EQ(h.plays("BackgroundMusic.mp3"), 1) << "the music restarted";
        EXPECT_TRUE(find("MS_Play.png")->getOpacity() == 255);
        screenshot("6_main_menu_again");
    }
};

}  // namespace

TEST(ShellPlaythrough, FromLaunchToTheLevelSelectAndBack) {
    GameBoot boot;
    Player player{boot.harness(), "shell_"};
    player.playThroughTheShell();
    EXPECT_TRUE(boot->missingResources().empty());
    // The banner came in while the first menu showed; the scenes built after it start unscaled.
    EXPECT_FLOAT_EQ(boot->scene()->getScaleY(), 1.0f);
}

TEST(ShellPlaythrough, WithABannerThatArrivesLate) {
    BootOptions options;
    // Requested at 5 s, it fills 9 s later: the level select is driving its trucks in by then.
    options.ads.placements["home"].delay = 9;
    GameBoot boot(options);
    harness::Harness& h = boot.harness();
    Player player{h, "shell_late_banner_"};

    bool sawScaledSelect = false;
    // Kept past its replacement, to read the scale it was given.
    RefPtr<Scene> selectScene;
    // The banner's arrival is checked as it happens, inside the player's waits.
    ObserverId watch = addObserver([&](const Observation& o) {
        if (o.kind != "ad" || o.text != "show home") return;
        sawScaledSelect = running<LevelScreen>(h) != nullptr;
        selectScene = h.scene();
    });
    player.playThroughTheShell();
    removeObserver(watch);

    EXPECT_TRUE(sawScaledSelect) << "the banner should have come while the level select ran";
    EXPECT_TRUE(platform::Ads::isBannerShowing());
    const float expected = 1.0f - 100.0f / 1024.0f;
    EXPECT_NEAR(UserDefault::getInstance()->getFloatForKey("AdScale"), expected, 1e-4);
    // The level select made room for the banner while it ran (the arrows took long enough for
    // the 1 s scale to end).
    ASSERT_TRUE(selectScene);
    EXPECT_NEAR(selectScene->getScaleY(), expected, 1e-4);
    EXPECT_FLOAT_EQ(selectScene->getScaleX(), 1.0f);
    // A scene built after the banner starts unscaled.
    EXPECT_FLOAT_EQ(h.scene()->getScaleY(), 1.0f);
}
