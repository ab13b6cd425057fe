/*
 * Holds settings as text in an ordered map and mirrors them to one XML file. Getters look the key
 * up through find(), which loads the file on first use, then parse the text as the asked type, so
 * a value stored as one type can be read as another. Setters go through set(), which changes
 * memory and notifies; only flush() writes the store, by way of a temporary file and a rename. A
 * file that cannot be read or parsed is moved aside, and the map starts empty.
 */
#include "engine/storage/UserDefault.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

#include <pugixml.hpp>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFileName = "UserDefault.xml";
// load() sets aside a store with any other root name, so changing this drops the settings of
// existing files.
constexpr const char* kRoot = "userDefault";
constexpr const char* kEntry = "entry";

// The names follow the order of the Type enumerators, and load() and flush() cast between the two.
// A new enumerator needs its name at the same index; there is no range check.
const char* typeName(int type) {
    static const char* names[] = {"int", "float", "double", "bool", "string"};
    return names[type];
}

// Succeeds only when the whole text is one number in range: "12abc" stops at 'a' and "12.5" read
// as an int stops at '.', so both fail. `out` may already hold the leading 12 by then, so use it
// only after true.
template <typename T>
bool parseWhole(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

template <typename T>
std::string shortest(T value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

// Six significant digits, for the notification text only: 0.1234567 shows as 0.123457 while the
// store keeps all its digits.
std::string printfG(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

bool parseBoolWord(std::string_view text, bool& out) {
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

// The file is ours alone, so a write that fails part-way just leaves a temp file we ignore.
bool writeWholeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The call stands left of `&& ok` here and below, so it runs even after an earlier failure;
    // otherwise a failed write would leave the file open.
    ok = std::fflush(file) == 0 && ok;
#if defined(__unix__) || defined(__APPLE__)
    // The rename must not reach the disk before the data does.
    ok = ::fsync(fileno(file)) == 0 && ok;
#endif
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

// Clearing path_ and loaded_ makes the next access compute the path and load anew.
// stopBeforeRename_ keeps its setting.
void UserDefault::purge() {
    UserDefault* store = getInstance();
    store->values_.clear();
    store->path_.clear();
    store->loaded_ = false;
}

std::string UserDefault::getFilePath() {
    ensureLoaded();
    return path_;
}

// loaded_ is set before loading, so a failed load is not retried on each access. path_ must be set
// before load(), which derives the temporary and set-aside names from it.
void UserDefault::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    path_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    load();
}

void UserDefault::load() {
    std::error_code ec;
    const std::string temp = path_ + ".tmp";
    if (fs::exists(temp, ec)) {
        // A flush that died before its rename: the store beside it is the last whole one.
        log("ignoring unfinished store write \"%s\"", temp.c_str());
        // A failed removal does no harm: flush() opens the same name with "wb", which truncates
        // it.
        fs::remove(temp, ec);
    }
    // No file is the normal first run: the map stays empty and nothing is logged.
    if (!fs::exists(path_, ec)) return;
    // A directory of this name is moved away too, since flush() could not rename its file over it.
    if (!fs::is_regular_file(path_, ec)) {
        setAside("not a file");
        return;
    }

    std::string text, error;
    if (!readWholeFile(path_, text, error)) {
        setAside("cannot be read: " + error);
        return;
    }

    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        setAside(std::string("not XML: ") + parsed.description());
        return;
    }
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != kRoot) {
        setAside(std::string("root is <") + root.name() + ">, not <" + kRoot + ">");
        return;
    }

    int skipped = 0;
    // A bad entry costs only itself. value="" counts as present and loads as an empty string; a
    // missing value attribute is skipped.
    for (pugi::xml_node entry : root.children(kEntry)) {
        pugi::xml_attribute key = entry.attribute("key");
        pugi::xml_attribute value = entry.attribute("value");
        if (!key || !value) {
            ++skipped;
            continue;
        }
        Value stored;
        stored.text = value.value();
        const std::string_view type = entry.attribute("type").value();
        // A missing or unknown type leaves String. That changes only what flush() writes back, as
        // the getters parse the text whatever its type.
        for (int t = 0; t <= static_cast<int>(Type::String); ++t)
            if (type == typeName(t)) stored.type = static_cast<Type>(t);
        // With a repeated key the last entry wins.
        values_[key.value()] = std::move(stored);
    }
    if (skipped > 0) log("store \"%s\": skipped %d entries without key or value", path_.c_str(), skipped);
}

void UserDefault::setAside(const std::string& reason) {
    const std::string bad = path_ + ".bad";
    std::error_code ec;
    // One set-aside copy is kept: the older one, file or directory, goes first to make room for
    // the rename.
    fs::remove_all(bad, ec);
    fs::rename(path_, bad, ec);
    if (ec) {
        log("store \"%s\" is unreadable (%s) and cannot be set aside (%s); starting with defaults",
            path_.c_str(), reason.c_str(), ec.message().c_str());
    } else {
        log("store \"%s\" is unreadable (%s); set aside as \"%s\", starting with defaults", path_.c_str(),
            reason.c_str(), bad.c_str());
    }
}

// The pointer refers into the map, so it holds only until the entry is removed, as purge() does.
const UserDefault::Value* UserDefault::find(const std::string& key) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::isKeyExist(const std::string& key) { return find(key) != nullptr; }

// Tries int, then a number cut toward zero, then a bool word: "3.9" gives 3, "1e3" gives 1000,
// "true" gives 1.
int UserDefault::getIntegerForKey(const std::string& key, int def) {
    const Value* v = find(key);
    if (!v) return def;
    int i = 0;
    if (parseWhole(v->text, i)) return i;
    // A value once stored as a float still reads as a whole number.
    double d = 0;
    // The limits are one beyond int's and exclusive because the cast truncates: 2147483647.5 still
    // fits, 2147483648 does not and gives the default. Casting a value out of range would be
    // undefined.
    if (parseWhole(v->text, d) && std::isfinite(d) && d > std::numeric_limits<int>::min() - 1.0 &&
        d < std::numeric_limits<int>::max() + 1.0)
        return static_cast<int>(d);
    bool b = false;
    if (parseBoolWord(v->text, b)) return b ? 1 : 0;
    log("store: \"%s\" holds \"%s\", not an int; using %d", key.c_str(), v->text.c_str(), def);
    return def;
}

// A number too large for float, such as "1e300" stored as a double, fails to parse and gives the
// default.
float UserDefault::getFloatForKey(const std::string& key, float def) {
    const Value* v = find(key);
    if (!v) return def;
    float f = 0;
    if (parseWhole(v->text, f)) return f;
    bool b = false;
    if (parseBoolWord(v->text, b)) return b ? 1.0f : 0.0f;
    log("store: \"%s\" holds \"%s\", not a float; using %g", key.c_str(), v->text.c_str(),
        static_cast<double>(def));
    return def;
}

double UserDefault::getDoubleForKey(const std::string& key, double def) {
    const Value* v = find(key);
    if (!v) return def;
    double d = 0;
    if (parseWhole(v->text, d)) return d;
    bool b = false;
    if (parseBoolWord(v->text, b)) return b ? 1.0 : 0.0;
    log("store: \"%s\" holds \"%s\", not a double; using %g", key.c_str(), v->text.c_str(), def);
    return def;
}

// Words first, then any nonzero number is true: "0.5" and "2" give true. NaN is excluded because
// it compares unequal to 0 and would read as true.
bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    const Value* v = find(key);
    if (!v) return def;
    bool b = false;
    if (parseBoolWord(v->text, b)) return b;
    double d = 0;
    if (parseWhole(v->text, d) && !std::isnan(d)) return d != 0;
    log("store: \"%s\" holds \"%s\", not a bool; using %d", key.c_str(), v->text.c_str(), def ? 1 : 0);
    return def;
}

// No parsing: an int 5 reads as "5", a bool as "true" or "false".
std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    const Value* v = find(key);
    return v ? v->text : def;
}

// `text` is what is stored and `shown` what observers see; for a bool they are "true" and "1". The
// notification goes out even when the value is unchanged.
void UserDefault::set(const std::string& key, Type type, std::string text, const std::string& shown) {
    // The file format has no way to hold NUL; refusing beats storing a silently cut key.
    if (key.find('\0') != std::string::npos || text.find('\0') != std::string::npos) {
        log("store: refusing a key or value with a NUL character (\"%s\")", key.c_str());
        return;
    }
    // Must come before the assignment: a later first load would overwrite the new value with the
    // file's.
    ensureLoaded();
    values_[key] = Value{type, std::move(text)};
    notify("store", key + " " + shown);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, Type::Int, std::to_string(value), std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, Type::Float, shortest(value), printfG(static_cast<double>(value)));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, Type::Double, shortest(value), printfG(value));
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, Type::Bool, value ? "true" : "false", value ? "1" : "0");
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Type::String, value, value);
}

// Writes the whole map each time, in key order, whether or not anything changed.
bool UserDefault::flush() {
    // Without this, a flush before any access would replace the existing store with an empty one.
    ensureLoaded();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version").set_value(1);
    for (const auto& [key, value] : values_) {
        pugi::xml_node entry = root.append_child(kEntry);
        entry.append_attribute("key").set_value(key.c_str());
        entry.append_attribute("type").set_value(typeName(static_cast<int>(value.type)));
        entry.append_attribute("value").set_value(value.text.c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);

    const std::string temp = path_ + ".tmp";
    if (!writeWholeFile(temp, out.str())) {
        log("cannot write store \"%s\"", temp.c_str());
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    // The temporary file stays on disk, for the next load() to find and remove.
    if (stopBeforeRename_) return false;
    std::error_code ec;
    fs::rename(temp, path_, ec);
    if (ec) {
        // Logged before the removal, which reuses `ec` and would overwrite the reason.
        log("cannot replace store \"%s\": %s", path_.c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
