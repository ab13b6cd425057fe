/*
 * Tests how ad placements get their settings: built-in defaults first, then a text in ini style
 * laid over them by parseAdsConfig or loadAdsConfig. Each test starts from AdsConfig::defaults(),
 * passes it in to be changed and reads the result through lookup. Problems are collected as
 * messages in `errors`, and the return value is false when there are some.
 */
#include "platform/AdsConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AdsConfig;
using platform::PlacementConfig;

TEST(AdsConfig, DefaultsCoverTheGamePlacements) {
    const AdsConfig c = AdsConfig::defaults();
    EXPECT_EQ(c.lookup("home").kind, PlacementConfig::Kind::Banner);
    EXPECT_GT(c.lookup("home").height, 0);
    EXPECT_EQ(c.lookup("gameover").kind, PlacementConfig::Kind::Interstitial);
    EXPECT_EQ(c.lookup("rewarded").kind, PlacementConfig::Kind::Rewarded);
    EXPECT_EQ(c.lookup("video").kind, PlacementConfig::Kind::Video);
    // "anything" is no named placement; lookup answers for it too, from the fallback entry.
    for (const char* name : {"home", "gameover", "rewarded", "video", "anything"})
        EXPECT_TRUE(c.lookup(name).fills) << name;
}

TEST(AdsConfig, FileSetsPlacementsAndTheFallback) {
    // Covers the syntax as well as the values: both comment signs, a blank line, and spaces around
    // keys and values. A # inside a value is kept as part of it.
    const std::string text =
        "# the stand-in's network\n"
        "[home]\n"
        "kind = banner\n"
        "  height=72  \n"
        "delay = 0.25\n"
        "\n"
        "; another comment\n"
        "[gameover]\n"
        "fill = no\n"
        "message = no fill # really\n"
        "reload = no\n"
        "autoclose = 4\n"
        "[default]\n"
        "kind = rewarded\n"
        "reward = 0\n";
    AdsConfig c = AdsConfig::defaults();
    std::vector<std::string> errors;
    ASSERT_TRUE(parseAdsConfig(text, "ads.ini", c, errors)) << (errors.empty() ? "" : errors[0]);
    const PlacementConfig& home = c.lookup("home");
    EXPECT_EQ(home.height, 72);
    EXPECT_FLOAT_EQ(home.delay, 0.25f);
    const PlacementConfig& over = c.lookup("gameover");
    EXPECT_FALSE(over.fills);
    EXPECT_EQ(over.message, "no fill # really");
    EXPECT_FALSE(over.reload);
    EXPECT_FLOAT_EQ(over.autoClose, 4.0f);
    EXPECT_EQ(over.kind, PlacementConfig::Kind::Interstitial) << "keys not named keep their value";
    // A name without its own section takes the values of [default].
    EXPECT_EQ(c.lookup("somewhere").kind, PlacementConfig::Kind::Rewarded);
    EXPECT_EQ(c.lookup("somewhere").reward, 0);
}

TEST(AdsConfig, BadLinesAreNamedAndSkipped) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The numbers cover both ends of the ranges as well as text. "nan" is worth its own case
    // because it compares false with any limit, so a plain range test can let it through.
    const Case cases[] = {
        {"delay = 1", "before any [placement]"},
        {"[home", "ends with ']'"},
        {"[ ]", "needs a placement name"},
        {"[p]\nfill", "expected key = value"},
        {"[p]\ncolour = red", "unknown key \"colour\""},
        {"[p]\nkind = popup", "kind must be"},
        {"[p]\nfill = maybe", "fill must be yes or no"},
        {"[p]\ndelay = -1", "delay must be"},
        {"[p]\ndelay = soon", "delay must be"},
        {"[p]\ndelay = nan", "delay must be"},
        {"[p]\ndelay = 1e9", "delay must be"},
        {"[p]\nheight = 12.5", "height must be"},
        {"[p]\nheight = 99999", "height must be"},
        {"[p]\nreward = -3", "reward must be"},
        {"[p]\nautoclose = x", "autoclose must be"},
    };
    for (const Case& c : cases) {
        AdsConfig config = AdsConfig::defaults();
        // A copy, taken before parsing, so that it cannot change along with `config`.
        const PlacementConfig before = config.lookup("p");
        std::vector<std::string> errors;
        EXPECT_FALSE(parseAdsConfig(c.line, "my.ini", config, errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        const std::string lineNo = std::string(c.line).find('\n') == std::string::npos ? "my.ini:1: " : "my.ini:2: ";
        EXPECT_EQ(errors[0].rfind(lineNo, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        EXPECT_EQ(config.lookup("p").delay, before.delay) << "a bad value must not be half applied: " << c.line;
    }
}

// Parsing goes on after the broken header, but its keys belong to no section. If [home] stayed
// open, height would end up as 9.
TEST(AdsConfig, KeysUnderABadHeaderAreNotAppliedElsewhere) {
    AdsConfig c = AdsConfig::defaults();
    std::vector<std::string> errors;
    EXPECT_FALSE(parseAdsConfig("[home]\nheight = 5\n[broken\nheight = 9\n", "a.ini", c, errors));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(c.lookup("home").height, 5);
}

TEST(AdsConfig, UnreadableFileIsOneError) {
    AdsConfig c = AdsConfig::defaults();
    std::vector<std::string> errors;
    EXPECT_FALSE(loadAdsConfig("/nonexistent/ads.ini", c, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/ads.ini"), std::string::npos);
    EXPECT_EQ(c.lookup("home").height, AdsConfig::defaults().lookup("home").height);
}

}  // namespace
