#pragma once

#include <cstddef>
#include <string>

#include "platform/AdsConfig.h"

// The advertising plug-in as the game sees it: an AdMob part, a Unity Ads part and the ads
// manager, with listener interfaces the game implements. Behind them, `Ads` simulates a network
// from the plug-in's configuration: cache requests fill or fail after a delay, a full-screen ad
// covers the game until it is closed, a banner has a height in pixels.
//
// Callbacks never arrive from inside a call: they are queued and delivered by `Ads::tick`,
// which whoever runs the frame loop calls once a frame (the desktop host and the test harness
// do). `Director::reset` drops every engine timer, so the plug-in does not hang on the
// scheduler: a frame without `Ads::tick` simply delivers nothing.
//
// Every call tells observers ("ad", "CALL PLACEMENT"): "init admob", "init unityads",
// "init manager", "listener admob", "listener unityads", "cache NAME", "available NAME",
// "show NAME", "hide NAME", "bannerheight NAME" ("bannerheight" for an empty name). Delivered
// callbacks and the plug-in's own doings are told the same way: "received NAME",
// "failed NAME", "willpresent NAME", "willdismiss NAME", "diddismiss NAME", "willleave NAME",
// "reward NAME", "ready NAME", "videostart NAME", "videofinish NAME", "videoerror",
// "videoclick NAME", and "close NAME" (the player closed it), "reload NAME" (the plug-in caches
// a closed ad again by itself).
namespace platform {

class AdMobListener {
public:
    virtual ~AdMobListener() = default;
    virtual void adReceived(const std::string& /*name*/) {}
    virtual void adLoadFailed(const std::string& /*name*/, const std::string& /*message*/) {}
    virtual void adWillPresent(const std::string& /*name*/) {}
    virtual void adDidDismiss(const std::string& /*name*/) {}
    virtual void adWillDismiss(const std::string& /*name*/) {}
    virtual void adWillLeaveApplication(const std::string& /*name*/) {}
    virtual void rewardEarned(const std::string& /*name*/, const std::string& /*currency*/, int /*amount*/) {}
};

enum class UnityAdsFinishState { Error, Skipped, Completed };

class UnityAdsListener {
public:
    virtual ~UnityAdsListener() = default;
    virtual void unityAdsReady(const std::string& /*placement*/) {}
    virtual void unityAdsDidStart(const std::string& /*placement*/) {}
    virtual void unityAdsDidFinish(const std::string& /*placement*/, UnityAdsFinishState /*state*/) {}
    virtual void unityAdsDidError(int /*error*/, const std::string& /*message*/) {}
    virtual void unityAdsDidClick(const std::string& /*placement*/) {}
    virtual void unityAdsPlacementStateChanged(const std::string& /*placement*/, int /*oldState*/,
                                               int /*newState*/) {}
};

// The AdMob part. The listener is not owned; it must outlive the plug-in's use of it (the
// game's listener lives for the whole process) or be cleared with setListener(nullptr).
class AdMob {
public:
    static void init();
    static void setListener(AdMobListener* listener);
    // Starts loading a placement; a placement already loading or loaded is left alone.
    static void cache(const std::string& name);
    static bool isAvailable(const std::string& name);
    // A loaded banner appears at once (no callback); a loaded full-screen ad covers the game
    // and says will-present on the next tick. An ad that is not loaded shows nothing.
    static void show(const std::string& name);
    static void hide(const std::string& name);
    // The banner on screen for an empty name, else the placement's banner; 0 when none.
    static int getCurrentBannerHeightInPixel(const std::string& name);
};

class UnityAds {
public:
    static void init();
    static void setListener(UnityAdsListener* listener);
};

class AdsManager {
public:
    static void init();
};

// One callback waiting for a tick. Tests post these to drive the listeners by hand.
struct AdCallback {
    enum class Kind {
        AdReceived,
        AdLoadFailed,
        AdWillPresent,
        AdDidDismiss,
        AdWillDismiss,
        AdWillLeaveApplication,
        RewardEarned,
        UnityAdsReady,
        UnityAdsDidStart,
        UnityAdsDidFinish,
        UnityAdsDidError,
        UnityAdsDidClick,
    };
    Kind kind = Kind::AdReceived;
    std::string placement;
    std::string message;   // load failed, Unity error
    std::string currency;  // reward
    int amount = 0;        // reward; Unity error code
    UnityAdsFinishState finishState = UnityAdsFinishState::Completed;
};

// The simulated network, for the host, the harness and tests.
class Ads {
public:
    // Forgets every placement, listener, pending callback and the init state; the configuration
    // goes back to the defaults.
    static void reset();
    static void setConfig(const AdsConfig& config);
    [[nodiscard]] static const AdsConfig& getConfig();

    // Once a frame: advances fill delays and auto-closes, then delivers the callbacks that are
    // due, in the order they were posted. Callbacks posted while delivering wait for the next tick.
    static void tick(float dt);

    // A full-screen ad (interstitial or rewarded) covers the game.
    [[nodiscard]] static bool isShowing();
    [[nodiscard]] static std::string showingPlacement();
    // The player closes the full-screen ad: it is gone at once; will-dismiss (reward-earned
    // first, for a rewarded ad with a reward) and did-dismiss follow on the next tick. False when
    // nothing covers the game.
    static bool close();

    [[nodiscard]] static bool isBannerShowing();
    [[nodiscard]] static std::string bannerPlacement();
    // The banner on screen, in pixels; 0 when none.
    [[nodiscard]] static int bannerHeight();

    // A Unity video plays: started on the next tick, finished `duration` seconds later.
    static void playUnityVideo(const std::string& placement,
                               UnityAdsFinishState state = UnityAdsFinishState::Completed);

    // Drives a listener by hand: delivered after `delay` seconds of ticks (0: the next tick).
    // The plug-in's own state does not change.
    static void post(const AdCallback& callback, float delay = 0);
    [[nodiscard]] static std::size_t pendingCallbacks();

    [[nodiscard]] static bool isAdMobInitialised();
    [[nodiscard]] static bool isUnityAdsInitialised();
    [[nodiscard]] static bool isManagerInitialised();
    [[nodiscard]] static AdMobListener* adMobListener();
    [[nodiscard]] static UnityAdsListener* unityAdsListener();
};

}  // namespace platform
