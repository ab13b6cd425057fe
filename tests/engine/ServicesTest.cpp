// The small shared services: the seedable random engine, the injectable wall clock, the two
// logs, and the fresh state every harness starts from.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

// Takes one number after another from the shared engine, so two equal lists show that both runs
// began from the same engine state. A count of zero gives an empty list and takes no draw.
std::vector<int> draws(int count, int low, int high) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(Random::uniformInt(low, high));
    return out;
}

TEST(Random, ASeedRepeatsItsDrawsAndBothEndsAreReached) {
    Random::seed(42);
    // With 300 draws from three values, a value missing from the set built below points at the
    // range and not at bad luck.
    const std::vector<int> first = draws(300, 1, 3);
    Random::seed(42);
    EXPECT_EQ(draws(300, 1, 3), first);
    Random::seed(43);
    EXPECT_NE(draws(300, 1, 3), first);

    const std::set<int> seen(first.begin(), first.end());
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "the range is inclusive at both ends";
    // Nothing to choose from: the low end, and no draw taken from the shared engine.
    Random::seed(7);
    // This is a copy of the whole engine, not a reference. The comparison at the end therefore
    // notices even a single number taken by the two calls between.
    std::mt19937 before = Random::engine();
    EXPECT_EQ(Random::uniformInt(5, 5), 5);
    // A reversed range counts as having nothing to choose from: the result is the first argument,
    // 5, and not 2.
    EXPECT_EQ(Random::uniformInt(5, 2), 5);
    EXPECT_EQ(Random::engine(), before);
}

TEST(Random, TheHarnessSeedDecidesTheGamesDraws) {
    std::vector<int> expected;
    {
        // The block ends the harness's life before the engine is seeded by hand below. If the
        // harness took a draw after seeding, its list would be shifted against the second one and
        // the test would fail.
        harness::Options options;
        options.seed = 99;
        harness::Harness h(options);
        expected = draws(20, 0, 1000);
    }
    Random::seed(99);
    EXPECT_EQ(draws(20, 0, 1000), expected);
}

TEST(Clock, TheSourceIsInjectedAndTheSystemClockComesBack) {
    harness::Options options;
    options.clock = 1'234'567'890;
    harness::Harness h(options);
    EXPECT_EQ(Clock::now(), 1'234'567'890);
    h.advanceClock(90);
    EXPECT_EQ(Clock::now(), 1'234'567'980);
    h.run(5);  // game time alone does not move this wall clock
    EXPECT_EQ(Clock::now(), 1'234'567'980);

    // A null source hands the clock back to the system while the harness is still alive. The two
    // clocks are read one after the other in whole seconds, so five seconds of slack covers a slow
    // machine.
    Clock::setSource(nullptr);
    const auto system = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    EXPECT_NEAR(double(Clock::now()), double(system), 5.0);
}

TEST(Log, BothLogsReachStderrAndTheHarness) {
    harness::Harness h;
    setLogToStderr(true);
    testing::internal::CaptureStderr();
    log("tapped %d times", 3);
    androidLog(LOG_DEBUG, "main", "level %s", "one");
    androidLog(LOG_ERROR, "ads", "no fill");
    // Neither argument is usual: 42 has no priority letter and the tag is null. The line must
    // still come out, with "?" for the letter and nothing for the tag.
    androidLog(42, nullptr, "odd priority");
    const std::string err = testing::internal::GetCapturedStderr();
    setLogToStderr(false);

    EXPECT_NE(err.find("engine: tapped 3 times\n"), std::string::npos) << err;
    EXPECT_NE(err.find("D/main: level one\n"), std::string::npos) << err;
    EXPECT_NE(err.find("E/ads: no fill\n"), std::string::npos) << err;
    EXPECT_NE(err.find("?/: odd priority\n"), std::string::npos) << err;
    EXPECT_TRUE(h.saw("enginelog", "tapped 3 times"));
    // Observers get the tag and the text with a space between, without the priority letter that
    // stderr shows.
    EXPECT_TRUE(h.saw("log", "main level one"));
    EXPECT_TRUE(h.saw("log", "ads no fill"));

    // Silenced for quiet test output, the harness still sees every line.
    testing::internal::CaptureStderr();
    androidLog(LOG_INFO, "main", "quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(h.saw("log", "main quiet"));
}

TEST(HarnessBoot, EveryHarnessStartsFromAFreshFolderStoreAndEngine) {
    std::string firstFolder;
    {
        // The first harness leaves something behind in each place that is checked later: a file, a
        // stored value, a scene, a played sound and a queued touch.
        harness::Harness h;
        h.useWindowAsDesign();
        firstFolder = h.writablePath();
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), firstFolder);
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("saved", firstFolder + "note.txt"));
        EXPECT_EQ(h.writtenFiles(), std::vector<std::string>{"note.txt"});
        EXPECT_TRUE(h.fileExists("note.txt"));
        h.store()->setIntegerForKey("AdCounter", 5);
        // Flushing puts the 5 on disk, so a second harness that reused the folder would find it.
        ASSERT_TRUE(h.store()->flush());
        runNewScene();
        Audio::getInstance()->playEffect("common tap.mp3");
        Director::getInstance()->getEventDispatcher()->queueTouch(TouchPhase::Began, {1, 1});
    }
    EXPECT_FALSE(fs::exists(firstFolder)) << "the folder is removed unless kept";

    harness::Options options;
    options.keepFiles = true;
    std::string kept;
    {
        harness::Harness h(options);
        kept = h.writablePath();
        EXPECT_NE(kept, firstFolder);
        EXPECT_TRUE(h.writtenFiles().empty());
        EXPECT_FALSE(h.store()->isKeyExist("AdCounter"));
        EXPECT_EQ(h.scene(), nullptr);
        EXPECT_TRUE(h.audio().empty());
        EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->hasQueued());
        EXPECT_EQ(Audio::getInstance()->playEffect("common tap.mp3"), 1u) << "ids start again at 1";
        h.store()->setIntegerForKey("AdCounter", 6);
        ASSERT_TRUE(h.store()->flush());
    }
    EXPECT_TRUE(fs::exists(fs::path(kept) / "UserDefault.xml")) << "keepFiles leaves the folder for a person";
    // With an error code, a failed clean-up does not throw and so cannot fail the test.
    std::error_code ec;
    fs::remove_all(kept, ec);
}

}  // namespace
