#pragma once

#include <cstdint>
#include <string>

namespace fondelix {

// The desktop host's command line.
struct Options {
    int width = 576;  // window (and frame) in pixels; portrait, the design's 3:4
    int height = 768;
    std::string dataDir;    // writable path; empty: the user's data folder for the game
    bool seedGiven = false;
    uint32_t seed = 1;
    std::string adsFile;    // the ad stand-in's configuration; empty: its defaults
    bool headless = false;
    bool clockGiven = false;
    int64_t clock = 0;      // wall clock at start, seconds since the epoch
    bool secondsGiven = false;
    double seconds = 0;     // game time to run before exiting 0
    std::string eventsFile;
    std::string screenshot;
    bool trace = false;
    bool help = false;
};

// Accepts "--name value" and "--name=value". False with a one-line message on the first bad
// argument.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The usage text for --help and errors.
[[nodiscard]] std::string usageText(const std::string& program);

// $XDG_DATA_HOME/fondelix, else ~/.local/share/fondelix, else ./fondelix-data.
[[nodiscard]] std::string defaultDataDir();

// Headless runs without --seconds stop after this much game time, so a forgotten option never
// leaves a CI job spinning.
inline constexpr double kDefaultHeadlessSeconds = 10.0;

}  // namespace fondelix
