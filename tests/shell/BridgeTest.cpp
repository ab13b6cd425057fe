/*
 * Boots the game against a configurable fake ad plug-in and checks what AdNetwork and NativeBridge
 * do with it: the order of the plug-in calls, the shrinking of the running scene for a late
 * banner, the muting while an ad covers the game, and the calls passed to the host activity. Ad
 * events reach the game as callbacks that are handled while the boot steps, so a test triggers an
 * event, steps or runs, and then reads Audio, UserDefault or the observed texts. The tests share
 * singletons and globals, which is why each begins by constructing a GameBoot. Where a stored
 * value has to outlive the process, UserDefault::purge() comes before the read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/Ads.h"
#include "platform/HostMethods.h"
#include "shell/AdNetwork.h"
#include "shell/GameGlobals.h"
#include "shell/NativeBridge.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::BootOptions;
using harness::GameBoot;
using platform::Ads;

namespace {

// Close times are expected as this value plus the seconds given to advanceClock(). The sums used
// here stay below 2147483647, so casting them to int32_t keeps the value.
constexpr int64_t kLaunchTime = 1'700'000'000;

// The banner answers 1 s after its request and the interstitial after 0.5 s; the run() lengths in
// the tests are chosen around these two delays. With bannerFills false the answer is a failure
// instead of an ad.
BootOptions portraitWithBanner(int bannerHeight, bool bannerFills = true) {
    BootOptions options;
    options.window.width = 1080;
    options.window.height = 1920;
    options.window.clock = kLaunchTime;
    platform::PlacementConfig& banner = options.ads.placements["home"];
    banner.height = bannerHeight;
    banner.fills = bannerFills;
    banner.delay = 1.0f;
    // Whether this placement fills is left at the configuration's default. InterstitialClosed
    // waits for it to become available and so relies on that default being a fill.
    options.ads.placements["gameover"].delay = 0.5f;
    return options;
}

// The splash's own timers would start the plug-in at 5 s; a plain scene keeps each test's
// calls the only ones.
Scene* runPlainScene(GameBoot& boot) {
    Scene* scene = Scene::create();
    scene->addChild(Layer::create());
    Director::getInstance()->replaceScene(scene);
    // The replacement takes effect during a step, so the scene is read back from the boot only
    // after one.
    boot->step();
    return boot->scene();
}

// Matches whole texts, so a log line with another scale value does not count.
int count(const std::vector<std::string>& texts, const std::string& text) {
    int n = 0;
    for (const std::string& t : texts) n += t == text ? 1 : 0;
    return n;
}

// Matches any part of a text, for lines whose numbers do not matter or which must be absent in
// every form.
bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Initialises before loading, the order that the first test pins down call by call.
void startPlugin() {
    AdNetwork::getInstance()->initMorvik();
    AdNetwork::getInstance()->loadMorvik();
}

}  // namespace

TEST(AdNetwork, StartsThePluginAndRequestsThePlacementsInOrder) {
    GameBoot boot(portraitWithBanner(100));
    runPlainScene(boot);
    // Drops what booting and the scene change left behind, so the exact comparison below sees the
    // calls of startPlugin() alone.
    boot->clearObserved();
    startPlugin();
    std::vector<std::string> calls = boot->observedTexts("ad");
    // No time passes between the requests and the check, so the banner cannot have loaded yet:
    // "available home" finds nothing, "home" is requested once more and the banner stays pending.
    // Comparing the whole vector also catches an extra call or a swapped pair.
    std::vector<std::string> expected = {"init admob",    "init unityads",  "init manager",  "listener admob",
                                         "listener unityads", "cache gameover", "cache home", "cache rewarded",
                                         "available home", "cache home"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Ads::adMobListener(), AdNetwork::getInstance());
    EXPECT_EQ(Ads::unityAdsListener(), AdNetwork::getInstance());
    EXPECT_TRUE(AdNetwork::getInstance()->isBannerPending());
}

TEST(BannerScale, ABannerAlreadyLoadedShowsWithoutScaling) {
    GameBoot boot(portraitWithBanner(100));
    Scene* scene = runPlainScene(boot);
    // Loads the banner through the plug-in itself before AdNetwork starts. The 1.5 s run outlasts
    // the 1 s delay, so startPlugin() finds the banner available and shows it at once, with
    // nothing left pending.
    platform::AdMob::init();
    platform::AdMob::cache("home");
    boot->run(1.5f);
    ASSERT_TRUE(platform::AdMob::isAvailable("home"));

    startPlugin();
    EXPECT_TRUE(Ads::isBannerShowing());
    EXPECT_FALSE(AdNetwork::getInstance()->isBannerPending());
    // A scaling would take one second, so after 2 s even a wrongly started one would have reached
    // its end and show in the checks.
    boot->run(2.0f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("AdScale"), 1.0f);
    EXPECT_FALSE(contains(boot->observedTexts("enginelog"), "View Scale"));
}

TEST(BannerScale, ALateBannerScalesTheRunningSceneOverOneSecond) {
    GameBoot boot(portraitWithBanner(100));
    Scene* scene = runPlainScene(boot);
    startPlugin();
    // Half of the banner's 1 s delay: requested, but not answered.
    boot->run(0.5f);
    EXPECT_TRUE(AdNetwork::getInstance()->isBannerPending());
    EXPECT_FALSE(Ads::isBannerShowing());

    ASSERT_TRUE(boot->runUntil([] { return Ads::isBannerShowing(); }, 2.0f));
    EXPECT_FALSE(AdNetwork::getInstance()->isBannerPending());
    // The scale is the share of the window height that the banner leaves free: 100 / 1920 is
    // 0.0521, which leaves 0.9479. The log prints the same value with six decimals, 0.947917.
    const float expected = 1.0f - 100.0f / 1920.0f;  // 0.9479
    EXPECT_NEAR(expected, 0.9479f, 1e-4f);
    UserDefault::purge();  // only a flushed value counts
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("AdScale"), expected);
    std::vector<std::string> logs = boot->observedTexts("enginelog");
    EXPECT_EQ(count(logs, "Cur View Scale 1.000000"), 1);
    EXPECT_EQ(count(logs, "set View Scale 0.947917 = 1"), 1);

    // Halfway through the one-second action the height scale should be near 0.974, strictly
    // between the two ends. A jump straight to the target would fail here.
    boot->run(0.5f);
    EXPECT_GT(scene->getScaleY(), expected);
    EXPECT_LT(scene->getScaleY(), 1.0f);
    // Together with the 0.5 s above this makes 1.1 s, just past the end of the action. The width
    // has to stay at 1, since the banner takes away height only.
    boot->run(0.6f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), expected);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);

    // The same scale again changes nothing and says so only once.
    NativeBridge::getInstance()->GameAdsScaleSet(expected, 1);
    // The repeated call still logs the current scale, now 0.947917, but writes no second "set"
    // line: that count stays at the 1 left by the banner's arrival. No action may be started
    // either.
    logs = boot->observedTexts("enginelog");
    EXPECT_EQ(count(logs, "Cur View Scale 0.947917"), 1);
    EXPECT_EQ(count(logs, "set View Scale 0.947917 = 1"), 1);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);

    // A scene made afterwards starts at full height.
    Scene* next = runPlainScene(boot);
    // Longer than the one-second scaling, so a scale carried over to the new scene would be
    // visible by now.
    boot->run(1.5f);
    EXPECT_FLOAT_EQ(next->getScaleY(), 1.0f);
}

// Banner arrivals whose scale would not lie in (0, 1].
struct BadBannerCase {
    // Used as the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters and digits.
    const char* name;
    float windowHeight;  // as recorded at launch
    int bannerHeight;
};

class BannerScaleRefused : public testing::TestWithParam<BadBannerCase> {};

// The banner itself still appears and stops being pending; what is refused is the scale. The
// scene, the stored "AdScale" and the "set" log line stay untouched, and a "not applied" line is
// logged instead.
TEST_P(BannerScaleRefused, NeitherStoresNorScales) {
    const BadBannerCase& c = GetParam();
    GameBoot boot(portraitWithBanner(c.bannerHeight));
    Scene* scene = runPlainScene(boot);
    // Overwrites the height recorded at boot. This must happen before the banner arrives, because
    // the scale is worked out from it then.
    CurscreenSize.height = c.windowHeight;
    startPlugin();
    ASSERT_TRUE(boot->runUntil([] { return Ads::isBannerShowing(); }, 2.0f));
    boot->run(1.5f);
    EXPECT_FALSE(AdNetwork::getInstance()->isBannerPending());
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    UserDefault::purge();
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("AdScale"), 1.0f);
    std::vector<std::string> logs = boot->observedTexts("enginelog");
    EXPECT_FALSE(contains(logs, "set View Scale"));
    EXPECT_TRUE(contains(logs, "not applied"));
}

// A banner of 2000 on a 1920 window gives 1 - 2000 / 1920, about -0.04. One of 1920 gives exactly
// 0, which would flatten the scene, and a window height of 0 leaves nothing to divide by.
INSTANTIATE_TEST_SUITE_P(BannerScale, BannerScaleRefused,
                         testing::Values(BadBannerCase{"NoWindowHeight", 0, 100},
                                         BadBannerCase{"BannerTallerThanWindow", 1920, 2000},
                                         BadBannerCase{"BannerAsTallAsWindow", 1920, 1920}),
                         [](const testing::TestParamInfo<BadBannerCase>& info) { return info.param.name; });

TEST(BannerScale, AFailedBannerIsNotRequestedAgain) {
    GameBoot boot(portraitWithBanner(100, /*bannerFills=*/false));
    Scene* scene = runPlainScene(boot);
    startPlugin();
    // The failure comes 1 s after the request, so it has been handled by now. It ends the pending
    // state although no banner is showing.
    boot->run(1.5f);
    EXPECT_FALSE(AdNetwork::getInstance()->isBannerPending());
    // Forgets the requests made at start; any "cache home" counted after this would be a retry.
    boot->clearObserved();
    boot->run(3.0f);
    EXPECT_EQ(count(boot->observedTexts("ad"), "cache home"), 0);
    EXPECT_FALSE(Ads::isBannerShowing());
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
}

// An interstitial closed with the music switched on or off.
struct InterstitialCase {
    const char* name;
    bool musicOn;
    // The volumes expected once the ad has closed, not those from before it opened.
    float musicAfter;
    float effectsAfter;
};

class InterstitialClosed : public testing::TestWithParam<InterstitialCase> {};

TEST_P(InterstitialClosed, MutesWhileShownAndRecordsTheCloseTime) {
    const InterstitialCase& c = GetParam();
    GameBoot boot(portraitWithBanner(100));
    runPlainScene(boot);
    Audio* audio = Audio::getInstance();
    isBG_Sound = c.musicOn;
    // 0.2 differs on purpose from the 0.5 expected after closing: the music returns at a fixed
    // level, not at the one it had before the ad.
    BG_Music_Vol = c.musicOn ? 0.2f : 0.0f;
    audio->playBackgroundMusic("BackgroundMusic.mp3");
    audio->setBackgroundMusicVolume(BG_Music_Vol);
    startPlugin();
    ASSERT_TRUE(boot->runUntil([] { return platform::AdMob::isAvailable("gameover"); }, 2.0f));
    const int storedCounter = UserDefault::getInstance()->getIntegerForKey("AdCounter");

    AdNetwork::getInstance()->showAdMobFullAd();
    ASSERT_TRUE(Ads::isShowing());
    // The callback that mutes is delivered in this step; showing the ad has not changed the
    // volumes by itself.
    boot->step();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    // Nothing is recorded until it closes.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdCounter"), storedCounter);

    // Moves the clock while the ad is open, so that the time of closing can be told apart from the
    // time of showing.
    boot->advanceClock(90);
    ASSERT_TRUE(Ads::close());
    boot->step();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.musicAfter);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.effectsAfter);
    UserDefault::purge();
    const auto closedAt = static_cast<int32_t>(kLaunchTime + 90);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdCounter"), closedAt);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdDisplayTime"), closedAt);
    // The globals wait for the next loading screen to read the store.
    EXPECT_EQ(AdCounter, 0);
}

// With the music switched off the effects stay silent as well, so the one switch isBG_Sound
// decides both volumes.
INSTANTIATE_TEST_SUITE_P(Interstitial, InterstitialClosed,
                         testing::Values(InterstitialCase{"MusicOn", true, 0.5f, 1.0f},
                                         InterstitialCase{"MusicOff", false, 0.0f, 0.0f}),
                         [](const testing::TestParamInfo<InterstitialCase>& info) { return info.param.name; });

TEST(Interstitial, NotLoadedShowsNothingAndRequestsNothing) {
    BootOptions options = portraitWithBanner(100);
    options.ads.placements["gameover"].fills = false;
    GameBoot boot(options);
    runPlainScene(boot);
    startPlugin();
    // The interstitial's failure is due after 0.5 s, so it is over before the observed texts are
    // cleared.
    boot->run(1.0f);
    boot->clearObserved();
    AdNetwork::getInstance()->showAdMobFullAd();
    boot->step();
    EXPECT_FALSE(Ads::isShowing());
    std::vector<std::string> calls = boot->observedTexts("ad");
    // The availability query is the whole exchange: neither a show nor a new request may follow
    // it.
    EXPECT_EQ(calls, std::vector<std::string>{"available gameover"});
}

TEST(Interstitial, UnityVideoFinishedCountsAsAClosedInterstitial) {
    GameBoot boot(portraitWithBanner(100));
    runPlainScene(boot);
    startPlugin();
    const int before = UserDefault::getInstance()->getIntegerForKey("AdCounter");

    // Another placement finishing records nothing, but its start still mutes.
    Ads::playUnityVideo("trailer");
    boot->step();
    EXPECT_FLOAT_EQ(Audio::getInstance()->getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(Audio::getInstance()->getBackgroundMusicVolume(), 0.0f);
    // Runs half a second past the video's length, so its finish callback has been handled.
    boot->run(Ads::getConfig().lookup("trailer").duration + 0.5f);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdCounter"), before);

    // The expected time is the launch time plus exactly these 42 s; the seconds spent in run() do
    // not enter into it.
    boot->advanceClock(42);
    // A skipped video counts like one watched to its end, because its placement is "video".
    Ads::playUnityVideo("video", platform::UnityAdsFinishState::Skipped);
    boot->run(Ads::getConfig().lookup("video").duration + 0.5f);
    UserDefault::purge();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdCounter"), static_cast<int32_t>(kLaunchTime + 42));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdDisplayTime"), static_cast<int32_t>(kLaunchTime + 42));
    // This test never sets isBG_Sound, so these levels rely on the switch being on after boot.
    EXPECT_FLOAT_EQ(Audio::getInstance()->getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Audio::getInstance()->getEffectsVolume(), 1.0f);
}

// Whatever muted the game gives the sound back however it ends, for any placement.
struct MutingCase {
    const char* name;
    platform::AdCallback::Kind muteKind;
    const char* placement;
    platform::AdCallback::Kind endKind;
};

class MutingEnds : public testing::TestWithParam<MutingCase> {};

// Posts the callbacks directly, without showing an ad, so that start and end can be paired freely.
TEST_P(MutingEnds, TheSoundComesBackWhenTheMutingAdEnds) {
    const MutingCase& c = GetParam();
    GameBoot boot(portraitWithBanner(100));
    runPlainScene(boot);
    isBG_Sound = true;
    startPlugin();
    const int before = UserDefault::getInstance()->getIntegerForKey("AdCounter");
    platform::AdCallback mute;
    mute.kind = c.muteKind;
    mute.placement = c.placement;
    Ads::post(mute);
    boot->step();
    // Asserted rather than expected: if nothing had been muted, the checks after the end would
    // prove nothing.
    ASSERT_FLOAT_EQ(Audio::getInstance()->getEffectsVolume(), 0.0f);
    ASSERT_FLOAT_EQ(Audio::getInstance()->getBackgroundMusicVolume(), 0.0f);

    platform::AdCallback end;
    end.kind = c.endKind;
    end.placement = c.placement;
    // Set for all cases so that a finish reporting an error has to restore the sound too.
    end.finishState = platform::UnityAdsFinishState::Error;
    Ads::post(end);
    boot->step();
    EXPECT_FLOAT_EQ(Audio::getInstance()->getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Audio::getInstance()->getBackgroundMusicVolume(), 0.5f);
    // Only a closed interstitial or the "video" placement counts for the ad gap.
    UserDefault::purge();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdCounter"), before);
}

using Kind = platform::AdCallback::Kind;
// "UnityVideoErrs" uses the placement that counts for the ad gap but ends in an error, so the
// stored counter must not move there either.
INSTANTIATE_TEST_SUITE_P(
    Muting, MutingEnds,
    testing::Values(MutingCase{"UnityOtherPlacementFinishes", Kind::UnityAdsDidStart, "trailer", Kind::UnityAdsDidFinish},
                    MutingCase{"UnityOtherPlacementErrs", Kind::UnityAdsDidStart, "trailer", Kind::UnityAdsDidError},
                    MutingCase{"UnityVideoErrs", Kind::UnityAdsDidStart, "video", Kind::UnityAdsDidError},
                    MutingCase{"InterstitialFailsAfterPresenting", Kind::AdWillPresent, "gameover", Kind::AdLoadFailed}),
    [](const testing::TestParamInfo<MutingCase>& info) { return info.param.name; });

TEST(Muting, TwoAdsMutingAtOnceUnmuteOnlyWhenBothEnded) {
    GameBoot boot(portraitWithBanner(100));
    runPlainScene(boot);
    isBG_Sound = true;
    startPlugin();
    // Steps after each post, so that the callbacks are handled one by one in the order written.
    auto post = [&](Kind kind, const char* placement) {
        platform::AdCallback cb;
        cb.kind = kind;
        cb.placement = placement;
        Ads::post(cb);
        boot->step();
    };
    // Two ads are muting after the second post. The trailer's finish leaves one, so the game stays
    // silent; the interstitial's failure leaves none and the effects return to 1. A plain on/off
    // flag would unmute too early.
    post(Kind::UnityAdsDidStart, "trailer");
    post(Kind::AdWillPresent, "gameover");
    post(Kind::UnityAdsDidFinish, "trailer");
    EXPECT_FLOAT_EQ(Audio::getInstance()->getEffectsVolume(), 0.0f) << "the interstitial still covers the game";
    post(Kind::AdLoadFailed, "gameover");
    EXPECT_FLOAT_EQ(Audio::getInstance()->getEffectsVolume(), 1.0f);
}

TEST(NativeBridge, SetUserDefaultIntIsFlushed) {
    GameBoot boot;
    NativeBridge::getInstance()->SetUserDefaultInt("AdCounter", 77);
    UserDefault::purge();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("AdCounter"), 77);
}

// Records what the host activity's static methods were called with.
struct HostRecorder {
    std::vector<std::string> calls;
    void add(const char* classPath, const char* name, const char* signature) {
        // The stored callback keeps this recorder's address and the name pointer, so the recorder
        // must stay in place while its methods can be called, and the name should be a literal.
        platform::HostMethods::getInstance()->add(classPath, name, signature, [this, name](const platform::HostArg& a) {
            calls.push_back(std::string(name) + " " + a.text());
        });
    }
};

TEST(NativeBridge, CallsTheHostActivitysMethods) {
    GameBoot boot;
    HostRecorder host;
    host.add(AppActivityPath1, "AlertDialougeBox", "(I)V");
    host.add(AppActivityPath1, "callShare", "(Ljava/lang/String;)V");
    NativeBridge::getInstance()->ExitGame();
    const std::string path = boot->writablePath() + "Fondelix.png";
    NativeBridge::getInstance()->ShareMenuOpen(path.c_str());
    // Checks order and arguments at once: ExitGame passes 0 and the share path arrives unchanged.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"AlertDialougeBox 0", "callShare " + path}));
}

TEST(NativeBridge, AMissingHostMethodIsSkippedSilently) {
    GameBoot boot;
    HostRecorder host;
    // Right names on another class, and a wrong signature on the right one.
    host.add("org/other/Activity", "AlertDialougeBox", "(I)V");
    // The bridge asks for callShare with a string argument, so this int version must not be found:
    // class, name and signature all have to match.
    host.add(AppActivityPath1, "callShare", "(I)V");
    boot->clearObserved();
    NativeBridge::getInstance()->ExitGame();
    NativeBridge::getInstance()->ShareMenuOpen("/tmp/Fondelix.png");
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(boot->observedTexts("host").empty());
    EXPECT_TRUE(boot->observedTexts("enginelog").empty());
}
