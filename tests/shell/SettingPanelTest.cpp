/*
 * Tests the overlay of gear, home and sound buttons that lies on a level, from its folded start to
 * leaving through the loading screen. The fixture boots the game, enters a small level holding the
 * overlay and looks up the three sprites by image; the tests tap at positions in the overlay's own
 * space. Taps are refused for the first 1.5 s and again briefly after each accepted one, so the
 * helpers wait before they tap. The overlay shares state with the rest of the game through
 * isBG_Sound, isLoading and the event dispatcher's lock. The later tests start competing actions
 * and timers on the level to show that home still wins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>

#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "shell/GameGlobals.h"
#include "shell/LoadingScreen.h"
#include "shell/SettingPanel.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;

namespace {

// A level as every level frame builds one: its own layer squeezed to 0.8, the overlay on it
// at z 100, a listener of its own, and a node with a child for it to animate.
class TestLevel : public Layer {
public:
    // Returns an autoreleased level, which something must retain before the pool is drained;
    // sceneWith does so by adding it to a scene. A failed init gives null and frees the object.
    static TestLevel* create() {
        auto* level = new (std::nothrow) TestLevel();
        if (level && level->init()) {
            level->autorelease();
            return level;
        }
        delete level;
        return nullptr;
    }

    bool init() override {
        if (!Layer::init()) return false;
        settingPanel = SettingPanel::create();
        if (!settingPanel) return false;
        addChild(settingPanel, 100);
        prop = Sprite::create();
        propChild = Sprite::create();
        // The nested sprite shows whether leaving stops the whole tree below the level or just its
        // direct children.
        prop->addChild(propChild);
        addChild(prop);
        auto* listener = EventListenerTouchOneByOne::create();
        // Counts every touch that gets past the overlay, then runs the test's own hook if one is
        // set.
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBegan;
            if (onBegan) onBegan();
            return true;
        };
        // With scene graph priority, nodes drawn on top are asked first. The overlay at z 100
        // therefore handles a tap before the level does, an order the same-tap tests depend on.
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        setScaleY(0.8f);
        return true;
    }

    SettingPanel* settingPanel = nullptr;
    Sprite* prop = nullptr;
    Sprite* propChild = nullptr;
    int touchesBegan = 0;
    std::function<void()> onBegan;

protected:
    TestLevel() = default;
};

// The layer becomes the scene's first child, which is where runningLayer looks.
Scene* sceneWith(Node* layer) {
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

constexpr float kGearX = 65, kRowY = 965 + 2.5f * 44;  // (65, 1075) on a portrait window
// Unfolded buttons are spaced in gear widths: 1.15 x 96 puts home at x = 175.4, and 2.3 x 96 puts
// sound at 285.8.
constexpr float kGearWidth = 96;                       // SettingItem1.png

class Overlay : public testing::Test {
protected:
    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        // The game is created here and not as a plain member, so that a launch that fails stops
        // the test before anything touches the harness.
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        enterLevel();
    }

    // Also called by tests that need a second level. All the pointers are looked up again, because
    // those from the previous level may no longer be valid.
    void enterLevel(bool push = false) {
        level = TestLevel::create();
        ASSERT_NE(level, nullptr);
        if (push) {
            Director::getInstance()->pushScene(sceneWith(level));
        } else {
            Director::getInstance()->replaceScene(sceneWith(level));
        }
        // The new scene starts running on this frame; until then the searches and taps would meet
        // the old one.
        h->step();
        panel = level->settingPanel;
        gear = h->findSprite("SettingItem1.png", panel);
        home = h->findSprite("SettingItem2.png", panel);
        // The overlay picks its sound image while it is built, so the name to look for follows the
        // flag.
        sound = h->findSprite(isBG_Sound ? "SettingItem3.png" : "SettingItem4.png", panel);
        ASSERT_TRUE(gear && home && sound);
    }

    // The overlay refuses taps for its first 1.5 s.
    void waitOutStartGuard() { h->run(1.6f); }
    // The point is in the overlay's space, the same one its buttons are placed in, so the level's
    // 0.8 squeeze needs no correction here.
    void tapAt(Vec2 point) { h->tap(panel, point); }
    void tapButton(const Sprite* button) { tapAt(button->getPosition()); }
    // The 0.7 s covers both the unfolding and the guard after the gear tap, so the next button tap
    // is accepted.
    void openAndSettle() {
        waitOutStartGuard();
        tapButton(gear);
        h->run(0.7f);
    }
    // Each accepted button press plays this sound once, which makes the count a measure of
    // accepted taps.
    [[nodiscard]] int taps() const { return h->plays("common tap.mp3"); }
    [[nodiscard]] Node* runningLayer() const {
        Scene* scene = h->scene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
    }
    [[nodiscard]] bool onLoadingScreen() const { return dynamic_cast<LoadingScreen*>(runningLayer()) != nullptr; }

    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    TestLevel* level = nullptr;
    SettingPanel* panel = nullptr;
    Sprite* gear = nullptr;
    Sprite* home = nullptr;
    Sprite* sound = nullptr;
};

void expectAt(const Sprite* sprite, float x, float y) {
    EXPECT_NEAR(sprite->getPositionX(), x, 1e-3f);
    EXPECT_NEAR(sprite->getPositionY(), y, 1e-3f);
}

}  // namespace

TEST_F(Overlay, StartsClosedWithHomeAndSoundFoldedUnderTheGear) {
    expectAt(gear, kGearX, kRowY);
    expectAt(home, kGearX, kRowY);
    expectAt(sound, kGearX, kRowY);
    EXPECT_EQ(gear->getOpacity(), 255);
    EXPECT_FLOAT_EQ(gear->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(home->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(sound->getScale(), 0.0f);
    // Gear over sound over home: all three start on the same spot, and the gear has to cover the
    // others.
    EXPECT_GT(gear->getLocalZOrder(), sound->getLocalZOrder());
    EXPECT_GT(sound->getLocalZOrder(), home->getLocalZOrder());
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    // It shares the level's squeeze rather than adding its own.
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.0f);
}

TEST_F(Overlay, ShowsTheMusicOffImageWhenTheMusicIsOff) {
    // Must be set before the level is entered, as the image is chosen during the build.
    isBG_Sound = false;
    enterLevel();
    EXPECT_NE(h->findSprite("SettingItem4.png", panel), nullptr);
    EXPECT_EQ(h->findSprite("SettingItem3.png", panel), nullptr);
}

TEST_F(Overlay, BuildingItReleasesTheInputLock) {
    // Mimics a scene that was left with input locked. Were the lock kept, the new level could not
    // be played.
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    enterLevel();
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(Overlay, IgnoresTheGearForItsFirstSecondAndAHalf) {
    h->run(1.0f);
    tapButton(gear);
    EXPECT_EQ(taps(), 0);
    EXPECT_EQ(gear->getOpacity(), 255);
    // The level sees the tap all the same: the overlay never swallows.
    EXPECT_EQ(level->touchesBegan, 1);

    // The first tap comes at 1.0 s and the second at just over 1.6 s, one on each side of the 1.5
    // s limit.
    h->run(0.6f);
    tapButton(gear);
    EXPECT_EQ(taps(), 1);
    // An opacity of 254 marks the gear as open and 255 as closed; the tests below read the
    // overlay's state from it.
    EXPECT_EQ(gear->getOpacity(), 254);
    EXPECT_EQ(level->touchesBegan, 2);
}

TEST_F(Overlay, GearUnfoldsHomeAndSoundToItsRight) {
    waitOutStartGuard();
    tapButton(gear);
    EXPECT_EQ(gear->getOpacity(), 254);
    h->run(0.7f);
    expectAt(home, static_cast<float>(kGearX + 1.15 * kGearWidth), kRowY);
    expectAt(sound, static_cast<float>(kGearX + 2.3 * kGearWidth), kRowY);
    EXPECT_FLOAT_EQ(home->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(sound->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(gear->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(gear->getRotation(), 360.0f);
    EXPECT_EQ(taps(), 1);
}

// The first tap opens. One about 0.5 s later is dropped, and one about 0.7 s after the opening
// closes the overlay again.
TEST_F(Overlay, ASecondGearTapWithinTheGuardIsIgnoredThenCloses) {
    waitOutStartGuard();
    tapButton(gear);
    h->run(0.45f);  // about 0.5 s after the first tap
    tapButton(gear);
    EXPECT_EQ(taps(), 1);
    EXPECT_EQ(gear->getOpacity(), 254);

    h->run(0.2f);
    tapButton(gear);
    EXPECT_EQ(taps(), 2);
    EXPECT_EQ(gear->getOpacity(), 255);
    h->run(0.6f);
    expectAt(home, kGearX, kRowY);
    expectAt(sound, kGearX, kRowY);
    EXPECT_FLOAT_EQ(home->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(sound->getScale(), 0.0f);
}

TEST_F(Overlay, FoldedButtonsCannotBeHit) {
    waitOutStartGuard();
    // Where home and sound would be if they were open.
    tapAt(Vec2(static_cast<float>(kGearX + 1.15 * kGearWidth), kRowY));
    tapAt(Vec2(static_cast<float>(kGearX + 2.3 * kGearWidth), kRowY));
    EXPECT_EQ(taps(), 0);
    EXPECT_TRUE(isBG_Sound);
    // On the shared point only the gear answers.
    tapAt(Vec2(kGearX, kRowY));
    // The gear opened, the music flag did not change and input is not locked, so neither sound nor
    // home took the same tap.
    EXPECT_EQ(gear->getOpacity(), 254);
    EXPECT_TRUE(isBG_Sound);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(Overlay, SoundSwitchesOnlyTheMusic) {
    Audio* audio = Audio::getInstance();
    audio->playBackgroundMusic("BackgroundMusic.mp3");
    audio->setBackgroundMusicVolume(0.2f);
    // A looping effect that must survive the switch, proving that the button leaves the effects
    // alone.
    unsigned loop = audio->playEffect("main panel tap.mp3", true);
    openAndSettle();

    tapButton(sound);
    EXPECT_FALSE(isBG_Sound);
    EXPECT_FLOAT_EQ(BG_Music_Vol, 0.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    // The sprite stays the same and only its image changes, so the pointer from enterLevel remains
    // usable for the second tap.
    EXPECT_EQ(sound->getResourceName(), "SettingItem4.png");
    EXPECT_TRUE(audio->isEffectActive(loop));
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    // Not a stored setting.
    EXPECT_FALSE(UserDefault::getInstance()->isKeyExist("isBG_Sound"));

    // Waits out the guard of the previous tap, without which the second one would be ignored.
    h->run(0.7f);
    tapButton(sound);
    EXPECT_TRUE(isBG_Sound);
    EXPECT_FLOAT_EQ(BG_Music_Vol, 0.2f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.2f);
    EXPECT_EQ(sound->getResourceName(), "SettingItem3.png");
}

TEST_F(Overlay, IgnoresTapsWhileTheLoadingScreenIsUp) {
    waitOutStartGuard();
    isLoading = true;
    tapButton(gear);
    EXPECT_EQ(taps(), 0);
    EXPECT_EQ(gear->getOpacity(), 255);
}

TEST_F(Overlay, HomeLocksInputStopsTheLevelAndLeavesThroughTheLoadingScreen) {
    Audio* audio = Audio::getInstance();
    unsigned loop = audio->playEffect("main panel tap.mp3", true);
    int levelTicks = 0;
    // An interval of 0 ticks on every frame, so a level that was not stopped would show in the
    // count right away.
    level->schedule([&](float) { ++levelTicks; }, 0, "tick");
    level->scheduleUpdate();
    // The actions last 10 s, far beyond the test's few seconds, so finding none after the tap
    // means they were stopped and did not just finish.
    level->runAction(MoveBy::create(10, Vec2(100, 0)));
    level->prop->runAction(MoveBy::create(10, Vec2(100, 0)));
    level->propChild->runAction(RotateBy::create(10, 720));
    openAndSettle();
    const int beganBefore = level->touchesBegan;

    // Only the press is sent at first: the lock and the stopping have to happen on touch down,
    // without waiting for the release.
    h->touchDown(panel, home->getPosition());
    EXPECT_EQ(taps(), 2);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(level->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(level->prop->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(level->propChild->getNumberOfRunningActions(), 0u);
    // The tap's own feedback still plays on the overlay.
    EXPECT_GT(home->getNumberOfRunningActions(), 0u);
    const int ticks = levelTicks;
    h->touchUp(panel, home->getPosition());

    // Locked: nothing reaches the level before the loading screen.
    h->tap(panel, gear->getPosition());
    h->run(0.25f);
    EXPECT_EQ(levelTicks, ticks);
    // The one extra touch is the home tap itself, which the overlay does not swallow. The gear tap
    // sent while locked must not arrive.
    EXPECT_EQ(level->touchesBegan, beganBefore + 1);
    EXPECT_FALSE(onLoadingScreen());
    // Loops go on playing until the scene changes, and are silent once the loading screen is up.
    EXPECT_TRUE(audio->isEffectActive(loop));

    h->run(0.1f);
    EXPECT_TRUE(onLoadingScreen());
    EXPECT_FALSE(audio->isEffectActive(loop));
    EXPECT_TRUE(isLoading);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(Overlay, HomeWinsOverAChainOnALevelChild) {
    bool chainWon = false;
    openAndSettle();
    // A step's chain that would end the level inside home's 0.4 s, and a timer of a nested
    // node that would start a looping sound.
    level->prop->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] {
                                                chainWon = true;
                                                Director::getInstance()->replaceScene(sceneWith(Layer::create()));
                                            })));
    level->propChild->scheduleOnce([](float) { Audio::getInstance()->playEffect("main panel tap.mp3", true); }, 0.3f,
                                   "pour");
    tapButton(home);
    h->run(0.5f);
    EXPECT_TRUE(onLoadingScreen());
    EXPECT_FALSE(chainWon);
    // The timer at 0.3 s falls inside home's 0.4 s too, and sits on a grandchild of the level. Had
    // it fired, the sound would have been counted and left looping.
    EXPECT_EQ(h->plays("main panel tap.mp3"), 0);
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());
}

// What the level's own listener starts on the home tap, which it sees after the overlay did:
// on a node it already had or on a new one, a callback due at once or a little later, or a
// timer due at once. Each would end the level and leave a looping sound behind.
struct SameTapCase {
    const char* name;
    float delay;  // < 0: a timer instead of an action
    bool onNewNode;
};

class OverlaySameTap : public Overlay, public testing::WithParamInterface<SameTapCase> {};

TEST_P(OverlaySameTap, HomeWinsOverWhatTheLevelStartsOnTheSameTap) {
    const SameTapCase& c = GetParam();
    bool chainWon = false;
    openAndSettle();
    // Set only after the overlay has opened, so the gear tap does not trigger it. It runs once the
    // overlay has already handled the home tap, so stopping everything during that handling alone
    // would not be enough.
    level->onBegan = [&] {
        auto endLevel = [&chainWon] {
            chainWon = true;
            Audio::getInstance()->playEffect("main panel tap.mp3", true);
            Director::getInstance()->replaceScene(sceneWith(Layer::create()));
        };
        Node* target = level->prop;
        if (c.onNewNode) {
            target = Sprite::create();
            level->addChild(target);
        }
        if (c.delay < 0) {
            // Copies endLevel, because that local is gone by the time the timer fires; chainWon
            // can be held by reference, as it lives until the test ends.
            target->scheduleOnce([endLevel](float) { endLevel(); }, 0, "pour");
        } else if (c.delay == 0) {
            target->runAction(CallFunc::create(endLevel));
        } else {
            target->runAction(Sequence::create(DelayTime::create(c.delay), CallFunc::create(endLevel)));
        }
    };
    tapButton(home);
    h->run(0.5f);
    EXPECT_FALSE(chainWon);
    EXPECT_TRUE(onLoadingScreen());
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());
}

// The case names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Overlay, OverlaySameTap,
                         testing::Values(SameTapCase{"CallbackAtOnce", 0, false},
                                         SameTapCase{"CallbackLater", 0.1f, false},
                                         SameTapCase{"CallbackAtOnceOnANewNode", 0, true},
                                         SameTapCase{"TimerAtOnce", -1, false}),
                         [](const testing::TestParamInfo<SameTapCase>& info) { return info.param.name; });

// Entering by push leaves the fixture's first level underneath. Going home has to remove both, so
// the count drops from 2 to 1.
TEST_F(Overlay, HomeFromAPushedSceneLeavesNothingBehind) {
    enterLevel(/*push=*/true);
    ASSERT_EQ(Director::getInstance()->getSceneCount(), 2u);
    openAndSettle();
    tapButton(home);
    h->run(0.5f);
    EXPECT_TRUE(onLoadingScreen());
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
}

TEST_F(Overlay, LevelEndOpensAndPulsesHome) {
    h->run(0.2f);
    // Called 0.2 s after entering: the start guard holds back taps only, not a call from the
    // level.
    panel->OpenSettingPanel();
    panel->HighLightButton();
    EXPECT_EQ(gear->getOpacity(), 254);
    // The pulse's scale wins over the opening's.
    h->run(0.5f);
    // The pulse swings between 1.0 and 0.9 once a second, so samples taken 0.5 s apart alternate
    // between the two.
    EXPECT_NEAR(home->getScale(), 0.9f, 0.01f);
    expectAt(home, static_cast<float>(kGearX + 1.15 * kGearWidth), kRowY);
    h->run(0.5f);
    EXPECT_NEAR(home->getScale(), 1.0f, 0.01f);
    h->run(0.5f);
    EXPECT_NEAR(home->getScale(), 0.9f, 0.01f);

    // The gear closes it, and closing ends the pulse.
    h->run(0.4f);
    // More than 2 s have passed since the level was entered, so the start guard no longer blocks
    // the gear.
    tapButton(gear);
    EXPECT_EQ(gear->getOpacity(), 255);
    h->run(1.6f);
    EXPECT_EQ(home->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(home->getScale(), 0.0f);
    expectAt(home, kGearX, kRowY);
}

TEST_F(Overlay, LevelEndOnAnOpenOverlayOnlyStartsThePulse) {
    openAndSettle();
    const Vec2 homeAt = home->getPosition();
    const Vec2 soundAt = sound->getPosition();
    panel->OpenSettingPanel();
    panel->HighLightButton();
    h->run(0.5f);
    EXPECT_EQ(home->getPosition(), homeAt);
    EXPECT_EQ(sound->getPosition(), soundAt);
    EXPECT_NEAR(home->getScale(), 0.9f, 0.01f);
    // A single action is the pulse. A second one would mean that the call had begun unfolding an
    // overlay that was already open.
    EXPECT_EQ(home->getNumberOfRunningActions(), 1u);
}

TEST_F(Overlay, HiddenButtonsStillAnswerTaps) {
    waitOutStartGuard();
    panel->HideSettingPanel();
    EXPECT_FALSE(gear->isVisible());
    EXPECT_FALSE(home->isVisible());
    EXPECT_FALSE(sound->isVisible());
    // Hiding changes only what is drawn, so the unseen gear still opens the overlay.
    tapButton(gear);
    EXPECT_EQ(gear->getOpacity(), 254);
    panel->ShowSettingPanel();
    EXPECT_TRUE(gear->isVisible());
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(sound->isVisible());
}
