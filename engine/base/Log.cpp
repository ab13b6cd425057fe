/*
 * Formats printf-style messages, writes them to stderr if that is switched on, and hands them to
 * observers as a kind and a text. Both log functions end in notify, so observers get the message
 * even with stderr off. The state sits in function-local statics, built on first use, so logging
 * also works while other code's statics are being initialised.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace engine {

namespace {
struct ObserverTable {
    std::map<ObserverId, std::function<void(const Observation&)>> observers;
    ObserverId next = 1;
};
ObserverTable& table() {
    static ObserverTable t;
    return t;
}
std::set<std::string>& missingNames() {
    static std::set<std::string> names;
    return names;
}
bool& toStderr() {
    static bool enabled = true;
    return enabled;
}

std::string vformat(const char* format, va_list args) {
    // The measuring pass uses up its va_list, so it gets the copy and the writing pass the
    // original.
    va_list copy;
    va_copy(copy, args);
    // n leaves out the closing zero: "abc" gives 3, hence the size + 1 below. An error or an empty
    // result gives an empty string.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    if (toStderr()) std::fprintf(stderr, "engine: %s\n", text.c_str());
    notify("enginelog", text);
}

void androidLog(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    static const char* letters = "??VDIWEF";
    // Priority 4 gives I; the range check keeps the index inside the string.
    char letter = (priority >= 2 && priority <= 7) ? letters[priority] : '?';
    if (toStderr()) std::fprintf(stderr, "%c/%s: %s\n", letter, tag ? tag : "", text.c_str());
    notify("log", std::string(tag ? tag : "") + " " + text);
}

ObserverId addObserver(std::function<void(const Observation&)> observer) {
    ObserverId id = table().next++;
    table().observers.emplace(id, std::move(observer));
    return id;
}

void removeObserver(ObserverId id) { table().observers.erase(id); }

void notify(std::string_view kind, std::string text) {
    if (table().observers.empty()) return;
    Observation o{std::string(kind), std::move(text)};
    // Copy: an observer may remove itself while being told.
    std::vector<std::function<void(const Observation&)>> current;
    current.reserve(table().observers.size());
    for (auto& [id, fn] : table().observers) current.push_back(fn);
    // An observer removed by another during this round is still told this time; one added is told
    // from the next.
    for (auto& fn : current) fn(o);
}

void reportMissingResource(const std::string& name) {
    if (!missingNames().insert(name).second) return;
    // Observers hear of a new name twice: as an enginelog sentence and as the bare name under
    // missing.
    log("missing resource \"%s\"", name.c_str());
    notify("missing", name);
}

void resetMissingResources() { missingNames().clear(); }

void setLogToStderr(bool enabled) { toStderr() = enabled; }

}  // namespace engine
