/*
 * Simulates an ad network on one process-wide state: calls change that state and queue callbacks,
 * and the frame tick later hands them to the listeners. A load runs from cache through startLoad
 * and a queued fill to deliver, which marks the placement loaded; show needs that mark. Closing a
 * full-screen ad queues its reward and dismissals and, if configured, a fresh load. cache and show
 * do nothing before AdMob::init, nor does playUnityVideo before UnityAds::init.
 */
#include "platform/Ads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Log.h"

namespace platform {

namespace {

using Kind = AdCallback::Kind;
using PlacementKind = PlacementConfig::Kind;

// A float sum of 60 frames of 1/60 s falls a hair short of 1; this keeps "after 1 s" on frame 60.
constexpr double kDueSlack = 1e-6;

// Idle must stay first: a name missing from State::loads is created with value zero, which has to
// mean "nothing loaded". A full-screen ad goes through Loading, Loaded and Showing back to Idle; a
// banner does not enter Showing.
enum class LoadState { Idle, Loading, Loaded, Showing };

struct Queued {
    AdCallback callback;
    double remaining = 0;
    bool isFill = false;  // the end of a load: changes the placement's state when delivered
};

// All the plug-in remembers sits here, so a reset is one assignment of a fresh State. An empty
// `showing` or `banner` means none. The listener pointers are borrowed.
struct State {
    AdsConfig config = AdsConfig::defaults();
    bool adMobInit = false;
    bool unityInit = false;
    bool managerInit = false;
    AdMobListener* adMob = nullptr;
    UnityAdsListener* unity = nullptr;
    std::map<std::string, LoadState> loads;
    std::string showing;
    double showingFor = 0;
    std::string banner;
    std::vector<Queued> queue;
};

State& state() {
    static State s;
    return s;
}

void tell(const std::string& text) { engine::notify("ad", text); }
void tell(const char* call, const std::string& placement) {
    tell(placement.empty() ? std::string(call) : std::string(call) + " " + placement);
}

const char* verbOf(Kind kind) {
    switch (kind) {
        case Kind::AdReceived: return "received";
        case Kind::AdLoadFailed: return "failed";
        case Kind::AdWillPresent: return "willpresent";
        case Kind::AdDidDismiss: return "diddismiss";
        case Kind::AdWillDismiss: return "willdismiss";
        case Kind::AdWillLeaveApplication: return "willleave";
        case Kind::RewardEarned: return "reward";
        case Kind::UnityAdsReady: return "ready";
        case Kind::UnityAdsDidStart: return "videostart";
        case Kind::UnityAdsDidFinish: return "videofinish";
        case Kind::UnityAdsDidError: return "videoerror";
        case Kind::UnityAdsDidClick: return "videoclick";
    }
    return "?";
}

LoadState& loadOf(const std::string& name) { return state().loads[name]; }

// A negative delay becomes 0, and so does NaN, because std::max keeps its first argument when the
// comparison is false.
void enqueue(AdCallback callback, double delay, bool isFill = false) {
    state().queue.push_back(Queued{std::move(callback), std::max(0.0, delay), isFill});
}

AdCallback make(Kind kind, const std::string& placement) {
    AdCallback c;
    c.kind = kind;
    c.placement = placement;
    return c;
}

// Starts a load whose outcome the configuration decides now and the tick reveals later.
void startLoad(const std::string& name) {
    // A name without a section gets the fallback settings. Outcome, message and delay are fixed
    // here, so a later setConfig does not alter a load under way.
    const PlacementConfig& cfg = state().config.lookup(name);
    loadOf(name) = LoadState::Loading;
    AdCallback c = make(cfg.fills ? Kind::AdReceived : Kind::AdLoadFailed, name);
    if (!cfg.fills) c.message = cfg.message;
    enqueue(std::move(c), cfg.delay, true);
}

int shownBannerHeight() {
    const State& s = state();
    return s.banner.empty() ? 0 : s.config.lookup(s.banner).height;
}

bool requireAdMob(const char* call) {
    if (state().adMobInit) return true;
    engine::log("ads: AdMob %s before AdMob init; ignored", call);
    return false;
}

// A fill settles the load state first, then observers are told, then the listener runs, so a
// listener that calls show from adReceived finds the placement Loaded. Observers hear of the
// callback even when no listener is set.
void deliver(const Queued& q) {
    State& s = state();
    const AdCallback& c = q.callback;
    if (q.isFill) {
        LoadState& load = loadOf(c.placement);
        // A reset (or a show) since the request makes this fill stale.
        if (load != LoadState::Loading) return;
        // Failure returns to Idle, not to a state of its own, so a later cache call can try again.
        load = c.kind == Kind::AdReceived ? LoadState::Loaded : LoadState::Idle;
    }
    tell(verbOf(c.kind), c.placement);
    if (AdMobListener* l = s.adMob) {
        switch (c.kind) {
            case Kind::AdReceived: l->adReceived(c.placement); return;
            case Kind::AdLoadFailed: l->adLoadFailed(c.placement, c.message); return;
            case Kind::AdWillPresent: l->adWillPresent(c.placement); return;
            case Kind::AdDidDismiss: l->adDidDismiss(c.placement); return;
            case Kind::AdWillDismiss: l->adWillDismiss(c.placement); return;
            case Kind::AdWillLeaveApplication: l->adWillLeaveApplication(c.placement); return;
            case Kind::RewardEarned: l->rewardEarned(c.placement, c.currency, c.amount); return;
            default: break;
        }
    }
    if (UnityAdsListener* l = s.unity) {
        switch (c.kind) {
            case Kind::UnityAdsReady: l->unityAdsReady(c.placement); return;
            case Kind::UnityAdsDidStart: l->unityAdsDidStart(c.placement); return;
            case Kind::UnityAdsDidFinish: l->unityAdsDidFinish(c.placement, c.finishState); return;
            case Kind::UnityAdsDidError: l->unityAdsDidError(c.amount, c.message); return;
            case Kind::UnityAdsDidClick: l->unityAdsDidClick(c.placement); return;
            default: break;
        }
    }
}

}  // namespace

// --- AdMob -------------------------------------------------------------------------------------

void AdMob::init() {
    tell("init admob");
    state().adMobInit = true;
}

void AdMob::setListener(AdMobListener* listener) {
    tell("listener admob");
    state().adMob = listener;
}

void AdMob::cache(const std::string& name) {
    tell("cache", name);
    if (!requireAdMob("cache")) return;
    if (name.empty()) {
        engine::log("ads: cache without a placement name; ignored");
        return;
    }
    if (loadOf(name) != LoadState::Idle) return;  // already loading, loaded or on screen
    startLoad(name);
}

bool AdMob::isAvailable(const std::string& name) {
    tell("available", name);
    if (!state().adMobInit) return false;
    auto it = state().loads.find(name);
    return it != state().loads.end() && it->second == LoadState::Loaded;
}

void AdMob::show(const std::string& name) {
    tell("show", name);
    if (!requireAdMob("show")) return;
    State& s = state();
    LoadState& load = loadOf(name);
    if (load != LoadState::Loaded) {
        engine::log("ads: show \"%s\": not loaded; nothing shown", name.c_str());
        return;
    }
    const PlacementConfig& cfg = s.config.lookup(name);
    // Handled before the full-screen check, so a banner can be put up or swapped while an ad
    // covers the game. A new banner replaces the old one, whose placement stays Loaded.
    if (cfg.kind == PlacementKind::Banner) {
        s.banner = name;  // a banner stays loaded while it shows
        return;
    }
    if (!s.showing.empty()) {
        engine::log("ads: show \"%s\": \"%s\" is still on screen; nothing shown", name.c_str(), s.showing.c_str());
        return;
    }
    load = LoadState::Showing;
    s.showing = name;
    s.showingFor = 0;
    enqueue(make(Kind::AdWillPresent, name), 0);
}

// Acts only on the banner on screen. Its placement stays Loaded, so show can bring it back without
// a new cache.
void AdMob::hide(const std::string& name) {
    tell("hide", name);
    if (state().banner == name) state().banner.clear();
}

int AdMob::getCurrentBannerHeightInPixel(const std::string& name) {
    tell("bannerheight", name);
    if (name.empty()) return shownBannerHeight();
    const PlacementConfig& cfg = state().config.lookup(name);
    return cfg.kind == PlacementKind::Banner ? cfg.height : 0;
}

// --- Unity Ads, manager ---------------------------------------------------------------------------

void UnityAds::init() {
    tell("init unityads");
    State& s = state();
    // A repeated call must stop here, or the ready callbacks would be queued twice.
    if (s.unityInit) return;
    // The announcements use the configuration as it stands now; videos added by a later setConfig
    // are not announced.
    s.unityInit = true;
    // The network announces its video placements once they are ready.
    for (const auto& [name, cfg] : s.config.placements)
        if (cfg.kind == PlacementKind::Video && cfg.fills) enqueue(make(Kind::UnityAdsReady, name), cfg.delay);
}

void UnityAds::setListener(UnityAdsListener* listener) {
    tell("listener unityads");
    state().unity = listener;
}

void AdsManager::init() {
    tell("init manager");
    state().managerInit = true;
}

// --- the simulated network ------------------------------------------------------------------------

void Ads::reset() { state() = State{}; }

void Ads::setConfig(const AdsConfig& config) { state().config = config; }

const AdsConfig& Ads::getConfig() { return state().config; }

void Ads::tick(float dt) {
    State& s = state();
    if (!(dt > 0) || std::isinf(dt)) dt = 0;  // NaN, negative and endless frames move no time
    // Only what was queued before this tick may come due; what its delivery posts waits.
    std::vector<Queued> due;
    std::vector<Queued> rest;
    // Both vectors keep the posting order, so callbacks due in one tick are not sorted by time:
    // with delays 0.3 and 0.1 posted in turn, a tick of 0.5 delivers the 0.3 one first. A
    // zero-delay entry comes due even when dt is 0.
    for (Queued& q : s.queue) {
        q.remaining -= dt;
        (q.remaining <= kDueSlack ? due : rest).push_back(std::move(q));
    }
    // Must precede delivery: what listeners enqueue is added to this new queue, while the loop
    // below walks only the local `due`.
    s.queue = std::move(rest);
    for (const Queued& q : due) deliver(q);

    // Comes after delivery, so an ad shown by a listener in this tick already counts this dt. For
    // an ad shown between ticks with autoclose 2, ticks of 0.5 close it on the fourth, and the
    // dismissals arrive on the fifth.
    if (!s.showing.empty()) {
        s.showingFor += dt;
        const float after = s.config.lookup(s.showing).autoClose;
        if (after > 0 && s.showingFor + kDueSlack >= after) close();
    }
}

bool Ads::isShowing() { return !state().showing.empty(); }

std::string Ads::showingPlacement() { return state().showing; }

bool Ads::close() {
    State& s = state();
    if (s.showing.empty()) return false;
    // A copy, since the next line empties the string and the name is needed to the end.
    const std::string name = s.showing;
    s.showing.clear();
    tell("close", name);
    loadOf(name) = LoadState::Idle;
    const PlacementConfig& cfg = s.config.lookup(name);
    // Queued ahead of the dismissals, so the game has the reward before it hears that the ad is
    // gone.
    if (cfg.kind == PlacementKind::Rewarded && cfg.reward > 0) {
        AdCallback reward = make(Kind::RewardEarned, name);
        reward.currency = "coins";
        reward.amount = cfg.reward;
        enqueue(std::move(reward), 0);
    }
    enqueue(make(Kind::AdWillDismiss, name), 0);
    enqueue(make(Kind::AdDidDismiss, name), 0);
    // Goes to startLoad without the checks and the "cache" notice of AdMob::cache. The fill is
    // queued behind the dismissals, so even with delay 0 it arrives after did-dismiss.
    if (cfg.reload) {
        tell("reload", name);
        startLoad(name);
    }
    return true;
}

bool Ads::isBannerShowing() { return !state().banner.empty(); }

std::string Ads::bannerPlacement() { return state().banner; }

int Ads::bannerHeight() { return shownBannerHeight(); }

void Ads::playUnityVideo(const std::string& placement, UnityAdsFinishState finish) {
    const State& s = state();
    if (!s.unityInit) {
        engine::log("ads: Unity video \"%s\" before Unity Ads init; ignored", placement.c_str());
        return;
    }
    // Both delays count from this call. With duration 3 and ticks of 0.5, the start arrives on the
    // first tick and the finish on the sixth; with duration 0 both arrive in one tick, start
    // first.
    enqueue(make(Kind::UnityAdsDidStart, placement), 0);
    AdCallback done = make(Kind::UnityAdsDidFinish, placement);
    done.finishState = finish;
    enqueue(std::move(done), s.config.lookup(placement).duration);
}

// isFill stays false, so a posted AdReceived reaches the listener without making the placement
// loaded.
void Ads::post(const AdCallback& callback, float delay) { enqueue(callback, delay > 0 ? delay : 0); }

std::size_t Ads::pendingCallbacks() { return state().queue.size(); }

bool Ads::isAdMobInitialised() { return state().adMobInit; }
bool Ads::isUnityAdsInitialised() { return state().unityInit; }
bool Ads::isManagerInitialised() { return state().managerInit; }
AdMobListener* Ads::adMobListener() { return state().adMob; }
UnityAdsListener* Ads::unityAdsListener() { return state().unity; }

}  // namespace platform
