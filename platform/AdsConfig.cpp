/*
 * Turns INI text into placement settings on top of what the given config already holds.
 * loadAdsConfig reads the file for parseAdsConfig, which walks the lines, remembers the current
 * section and hands each key to setKey for parsing and range checks. Bad lines become messages
 * while good ones still take effect, so a false result can leave a partly changed config.
 */
#include "platform/AdsConfig.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/platform/FileUtils.h"

namespace platform {

namespace {

// Cuts "\r" too, so files with CRLF line ends parse alike. A blank string returns early because it
// has no first or last character to cut at.
std::string trim(const std::string& s) {
    const char* space = " \t\r\n\v\f";
    std::size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(space);
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Like the other parsers here, writes `out` only on success, so a bad value leaves the earlier
// setting in place.
bool parseBool(const std::string& v, bool& out) {
    const std::string l = lower(v);
    if (l == "yes" || l == "true" || l == "1" || l == "on") return out = true, true;
    if (l == "no" || l == "false" || l == "0" || l == "off") return out = false, true;
    return false;
}

bool parseFloat(const std::string& v, float lowest, float highest, float& out) {
    if (v.empty()) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The whole string must be consumed, so "1.5s" is refused. The isfinite test is needed for
    // "nan", which compares false against both bounds and would slip past them.
    if (errno != 0 || *end != '\0' || !std::isfinite(d) || d < lowest || d > highest) return false;
    out = float(d);
    return true;
}

bool parseInt(const std::string& v, long lowest, long highest, int& out) {
    if (v.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed: "010" gives 10, while "0x10" stops at the x and is refused. The cast below
    // relies on callers passing bounds that fit an int.
    long n = std::strtol(v.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < lowest || n > highest) return false;
    out = int(n);
    return true;
}

bool parseKind(const std::string& v, PlacementConfig::Kind& out) {
    const std::string l = lower(v);
    using K = PlacementConfig::Kind;
    if (l == "banner") return out = K::Banner, true;
    if (l == "interstitial") return out = K::Interstitial, true;
    if (l == "rewarded") return out = K::Rewarded, true;
    if (l == "video") return out = K::Video, true;
    return false;
}

// Sets one key; "" on success, else what is wrong with it.
std::string setKey(PlacementConfig& p, const std::string& key, const std::string& value) {
    // A day is far more than any ad needs; anything beyond is a typo.
    constexpr float kMaxSeconds = 86400;
    if (key == "kind") return parseKind(value, p.kind) ? "" : "kind must be banner, interstitial, rewarded or video";
    if (key == "fill") return parseBool(value, p.fills) ? "" : "fill must be yes or no";
    if (key == "reload") return parseBool(value, p.reload) ? "" : "reload must be yes or no";
    if (key == "delay")
        return parseFloat(value, 0, kMaxSeconds, p.delay) ? "" : "delay must be seconds from 0 to 86400";
    if (key == "autoclose")
        return parseFloat(value, 0, kMaxSeconds, p.autoClose) ? "" : "autoclose must be seconds from 0 to 86400";
    if (key == "duration")
        return parseFloat(value, 0, kMaxSeconds, p.duration) ? "" : "duration must be seconds from 0 to 86400";
    if (key == "height") return parseInt(value, 0, 4096, p.height) ? "" : "height must be pixels from 0 to 4096";
    if (key == "reward") return parseInt(value, 0, 1000000, p.reward) ? "" : "reward must be from 0 to 1000000";
    // Any text is accepted, even an empty one, and its case is kept.
    if (key == "message") {
        p.message = value;
        return "";
    }
    return "unknown key \"" + key + "\"";
}

}  // namespace

// Fields not set here keep the initialisers of PlacementConfig: the rewarded ad pays 10, and the
// video has delay 1 and duration 3.
AdsConfig AdsConfig::defaults() {
    AdsConfig c;
    using K = PlacementConfig::Kind;
    PlacementConfig banner;
    banner.kind = K::Banner;
    banner.delay = 2.0f;
    banner.height = 100;
    c.placements["home"] = banner;
    PlacementConfig interstitial;
    interstitial.kind = K::Interstitial;
    interstitial.delay = 1.5f;
    c.placements["gameover"] = interstitial;
    PlacementConfig rewarded;
    rewarded.kind = K::Rewarded;
    rewarded.delay = 2.5f;
    c.placements["rewarded"] = rewarded;
    PlacementConfig video;
    video.kind = K::Video;
    c.placements["video"] = video;
    return c;
}

// Names match exactly, case included. The reference points into this config, so it must not be
// kept across a change to it.
const PlacementConfig& AdsConfig::lookup(const std::string& placement) const {
    auto it = placements.find(placement);
    return it == placements.end() ? fallback : it->second;
}

bool parseAdsConfig(const std::string& text, const std::string& sourceName, AdsConfig& config,
                    std::vector<std::string>& errors) {
    // The list may already hold messages from the caller; only those added from here on count as
    // failure.
    const std::size_t before = errors.size();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    PlacementConfig* section = nullptr;
    bool sectionBad = false;  // keys under a bad header are skipped without one error each
    auto fail = [&](const std::string& what) {
        errors.push_back(sourceName + ":" + std::to_string(number) + ": " + what + " (\"" + trim(raw) + "\")");
    };
    while (std::getline(in, raw)) {
        ++number;
        // Comments start a line; a message may contain '#', so no trailing comments.
        const std::string t = trim(raw);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[') {
            if (t.back() != ']') {
                fail("a section header ends with ']'");
                section = nullptr;
                sectionBad = true;
                continue;
            }
            // A lone "[" was refused above, so t has at least two characters and the subtraction
            // cannot wrap. "[]" gives an empty name.
            std::string name = trim(t.substr(1, t.size() - 2));
            if (name.empty()) {
                fail("a section needs a placement name");
                section = nullptr;
                sectionBad = true;
                continue;
            }
            // A new section starts from the PlacementConfig initialisers, not from [default]. Once
            // it exists, even without keys, lookup stops using the fallback for that name. A
            // repeated header continues the same entry.
            section = (name == "default") ? &config.fallback : &config.placements[name];
            sectionBad = false;
            continue;
        }
        // Splits at the first "=", so "message = a=b" keeps the value "a=b".
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) {
            fail("expected key = value");
            continue;
        }
        if (sectionBad) continue;
        if (!section) {
            fail("a key before any [placement] section");
            continue;
        }
        std::string key = lower(trim(t.substr(0, eq)));
        std::string value = trim(t.substr(eq + 1));
        std::string problem = setKey(*section, key, value);
        if (!problem.empty()) fail(problem);
    }
    return errors.size() == before;
}

bool loadAdsConfig(const std::string& path, AdsConfig& config, std::vector<std::string>& errors) {
    std::string text, error;
    // An unreadable file leaves config untouched.
    if (!engine::readWholeFile(path, text, error)) {
        errors.push_back(path + ": cannot read the ads configuration (" + error + ")");
        return false;
    }
    return parseAdsConfig(text, path, config, errors);
}

// Gives the words parseKind accepts; "?" covers a value outside the enum.
const char* kindName(PlacementConfig::Kind kind) {
    switch (kind) {
        case PlacementConfig::Kind::Banner: return "banner";
        case PlacementConfig::Kind::Interstitial: return "interstitial";
        case PlacementConfig::Kind::Rewarded: return "rewarded";
        case PlacementConfig::Kind::Video: return "video";
    }
    return "?";
}

}  // namespace platform
