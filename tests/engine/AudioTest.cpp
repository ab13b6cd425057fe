/*
 * Checks the game-facing behaviour of the `Audio` singleton from two sides: the calls that reach a
 * recording backend, and the texts that observers receive. The fixture points the resource root at
 * a temporary folder of dummy sound files, resets the singleton and collects observations in
 * `trace_`. A test then drives `Audio` and compares its state, its own call record, the backend's
 * `seen` list or the trace with exact expected values. Because the singleton, the resource root
 * and the log settings outlive a single test, setup and teardown must both put them back.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using engine::Audio;
using engine::AudioCall;

// Records what reached it, one line per call.
class FakeBackend : public engine::AudioBackend {
public:
    // Kept in call order, so comparing the whole vector checks the sequence and also that nothing
    // extra arrived.
    std::vector<std::string> seen;

    // The three floats are left out of the record, so a test that compares `seen` cannot notice a
    // wrong value in them. Only the file name is kept, because the folder in front of it differs
    // per process and test.
    void playEffect(unsigned id, const std::string& fullPath, bool loop, float, float, float) override {
        seen.push_back("play " + std::to_string(id) + " " + fs::path(fullPath).filename().string() +
                       (loop ? " loop" : ""));
    }
    void stopEffect(unsigned id) override { seen.push_back("stop " + std::to_string(id)); }
    void pauseEffect(unsigned id) override { seen.push_back("pause " + std::to_string(id)); }
    void resumeEffect(unsigned id) override { seen.push_back("resume " + std::to_string(id)); }
    void pauseAll() override { seen.push_back("pauseall"); }
    void resumeAll() override { seen.push_back("resumeall"); }
    void stopAll() override { seen.push_back("stopall"); }
    // `std::to_string` prints a float with six decimals, so 0.25 is recorded as "effects
    // 0.250000". The observer texts use a shorter form such as "0.2", so expected strings can't be
    // copied from one kind of check to the other.
    void setEffectsVolume(float v) override { seen.push_back("effects " + std::to_string(v)); }
    void playMusic(const std::string& fullPath, bool loop) override {
        seen.push_back("music " + fs::path(fullPath).filename().string() + (loop ? " loop" : ""));
    }
    void stopMusic() override { seen.push_back("music stop"); }
    void pauseMusic() override { seen.push_back("music pause"); }
    void resumeMusic() override { seen.push_back("music resume"); }
    // Shares the "music " prefix with `playMusic`; what follows tells them apart, as in "music
    // 0.500000" against "music BackgroundMusic.mp3 loop".
    void setMusicVolume(float v) override { seen.push_back("music " + std::to_string(v)); }
    void update() override { seen.push_back("update"); }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before it is replaced below, so that `TearDown` can hand the earlier root back to
        // whatever runs next in this process.
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        // The process id and the test name together keep test processes that run at the same time
        // out of each other's folders.
        root_ = fs::temp_directory_path() /
                ("audio-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run may have left a folder under the same name if its process id comes round
        // again, so the test starts from an empty one.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // These files only have to exist: the fake backend never opens them, so one byte each is
        // enough. A test that plays another existing sound must add its name here, or the play
        // counts as missing.
        for (const char* name : {"main panel tap.mp3", "pour_milk.mp3", "machine.mp3", "BackgroundMusic.mp3",
                                 "other music.mp3"})
            std::ofstream(root_ / name) << "x";
        engine::FileUtils::getInstance()->setResourceRoot(root_.string());
        engine::setLogToStderr(false);
        // A missing file is reported once, so names remembered from an earlier test would suppress
        // the report that the missing-file test counts.
        engine::resetMissingResources();
        // The backend goes before the reset, because `reset` sends stop and volume calls to an
        // installed backend.
        audio()->setBackend(nullptr);
        audio()->reset();
        // Registered after the reset, so `trace_` starts with the test's own actions. Observations
        // of other kinds are dropped, which keeps exact comparisons of the trace independent of
        // unrelated engine messages.
        observer_ = engine::addObserver([this](const engine::Observation& o) {
            if (o.kind == "sound" || o.kind == "music" || o.kind == "volume" || o.kind == "missing")
                trace_.push_back(o.kind + ": " + o.text);
        });
    }
    void TearDown() override {
        // The callback captures `this`, so it must be gone before the fixture is destroyed.
        // Removing it first also keeps the cleanup below out of the trace.
        engine::removeObserver(observer_);
        audio()->setBackend(nullptr);
        audio()->reset();
        engine::resetMissingResources();
        engine::setLogToStderr(true);
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
        fs::remove_all(root_);
    }

    static Audio* audio() { return Audio::getInstance(); }
    // Ownership moves to `Audio`, so the raw pointer is taken before the move and must not be used
    // once another backend, or null, is installed. Installing sends the current volumes at once;
    // clearing `seen` hides them, so tests start with an empty record.
    FakeBackend* installBackend() {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend* raw = backend.get();
        audio()->setBackend(std::move(backend));
        raw->seen.clear();
        return raw;
    }

    // Filtered observations as "kind: text", for example "sound: stop 2", in the order they were
    // emitted.
    std::vector<std::string> trace_;

private:
    std::string savedRoot_;
    fs::path root_;
    engine::ObserverId observer_ = 0;
};

// Neither stopping effects nor clearing the call record may rewind the id counter, otherwise an
// old id held by the game could suddenly control a new sound. Only `reset` starts again at 1.
TEST_F(AudioTest, IdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(audio()->playEffect("main panel tap.mp3"), 1u);
    EXPECT_EQ(audio()->playEffect("pour_milk.mp3", true), 2u);
    audio()->stopEffect(2);
    EXPECT_EQ(audio()->playEffect("pour_milk.mp3", true), 3u);
    audio()->stopAllEffects();
    audio()->clearCalls();
    EXPECT_EQ(audio()->playEffect("machine.mp3", true), 4u);
    EXPECT_FALSE(audio()->isEffectActive(2));
    EXPECT_FALSE(audio()->isEffectActive(3));
    EXPECT_TRUE(audio()->isEffectActive(4));

    audio()->reset();
    EXPECT_EQ(audio()->playEffect("main panel tap.mp3"), 1u);
}

// Three kinds of dead id are tried: 0, which is never handed out, 1, which was stopped, and 102,
// which has not been issued yet. The live loop has id 2 and must stay untouched.
TEST_F(AudioTest, StaleOrUnknownIdsChangeNothingAndNeverReachTheBackend) {
    FakeBackend* backend = installBackend();
    unsigned stale = audio()->playEffect("machine.mp3", true);
    audio()->stopEffect(stale);
    unsigned loop = audio()->playEffect("pour_milk.mp3", true);
    // Drops the play, stop and play recorded during preparation, so anything found later came from
    // a dead id.
    backend->seen.clear();

    for (unsigned id : {0u, stale, loop + 100}) {
        SCOPED_TRACE(id);
        audio()->stopEffect(id);
        audio()->pauseEffect(id);
        audio()->resumeEffect(id);
        audio()->stopEffect(id);
    }
    EXPECT_TRUE(backend->seen.empty());
    EXPECT_EQ(audio()->activeLoops(), std::vector<unsigned>{loop});
    EXPECT_FALSE(audio()->isEffectPaused(loop));
    // The game's calls are still on record, as it made them.
    EXPECT_EQ(audio()->calls().back().kind, AudioCall::Kind::StopEffect);
    // The last pass of the loop used `loop + 100` and ended with a stop, so that is the newest
    // entry in the record even though the call had no effect.
    EXPECT_EQ(audio()->calls().back().id, loop + 100);
}

// Pins the wording letter by letter, including the quotes around file names, loop as 0 or 1, and
// volumes without trailing zeros. The "all" calls yield one line each, not one per effect. No
// backend is installed, so the texts must not depend on one.
TEST_F(AudioTest, ObserversSeeExactTexts) {
    unsigned tap = audio()->playEffect("main panel tap.mp3");
    unsigned loop = audio()->playEffect("pour_milk.mp3", true);
    audio()->stopEffect(loop);
    audio()->pauseAllEffects();
    audio()->resumeAllEffects();
    audio()->stopAllEffects();
    audio()->playBackgroundMusic("BackgroundMusic.mp3");
    audio()->setBackgroundMusicVolume(0.2f);
    audio()->setBackgroundMusicVolume(0.001f);
    audio()->setEffectsVolume(0.5f);
    audio()->setEffectsVolume(1.0f);
    audio()->stopBackgroundMusic();
    EXPECT_EQ(tap, 1u);

    const std::vector<std::string> expected = {
        "sound: play 1 \"main panel tap.mp3\" loop=0",
        "sound: play 2 \"pour_milk.mp3\" loop=1",
        "sound: stop 2",
        "sound: pauseall",
        "sound: resumeall",
        "sound: stopall",
        "music: play \"BackgroundMusic.mp3\"",
        "volume: music 0.2",
        "volume: music 0.001",
        "volume: effects 0.5",
        "volume: effects 1",
        "music: stop",
    };
    EXPECT_EQ(trace_, expected);
}

// Clamping must happen before the value is stored, recorded or reported, so all of these agree.
// For example, 1.5 becomes 1 everywhere and the trace says "volume: effects 1". NaN needs its own
// care because comparisons with it are false; it has to end up as 0.
TEST_F(AudioTest, VolumesAreClampedInStateLogAndTrace) {
    struct Case {
        float in;
        float out;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, 0.0f, "0"},   {0.2f, 0.2f, "0.2"}, {1.0f, 1.0f, "1"},        {1.5f, 1.0f, "1"},
        {-0.3f, 0.0f, "0"},  {1e30f, 1.0f, "1"},  {std::nanf(""), 0.0f, "0"}, {-INFINITY, 0.0f, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        trace_.clear();
        audio()->clearCalls();
        audio()->setEffectsVolume(c.in);
        audio()->setBackgroundMusicVolume(c.in);
        // Exact float comparison is fine here: values in range pass through unchanged, and the
        // others become exactly 0 or 1.
        EXPECT_EQ(audio()->getEffectsVolume(), c.out);
        EXPECT_EQ(audio()->getBackgroundMusicVolume(), c.out);
        // An assertion that ends the test, because the lines below index the first two entries.
        ASSERT_EQ(audio()->calls().size(), 2u);
        EXPECT_EQ(audio()->calls()[0].kind, AudioCall::Kind::EffectsVolume);
        EXPECT_EQ(audio()->calls()[0].value, c.out);
        EXPECT_EQ(audio()->calls()[1].kind, AudioCall::Kind::MusicVolume);
        EXPECT_EQ(audio()->calls()[1].value, c.out);
        EXPECT_EQ(trace_, (std::vector<std::string>{std::string("volume: effects ") + c.text,
                                                    std::string("volume: music ") + c.text}));
    }
}

// Installs the backend by hand, since `installBackend` would clear the very volume calls checked
// here. Volumes set earlier, with no backend present, must be handed over on install, effects
// first and then music.
TEST_F(AudioTest, VolumeReachesTheBackendWhilePlayingAndOnInstall) {
    audio()->setEffectsVolume(0.25f);
    audio()->setBackgroundMusicVolume(0.5f);
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* raw = backend.get();
    audio()->setBackend(std::move(backend));
    EXPECT_EQ(raw->seen, (std::vector<std::string>{"effects 0.250000", "music 0.500000"}));

    raw->seen.clear();
    unsigned loop = audio()->playEffect("pour_milk.mp3", true);
    audio()->setEffectsVolume(0.0f);
    EXPECT_EQ(raw->seen, (std::vector<std::string>{"play " + std::to_string(loop) + " pour_milk.mp3 loop",
                                                   "effects 0.000000"}));
    EXPECT_TRUE(audio()->isEffectActive(loop)) << "muting does not stop effects";
}

// Pausing everything is passed on as a single "pauseall", yet each effect's own paused flag must
// follow, for one-shots as well as loops.
TEST_F(AudioTest, PauseAllAndResumeAllCoverEveryActiveEffect) {
    FakeBackend* backend = installBackend();
    unsigned tap = audio()->playEffect("main panel tap.mp3");
    unsigned loop = audio()->playEffect("pour_milk.mp3", true);
    audio()->pauseAllEffects();
    EXPECT_TRUE(audio()->isEffectPaused(tap));
    EXPECT_TRUE(audio()->isEffectPaused(loop));
    EXPECT_EQ(audio()->activeLoops(), std::vector<unsigned>{loop}) << "a paused loop is still running";

    // Something played while paused plays at once; pauseall is no sticky mode.
    unsigned later = audio()->playEffect("machine.mp3", true);
    EXPECT_FALSE(audio()->isEffectPaused(later));

    audio()->resumeAllEffects();
    // `later` was never paused, so this also shows that resuming everything does no harm to an
    // effect that is already playing.
    for (unsigned id : {tap, loop, later}) EXPECT_FALSE(audio()->isEffectPaused(id)) << id;

    audio()->pauseEffect(loop);
    EXPECT_TRUE(audio()->isEffectPaused(loop));
    EXPECT_FALSE(audio()->isEffectPaused(later));
    audio()->resumeEffect(loop);
    EXPECT_FALSE(audio()->isEffectPaused(loop));

    const std::string l = std::to_string(loop);
    const std::vector<std::string> expected = {
        "play 1 main panel tap.mp3", "play 2 pour_milk.mp3 loop", "pauseall", "play 3 machine.mp3 loop",
        "resumeall", "pause " + l, "resume " + l};
    EXPECT_EQ(backend->seen, expected);
}

// `activeLoops` lists ids in the order they were started and leaves one-shots out, while
// `countPlays` counts every play of a file in the call record, finished or not.
TEST_F(AudioTest, ActiveLoopsAndPlayCounts) {
    audio()->playEffect("main panel tap.mp3");
    unsigned milk = audio()->playEffect("pour_milk.mp3", true);
    unsigned machine = audio()->playEffect("machine.mp3", true);
    audio()->playEffect("main panel tap.mp3");
    EXPECT_EQ(audio()->activeLoops(), (std::vector<unsigned>{milk, machine}));
    EXPECT_EQ(audio()->countPlays("main panel tap.mp3"), 2);
    EXPECT_EQ(audio()->countPlays("pour_milk.mp3"), 1);
    EXPECT_EQ(audio()->countPlays("nothing.mp3"), 0);

    audio()->stopEffect(milk);
    EXPECT_EQ(audio()->activeLoops(), std::vector<unsigned>{machine});
    audio()->stopAllEffects();
    EXPECT_TRUE(audio()->activeLoops().empty());

    // Index 1 is the second play, the milk loop. This is a reference into the record, so it must
    // not be read after `clearCalls` below.
    const AudioCall& play = audio()->calls()[1];
    EXPECT_EQ(play.kind, AudioCall::Kind::PlayEffect);
    EXPECT_EQ(play.id, milk);
    EXPECT_EQ(play.file, "pour_milk.mp3");
    EXPECT_TRUE(play.loop);
    // The play gave no pitch, pan or volume, so these three are the defaults: 1, 0 and 1.
    EXPECT_EQ(play.pitch, 1.0f);
    EXPECT_EQ(play.pan, 0.0f);
    EXPECT_EQ(play.value, 1.0f);

    audio()->clearCalls();
    EXPECT_EQ(audio()->countPlays("main panel tap.mp3"), 0);
}

// Ids and active loops must not depend on whether a file exists, otherwise game logic would run
// differently with incomplete resources. The backend, however, hears neither the plays nor the
// stop of a missing sound.
TEST_F(AudioTest, MissingFileIsReportedOnceAndStillGetsAnId) {
    FakeBackend* backend = installBackend();
    unsigned first = audio()->playEffect("no such.mp3", true);
    unsigned second = audio()->playEffect("no such.mp3");
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(audio()->activeLoops(), std::vector<unsigned>{first}) << "the game's view is the same, heard or not";
    audio()->stopEffect(first);
    EXPECT_TRUE(backend->seen.empty()) << "nothing to play, nothing to stop";
    // Two plays of the same missing file give just one report.
    EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "missing: no such.mp3"), 1);
}

// Starting a second track replaces the first, which the backend sees as a "music stop" before the
// new play. The later pair of stops adds only one more, because the second finds nothing to stop.
// Likewise the resume before any track was started leaves no entry.
TEST_F(AudioTest, OneMusicTrackPlaysPausesAndStops) {
    FakeBackend* backend = installBackend();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();  // nothing to resume
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    audio()->playBackgroundMusic("BackgroundMusic.mp3");
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "BackgroundMusic.mp3");
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio()->isBackgroundMusicPaused());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    audio()->playBackgroundMusic("other music.mp3", false);
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "other music.mp3");
    audio()->stopBackgroundMusic();
    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "");

    const std::vector<std::string> expected = {
        "music BackgroundMusic.mp3 loop", "music pause", "music resume", "music stop",
        "music other music.mp3",          "music stop"};
    EXPECT_EQ(backend->seen, expected);
    // Music plays are counted by the same function as effects.
    EXPECT_EQ(audio()->countPlays("BackgroundMusic.mp3"), 1);
}

// Volume 0 mutes the track but must not be taken for a stop, so raising the volume later can make
// it audible again.
TEST_F(AudioTest, MusicVolumeDoesNotStopTheMusic) {
    audio()->playBackgroundMusic("BackgroundMusic.mp3");
    audio()->setBackgroundMusicVolume(0.0f);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
}

// Besides clearing its own state, `reset` has to silence the installed backend and bring it back
// to full volume, in the order listed below. Without that, the backend would keep playing sounds
// whose ids `Audio` has forgotten.
TEST_F(AudioTest, ResetForgetsEverything) {
    FakeBackend* backend = installBackend();
    audio()->playEffect("pour_milk.mp3", true);
    audio()->playBackgroundMusic("BackgroundMusic.mp3");
    audio()->setEffectsVolume(0.1f);
    audio()->setBackgroundMusicVolume(0.1f);
    backend->seen.clear();

    audio()->reset();
    EXPECT_TRUE(audio()->calls().empty());
    EXPECT_TRUE(audio()->activeLoops().empty());
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio()->getBackend(), backend) << "the backend stays, silenced";
    EXPECT_EQ(backend->seen, (std::vector<std::string>{"stopall", "music stop", "effects 1.000000",
                                                       "music 1.000000"}));
    EXPECT_EQ(audio()->playEffect("main panel tap.mp3"), 1u);
}

// A finish report ends a one-shot, but for a loop or an unknown id such as 999 it is ignored, so a
// loop stays active until it is stopped. Music follows the same rule: the looping track survives
// `musicFinished`, the one started with `false` does not.
TEST_F(AudioTest, BackendReportsEndOfOneShotsButNotOfLoops) {
    FakeBackend* backend = installBackend();
    unsigned tap = audio()->playEffect("main panel tap.mp3");
    unsigned loop = audio()->playEffect("pour_milk.mp3", true);
    audio()->effectFinished(tap);
    audio()->effectFinished(loop);
    audio()->effectFinished(999);
    EXPECT_FALSE(audio()->isEffectActive(tap));
    EXPECT_TRUE(audio()->isEffectActive(loop));

    backend->seen.clear();
    audio()->stopEffect(tap);
    EXPECT_TRUE(backend->seen.empty()) << "a finished id is stale";

    audio()->playBackgroundMusic("BackgroundMusic.mp3");
    audio()->musicFinished();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying()) << "a looping track has no end";
    audio()->playBackgroundMusic("other music.mp3", false);
    audio()->musicFinished();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    audio()->update();
    // Only the last entry is compared, because the music calls above have been recorded since the
    // clear.
    EXPECT_EQ(backend->seen.back(), "update");
}

// A backend installed late gets the volumes, then the current track, then its pause, so it ends up
// in the same state as `Audio`. The pause has to follow the play or the track would be heard. The
// running milk loop is not replayed.
TEST_F(AudioTest, InstalledBackendPicksUpTheRunningMusic) {
    audio()->playBackgroundMusic("BackgroundMusic.mp3");
    audio()->pauseBackgroundMusic();
    audio()->playEffect("pour_milk.mp3", true);
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* raw = backend.get();
    audio()->setBackend(std::move(backend));
    EXPECT_EQ(raw->seen, (std::vector<std::string>{"effects 1.000000", "music 1.000000",
                                                   "music BackgroundMusic.mp3 loop", "music pause"}));
    raw->seen.clear();
    // The stop is passed on even though this backend never received a play for the loop.
    audio()->stopAllEffects();
    EXPECT_EQ(raw->seen, std::vector<std::string>{"stopall"});
}

}  // namespace
