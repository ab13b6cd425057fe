#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The engine's own log (printf style). Goes to stderr and to observers as kind "enginelog".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Android-style priorities, as the game passes them.
enum LogPriority : int { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

// The platform log: stderr and observers as kind "log" with text "TAG TEXT".
void androidLog(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Everything observable that a trace or a test wants to see passes through here:
// kinds are "log", "enginelog", "missing", "sound", "music", "volume", "store", "file",
// "host", "ad", "url", "scene".
struct Observation {
    std::string kind;
    std::string text;
};
using ObserverId = int;
ObserverId addObserver(std::function<void(const Observation&)> observer);
void removeObserver(ObserverId id);
void notify(std::string_view kind, std::string text);

// Logs a missing resource once per name and tells observers ("missing", name).
void reportMissingResource(const std::string& name);
void resetMissingResources();

// Silences stderr (observers still see everything); tests use it to keep output short.
void setLogToStderr(bool enabled);

}  // namespace engine
