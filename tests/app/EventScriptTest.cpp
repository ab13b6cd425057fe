/*
 * Feeds short scripts to the event parser and checks the events and messages that come back. Good
 * lines add to the event list and bad ones to the error list, and one bad line is enough to make
 * the result false. The name passed in heads the messages, and the width and height limit the
 * coordinates.
 */
#include "app/EventScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fondelix::ScriptEvent;
using K = ScriptEvent::Kind;

TEST(EventScript, ReadsEveryEventKind) {
    const std::string text =
        "# warm-up\n"
        "\n"
        "0 tap 10 20\n"
        "0.5 down 1.5 2.5   # finger down\n"
        "0.5 move 100 200\n"
        "1 up 575 767\n"
        "1.25 key back\n"
        "2 background\n"
        "2 foreground\n"
        "3 shot out/my shot.png\n"
        "4 ad close\n";
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    // The message reads errors.front() only when parsing fails. The touch at 575 767 is the last
    // point inside a 576x768 window.
    ASSERT_TRUE(fondelix::parseEventScript(text, "ev.txt", 576, 768, events, errors)) << errors.front();
    ASSERT_EQ(events.size(), 9u);
    const K kinds[] = {K::Tap,        K::Down,       K::Move, K::Up,    K::KeyBack,
                       K::Background, K::Foreground, K::Shot, K::AdClose};
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].kind, kinds[i]) << i;
    EXPECT_EQ(events[0].line, 3);
    EXPECT_FLOAT_EQ(events[1].x, 1.5f);
    EXPECT_FLOAT_EQ(events[1].y, 2.5f);
    EXPECT_DOUBLE_EQ(events[4].time, 1.25);
    // The file name keeps its space, unlike the other arguments, which are split into words.
    EXPECT_EQ(events[7].file, "out/my shot.png");
    EXPECT_EQ(events[8].line, 11);
}

TEST(EventScript, BadLinesAreNamedWithTheirNumberAndText) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The limits are exclusive: 576 and 768 are already outside. "1.5s" and "nan" show that a time
    // must be a whole, finite number word, and ".png" that a file name needs more than its ending.
    const Case cases[] = {
        {"tap 1 2", "must start with a time"},
        {"1.5s tap 1 2", "must start with a time"},
        {"nan tap 1 2", "must start with a time"},
        {"-1 tap 1 2", "must not be negative"},
        {"1", "needs an event"},
        {"1 jump 1 2", "unknown event \"jump\""},
        {"1 TAP 1 2", "unknown event \"TAP\""},
        {"1 tap 1", "too few words"},
        {"1 tap 1 2 3", "too many words"},
        {"1 tap x 2", "X and Y must be numbers"},
        {"1 move 1 inf", "X and Y must be numbers"},
        {"1 down -1 5", "outside the 576x768 window"},
        {"1 up 576 5", "outside the 576x768 window"},
        {"1 tap 5 768", "outside the 576x768 window"},
        {"1 key", "too few words"},
        {"1 key home", "unknown key \"home\""},
        {"1 key back now", "too many words"},
        {"1 background 2", "too many words"},
        {"1 foreground x", "too many words"},
        {"1 shot", "needs a file name"},
        {"1 shot picture.jpg", "must end in .png"},
        {"1 shot .png", "must end in .png"},
        {"1 ad", "too few words"},
        {"1 ad open", "unknown ad action \"open\""},
        {"1 ad close now", "too many words"},
    };
    for (const Case& c : cases) {
        // The bad line is the third, after a comment and a good line.
        const std::string text = "# header\n0.5 tap 1 1\n" + std::string(c.line) + "   # note\n";
        std::vector<ScriptEvent> events;
        std::vector<std::string> errors;
        EXPECT_FALSE(fondelix::parseEventScript(text, "run/ev.txt", 576, 768, events, errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        const std::string& e = errors[0];
        // rfind() with position 0 can match only at the start, so this tests the prefix. The
        // comment and the good line before it make the bad line number 3.
        EXPECT_EQ(e.rfind("run/ev.txt:3: ", 0), 0u) << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
        // Only the opening quote and the line's text are looked for, so the test does not fix how
        // the trailing note is shown.
        EXPECT_NE(e.find(std::string("\"") + c.line), std::string::npos) << "the line's text: " << e;
        // A bad line does not discard the good one read before it.
        EXPECT_EQ(events.size(), 1u) << "only the good line is kept: " << c.line;
    }
}

// Any white space counts as space: a line of only a vertical tab or a form feed is empty, and
// words may be split by them.
TEST(EventScript, LinesOfAnyWhiteSpaceAreSkipped) {
    for (const char* blank : {"\v", "\f", " \t\v\f\r", "\v# note", "\f\f"}) {
        std::vector<ScriptEvent> events;
        std::vector<std::string> errors;
        // The last line splits its words with a vertical tab and a form feed and must still read
        // as "1 key back".
        EXPECT_TRUE(fondelix::parseEventScript("0.5 tap 1 1\n" + std::string(blank) + "\n1\vkey\fback\n", "e", 10,
                                               10, events, errors))
            << (errors.empty() ? "" : errors[0]);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].kind, K::KeyBack);
        EXPECT_EQ(events[1].line, 3);
    }
}

TEST(EventScript, TimeMustNotGoBack) {
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    EXPECT_FALSE(fondelix::parseEventScript("1 tap 1 1\n1 tap 2 2\n0.5 key back\n2 key back\n1.5 background\n",
                                            "e", 100, 100, events, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("e:3: the time goes back (an earlier line is at 1 s)", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("e:5: the time goes back (an earlier line is at 2 s)", 0), 0u) << errors[1];
}

TEST(EventScript, CrLfLinesAndUnreadableFiles) {
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    EXPECT_TRUE(fondelix::parseEventScript("0 key back\r\n1 shot a.png\r\n", "e", 10, 10, events, errors));
    ASSERT_EQ(events.size(), 2u);
    // The carriage return must not stay on the end of the name, where it would also break the .png
    // check.
    EXPECT_EQ(events[1].file, "a.png");

    // Only the events are cleared; the parse above left no errors, so the single one counted below
    // comes from the load.
    events.clear();
    EXPECT_FALSE(fondelix::loadEventScript("/nonexistent/events.txt", 10, 10, events, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/events.txt"), std::string::npos);
}

}  // namespace
