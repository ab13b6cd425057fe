/*
 * Turns the command line into an Options value, and supplies the usage text and the default data
 * folder. parseOptions looks each argument up in two tables, one of plain flags and one of options
 * that take a value; the setters in the second call the small parsers and store into the caller's
 * Options. Parsers answer with a bool, and the message for a refused value is put together in one
 * place from the table's text. The first bad argument ends the parse with earlier options already
 * stored, so the result counts only when parseOptions returns true.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace fondelix {

namespace {

// Largest window side accepted; beyond it the software frame would need gigabytes.
constexpr long kMaxSide = 8192;
// The --size entry in parseOptions repeats both limits as text, so a change here needs one there.
constexpr long kMinSide = 16;

// Splits at the first x or X: "576x768" gives 576 and 768. A second x lands in the height part and
// fails its digit check. The width is stored before the height is checked, so "600x9" returns
// false with w already 600.
bool parseSize(const std::string& v, int& w, int& h) {
    std::size_t x = v.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
    auto side = [](const std::string& s, int& out) {
        // Six digits at most keep strtol far from overflow, so errno needs no check. Leading zeros
        // count towards the six.
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 6) return false;
        long n = std::strtol(s.c_str(), nullptr, 10);
        if (n < kMinSide || n > kMaxSide) return false;
        out = int(n);
        return true;
    };
    return side(v.substr(0, x), w) && side(v.substr(x + 1), h);
}

// Digits only, because strtoull would also take leading spaces and a minus sign, which it wraps
// into a large unsigned value. 4294967295 passes and 4294967296 does not; errno catches numbers
// beyond 64 bits.
bool parseUnsigned32(const std::string& v, uint32_t& out) {
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return false;
    // The strto functions set errno on overflow but do not clear it on success, so an old error
    // would look like a new one.
    errno = 0;
    unsigned long long n = std::strtoull(v.c_str(), nullptr, 10);
    if (errno != 0 || n > 0xFFFFFFFFull) return false;
    out = uint32_t(n);
    return true;
}

// The whole text must be used up: "12s" leaves end on the s and fails. The empty text needs its
// own check, since there end would already sit on the terminator and pass as 0.
bool parseInt64(const std::string& v, int64_t& out) {
    if (v.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = int64_t(n);
    return true;
}

// The wall clock a run may start at: 1970-01-01 to 9999-12-31. Beyond it the game's own
// arithmetic on times (start plus game time, now minus an ad gap) would leave 64 bits.
constexpr int64_t kLatestClock = 253402300799;

// Reads into a local first, so out keeps its old value when the number parses but is out of range,
// as -1 is.
bool parseClock(const std::string& v, int64_t& out) {
    int64_t t = 0;
    if (!parseInt64(v, t) || t < 0 || t > kLatestClock) return false;
    out = t;
    return true;
}

// Compares the last four characters with ASCII capitals lowered, so "shot.PNG" passes. The bare
// ".png" fails, having no name before the ending.
bool endsWithPng(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext == ".png";
}

// strtod also reads exponents, "inf" and "nan": "1e3" is 1000 seconds, while the other two are
// stopped by the isfinite check.
bool parseSeconds(const std::string& v, double& out) {
    if (v.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // A year of game time is far beyond any run; more is a typo.
    if (errno != 0 || *end != '\0' || !std::isfinite(d) || d < 0 || d > 366.0 * 86400) return false;
    out = d;
    return true;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    // set parses and stores, returning false to refuse; expects finishes the error messages, so it
    // must read well after "needs a value: " and "expected ".
    struct Valued {
        Setter set;
        const char* expects;
    };
    // Each setter writes to o by reference. The seedGiven, clockGiven and secondsGiven flags take
    // the parser's result, so they are true only after a good value. A repeated option overwrites
    // the earlier one.
    const std::map<std::string, Valued> valued = {
        {"--size", {[&](const std::string& v) { return parseSize(v, o.width, o.height); },
                    "WxH, each side from 16 to 8192 pixels"}},
        {"--data", {[&](const std::string& v) { return !(o.dataDir = v).empty(); }, "a folder"}},
        {"--seed", {[&](const std::string& v) { return o.seedGiven = parseUnsigned32(v, o.seed); },
                    "a whole number from 0 to 4294967295"}},
        {"--ads", {[&](const std::string& v) { return !(o.adsFile = v).empty(); }, "a file"}},
        {"--clock", {[&](const std::string& v) { return o.clockGiven = parseClock(v, o.clock); },
                     "whole seconds since the epoch, from 0 to 253402300799 (the years 1970 to 9999)"}},
        {"--seconds", {[&](const std::string& v) { return o.secondsGiven = parseSeconds(v, o.seconds); },
                       "seconds of game time, 0 or more"}},
        {"--events", {[&](const std::string& v) { return !(o.eventsFile = v).empty(); }, "a file"}},
        {"--screenshot", {[&](const std::string& v) { return endsWithPng(o.screenshot = v); },
                          "a PNG file name, ending in .png"}},
    };
    const std::map<std::string, bool*> flags = {
        {"--headless", &o.headless}, {"--trace", &o.trace}, {"--help", &o.help}, {"-h", &o.help}};

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=' only, so "--ads=a=b.ini" gives the value "a=b.ini". Arguments
        // without the two dashes stay whole: "-h=1" is an unknown option.
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        if (auto f = flags.find(arg); f != flags.end()) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            *f->second = true;
            continue;
        }
        auto v = valued.find(arg);
        if (v == valued.end()) {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
        // Tests inlineValue and not an empty value, so "--data=" is refused as empty and does not
        // swallow the next argument.
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value: " + v->second.expects;
                return false;
            }
            // Advancing i keeps the loop from reading the value as an option. The value is taken
            // as it stands, even when it begins with dashes.
            value = argv[++i];
        }
        if (!v->second.set(value)) {
            error = arg + " \"" + value + "\": expected " + v->second.expects;
            return false;
        }
    }
    return true;
}

// Shows the data folder as resolved for the current environment. The other defaults are plain text
// and must be kept in step with Options.
std::string usageText(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --size WxH        window size in pixels (default 576x768)\n"
           "  --data DIR        writable folder (default: " +
           defaultDataDir() +
           ")\n"
           "  --seed N          random seed (default: 1 headless, else random)\n"
           "  --ads FILE        the ad stand-in's configuration (INI, one [placement] per section)\n"
           "  --headless        no window and no audio; fixed 1/60 s frames as fast as possible;\n"
           "                    nothing is written outside the data folder (a share goes to DIR/Pictures)\n"
           "  --clock T         wall clock at start, seconds since the epoch (the years 1970 to 9999);\n"
           "                    it advances with game time\n"
           "  --seconds S       run S seconds of game time, then exit 0 (headless default: 10)\n"
           "  --events FILE     timed input, one event a line ('#' comments):\n"
           "                      T tap X Y | T down X Y | T move X Y | T up X Y   (window pixels, top left)\n"
           "                      T key back | T background | T foreground | T shot FILE.png | T ad close\n"
           "                    T in seconds of game time, lines in time order\n"
           "  --screenshot FILE write the last frame as PNG at exit (FILE ends in .png)\n"
           "  --trace           print one line per observable event on stdout: T KIND ...\n"
           "Mouse: left button is the finger. Escape or Backspace: the back key (it also closes a\n"
           "full-screen ad). \"T ad close\" closes the ad on show, or the next one when none shows yet.\n"
           "Environment: FONDELIX_RESOURCE_DIR replaces the resource folder the build made.\n"
           "Exit status: 0 done, 1 failed, 2 bad options or events file.\n";
}

// Only builds a path and creates nothing. A relative XDG_DATA_HOME is passed over in favour of
// HOME, and an empty HOME leads to a folder relative to the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/fondelix";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fondelix";
    return "fondelix-data";
}

}  // namespace fondelix
