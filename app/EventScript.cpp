/*
 * Turns the text of an events file into a list of timed events. Each line is stripped of its
 * comment, split into words, checked and, if good, appended; a bad line adds one message and the
 * parsing goes on, so a single run reports all bad lines. Accepted events are in time order,
 * because a line earlier than the last accepted one is refused.
 */
#include "app/EventScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/platform/FileUtils.h"

namespace fondelix {

namespace {

std::string trim(const std::string& s) {
    // Every character the word splitter below treats as space, so a line of only a vertical
    // tab or a form feed is as empty here as it is there.
    const char* space = " \t\r\n\v\f";
    std::size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

// The whole word must be a number: "1.5s" fails because strtod stops at the "s". `out` is written
// only on success.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    // strtod sets errno on a range error but does not clear it, so an old value would look like a
    // failure. The isfinite test below is for "inf" and "nan", which strtod accepts without an
    // error.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(d)) return false;
    out = d;
    return true;
}

std::string seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

bool endsWithPng(const std::string& name) {
    // A bare ".png" has no name in front of the extension and is refused.
    if (name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext == ".png";
}

}  // namespace

bool parseEventScript(const std::string& text, const std::string& sourceName, int width, int height,
                      std::vector<ScriptEvent>& events, std::vector<std::string>& errors) {
    // `errors` may already hold messages from elsewhere, so success is judged by whether this call
    // added some.
    const std::size_t before = errors.size();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    double lastTime = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = raw;
        // A '#' cuts the line wherever it stands, so a shot's file name cannot contain one.
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        auto fail = [&](const std::string& what) {
            errors.push_back(sourceName + ":" + std::to_string(number) + ": " + what + " (\"" + trim(raw) + "\")");
        };

        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;

        ScriptEvent e;
        e.line = number;
        if (!parseNumber(w[0], e.time)) {
            fail("the line must start with a time in seconds");
            continue;
        }
        if (e.time < 0) {
            fail("the time must not be negative");
            continue;
        }
        // Equal times are allowed, and such events keep the order of their lines.
        if (e.time < lastTime) {
            fail("the time goes back (an earlier line is at " + seconds(lastTime) + " s)");
            continue;
        }
        if (w.size() < 2) {
            fail("a time needs an event after it");
            continue;
        }
        const std::string& what = w[1];
        using K = ScriptEvent::Kind;
        auto expectArgs = [&](std::size_t n, const char* form) {
            // The two extra words are the time and the event's name: a tap with n = 2 has four
            // words in all.
            if (w.size() == n + 2) return true;
            fail(std::string(w.size() < n + 2 ? "too few" : "too many") + " words; expected \"" + form + "\"");
            return false;
        };
        if (what == "tap" || what == "down" || what == "move" || what == "up") {
            if (!expectArgs(2, "T tap|down|move|up X Y")) continue;
            double x = 0, y = 0;
            if (!parseNumber(w[2], x) || !parseNumber(w[3], y)) {
                fail("X and Y must be numbers");
                continue;
            }
            // The right and bottom edges are outside: in a window 1280 wide, 1279.5 is accepted
            // and 1280 is not.
            if (x < 0 || y < 0 || x >= width || y >= height) {
                fail("the point lies outside the " + std::to_string(width) + "x" + std::to_string(height) +
                     " window");
                continue;
            }
            e.kind = what == "tap" ? K::Tap : what == "down" ? K::Down : what == "move" ? K::Move : K::Up;
            e.x = float(x);
            e.y = float(y);
        } else if (what == "key") {
            if (!expectArgs(1, "T key back")) continue;
            if (w[2] != "back") {
                fail("unknown key \"" + w[2] + "\"; only \"back\" is known");
                continue;
            }
            e.kind = K::KeyBack;
        } else if (what == "background" || what == "foreground") {
            if (!expectArgs(0, what == "background" ? "T background" : "T foreground")) continue;
            e.kind = what == "background" ? K::Background : K::Foreground;
        } else if (what == "shot") {
            // The rest of the line is the name, so it may hold spaces.
            std::size_t at = line.find("shot", w[0].size());
            // The search began after the time, so it found the event's own word and not a "shot"
            // within the name: "2 shot my shot.png" gives "my shot.png".
            e.file = trim(line.substr(at + 4));
            if (e.file.empty()) {
                fail("a shot needs a file name: \"T shot FILE.png\"");
                continue;
            }
            if (!endsWithPng(e.file)) {
                fail("a shot is written as PNG; the name must end in .png");
                continue;
            }
            e.kind = K::Shot;
        } else if (what == "ad") {
            if (!expectArgs(1, "T ad close")) continue;
            if (w[2] != "close") {
                fail("unknown ad action \"" + w[2] + "\"; only \"close\" is known");
                continue;
            }
            e.kind = K::AdClose;
        } else {
            fail("unknown event \"" + what + "\"");
            continue;
        }
        // Reached only by accepted lines. A refused line leaves the time as it was, so one
        // mistyped line does not make the ones after it fail.
        lastTime = e.time;
        events.push_back(std::move(e));
    }
    // On false, `events` still holds the good lines, so the caller must look at the result before
    // using them.
    return errors.size() == before;
}

bool loadEventScript(const std::string& path, int width, int height, std::vector<ScriptEvent>& events,
                     std::vector<std::string>& errors) {
    std::string text, error;
    if (!engine::readWholeFile(path, text, error)) {
        errors.push_back(path + ": cannot read the events file (" + error + ")");
        return false;
    }
    // The path doubles as the source name, so messages start with the file and line.
    return parseEventScript(text, path, width, height, events, errors);
}

}  // namespace fondelix
