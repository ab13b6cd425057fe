#include "shell/AdNetwork.h"

#include <cstdint>
#include <new>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "shell/GameGlobals.h"
#include "shell/NativeBridge.h"

using namespace engine;
using platform::AdMob;

namespace {
constexpr const char* kBanner = "home";
constexpr const char* kInterstitial = "gameover";
constexpr const char* kRewarded = "rewarded";
// The Unity Ads video whose end counts as a closed interstitial.
constexpr const char* kUnityVideo = "video";
}  // namespace

AdNetwork* AdNetwork::getInstance() {
    // Static storage and never released: the plug-in holds it as its listener until exit.
    alignas(AdNetwork) static unsigned char storage[sizeof(AdNetwork)];
    static AdNetwork* instance = ::new (storage) AdNetwork();
    return instance;
}

void AdNetwork::initMorvik() {
    AdMob::init();
    platform::UnityAds::init();
    platform::AdsManager::init();
}

void AdNetwork::loadMorvik() {
    AdMob::setListener(this);
    platform::UnityAds::setListener(this);
    AdMob::cache(kInterstitial);
    AdMob::cache(kBanner);
    AdMob::cache(kRewarded);
    showAdMobBannerAd();
}

void AdNetwork::showAdMobBannerAd() {
    if (AdMob::isAvailable(kBanner)) {
        AdMob::show(kBanner);
        return;
    }
    bannerPending = true;
    AdMob::cache(kBanner);
}

void AdNetwork::showAdMobFullAd() {
    if (AdMob::isAvailable(kInterstitial)) AdMob::show(kInterstitial);
}

void AdNetwork::FullAdComplateTapCloseBtn() {
    NativeBridge* bridge = NativeBridge::getInstance();
    bridge->SoundOn();
    // 32-bit seconds, as the stored format has always been (it runs out in 2038).
    auto now = static_cast<int32_t>(Clock::now());
    bridge->SetUserDefaultInt("AdDisplayTime", now);
    bridge->SetUserDefaultInt("AdCounter", now);
}

void AdNetwork::applyBannerScale() {
    AdMob::show(kBanner);
    bannerPending = false;
    auto bannerHeight = static_cast<float>(AdMob::getCurrentBannerHeightInPixel(""));
    float windowHeight = CurscreenSize.height;
    // No window height (a view made after launch) would divide by zero; the range check in
    // GameAdsScaleSet catches a banner taller than the window.
    if (!(windowHeight > 0.0f)) {
        log("banner scale: window height %f recorded at launch; scale not applied", static_cast<double>(windowHeight));
        return;
    }
    NativeBridge::getInstance()->GameAdsScaleSet(1.0f - bannerHeight / windowHeight, 1);
}

void AdNetwork::adReceived(const std::string& name) {
    if (name == kBanner && bannerPending) applyBannerScale();
}

void AdNetwork::adLoadFailed(const std::string& name, const std::string& /*message*/) {
    // Never requested again in this run; the scene keeps its full height.
    if (name == kBanner && bannerPending) bannerPending = false;
    // A full-screen ad that presented and then failed never dismisses.
    unmuteFor("admob:" + name);
}

void AdNetwork::adWillPresent(const std::string& name) {
    if (name == kInterstitial) muteFor("admob:" + name);
}

void AdNetwork::adDidDismiss(const std::string& name) {
    if (name != kInterstitial) return;
    mutedBy.erase("admob:" + name);
    FullAdComplateTapCloseBtn();
}

void AdNetwork::unityAdsDidStart(const std::string& placement) { muteFor("unity:" + placement); }

void AdNetwork::unityAdsDidFinish(const std::string& placement, platform::UnityAdsFinishState /*state*/) {
    if (placement == kUnityVideo) {
        mutedBy.erase("unity:" + placement);
        FullAdComplateTapCloseBtn();
        return;
    }
    unmuteFor("unity:" + placement);
}

void AdNetwork::unityAdsDidError(int /*error*/, const std::string& /*message*/) {
    // The error names no placement: whatever Unity video was playing has ended.
    std::set<std::string> unity;
    for (const std::string& key : mutedBy)
        if (key.rfind("unity:", 0) == 0) unity.insert(key);
    for (const std::string& key : unity) unmuteFor(key);
}

void AdNetwork::muteFor(const std::string& key) {
    mutedBy.insert(key);
    NativeBridge::getInstance()->SoundOff();
}

void AdNetwork::unmuteFor(const std::string& key) {
    if (mutedBy.erase(key) == 0 || !mutedBy.empty()) return;
    NativeBridge::getInstance()->SoundOn();
}
