/*
 * Boots the game headless and steps it through the splash and the loading screen, checking what is
 * shown, where the screens lead and when the interstitial appears. Time is counted in frames, 60
 * to the second, so the tests bracket a moment by looking just before and just after it.
 * LoadingFixture gets past the splash and waits for the "gameover" placement; openLoading then
 * sets the entry flags and swaps the scene. Those flags, WhichLevel and the stored "AdCounter"
 * outlive a scene, so a test sets the ones it depends on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/render/ProgressTimer.h"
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

int adCalls(const harness::Harness& h) { return static_cast<int>(h.observedTexts("ad").size()); }

bool sawAd(const harness::Harness& h, const std::string& text) { return h.saw("ad", text); }

// Opens a loading screen the way the menus and the overlay do, with the entry flags given.
LoadingScreen* openLoading(harness::Harness& h, bool fromMenu, bool fromLevel) {
    // The flags must be set before the screen comes up, because the animation it starts with
    // depends on them. The scene is replaced in the next frame, so without the step running()
    // would still search the old one.
    isComeFromMS = fromMenu;
    isComeFromLevel = fromLevel;
    Director::getInstance()->replaceScene(LoadingScreen::createScene());
    h.step();
    return running<LoadingScreen>(h);
}

// Needs a running scene. The timers come in tree order, which does not tell the colours apart, so
// the caller goes by the resource name of the sprite inside.
std::vector<ProgressTimer*> coneTimers(harness::Harness& h) {
    std::vector<ProgressTimer*> timers;
    h.scene()->forEachInTree([&](Node* n) {
        if (auto* t = dynamic_cast<ProgressTimer*>(n)) timers.push_back(t);
    });
    return timers;
}

// Boots and waits out the splash, so the plug-in is up and "gameover" has loaded.
struct LoadingFixture : ::testing::Test {
    // Declared before h, which refers into it: members are built in this order.
    GameBoot boot;
    harness::Harness& h = boot.harness();
    void SetUp() override {
        // The splash gives way at 6 s, so seven leave some room. A failed ASSERT in SetUp also
        // keeps the test body from running without a menu.
        ASSERT_NE(shelltest::waitFor<MainScreen>(h, 7), nullptr);
        // Requested at 5 s, "gameover" fills a moment later.
        ASSERT_TRUE(h.runUntil([] { return platform::AdMob::isAvailable("gameover"); }, 3));
        // Drops the start-up calls, so a later search for "show gameover" finds what the test
        // itself caused.
        h.clearObserved();
    }
};

}  // namespace

TEST(Splash, StretchesItsImagesInsteadOfTheLayer) {
    GameBoot boot;
    Sprite* first = boot->findSprite("SplashScreen.png");
    Sprite* second = boot->findSprite("SplashScreen2.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->getScaleY(), 1.25f);
    EXPECT_FLOAT_EQ(second->getScaleY(), 0.75f);
    EXPECT_FLOAT_EQ(first->getScaleX(), 1.0f);
    // The second image lies on top.
    EXPECT_GT(std::find(first->getParent()->getChildren().begin(), first->getParent()->getChildren().end(), second),
              std::find(first->getParent()->getChildren().begin(), first->getParent()->getChildren().end(), first));
    EXPECT_FLOAT_EQ(running<SplashScreen>(boot.harness())->getScaleY(), 1.0f);
}

TEST(Splash, LeavesThePlugInAloneForFiveSecondsAndGivesWayAtSix) {
    GameBoot boot;
    harness::Harness& h = boot.harness();
    // 60 frames, 2 for the tap and 231 more make 293, about 4.88 s, just short of the five-second
    // mark. The 15 frames of the next run end at about 5.13 s, just past it.
    h.run(1);
    h.tapView(Vec2(384, 512));  // the splash has no listener: nothing reacts
    h.run(3.85f);
    EXPECT_EQ(adCalls(h), 0) << "the plug-in was touched before 5 s";
    EXPECT_TRUE(h.audio().empty());
    EXPECT_FALSE(platform::Ads::isBannerShowing());

    h.run(0.25f);
    EXPECT_TRUE(sawAd(h, "init admob"));
    EXPECT_TRUE(sawAd(h, "init unityads"));
    EXPECT_TRUE(sawAd(h, "init manager"));
    EXPECT_TRUE(sawAd(h, "cache home"));
    EXPECT_NE(running<SplashScreen>(h), nullptr);

    // 48 more frames stop at 356, about 5.93 s, and the last 12 reach 368, about 6.13 s, so the
    // change at six seconds falls between the two checks.
    h.run(0.8f);
    EXPECT_NE(running<SplashScreen>(h), nullptr) << "left before 6 s";
    h.run(0.2f);
    EXPECT_NE(running<MainScreen>(h), nullptr) << "the main menu did not follow at 6 s";
}

TEST(InterstitialGate, NeedsAReturnFromALevelAndStrictlyMoreThanTheGap) {
    struct Case {
        bool fromLevel;
        int64_t opened;
        int64_t lastClosed;
        int32_t gap;
        bool due;
    };
    const Case cases[] = {
        {true, 1060, 1000, 60, false},   // exactly the gap: not yet
        {true, 1061, 1000, 60, true},    // one second more
        {false, 9000, 1000, 60, false},  // from the menus: never
        {true, 1000, 1000, 60, false},
        {true, 1031, 1000, 30, true},
        {true, 1000, 2000, 60, false},   // a closing time in the future
        // 64-bit differences: a stored time far in the past still compares sanely.
        {true, 4'000'000'000LL, -2'147'483'648LL, 60, true},
    };
    // Everything the gate weighs is passed in, so no game is booted and no global set. In the last
    // row the difference is 6,147,483,648, which 32 bits could not hold.
    for (const Case& c : cases)
        EXPECT_EQ(InterstitialDue(c.fromLevel, c.opened, c.lastClosed, c.gap), c.due)
            << "fromLevel " << c.fromLevel << " opened " << c.opened << " closed " << c.lastClosed << " gap "
            << c.gap;
}

TEST_F(LoadingFixture, FromTheMenuPlaysThePlainAnimationAndLeadsToTheLevelSelect) {
    h.advanceClock(3600);  // long past any gap: only the route may forbid the interstitial
    LoadingScreen* loading = openLoading(h, true, false);
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(isLoading);
    EXPECT_FLOAT_EQ(loading->getScaleY(), 0.8f);
    // One sprite carries the whole animation, so the pointer is kept and a frame change shows as a
    // new resource name.
    Sprite* frame = h.findSprite("Loadin_Load_1.png");
    ASSERT_NE(frame, nullptr);
    h.run(0.4f);
    EXPECT_EQ(frame->getResourceName(), "Loadin_Load_2.png");

    // With the opening step and the 24 frames above, 93 more make 118, about 1.97 s. Another 6
    // make 124, about 2.07 s, so the screen is left at two seconds.
    h.run(1.55f);
    EXPECT_NE(running<LoadingScreen>(h), nullptr);
    h.run(0.1f);
    EXPECT_NE(running<LevelScreen>(h), nullptr);
    EXPECT_FALSE(isLoading);
    EXPECT_FALSE(sawAd(h, "show gameover"));
    EXPECT_FALSE(platform::Ads::isShowing());
}

TEST_F(LoadingFixture, BackFromALevelShowsTheDueInterstitialAfterOneSecond) {
    h.advanceClock(1);  // launch stored "AdCounter" = launch - 60: one second later it is due
    ASSERT_NE(openLoading(h, false, true), nullptr);
    Sprite* frame = h.findSprite("Loadin_Load_ads_1.png");
    ASSERT_NE(frame, nullptr) << "the ad animation should run";
    h.run(0.35f);
    EXPECT_EQ(frame->getResourceName(), "Loadin_Load_ads_2.png");

    // 1 + 21 + 36 frames make 58, about 0.97 s; the 6 after that make 64, about 1.07 s. The
    // showing at one second lies between them.
    h.run(0.6f);
    EXPECT_FALSE(sawAd(h, "show gameover")) << "shown before 1 s";
    h.run(0.1f);
    EXPECT_TRUE(sawAd(h, "show gameover"));
    EXPECT_TRUE(platform::Ads::isShowing());

    // The chain does not wait for the advertisement.
    h.run(1.0f);
    LevelScreen* select = running<LevelScreen>(h);
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(isComeFromLevel) << "the level select clears the flag it used";
}

TEST_F(LoadingFixture, GateCountsFromTheStoredClosingTimeStrictly) {
    struct Case {
        int64_t sinceClose;
        bool due;
    };
    for (Case c : {Case{60, false}, Case{61, true}}) {
        SCOPED_TRACE("seconds since the last interstitial closed: " + std::to_string(c.sinceClose));
        // Stored before the screen opens, because opening it loads this value into AdCounter, as
        // the check below confirms.
        UserDefault::getInstance()->setIntegerForKey("AdCounter", static_cast<int>(h.clock() - c.sinceClose));
        h.clearObserved();
        ASSERT_NE(openLoading(h, false, true), nullptr);
        EXPECT_EQ(AdDisplayTime, h.clock());
        EXPECT_EQ(AdCounter, h.clock() - c.sinceClose);
        EXPECT_EQ(h.findSprite("Loadin_Load_ads_1.png") != nullptr, c.due);
        EXPECT_EQ(h.findSprite("Loadin_Load_1.png") != nullptr, !c.due);
        h.run(1.1f);
        EXPECT_EQ(sawAd(h, "show gameover"), c.due);
        platform::Ads::close();
        h.run(1.0f);
        ASSERT_NE(running<LevelScreen>(h), nullptr);
    }
}

TEST_F(LoadingFixture, DueButNotLoadedShowsNothingAndGoesOn) {
    platform::AdsConfig config = platform::AdsConfig::defaults();
    config.placements["gameover"].fills = false;
    // The reset drops the placement the fixture waited for. The new configuration follows it, in
    // the same order GameBoot uses.
    platform::Ads::reset();
    platform::Ads::setConfig(config);
    // Launch stored a closing time 60 s back, so 180 s have now passed and the gate itself says
    // yes.
    h.advanceClock(120);
    ASSERT_NE(openLoading(h, false, true), nullptr);
    h.run(2.1f);
    EXPECT_FALSE(sawAd(h, "show gameover"));
    EXPECT_NE(running<LevelScreen>(h), nullptr);
}

TEST_F(LoadingFixture, IntoALevelThatIsNotThereTheScreenStaysAndKeepsAnimating) {
    // Finds the first of levels 1 to 8 that is absent. With all of them present the loop ends at 9
    // and the test is skipped instead of failed.
    int missing = 1;
    while (missing <= 8 && LoadingScreen::HasLevel(missing)) ++missing;
    if (missing > 8) GTEST_SKIP() << "every level is in the game";
    WhichLevel = missing;
    ASSERT_NE(openLoading(h, false, false), nullptr);
    Sprite* frame = h.findSprite("Loadin_Load_1.png");
    ASSERT_NE(frame, nullptr) << "on the way into a level no interstitial can be due";
    h.run(2.1f);
    EXPECT_TRUE(isComeFromLevel) << "entering a level marks the way back";
    EXPECT_FALSE(isLoading);
    EXPECT_NE(running<LoadingScreen>(h), nullptr);
    EXPECT_TRUE(h.saw("enginelog", "LoadingScreen: no level " + std::to_string(missing) + " to enter; staying"));
    h.run(5);
    EXPECT_NE(running<LoadingScreen>(h), nullptr);
    EXPECT_GT(frame->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(sawAd(h, "show gameover"));
}

TEST_F(LoadingFixture, OutOfRangeLevelNumbersLeadNowhere) {
    // 0 and 9 lie just outside the range 1 to 8; -1 covers a negative number.
    for (int level : {0, 9, -1}) {
        WhichLevel = level;
        ASSERT_NE(openLoading(h, false, false), nullptr);
        h.run(2.1f);
        EXPECT_NE(running<LoadingScreen>(h), nullptr) << "level " << level;
    }
}

TEST_F(LoadingFixture, TheConeFillsWhiteThenBlackEveryFourPointOneSeconds) {
    ASSERT_NE(openLoading(h, true, false), nullptr);
    std::vector<ProgressTimer*> timers = coneTimers(h);
    ASSERT_EQ(timers.size(), 2u);
    ProgressTimer* white = timers[0]->getSprite()->getResourceName() == "Loadin_Cone_Whit.png" ? timers[0] : timers[1];
    ProgressTimer* black = white == timers[0] ? timers[1] : timers[0];
    EXPECT_EQ(black->getSprite()->getResourceName(), "Loadin_Cone_Black.png");
    for (ProgressTimer* t : timers) {
        EXPECT_EQ(t->getMidpoint(), Vec2(1, 0));
        EXPECT_EQ(t->getBarChangeRate(), Vec2(0, 1));
    }
    // Keep the screen for a whole round: no route out.
    isComeFromMS = false;
    // The way out is chosen when the two seconds are over, not when the screen opens, so changing
    // the globals now still counts. Level 0 cannot be entered.
    WhichLevel = 0;

    // A colour takes two seconds to fill. After 61 frames white is at about 51 percent; after 181,
    // about 3.02 s, black has got equally far.
    h.run(1);
    EXPECT_NEAR(white->getPercentage(), 50, 3);
    EXPECT_FLOAT_EQ(black->getPercentage(), 0);
    h.run(2);
    EXPECT_NEAR(black->getPercentage(), 50, 3) << "black rises over the white fill";
    EXPECT_GT(black->getLocalZOrder(), white->getLocalZOrder());
    EXPECT_FLOAT_EQ(white->getPercentage(), 100);
    // 244 frames, about 4.07 s, fall into the pause between black being full at 4.0 s and the new
    // round at 4.1 s. 30 frames later white has risen for about 0.47 s, some 23 percent, which the
    // tolerance of 5 allows.
    h.run(1.05f);
    EXPECT_FLOAT_EQ(white->getPercentage(), 0) << "black's end resets the white fill";
    EXPECT_GT(white->getLocalZOrder(), black->getLocalZOrder());
    EXPECT_FLOAT_EQ(black->getPercentage(), 100);
    h.run(0.5f);
    EXPECT_NEAR(white->getPercentage(), 25, 5) << "the next round starts 0.1 s after black is full";
}

TEST_F(LoadingFixture, TouchesAndTheBackKeyDoNothing) {
    shelltest::HostRecorder host;
    WhichLevel = 0;
    ASSERT_NE(openLoading(h, false, false), nullptr);
    // Sounds made before this point would otherwise fail the check that the loading screen makes
    // none.
    Audio::getInstance()->clearCalls();
    h.tapView(Vec2(384, 512));
    h.pressBack();
    h.run(3);
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_TRUE(h.audio().empty());
    EXPECT_NE(running<LoadingScreen>(h), nullptr);
}
