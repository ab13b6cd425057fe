#pragma once

#include <set>
#include <string>

#include "engine/nodes/Scene.h"
#include "platform/Ads.h"

// The game's side of the advertising plug-in: it starts the plug-in, requests the placements,
// shows the banner and the interstitial, and turns the plug-in's callbacks into muting, the
// banner scale and the interstitial bookkeeping. One object for the whole run, made on first
// use; the plug-in keeps it as its listener. Callbacks arrive on the frame loop.
class AdNetwork : public engine::Layer, public platform::AdMobListener, public platform::UnityAdsListener {
public:
    // Never nullptr.
    static AdNetwork* getInstance();

    // The AdMob part, the Unity Ads part, then the ads manager.
    void initMorvik();
    // Becomes the listener of both parts, requests "gameover", "home" and "rewarded", and
    // shows the banner.
    void loadMorvik();
    // Shows "home" when it has loaded; otherwise requests it and shows it when it arrives.
    void showAdMobBannerAd();
    // Shows "gameover" when it has loaded; otherwise nothing (no request).
    void showAdMobFullAd();
    // After a full-screen advertisement closed: sound back, and "AdDisplayTime" and
    // "AdCounter" stored as now.
    void FullAdComplateTapCloseBtn();

    // The banner was requested before it had loaded; its arrival applies the banner scale.
    [[nodiscard]] bool isBannerPending() const { return bannerPending; }
    // Tests boot the game many times in one process; the object outlives each boot.
    void resetForTesting() {
        bannerPending = false;
        mutedBy.clear();
    }

    // --- AdMob listener ---------------------------------------------------------------------
    void adReceived(const std::string& name) override;
    void adLoadFailed(const std::string& name, const std::string& message) override;
    void adWillPresent(const std::string& name) override;
    void adDidDismiss(const std::string& name) override;

    // --- Unity Ads listener -----------------------------------------------------------------
    void unityAdsDidStart(const std::string& placement) override;
    void unityAdsDidFinish(const std::string& placement, platform::UnityAdsFinishState state) override;
    void unityAdsDidError(int error, const std::string& message) override;

private:
    AdNetwork() = default;
    ~AdNetwork() override = default;

    // Shows the banner that was waiting and scales the running scene to leave it room.
    void applyBannerScale();
    // Full-screen advertisements silence the game while they cover it. Each one that muted is
    // remembered, so that however it ends (finished, failed, dismissed) the sound comes back
    // once nothing covers the game any more.
    void muteFor(const std::string& key);
    void unmuteFor(const std::string& key);

    bool bannerPending = false;
    std::set<std::string> mutedBy;
};
