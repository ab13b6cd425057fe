/*
 * Drives the ad layer with hand-made frames and checks the exact order of listener callbacks, the
 * show state and the trace observers get. The fixture resets the static ad state and installs
 * placements with known delays; boot(), where a test uses it, initialises the networks and hooks
 * up a Recorder. A test then requests, shows or closes an ad, advances time with frames() and
 * compares the recorded strings. Calls may change state at once, but callbacks reach the listener
 * from Ads::tick, so a test has to tick before it looks for them.
 */
#include "platform/Ads.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

using platform::AdCallback;
using platform::AdMob;
using platform::Ads;
using platform::AdsConfig;
using platform::PlacementConfig;
using platform::UnityAds;
using platform::UnityAdsFinishState;

// Delays are counted in these frames: 0.25 s is 15 of them, 0.5 s is 30 and 1 s is 60.
constexpr float kFrame = 1.0f / 60.0f;

// Writes down every callback as "method placement [extra]", and can react to one.
class Recorder : public platform::AdMobListener, public platform::UnityAdsListener {
public:
    std::vector<std::string> seen;
    // Runs inside the delivery, after the event has been written to `seen`, so a test can call
    // back into the ad layer from there.
    std::function<void(const std::string&)> onEvent;

    void adReceived(const std::string& n) override { note("received " + n); }
    void adLoadFailed(const std::string& n, const std::string& m) override { note("failed " + n + " " + m); }
    void adWillPresent(const std::string& n) override { note("willpresent " + n); }
    void adDidDismiss(const std::string& n) override { note("diddismiss " + n); }
    void adWillDismiss(const std::string& n) override { note("willdismiss " + n); }
    void adWillLeaveApplication(const std::string& n) override { note("willleave " + n); }
    void rewardEarned(const std::string& n, const std::string& c, int a) override {
        note("reward " + n + " " + c + " " + std::to_string(a));
    }
    void unityAdsReady(const std::string& p) override { note("ready " + p); }
    void unityAdsDidStart(const std::string& p) override { note("videostart " + p); }
    // The state is written as its number: Skipped comes out as 1, so a skipped "video" gives
    // "videofinish video 1".
    void unityAdsDidFinish(const std::string& p, UnityAdsFinishState s) override {
        note("videofinish " + p + " " + std::to_string(int(s)));
    }
    void unityAdsDidError(int e, const std::string& m) override { note("videoerror " + std::to_string(e) + " " + m); }
    void unityAdsDidClick(const std::string& p) override { note("videoclick " + p); }

private:
    void note(const std::string& text) {
        seen.push_back(text);
        if (onEvent) onEvent(text);
    }
};

PlacementConfig placement(PlacementConfig::Kind kind, float delay, bool fills = true) {
    PlacementConfig p;
    p.kind = kind;
    p.delay = delay;
    p.fills = fills;
    return p;
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // The ad state is static and outlives a test, so it is cleared before the config goes in
        // and again in TearDown.
        Ads::reset();
        observer_ = engine::addObserver([this](const engine::Observation& o) {
            if (o.kind == "ad") told.push_back(o.text);
        });
        // With kFrame ticks home fills after 30 frames, gameover after 60, and broken fails after
        // 15. For video the delay is the wait before Unity Ads announces it, 120 frames, and the
        // duration is how long the video runs once played.
        AdsConfig config;
        config.placements["home"] = placement(PlacementConfig::Kind::Banner, 0.5f);
        config.placements["home"].height = 100;
        config.placements["gameover"] = placement(PlacementConfig::Kind::Interstitial, 1.0f);
        config.placements["rewarded"] = placement(PlacementConfig::Kind::Rewarded, 0);
        config.placements["rewarded"].reward = 5;
        config.placements["broken"] = placement(PlacementConfig::Kind::Interstitial, 0.25f, false);
        config.placements["broken"].message = "network down";
        config.placements["video"] = placement(PlacementConfig::Kind::Video, 2.0f);
        config.placements["video"].duration = 1.0f;
        Ads::setConfig(config);
    }
    void TearDown() override {
        // The observer's lambda holds this fixture; left registered, it would write into a
        // destroyed `told` at the next trace.
        engine::removeObserver(observer_);
        Ads::reset();
        engine::setLogToStderr(true);
    }

    // Unity Ads announces its video placement some time after init, so only tests about it start it.
    void boot(bool withUnity = false) {
        AdMob::init();
        if (withUnity) UnityAds::init();
        platform::AdsManager::init();
        AdMob::setListener(&listener);
        UnityAds::setListener(&listener);
        // Init and setListener are traced too, as "init admob" and "listener admob"; clearing
        // leaves only what the test itself causes.
        listener.seen.clear();
        told.clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Ads::tick(kFrame);
    }
    // Ticks until the placement has loaded, at most `limit` frames.
    void loadNow(const std::string& name, int limit = 600) {
        AdMob::cache(name);
        for (int i = 0; i < limit && !AdMob::isAvailable(name); ++i) Ads::tick(kFrame);
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on with
        // the placement unloaded.
        ASSERT_TRUE(AdMob::isAvailable(name)) << name;
        listener.seen.clear();
    }

    Recorder listener;
    std::vector<std::string> told;
    engine::ObserverId observer_ = 0;
};

TEST_F(AdsTest, CacheFillsAfterItsDelayAndOnlyOnATick) {
    boot();
    AdMob::cache("gameover");
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_FALSE(AdMob::isAvailable("gameover"));

    frames(59);  // 1 s delay: not yet
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_FALSE(AdMob::isAvailable("gameover"));

    frames(1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"received gameover"}));
    EXPECT_TRUE(AdMob::isAvailable("gameover"));

    // A second request for a loaded placement neither reloads nor calls back again.
    AdMob::cache("gameover");
    frames(120);
    EXPECT_EQ(listener.seen.size(), 1u);
}

TEST_F(AdsTest, ZeroDelayStillWaitsForTheTick) {
    boot();
    AdMob::cache("rewarded");
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_FALSE(AdMob::isAvailable("rewarded"));
    // A frame of zero length is still a tick: it moves no time but delivers what is already due.
    Ads::tick(0);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"received rewarded"}));
}

TEST_F(AdsTest, FailingPlacementReportsTheMessageAndCanBeRequestedAgain) {
    boot();
    AdMob::cache("broken");
    frames(15);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"failed broken network down"}));
    EXPECT_FALSE(AdMob::isAvailable("broken"));
    // Showing a placement that is not loaded is ignored; the extra frames would bring out a
    // will-present if one had been queued.
    AdMob::show("broken");
    frames(5);
    EXPECT_FALSE(Ads::isShowing());
    EXPECT_EQ(listener.seen.size(), 1u);

    AdMob::cache("broken");  // a failed load leaves the placement free for a new request
    frames(15);
    EXPECT_EQ(listener.seen.size(), 2u);
}

TEST_F(AdsTest, InterstitialCoversTheGameUntilClosedThenDismissesOnTheNextTick) {
    boot();
    loadNow("gameover");

    AdMob::show("gameover");
    EXPECT_TRUE(Ads::isShowing());
    EXPECT_EQ(Ads::showingPlacement(), "gameover");
    EXPECT_TRUE(listener.seen.empty()) << "will-present must wait for the tick";
    // Showing uses up the loaded ad, even before its will-present has been delivered.
    EXPECT_FALSE(AdMob::isAvailable("gameover"));

    frames(1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"willpresent gameover"}));
    frames(600);  // nobody closes it: it stays
    EXPECT_TRUE(Ads::isShowing());

    ASSERT_TRUE(Ads::close());
    EXPECT_FALSE(Ads::isShowing());
    EXPECT_EQ(listener.seen.size(), 1u) << "dismiss callbacks must wait for the tick";
    frames(1);
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"willpresent gameover", "willdismiss gameover", "diddismiss gameover"}));
    EXPECT_FALSE(Ads::close());

    // The plug-in caches a closed interstitial again by itself.
    frames(60);
    EXPECT_TRUE(AdMob::isAvailable("gameover"));
    EXPECT_EQ(listener.seen.back(), "received gameover");
}

TEST_F(AdsTest, ClosedInterstitialWithoutReloadStaysUnavailable) {
    AdsConfig config = Ads::getConfig();
    config.placements["gameover"].reload = false;
    Ads::setConfig(config);
    boot();
    loadNow("gameover");
    AdMob::show("gameover");
    frames(1);
    Ads::close();
    frames(600);
    EXPECT_FALSE(AdMob::isAvailable("gameover"));
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"willpresent gameover", "willdismiss gameover",
                                                       "diddismiss gameover"}));
}

// The 5 comes from the fixture's config, while "coins" is not set there and is the default
// currency.
TEST_F(AdsTest, RewardedAdEarnsItsRewardBeforeItDismisses) {
    boot();
    loadNow("rewarded");
    AdMob::show("rewarded");
    frames(1);
    Ads::close();
    frames(1);
    // Its reload (no delay here) fills in the same tick, after the dismissal.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"willpresent rewarded", "reward rewarded coins 5",
                                                       "willdismiss rewarded", "diddismiss rewarded",
                                                       "received rewarded"}));
}

TEST_F(AdsTest, AutoCloseEndsTheInterstitialAfterItsTime) {
    AdsConfig config = Ads::getConfig();
    config.placements["gameover"].autoClose = 2.0f;
    Ads::setConfig(config);
    boot();
    loadNow("gameover");
    AdMob::show("gameover");
    // autoClose counts from show(): 2 s are 120 frames, so after 119 the ad still covers the game
    // and the 120th closes it. The dismiss callbacks come one tick later, as with a close by hand.
    frames(119);
    EXPECT_TRUE(Ads::isShowing());
    frames(1);
    EXPECT_FALSE(Ads::isShowing());
    frames(1);
    EXPECT_EQ(listener.seen.back(), "diddismiss gameover");
}

TEST_F(AdsTest, SecondFullScreenAdCannotCoverTheFirst) {
    boot();
    loadNow("gameover");
    loadNow("rewarded");
    AdMob::show("gameover");
    // Refused without using up the rewarded ad, which stays available for a later show().
    AdMob::show("rewarded");
    EXPECT_EQ(Ads::showingPlacement(), "gameover");
    EXPECT_TRUE(AdMob::isAvailable("rewarded"));
}

TEST_F(AdsTest, BannerShowsAtOnceWithItsHeightAndNoCallback) {
    boot();
    EXPECT_EQ(AdMob::getCurrentBannerHeightInPixel(""), 0);
    loadNow("home");
    AdMob::show("home");
    EXPECT_TRUE(Ads::isBannerShowing());
    EXPECT_EQ(Ads::bannerPlacement(), "home");
    EXPECT_EQ(Ads::bannerHeight(), 100);
    EXPECT_EQ(AdMob::getCurrentBannerHeightInPixel(""), 100);
    EXPECT_FALSE(Ads::isShowing()) << "a banner does not cover the game";
    // Unlike a full-screen ad, a banner stays available while it is on show.
    EXPECT_TRUE(AdMob::isAvailable("home"));
    frames(60);
    EXPECT_TRUE(listener.seen.empty());

    AdMob::hide("home");
    EXPECT_FALSE(Ads::isBannerShowing());
    EXPECT_EQ(AdMob::getCurrentBannerHeightInPixel(""), 0);
}

TEST_F(AdsTest, CallbacksPostedWhileDeliveringWaitForTheNextTick) {
    boot();
    loadNow("gameover");
    // The game shows the interstitial from inside a callback; its will-present must not slip
    // into the same delivery.
    listener.onEvent = [](const std::string& e) {
        if (e == "received home") AdMob::show("gameover");
    };
    AdMob::cache("home");
    frames(30);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"received home"}));
    // show() changes the state at once, in the middle of the delivery; only its callback waits.
    EXPECT_TRUE(Ads::isShowing());
    frames(1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"received home", "willpresent gameover"}));
}

// Without boot() neither network is initialised, so the request and the video are dropped, not
// queued: each run of 120 frames outlasts gameover's 1 s delay and the video's 1 s duration.
TEST_F(AdsTest, CallsBeforeInitDoNothing) {
    AdMob::setListener(&listener);
    AdMob::cache("gameover");
    frames(120);
    EXPECT_FALSE(AdMob::isAvailable("gameover"));
    EXPECT_TRUE(listener.seen.empty());
    Ads::playUnityVideo("video");
    frames(120);
    EXPECT_TRUE(listener.seen.empty());
}

// The setup is spelled out because boot() clears `told`, and the init and listener lines are part
// of what is checked.
TEST_F(AdsTest, EveryCallTellsObserversWhatAndWhere) {
    AdMob::init();
    UnityAds::init();
    platform::AdsManager::init();
    AdMob::setListener(&listener);
    UnityAds::setListener(&listener);
    AdMob::cache("gameover");
    AdMob::cache("home");
    (void)AdMob::isAvailable("home");
    // home is still loading here, yet the call is traced: the trace records calls, not their
    // success.
    AdMob::show("home");
    (void)AdMob::getCurrentBannerHeightInPixel("");
    EXPECT_EQ(told, (std::vector<std::string>{"init admob", "init unityads", "init manager", "listener admob",
                                              "listener unityads", "cache gameover", "cache home", "available home",
                                              "show home", "bannerheight"}));
    told.clear();
    frames(30);
    EXPECT_EQ(told, (std::vector<std::string>{"received home"}));
}

TEST_F(AdsTest, UnityVideoStartsOnTheNextTickAndFinishesAfterItsDuration) {
    boot(true);
    frames(120);  // the network announces its video placement
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"ready video"}));
    listener.seen.clear();

    Ads::playUnityVideo("video", UnityAdsFinishState::Skipped);
    EXPECT_TRUE(listener.seen.empty());
    frames(1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"videostart video"}));
    // The duration runs from the play call, not from the start callback: 1 + 58 frames leave the
    // video running, and the 60th completes its 1 s.
    frames(58);
    EXPECT_EQ(listener.seen.size(), 1u);
    frames(1);
    EXPECT_EQ(listener.seen.back(), "videofinish video 1");
}

// Every callback can be driven by hand and reaches the method of its kind.
TEST_F(AdsTest, PostedCallbacksReachTheirListenerMethodOnTheTick) {
    using K = AdCallback::Kind;
    struct Case {
        K kind;
        const char* expected;
    };
    // The same filled-in callback is posted for each kind, so a row also shows which fields its
    // kind uses: the amount 3 is the reward in one row and the error code in another. The finish
    // state is left at its default, which prints as 2.
    const Case cases[] = {
        {K::AdReceived, "received p"},
        {K::AdLoadFailed, "failed p why"},
        {K::AdWillPresent, "willpresent p"},
        {K::AdDidDismiss, "diddismiss p"},
        {K::AdWillDismiss, "willdismiss p"},
        {K::AdWillLeaveApplication, "willleave p"},
        {K::RewardEarned, "reward p gems 3"},
        {K::UnityAdsReady, "ready p"},
        {K::UnityAdsDidStart, "videostart p"},
        {K::UnityAdsDidFinish, "videofinish p 2"},
        {K::UnityAdsDidError, "videoerror 3 why"},
        {K::UnityAdsDidClick, "videoclick p"},
    };
    boot();
    for (const Case& c : cases) {
        listener.seen.clear();
        AdCallback cb;
        cb.kind = c.kind;
        cb.placement = "p";
        cb.message = "why";
        cb.currency = "gems";
        cb.amount = 3;
        Ads::post(cb);
        EXPECT_TRUE(listener.seen.empty()) << c.expected;
        EXPECT_EQ(Ads::pendingCallbacks(), 1u);
        frames(1);
        EXPECT_EQ(listener.seen, (std::vector<std::string>{c.expected}));
        EXPECT_EQ(Ads::pendingCallbacks(), 0u);
    }
}

TEST_F(AdsTest, PostedCallbackWithDelayAndNoListenerIsHarmless) {
    boot();
    AdCallback cb;
    cb.placement = "home";
    Ads::post(cb, 0.5f);
    frames(29);
    EXPECT_TRUE(listener.seen.empty());
    frames(1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"received home"}));
    // A hand-posted fill changes nothing in the plug-in.
    EXPECT_FALSE(AdMob::isAvailable("home"));

    AdMob::setListener(nullptr);
    UnityAds::setListener(nullptr);
    // With no listener the callback is still taken off the queue when due, so nothing piles up for
    // a listener set later.
    Ads::post(cb);
    frames(1);  // nobody to tell: no crash
    EXPECT_EQ(Ads::pendingCallbacks(), 0u);
}

TEST_F(AdsTest, ResetDropsPendingFillsAndState) {
    boot();
    AdMob::cache("gameover");
    Ads::reset();
    // reset() also drops the listener, so the silent frames below could not reveal a surviving
    // fill; this count does.
    EXPECT_EQ(Ads::pendingCallbacks(), 0u);
    EXPECT_FALSE(Ads::isAdMobInitialised());
    EXPECT_EQ(Ads::adMobListener(), nullptr);
    frames(120);
    EXPECT_TRUE(listener.seen.empty());
}

// Negative, NaN and infinite times leave the clock where it was. Had -5 been added, the 60 frames
// after it would not reach gameover's 1 s delay; infinity would have filled it at once.
TEST_F(AdsTest, BadFrameTimesMoveNothing) {
    boot();
    AdMob::cache("gameover");
    Ads::tick(-5);
    Ads::tick(std::numeric_limits<float>::quiet_NaN());
    Ads::tick(std::numeric_limits<float>::infinity());
    EXPECT_FALSE(AdMob::isAvailable("gameover"));
    frames(60);
    EXPECT_TRUE(AdMob::isAvailable("gameover"));
}

}  // namespace
