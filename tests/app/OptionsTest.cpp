/*
 * Feeds command lines to the option parser through one helper and checks the parsed fields or the
 * error text. The helper turns a list of strings into the argument count and array that main would
 * get. Good input is checked field by field, bad input by a table of arguments and the words the
 * error must contain. Values on both sides of a limit, such as a clock of 253402300799 and
 * 253402300800, pin down where the accepted range ends.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fondelix::Options;

// Returns the parser's verdict and leaves its results in `o` and `error`. Unlike main's, the array
// has no closing null, so the parser must go by the count.
bool parse(std::vector<std::string> args, Options& o, std::string& error) {
    // The program name takes the first place, as in main. It goes in before the pointers are
    // taken, since inserting moves the strings.
    args.insert(args.begin(), "fondelix");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return fondelix::parseOptions(int(argv.size()), argv.data(), o, error);
}

// An empty command line must succeed and leave the defaults in place.
TEST(Options, DefaultsArePortraitWindowedAndQuiet) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_EQ(o.width, 576);
    EXPECT_EQ(o.height, 768);
    EXPECT_LT(o.width, o.height);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.trace);
    EXPECT_FALSE(o.seedGiven);
    EXPECT_FALSE(o.clockGiven);
    EXPECT_FALSE(o.secondsGiven);
}

// Mixes "--name value" with "--name=value" in one command line, so a parser that takes one
// argument too many or too few would upset the options after it.
TEST(Options, EveryOptionInBothSpellings) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--size", "768x1024", "--data=/tmp/d", "--seed", "4294967295", "--ads", "ads.ini", "--headless",
                       "--clock=5", "--seconds", "2.5", "--events=ev.txt", "--screenshot", "s.png", "--trace"},
                      o, error))
        << error;
    EXPECT_EQ(o.width, 768);
    EXPECT_EQ(o.height, 1024);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_TRUE(o.seedGiven);
    // The largest 32-bit value; one more is refused in the table of bad arguments.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.adsFile, "ads.ini");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.clockGiven);
    EXPECT_EQ(o.clock, 5);
    EXPECT_TRUE(o.secondsGiven);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.eventsFile, "ev.txt");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_TRUE(o.trace);
}

TEST(Options, BadArgumentsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        // Part of the message, not the whole, so the rest of its wording may change.
        const char* says;
    };
    // Covers unknown names, values that are absent or not wanted, malformed sizes, trailing
    // letters and numbers just past their limits.
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"headless"}, "unknown option \"headless\""},
        {{"--size"}, "--size needs a value"},
        {{"--size", "576"}, "--size \"576\": expected WxH"},
        {{"--size", "x768"}, "expected WxH"},
        {{"--size", "576x"}, "expected WxH"},
        {{"--size", "0x768"}, "expected WxH"},
        {{"--size", "-576x768"}, "expected WxH"},
        {{"--size", "99999x768"}, "expected WxH"},
        {{"--size", "576x768x2"}, "expected WxH"},
        {{"--seed", "-1"}, "--seed \"-1\""},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--clock", "soon"}, "--clock \"soon\""},
        {{"--clock", "99999999999999999999"}, "--clock"},
        // Near either end of 64 bits the game's time arithmetic would overflow.
        {{"--clock", "9223372036854775807"}, "the years 1970 to 9999"},
        {{"--clock", "-9223372036854775808"}, "the years 1970 to 9999"},
        {{"--clock", "-1"}, "--clock \"-1\""},
        {{"--clock", "253402300800"}, "--clock"},
        {{"--screenshot", "x.jpg"}, "--screenshot \"x.jpg\": expected a PNG file name, ending in .png"},
        {{"--screenshot", "shot"}, "--screenshot"},
        {{"--screenshot", ".png"}, "--screenshot"},
        {{"--seconds", "-1"}, "--seconds \"-1\""},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "3s"}, "--seconds"},
        {{"--events", ""}, "--events"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--trace=yes"}, "--trace takes no value"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so an error text from the row before cannot satisfy the check.
        Options o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
    }
}

TEST(Options, ClockAcceptsTheWholeSaneRange) {
    // Both ends of the range and a value between them; -1 and 253402300800, one step outside, are
    // refused above.
    for (const char* clock : {"0", "1700000000", "253402300799"}) {
        Options o;
        std::string error;
        EXPECT_TRUE(parse({"--clock", clock}, o, error)) << clock << ": " << error;
        EXPECT_EQ(o.clock, std::stoll(clock));
    }
    Options o;
    std::string error;
    // The ending is compared without regard to case.
    EXPECT_TRUE(parse({"--screenshot", "Shot.PNG"}, o, error)) << error;
}

TEST(Options, UsageNamesEveryOption) {
    const std::string usage = fondelix::usageText("fondelix");
    // The list is kept by hand, so a new option has to be added here to be covered.
    for (const char* option : {"--size", "--data", "--seed", "--ads", "--headless", "--clock", "--seconds", "--events",
                               "--screenshot", "--trace"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
