/*
 * Drives the main menu inside a booted game and checks what a player, the host and the engine
 * would notice. The fixture boots the game and waits until the menu runs; the tests then tap
 * sprites found by their image file, let game time pass, and read back opacities, globals, sound
 * counts, recorded shares and dialogs, and observed events. Many time limits are checked from both
 * sides, shortly before and shortly after, so the length and order of the runs between taps
 * matter. Some tests replace the menu with a new one, after which the fixture's menu pointer is
 * stale unless it is fetched again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/GameGlobals.h"
#include "shell/LoadingScreen.h"
#include "shell/MainScreen.h"
#include "shell/ShellConfig.h"
#include "tests/shell/ShellScreens.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using shelltest::running;
using shelltest::runningActions;

namespace {

// Declaration order counts here: h is bound to the harness inside boot, so boot must be built
// first, and it is also destroyed last.
struct MainMenu : ::testing::Test {
    GameBoot boot;
    harness::Harness& h = boot.harness();
    shelltest::HostRecorder host;
    MainScreen* menu = nullptr;

    void SetUp() override {
        // Up to 7 s are allowed for the menu to appear. A fatal failure in SetUp makes gtest skip
        // the test body, so the tests can use menu without checking it.
        menu = shelltest::waitFor<MainScreen>(h, 7);
        ASSERT_NE(menu, nullptr);
    }

    // Uses EXPECT because gtest's fatal assertions only work in functions returning void. A
    // missing image is reported by name and null is still handed back.
    Sprite* button(const std::string& image) {
        Sprite* s = h.findSprite(image);
        EXPECT_NE(s, nullptr) << image;
        return s;
    }

    // Buttons refuse taps while they fade, pulse or tint: tap when the button is at rest, as a
    // player tapping again would eventually do. Input reaches the scene before the frame's
    // timers can start a new tint.
    void tapWhenIdle(Sprite* s) {
        // A fatal assertion leaves only this helper: if the button stays busy for 3 s, the tap is
        // skipped and the calling test carries on with a recorded failure.
        ASSERT_TRUE(h.runUntil([&] { return s->getNumberOfRunningActions() == 0; }, 3));
        h.tapNode(s);
    }

    // Past the entrance: every button shown and armed.
    void waitForEntrance() { h.run(2.1f); }

    std::string shotPath() const { return h.writablePath() + "Fondelix.png"; }
};

// Compares the files themselves, so two spellings of one path match. Both must exist; with the
// error code passed in, a missing file gives false and not an exception.
bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// Whether the capture shows play-button green near the play button (whichever way up the file is).
bool showsPlayButton(const Image& image, Vec2 at) {
    // For a 1024 pixel high image and y = 723, the rows tried are 301 and 723. Around each, a
    // window of 31 by 31 pixels is searched, and one matching pixel is enough.
    for (int row : {int(image.height - at.y), int(at.y)})
        for (int y = row - 15; y <= row + 15; ++y)
            for (int x = int(at.x) - 15; x <= int(at.x) + 15; ++x) {
                // The window may hang over the image's edge when the point lies near it, and those
                // pixels must not be read.
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                uint32_t p = image.at(x, y);
                // Each channel may be off by up to 24, so green, 0xc2 or 194, passes from 170 to
                // 218. All three channels have to match on the same pixel.
                if (std::abs(redOf(p) - 0x33) < 25 && std::abs(greenOf(p) - 0xc2) < 25 && std::abs(blueOf(p) - 0x4d) < 25)
                    return true;
            }
    return false;
}

// The parade trucks' tyres and the parked ones', found by their images.
std::vector<Sprite*> tyresOf(Node* truckLayer) {
    // Looks at direct children only. The shadow sprites have "Tyre" in their names too, so they
    // are filtered out by a second search.
    std::vector<Sprite*> tyres;
    for (Node* child : truckLayer->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child)) {
            const std::string& name = s->getResourceName();
            if (name.find("Tyre") != std::string::npos && name.find("Shadow") == std::string::npos) tyres.push_back(s);
        }
    return tyres;
}

// Counts by tag among all the actions on the node, so a bounce added on top of one still running
// shows up as 2.
int bouncesOn(Node* node) {
    int count = 0;
    for (Action* a : Director::getInstance()->getActionManager()->getActionsOfTarget(node))
        if (a->getTag() == MainScreen::kParadeBounceTag) ++count;
    return count;
}

}  // namespace

TEST_F(MainMenu, BuildsWithLevelOneAndTheButtonsWaitingToFadeIn) {
    // Taken before the rebuild, so that the final check counts only what the new menu plays.
    const int entrances = h.plays("Tool Entry & Exit 1.mp3");
    // Any value other than 1 will do: it shows that building the menu resets the level.
    WhichLevel = 6;
    Director::getInstance()->replaceScene(MainScreen::createScene());
    // The replacement takes effect on the next frame. The pointer from SetUp belongs to the scene
    // that just went, hence the new lookup.
    h.step();
    menu = running<MainScreen>(h);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_FLOAT_EQ(menu->getScaleY(), 0.8f);
    for (const char* image : {"MS_Play.png", "MS_Rate_Us.png", "MS_Share.png", "SettingItem3.png"})
        EXPECT_EQ(button(image)->getOpacity(), 0) << image;
    for (const char* image : {"mainscreen_moreapp.png", "MS_Privasy_Policy.png"})
        EXPECT_EQ(button(image)->getOpacity(), 255) << image;
    EXPECT_FLOAT_EQ(button("MS_Title.png")->getScale(), 0);
    // Top row raised for the tall layout: 990 + 2.5 x 44 and 935 + 2.8 x 44.
    EXPECT_FLOAT_EQ(button("MS_Privasy_Policy.png")->getPositionY(), 1100);
    EXPECT_NEAR(button("mainscreen_moreapp.png")->getPositionY(), 1058.2f, 1e-3);

    // Nearly 2 s after the build the fades must be complete, which is what waitForEntrance relies
    // on with its 2.1 s.
    h.run(1.95f);
    for (const char* image : {"MS_Play.png", "MS_Rate_Us.png", "MS_Share.png", "SettingItem3.png"})
        EXPECT_EQ(button(image)->getOpacity(), 255) << image;
    EXPECT_EQ(h.plays("Tool Entry & Exit 1.mp3"), entrances + 1);
}

// The buttons are tested in a fixed order and the first hit acts: where two boxes met, a tap
// on the later button's edge would press the earlier one.
TEST_F(MainMenu, NoTwoButtonsShareATouchPoint) {
    const char* images[] = {"MS_Play.png", "MS_Rate_Us.png", "MS_Share.png", "SettingItem3.png",
                            "mainscreen_moreapp.png", "MS_Privasy_Policy.png"};
    // Starting j after i visits each pair once and never compares a button with itself: 15 pairs
    // for six images.
    for (std::size_t i = 0; i < std::size(images); ++i)
        for (std::size_t j = i + 1; j < std::size(images); ++j)
            EXPECT_FALSE(button(images[i])->getBoundingBox().intersectsRect(button(images[j])->getBoundingBox()))
                << images[i] << " meets " << images[j];
}

TEST_F(MainMenu, PlayWaitsForItsFadeThenLocksInputAndLeadsToTheLoadingScreen) {
    Sprite* play = button("MS_Play.png");
    // The same button is tapped twice, about 0.6 s and 1.1 s into the menu. The first tap falls
    // inside the fade and must make no sound; the second one counts.
    h.run(0.6f);
    h.tapNode(play);
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), 0) << "play accepted while fading in";
    h.run(0.5f);
    h.tapNode(play);
    ASSERT_EQ(h.plays("PARTICLE1.mp3"), 1);
    // One step below full opacity is how an accepted press can be told from a button at rest.
    EXPECT_EQ(play->getOpacity(), 254);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());

    // The two runs stand on either side of the 1.7 s delay: 1.55 s is too early, 1.75 s is past
    // it.
    h.run(1.55f);
    EXPECT_NE(running<MainScreen>(h), nullptr) << "left before 1.7 s";
    h.run(0.2f);
    EXPECT_NE(running<LoadingScreen>(h), nullptr);
    EXPECT_TRUE(isComeFromMS);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled()) << "the loading screen releases the lock";
}

TEST_F(MainMenu, PlayCancelsAShareThatWasStillPending) {
    waitForEntrance();
    tapWhenIdle(button("MS_Share.png"));
    h.tapNode(button("MS_Play.png"));
    // Long enough for the share's 0.6 s to pass, yet short of play's 1.7 s, so the menu is still
    // running and a leftover share would have had its chance to fire.
    h.run(1.0f);
    EXPECT_TRUE(host.shares.empty()) << "a pending share fired after play";
}

TEST_F(MainMenu, ShareWritesTheScreenshotWithoutButtonsThenSharesItsPath) {
    waitForEntrance();
    Sprite* share = button("MS_Share.png");
    tapWhenIdle(share);
    // No time is run between the tap and this check: the capture has to be on disk by the time the
    // tap returns, well before the share goes out.
    ASSERT_TRUE(h.fileExists("Fondelix.png"));
    EXPECT_TRUE(h.saw("file", "Fondelix.png"));
    EXPECT_TRUE(samePath(menu->getScreenshotPath(), shotPath()));
    for (const char* image : {"MS_Play.png", "MS_Share.png", "MS_Rate_Us.png", "MS_Privasy_Policy.png",
                              "mainscreen_moreapp.png"})
        EXPECT_TRUE(button(image)->isVisible()) << image << " stayed hidden after the capture";
    EXPECT_FLOAT_EQ(menu->getScaleY(), 0.8f);
    // The default banner came in at 7 s, on this menu: after a capture the running scene
    // carries its scale.
    const float adScale = UserDefault::getInstance()->getFloatForKey("AdScale");
    // With a scale of 1 the next check could not tell a scaled scene from an untouched one, so the
    // banner must have arrived first.
    ASSERT_LT(adScale, 1.0f);
    EXPECT_FLOAT_EQ(h.scene()->getScaleY(), adScale);

    Image shot;
    ASSERT_TRUE(loadPNG(shotPath(), shot));
    EXPECT_EQ(shot.width, 768);
    EXPECT_EQ(shot.height, 1024);
    EXPECT_FALSE(showsPlayButton(shot, Vec2(381, 723))) << "the capture shows the play button";

    // Together the runs reach 0.65 s, with the share due at 0.6 s. The first stops early enough to
    // catch a share sent too soon.
    h.run(0.45f);
    EXPECT_TRUE(host.shares.empty()) << "shared before 0.6 s";
    h.run(0.2f);
    ASSERT_EQ(host.shares.size(), 1u);
    EXPECT_TRUE(samePath(host.shares[0], shotPath()));
}

TEST_F(MainMenu, AFailedSaveSharesNothingNotEvenAnEarlierScreenshot) {
    waitForEntrance();
    Sprite* share = button("MS_Share.png");
    tapWhenIdle(share);
    // A first share that succeeds leaves both a file and a remembered path behind, the two things
    // a failed second attempt could wrongly send.
    h.run(0.7f);
    ASSERT_EQ(host.shares.size(), 1u);

    // A folder where the file should go: the next save cannot land.
    std::filesystem::remove(shotPath());
    std::filesystem::create_directory(shotPath());
    // Drops what the first share left in the record, so the log line found below can only come
    // from the failed attempt.
    h.clearObserved();
    tapWhenIdle(share);
    EXPECT_TRUE(menu->getScreenshotPath().empty());
    // Runs past the 0.6 s after which a share would go out; the count must stay at the one from
    // before.
    h.run(1.0f);
    EXPECT_EQ(host.shares.size(), 1u) << "a share went out without a written file";
    EXPECT_TRUE(h.saw("enginelog", "MainScreen: no screenshot to share"));
    EXPECT_TRUE(button("MS_Play.png")->isVisible());
}

TEST_F(MainMenu, BackKeyAsksForTheExitDialogOnlyWhileTheGuardIsIdle) {
    waitForEntrance();
    h.pressBack();
    ASSERT_EQ(host.dialogs, std::vector<int>{0});

    struct Case {
        const char* image;
        float guard;
    };
    // The guard length depends on the button. For share, back is pressed at once, after 0.55 s and
    // after 0.7 s, and only the last press may open a dialog; the frames spent on the tap and the
    // key presses carry it over the limit.
    for (Case c : {Case{"MS_Rate_Us.png", 0.5f}, Case{"MS_Share.png", 0.7f}, Case{"MS_Privasy_Policy.png", 0.5f}}) {
        SCOPED_TRACE(c.image);
        tapWhenIdle(button(c.image));
        std::size_t before = host.dialogs.size();
        h.pressBack();
        EXPECT_EQ(host.dialogs.size(), before) << "dialog while the guard runs";
        h.run(c.guard - 0.15f);
        h.pressBack();
        EXPECT_EQ(host.dialogs.size(), before) << "dialog before the guard ended";
        h.run(0.15f);
        h.pressBack();
        // One dialog per case, plus the one from the first back press, makes the 4 expected at the
        // end.
        EXPECT_EQ(host.dialogs.size(), before + 1);
    }

    Director::getInstance()->getEventDispatcher()->queueKey(KeyCode::KEY_ENTER, false);
    h.step();
    EXPECT_EQ(host.dialogs.size(), 4u) << "only the back key asks";
}

TEST_F(MainMenu, MoreAppsClearsTheGuardSoBackWorksAfterItsOwnDelay) {
    waitForEntrance();
    tapWhenIdle(button("MS_Share.png"));          // guard 0.7 s from its frame
    h.tapNode(button("mainscreen_moreapp.png"));  // two frames later: cleared, then 0.6 s
    // Stops just short of the 0.6 s. The window is narrow: the next press must come after the
    // more-apps guard ends but before the share's 0.7 s would have.
    h.run(0.55f);
    h.pressBack();
    EXPECT_EQ(host.dialogs.size(), 0u) << "the more-apps guard was skipped";
    h.step(2);  // past the 0.6 s, still inside what remained of the share's 0.7 s
    h.pressBack();
    EXPECT_EQ(host.dialogs.size(), 1u) << "the share's longer guard survived the more-apps tap";
}

TEST_F(MainMenu, SoundButtonSwitchesOnlyTheMusic) {
    waitForEntrance();
    Audio* audio = Audio::getInstance();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.2f);
    tapWhenIdle(button("SettingItem3.png"));
    EXPECT_FALSE(isBG_Sound);
    EXPECT_FLOAT_EQ(BG_Music_Vol, 0);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0);
    // The effects volume must stay at full: the button turns off the music and nothing else.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1);
    Sprite* off = h.findSprite("SettingItem4.png");
    ASSERT_NE(off, nullptr);

    // A menu built while the music is off shows it so from the start.
    Director::getInstance()->replaceScene(MainScreen::createScene());
    h.step();
    ASSERT_NE(h.findSprite("SettingItem4.png"), nullptr);
    EXPECT_EQ(h.findSprite("SettingItem3.png"), nullptr);
    // Outlasts the entrance and the point where the menu starts its music, so a volume set late in
    // the build would be caught as well.
    h.run(2.1f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0) << "the menu restored the music while it is off";

    tapWhenIdle(h.findSprite("SettingItem4.png"));
    EXPECT_TRUE(isBG_Sound);
    EXPECT_FLOAT_EQ(BG_Music_Vol, 0.2f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.2f);
    EXPECT_NE(h.findSprite("SettingItem3.png"), nullptr);
}

TEST_F(MainMenu, StartsTheMusicOncePerRun) {
    h.run(0.6f);
    EXPECT_EQ(h.plays("BackgroundMusic.mp3"), 1);
    EXPECT_TRUE(Audio::getInstance()->isBackgroundMusicPlaying());
    // Each visit lasts 0.7 s, longer than the 0.6 s in which the first menu started the track, so
    // a second start would be counted.
    for (int visit = 0; visit < 2; ++visit) {
        Director::getInstance()->replaceScene(MainScreen::createScene());
        h.run(0.7f);
    }
    EXPECT_EQ(h.plays("BackgroundMusic.mp3"), 1);
    EXPECT_EQ(Audio::getInstance()->getBackgroundMusicFile(), "BackgroundMusic.mp3");
}

TEST_F(MainMenu, StoreAndWebButtonsOpenTheirConfiguredAddresses) {
    // Set after SetUp has built the menu, so the test passes only if the addresses are read when a
    // button is used.
    ShellConfig::SetRateUsAddress("https://example.test/rate");
    ShellConfig::SetMoreAppsAddress("https://example.test/more");
    ShellConfig::SetPrivacyPolicyAddress("https://example.test/privacy");
    waitForEntrance();
    struct Case {
        const char* image;
        const char* address;
    };
    for (Case c : {Case{"MS_Rate_Us.png", "https://example.test/rate"}, Case{"mainscreen_moreapp.png", "https://example.test/more"},
                   Case{"MS_Privasy_Policy.png", "https://example.test/privacy"}}) {
        SCOPED_TRACE(c.image);
        h.clearObserved();
        tapWhenIdle(button(c.image));
        h.run(0.2f);
        EXPECT_TRUE(h.observedTexts("url").empty()) << "opened before the press ended";
        h.run(0.3f);
        EXPECT_EQ(h.observedTexts("url"), std::vector<std::string>{c.address});
        // Brings each case to 1 s after its tap, past the longest of these buttons' guards, 0.6 s
        // for more apps.
        h.run(0.5f);
    }
}

TEST_F(MainMenu, ButtonsTintOneAtATimeEverySecondAndRefuseTapsMeanwhile) {
    // Built afresh, so the times count from the build.
    Director::getInstance()->replaceScene(MainScreen::createScene());
    h.step();
    const char* images[] = {"MS_Play.png", "MS_Rate_Us.png", "MS_Share.png", "SettingItem3.png"};
    std::vector<int> tinted;     // which button started each tint
    std::vector<double> starts;  // when, from the build
    // Last frame's state for each button. A tint lasts many frames and is recorded only on the one
    // where the colour first leaves white.
    bool wasTinted[4] = {};
    const double built = Director::getInstance()->getTotalTime();
    // Twelve seconds at 60 frames each. Tints starting at 2.5 s and then every second come to
    // about ten, so asking for eight leaves some slack.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        h.step();
        for (int b = 0; b < 4; ++b) {
            bool now = !(button(images[b])->getColor() == Color3B::WHITE);
            if (now && !wasTinted[b]) {
                tinted.push_back(b);
                starts.push_back(Director::getInstance()->getTotalTime() - built);
            }
            wasTinted[b] = now;
        }
    }
    ASSERT_GE(tinted.size(), 8u);
    EXPECT_NEAR(starts[0], 2.5, 0.05);
    for (std::size_t i = 1; i < tinted.size(); ++i) {
        EXPECT_NE(tinted[i], tinted[i - 1]) << "the same button tinted twice in a row";
        EXPECT_NEAR(starts[i] - starts[i - 1], 1.0, 0.05);
    }

    // A button busy with its tint does not answer.
    ASSERT_TRUE(h.runUntil([&] { return !(button("SettingItem3.png")->getColor() == Color3B::WHITE); }, 10));
    const bool musicOn = isBG_Sound;
    h.tapNode(button("SettingItem3.png"));
    EXPECT_EQ(isBG_Sound, musicOn) << "the sound button answered while tinting";
}

TEST_F(MainMenu, ParadeSendsADifferentTruckEveryEighteenSecondsAndBouncesEachOnce) {
    Node* parked[3] = {menu->getTruckLayer(1), menu->getTruckLayer(2), menu->getTruckLayer(3)};
    std::vector<int> runs;      // which truck layer started each run
    std::vector<double> starts; // when
    std::map<int, bool> moving;
    const Vec2 start = menu->getTruckLayer(4)->getPosition();
    // Covers 200 s. Runs that start about 2 s in and repeat every 18 s give eleven or so, of which
    // ten are required.
    for (int frame = 0; frame < 60 * 200; ++frame) {
        h.step();
        for (int n = 4; n <= 7; ++n) {
            Node* layer = menu->getTruckLayer(n);
            // A truck drives towards smaller x. It counts as away once it is more than one unit
            // left of the start, and returning there rearms the check for its next run.
            bool away = layer->getPositionX() < start.x - 1;
            if (away && !moving[n]) {
                runs.push_back(n);
                starts.push_back(Director::getInstance()->getTotalTime());
            }
            moving[n] = away;
            ASSERT_LE(bouncesOn(layer), 1) << "truck layer " << n << " bounces more than once";
            ASSERT_LE(runningActions(layer), 2) << "truck layer " << n;
        }
    }
    ASSERT_GE(runs.size(), 10u);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_NE(runs[i], runs[i - 1]) << "the same truck twice in a row";
        EXPECT_NEAR(starts[i] - starts[i - 1], 18.0, 0.05);
    }
    for (Node* layer : parked) {
        EXPECT_EQ(runningActions(layer), 0);
        for (Sprite* tyre : tyresOf(layer)) EXPECT_FLOAT_EQ(tyre->getRotation(), 0) << "a parked tyre turned";
    }
}

TEST_F(MainMenu, ParadeTyresTurnOnlyWhileATruckCrosses) {
    std::vector<Sprite*> tyres;
    for (int n = 4; n <= 7; ++n)
        for (Sprite* t : tyresOf(menu->getTruckLayer(n))) tyres.push_back(t);
    // The loops below would pass without checking anything on an empty list, so the count is
    // settled first.
    ASSERT_EQ(tyres.size(), 12u);
    h.run(2.5f);  // the first run started at 2 s
    // The tyres of all four parade trucks turn during a run, not just those of the truck that is
    // crossing.
    for (Sprite* t : tyres) EXPECT_EQ(runningActions(t), 1);
    float before = tyres[0]->getRotation();
    h.run(0.25f);
    // A quarter of a second at -360 degrees a second is -90; the tolerance of 1 is less than the 6
    // degrees of a single frame.
    EXPECT_NEAR(tyres[0]->getRotation() - before, -90, 1) << "-360 degrees a second";
    h.run(8);  // the run is over; the truck waits off screen
    for (Sprite* t : tyres) EXPECT_EQ(runningActions(t), 0);
}
