#pragma once

#include <string>
#include <vector>

namespace fondelix {

// One line of an events file.
struct ScriptEvent {
    enum class Kind { Tap, Down, Move, Up, KeyBack, Background, Foreground, Shot, AdClose };
    double time = 0;  // seconds of game time
    Kind kind = Kind::Tap;
    float x = 0, y = 0;  // window pixels, origin top left
    std::string file;    // shot
    int line = 0;        // 1-based, for messages
};

// Parses an events file:
//   T tap X Y | T down X Y | T move X Y | T up X Y | T key back | T background | T foreground
//   T shot FILE.png | T ad close
// '#' starts a comment; blank lines are skipped; times never go back. Coordinates must lie in
// the window (width x height pixels). Every bad line adds a message "NAME:LINE: what (\"line\")";
// true when there were none.
bool parseEventScript(const std::string& text, const std::string& sourceName, int width, int height,
                      std::vector<ScriptEvent>& events, std::vector<std::string>& errors);

// Reads and parses a file; an unreadable file is one error.
bool loadEventScript(const std::string& path, int width, int height, std::vector<ScriptEvent>& events,
                     std::vector<std::string>& errors);

}  // namespace fondelix
