/*
 * Parses image manifests and sound lists into checked entries and gives each output a hash that
 * changes when its recipe does. Both parsers split the text into lines, take the name off the
 * front with splitName, cut the rest into words and read those from left to right. A faulty line
 * adds one diagnostic and is dropped, and parsing goes on, so one pass reports the mistakes of
 * many lines. Image entries may describe a numbered family, which expandEntry turns into one spec
 * per image; sound entries come out ready to use.
 */
#include "assetgen/Manifest.h"

#include "assetgen/Render.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

namespace {

// Bumped whenever the drawing code changes in a way that should redraw every image.
constexpr std::string_view kRenderVersion = "look-3";
// Goes in front of the recipe when a sound is hashed, so changing it makes every sound count as
// out of date.
constexpr std::string_view kSoundVersion = "sound-1";
constexpr int kMaxSide = 4096;
// Limits a single range as well as the product of two, so that a typing slip cannot ask for
// millions of images.
constexpr long kMaxFamily = 10000;

// The quoted flag outlives the quotes themselves, because the parsers treat "+" in quotes, or the
// words after say, differently from bare ones.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits at white space, with quotes protecting spaces. Quotes may open in the middle of a word:
// label="a b" gives one word, label=a b, marked as quoted. Returns false if a quote is left open.
bool splitWords(std::string_view line, std::vector<Word>& out) {
    out.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= n) break;
        // Tested only where a word begins, so fill=#ff8000 keeps its colour while " # note" ends
        // the line.
        if (line[i] == '#') break;  // a comment starts a word
        Word w;
        while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                w.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    // Inside quotes \n becomes a line break and a backslash before another
                    // character yields that character, so \" puts a quote in the text.
                    if (c == '\\' && i < n) {
                        char e = line[i++];
                        w.text += (e == 'n') ? '\n' : e;
                    } else {
                        w.text += c;
                    }
                }
                if (!closed) return false;
            } else {
                w.text += line[i++];
            }
        }
        out.push_back(std::move(w));
    }
    return true;
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The name comes first: either quoted, or everything up to the first word that ends in the
// extension. That lets names hold spaces ("main panel tap.mp3") without quoting.
bool splitName(std::string_view line, std::string_view ext, std::string& name, std::string_view& rest,
               std::string& error) {
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // From here on rest can only be a view into the caller's text, so that text must outlive it.
    line.remove_prefix(i);
    if (!line.empty() && line.front() == '"') {
        // The name ends at the next quote; backslash escapes are not read here, unlike in
        // splitWords.
        std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) {
            error = "unterminated quote in the name";
            return false;
        }
        name = std::string(line.substr(1, close - 1));
        rest = line.substr(close + 1);
    } else {
        std::size_t from = 0;
        for (;;) {
            std::size_t at = line.find(ext, from);
            if (at == std::string_view::npos) {
                error = "the name must end in \"" + std::string(ext) + "\"";
                return false;
            }
            std::size_t end = at + ext.size();
            // The extension counts only at the end of a word. In "a.pngs b.png 8x8" the first hit
            // is followed by s, so the search moves on and the name becomes "a.pngs b.png".
            if (end == line.size() || std::isspace(static_cast<unsigned char>(line[end]))) {
                name = std::string(line.substr(0, end));
                rest = line.substr(end);
                break;
            }
            from = at + 1;
        }
    }
    // At least one character must precede the extension, so ".png" alone is refused. A quoted name
    // gets its extension checked only here.
    if (name.size() < ext.size() + 1 || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) {
        error = "the name \"" + name + "\" must end in \"" + std::string(ext) + "\"";
        return false;
    }
    // Outputs sit directly in one folder, so both kinds of slash are refused, quoted or not.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        error = "the name \"" + name + "\" must not contain a folder";
        return false;
    }
    return true;
}

// The whole text must be digits with an optional minus. from_chars skips no spaces, takes no plus
// sign and reports overflow, so "12a", " 12" and "+12" fail.
bool parseInt(std::string_view s, long& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// strtod needs a terminated string, hence the copy. It stops at the first character it cannot use,
// so "0.5x" fails the end test.
bool parseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    std::string copy(s);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}

bool parseRange(std::string_view s, std::pair<int, int>& out) {
    // The search starts at 1 so that a leading minus is not taken for the separator.
    std::size_t dash = s.find('-', 1);
    if (dash == std::string_view::npos) return false;
    long a = 0, b = 0;
    if (!parseInt(s.substr(0, dash), a) || !parseInt(s.substr(dash + 1), b)) return false;
    // The ends are inclusive: 0-9999 holds 10000 numbers and passes, 0-10000 does not. 5-5 is a
    // range of one.
    if (a < 0 || b < a || b - a >= kMaxFamily) return false;
    out = {static_cast<int>(a), static_cast<int>(b)};
    return true;
}

// A loose test that only decides whether a word is meant as a range. "7-3" passes here and then
// fails in parseRange, which gives a message about the range rather than about a missing size.
bool looksLikeRange(std::string_view s) {
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s.front())) && s.find('-') != std::string_view::npos;
}

// Splits at the first x, so "64x32" gives 64 by 32. w and h are written only when both numbers are
// within limits.
bool parseSize(std::string_view s, int& w, int& h) {
    std::size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    long a = 0, b = 0;
    if (!parseInt(s.substr(0, x), a) || !parseInt(s.substr(x + 1), b)) return false;
    if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Steps past each match by two characters, so "a%d_%d.png" counts 2.
int countPlaceholders(std::string_view pattern) {
    int n = 0;
    for (std::size_t at = pattern.find("%d"); at != std::string_view::npos; at = pattern.find("%d", at + 2)) ++n;
    return n;
}

// Splits at bars and keeps empty items: "red|blue" gives two, "red|" gives "red" and "". The
// result holds at least one item even for empty text, which lets the caller use front().
std::vector<std::string> splitList(std::string_view s) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = s.find('|', from);
        out.emplace_back(s.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    return out;
}

// Applies one key=value (or bare flag) to the look; returns an error text or "".
std::string applyOption(const std::string& word, Look& look, std::vector<std::string>& fillChoices) {
    // Only the first '=' separates key from value, so a label may contain more of them.
    std::size_t eq = word.find('=');
    if (eq == std::string::npos) {
        if (word == "flip") {
            look.flip = true;
            return {};
        }
        return "unknown word \"" + word + "\" (options are key=value)";
    }
    std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    // Parses before storing, so a bad colour leaves the slot as it was.
    auto color = [&](std::optional<Rgba>& slot) -> std::string {
        auto c = parseColor(value);
        if (!c) return "bad colour \"" + value + "\" for " + key;
        slot = *c;
        return {};
    };
    auto number = [&](double& slot, double lo, double hi) -> std::string {
        double v = 0;
        if (!parseNumber(value, v) || v < lo || v > hi) {
            char buf[96];
            std::snprintf(buf, sizeof buf, " must be a number from %g to %g", lo, hi);
            return key + " \"" + value + "\"" + buf;
        }
        slot = v;
        return {};
    };
    if (key == "fill") {
        // Every colour in the list is checked here, which is what allows expandEntry to
        // dereference parseColor for these choices without testing it.
        fillChoices = splitList(value);
        for (const auto& choice : fillChoices) {
            if (!parseColor(choice)) return "bad colour \"" + choice + "\" for fill";
        }
        look.fill = *parseColor(fillChoices.front());
        // An empty list means one fixed fill, already stored in look.fill. It also clears the
        // choices of an earlier fill on the same line.
        if (fillChoices.size() == 1) fillChoices.clear();
        return {};
    }
    if (key == "fill2") return color(look.fill2);
    if (key == "accent") return color(look.accent);
    if (key == "ink") return color(look.ink);
    if (key == "outline") {
        if (value == "none") {
            look.noOutline = true;
            look.outline.reset();
            return {};
        }
        return color(look.outline);
    }
    if (key == "line") return number(look.line, 0, 512);
    if (key == "radius") return number(look.radius, 0, 4096);
    if (key == "spin") return number(look.spin, -360, 360);
    if (key == "rotate") return number(look.rotate, -360, 360);
    if (key == "textsize") return number(look.textSize, 0.01, 1);
    if (key == "level") return number(look.level, 0, 1);
    if (key == "strips") {
        long v = 0;
        // Strips and points are parsed as whole numbers, so "2.5" is refused instead of being cut
        // to 2.
        if (!parseInt(value, v) || v < 1 || v > 64) return "strips \"" + value + "\" must be a whole number from 1 to 64";
        look.strips = static_cast<int>(v);
        return {};
    }
    if (key == "points") {
        long v = 0;
        if (!parseInt(value, v) || v < 2 || v > 64) return "points \"" + value + "\" must be a whole number from 2 to 64";
        look.points = static_cast<int>(v);
        return {};
    }
    if (key == "label") {
        look.label = value;
        return {};
    }
    if (key == "icon") {
        // Icon and decor names are checked while parsing, so a misspelling is reported with its
        // line before anything is drawn.
        if (!isKnownIcon(value)) return "unknown icon \"" + value + "\"";
        look.icon = value;
        return {};
    }
    if (key == "decor") {
        if (!isKnownDecor(value)) return "unknown decor \"" + value + "\"";
        look.decor = value;
        return {};
    }
    return "unknown option \"" + key + "\"";
}

// Continues after the inserted text, so a replacement that contains from is not expanded again.
// from must not be empty, or the search would match forever.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

std::vector<std::string> splitPhysicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The test is <= so that text ending in a line break yields one last empty piece, which is
    // then removed. Blank lines in between are kept, because the index plus one serves as the line
    // number.
    while (from <= text.size()) {
        std::size_t nl = text.find('\n', from);
        std::string_view l = text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
        // Files with CRLF line ends give the same lines, and so the same hashes, as those with LF.
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.emplace_back(l);
        if (nl == std::string_view::npos) break;
        from = nl + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Builds the spacing-independent form used for hashing: words joined by one space, quotes around
// the whole word. label="a b" comes out as "label=a b", and comments are already gone.
std::string joinWords(const std::vector<Word>& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ' ';
        if (w.quoted) out += '"';
        out += w.text;
        if (w.quoted) out += '"';
    }
    return out;
}

}  // namespace

std::string Diagnostic::text() const { return file + ":" + std::to_string(line) + ": " + message; }

// Accepts a name from the table, matched with case, or # with 3, 6 or 8 hex digits in either case.
// Channels are scaled to 0..1, and other lengths give no colour.
std::optional<Rgba> parseColor(std::string_view s) {
    struct Named {
        std::string_view name;
        Rgba c;
    };
    static const Named named[] = {
        {"none", {0, 0, 0, 0}},        {"transparent", {0, 0, 0, 0}}, {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},       {"red", {0.9, 0.15, 0.15, 1}}, {"green", {0.2, 0.7, 0.25, 1}},
        {"blue", {0.2, 0.4, 0.9, 1}},  {"yellow", {1, 0.85, 0.1, 1}}, {"orange", {1, 0.55, 0.1, 1}},
        {"pink", {1, 0.55, 0.75, 1}},  {"purple", {0.6, 0.3, 0.8, 1}}, {"brown", {0.5, 0.3, 0.15, 1}},
        {"grey", {0.5, 0.5, 0.5, 1}},  {"gray", {0.5, 0.5, 0.5, 1}},
    };
    for (const auto& n : named) {
        if (s == n.name) return n.c;
    }
    // The size test comes first, so front() is not called on empty text.
    if (s.size() < 2 || s.front() != '#') return std::nullopt;
    std::string_view hex = s.substr(1);
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // Works only for hex digits, which the loop above has made sure of.
    auto nibble = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
    auto byte = [&](std::size_t i) { return (nibble(hex[i]) * 16 + nibble(hex[i + 1])) / 255.0; };
    // A short digit is divided by 15, so "#f80" gives 1, 8/15 and 0, the same as "#ff8800", since
    // 136/255 is also 8/15.
    if (hex.size() == 3) {
        return Rgba{nibble(hex[0]) / 15.0, nibble(hex[1]) / 15.0, nibble(hex[2]) / 15.0, 1};
    }
    if (hex.size() == 6) return Rgba{byte(0), byte(2), byte(4), 1};
    // The last pair is the alpha; the shorter forms are opaque.
    if (hex.size() == 8) return Rgba{byte(0), byte(2), byte(4), byte(6)};
    return std::nullopt;
}

// This is 64-bit FNV-1a, and the multiplication is meant to wrap. The result for one text can seed
// the next, which equals hashing the two joined. The values are kept in the cache between runs, so
// changing the steps makes everything be remade.
std::uint64_t hashText(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = seed;
    // Reading bytes as unsigned gives the same hash whether or not plain char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Same splitting as the manifests but without the quoted flags. words is left untouched when a
// quote is open.
bool tokenize(std::string_view line, std::vector<std::string>& words) {
    std::vector<Word> w;
    if (!splitWords(line, w)) return false;
    words.clear();
    for (auto& x : w) words.push_back(std::move(x.text));
    return true;
}

// Fills each %d in turn with no padding: "gem_%d_%d.png" with 2 and 5 gives "gem_2_5.png". Once
// the indices run out, a further %d stays as text.
std::string formatPattern(std::string_view pattern, const std::vector<int>& indices) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && next < indices.size()) {
            out += std::to_string(indices[next++]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

ImageManifest parseImageManifest(std::string_view text, const std::string& fileName) {
    ImageManifest result;
    const auto lines = splitPhysicalLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines count from 1, as editors show them.
        const int lineNo = static_cast<int>(i) + 1;
        auto fail = [&](std::string message) { result.errors.push_back({fileName, lineNo, std::move(message)}); };
        std::string body = trim(lines[i]);
        if (body.empty() || body.front() == '#') continue;

        ImageEntry entry;
        entry.file = fileName;
        entry.line = lineNo;
        std::string_view rest;
        std::string error;
        if (!splitName(body, ".png", entry.pattern, rest, error)) {
            fail(error);
            continue;
        }
        std::vector<Word> words;
        if (!splitWords(rest, words)) {
            fail("unterminated quote");
            continue;
        }
        std::size_t w = 0;
        const int wanted = countPlaceholders(entry.pattern);
        // Each '%' must belong to a %d. "50%_%d.png" has two signs but one placeholder and is
        // refused, so no stray sign reaches an output name.
        if (entry.pattern.find('%') != std::string::npos &&
            static_cast<int>(std::count(entry.pattern.begin(), entry.pattern.end(), '%')) != wanted) {
            fail("only %d may follow a '%' in \"" + entry.pattern + "\"");
            continue;
        }
        bool bad = false;
        // Ranges come before the size. A word with an x is left to the size check, so "64x-1" is
        // reported as a bad size.
        while (w < words.size() && !words[w].quoted && looksLikeRange(words[w].text) &&
               words[w].text.find('x') == std::string::npos) {
            std::pair<int, int> r;
            if (!parseRange(words[w].text, r)) {
                fail("bad range \"" + words[w].text + "\" (expected FIRST-LAST with FIRST <= LAST)");
                bad = true;
                break;
            }
            entry.ranges.push_back(r);
            ++w;
        }
        if (bad) continue;
        // Each %d needs its own range, which formatPattern and expandEntry rely on when they pair
        // the two by position.
        if (static_cast<int>(entry.ranges.size()) != wanted) {
            fail("\"" + entry.pattern + "\" has " + std::to_string(wanted) + " %d but " +
                 std::to_string(entry.ranges.size()) + " range(s) follow it");
            continue;
        }
        // expandEntry handles none, one or two ranges, so more must stop here. It also keeps the
        // product below within 10000 times 10000.
        if (wanted > 2) {
            fail("a name may hold at most two %d");
            continue;
        }
        long members = 1;
        // Two ranges multiply: 1-100 with 0-100 is 100 * 101 = 10100 images, over the limit
        // although each range passes alone.
        for (const auto& r : entry.ranges) members *= r.second - r.first + 1;
        if (members > kMaxFamily) {
            fail("a family may hold at most " + std::to_string(kMaxFamily) + " images");
            continue;
        }
        // The word index can be at the end here, so it is tested before the word is read, and the
        // message names a found word only if there is one.
        if (w >= words.size() || !parseSize(words[w].text, entry.width, entry.height)) {
            fail("expected a size WIDTHxHEIGHT (1 to 4096) after the name" +
                 (w < words.size() ? ", found \"" + words[w].text + "\"" : std::string()));
            continue;
        }
        ++w;
        if (w >= words.size()) {
            fail("missing shape after the size");
            continue;
        }
        if (!isKnownShape(words[w].text)) {
            fail("unknown shape \"" + words[w].text + "\"");
            continue;
        }
        entry.look.shape = words[w].text;
        ++w;
        for (; w < words.size(); ++w) {
            // Options apply from left to right; the first bad one ends the line with a single
            // message.
            std::string problem = applyOption(words[w].text, entry.look, entry.fillChoices);
            if (!problem.empty()) {
                fail(problem);
                bad = true;
                break;
            }
        }
        if (bad) continue;
        // The name is always quoted here, so adding or removing quotes around it changes no hash.
        // The words include the ranges, so widening 1-5 to 1-6 gives new hashes to the whole
        // family.
        entry.canonical = "\"" + entry.pattern + "\" " + joinWords(words);
        result.entries.push_back(std::move(entry));
    }
    return result;
}

// Makes one spec per combination of numbers, the second range running fastest: 1-2 with 0-1 gives
// 1,0 then 1,1 then 2,0 then 2,1. The entry must come from a successful parse.
std::vector<ImageSpec> expandEntry(const ImageEntry& entry) {
    std::vector<std::vector<int>> combos;
    if (entry.ranges.empty()) {
        // A plain image is one combination with no numbers, so it passes through the same loop as
        // a family.
        combos.push_back({});
    } else if (entry.ranges.size() == 1) {
        for (int a = entry.ranges[0].first; a <= entry.ranges[0].second; ++a) combos.push_back({a});
    } else {
        for (int a = entry.ranges[0].first; a <= entry.ranges[0].second; ++a) {
            for (int b = entry.ranges[1].first; b <= entry.ranges[1].second; ++b) combos.push_back({a, b});
        }
    }
    std::vector<ImageSpec> out;
    out.reserve(combos.size());
    for (const auto& idx : combos) {
        ImageSpec spec;
        spec.name = formatPattern(entry.pattern, idx);
        spec.indices = idx;
        spec.width = entry.width;
        spec.height = entry.height;
        spec.look = entry.look;
        spec.file = entry.file;
        spec.line = entry.line;
        // Family members step through colour lists and spins by their last number.
        int ordinal = idx.empty() ? 0 : idx.back() - entry.ranges.back().first;
        if (!entry.fillChoices.empty()) {
            // Choices repeat in a cycle. With red|blue|green and a range 3-7, number 5 has ordinal
            // 2 and is green, and number 6 starts again at red.
            spec.look.fill = *parseColor(entry.fillChoices[static_cast<std::size_t>(ordinal) % entry.fillChoices.size()]);
        }
        // spin is the step per member on top of rotate: rotate=10 with spin=30 turns ordinal 2 by
        // 70.
        spec.look.rotate += spec.look.spin * ordinal;
        // The guard avoids a modulo by zero. With strips=4 the ordinals 0 to 5 use strips 0, 1, 2,
        // 3, 0, 1.
        if (spec.look.strips > 0) spec.look.strip = ordinal % spec.look.strips;
        for (std::size_t k = 0; k < idx.size(); ++k) {
            std::string placeholder = "{";
            placeholder += std::to_string(k + 1);
            placeholder += '}';
            // Labels refer to the numbers by position, counted from 1: "Level {1}-{2}" with 3 and
            // 7 becomes "Level 3-7".
            spec.look.label = replaceAll(spec.look.label, placeholder, std::to_string(idx[k]));
        }
        // The key is version, canonical line and this member's numbers, split by bars. File and
        // line number are left out, so moving an entry does not redraw it.
        std::string key(kRenderVersion);
        key += '|';
        key += entry.canonical;
        for (int v : idx) {
            key += '|';
            key += std::to_string(v);
        }
        spec.hash = hashText(key);
        out.push_back(std::move(spec));
    }
    return out;
}

SoundList parseSoundList(std::string_view text, const std::string& fileName) {
    SoundList result;
    const auto lines = splitPhysicalLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Taken before lines are joined, so errors in a long recipe point at its first line.
        const int lineNo = static_cast<int>(i) + 1;
        std::string body = trim(lines[i]);
        // A trailing backslash continues the recipe on the next line (long tunes).
        while (!body.empty() && body.back() == '\\' && i + 1 < lines.size()) {
            body.pop_back();
            body += ' ';
            // Advancing i here also keeps the outer loop from reading the joined line again. The
            // pieces become one line, so a # that starts a word ends the rest of the recipe, later
            // pieces included.
            body += trim(lines[++i]);
        }
        // A backslash on the last line has nothing to join and is dropped.
        if (!body.empty() && body.back() == '\\') body.pop_back();
        auto fail = [&](std::string message) { result.errors.push_back({fileName, lineNo, std::move(message)}); };
        if (body.empty() || body.front() == '#') continue;

        SoundEntry entry;
        entry.file = fileName;
        entry.line = lineNo;
        std::string_view rest;
        std::string error;
        if (!splitName(body, ".mp3", entry.name, rest, error)) {
            fail(error);
            continue;
        }
        if (entry.name.find('%') != std::string::npos) {
            fail("sound names are not patterns: \"" + entry.name + "\"");
            continue;
        }
        std::vector<Word> words;
        if (!splitWords(rest, words)) {
            fail("unterminated quote");
            continue;
        }
        if (words.empty()) {
            fail("missing recipe after \"" + entry.name + "\" (sox ... or say \"text\")");
            continue;
        }
        // Starts with one group so that a recipe without + is a single part. Words are copied, not
        // moved, because the canonical text is still built from them below.
        std::vector<std::vector<Word>> groups(1);
        for (auto& word : words) {
            // A bare + separates parts; in quotes it is an ordinary word. Two in a row, or one at
            // either end, leave an empty group, which is refused below.
            if (word.text == "+" && !word.quoted) {
                groups.emplace_back();
            } else {
                groups.back().push_back(word);
            }
        }
        bool bad = false;
        for (auto& g : groups) {
            SoundPart part;
            if (g.size() >= 2 && g[0].text == "volume" && !g[0].quoted) {
                if (!parseNumber(g[1].text, part.volume) || part.volume < 0 || part.volume > 10) {
                    fail("volume \"" + g[1].text + "\" must be a number from 0 to 10");
                    bad = true;
                    break;
                }
                // Removing the volume prefix puts the recipe word at the front, so the checks
                // below need not know about it.
                g.erase(g.begin(), g.begin() + 2);
            }
            if (g.empty()) {
                fail("empty part in the recipe of \"" + entry.name + "\"");
                bad = true;
                break;
            }
            if (g[0].text == "sox" && !g[0].quoted) {
                part.kind = SoundPart::Kind::Synth;
                if (g.size() < 2) {
                    fail("\"sox\" needs synth arguments, e.g. sox synth 0.1 sine 880");
                    bad = true;
                    break;
                }
                // Starts at 1 because the word sox only selects the kind and is not an argument.
                for (std::size_t k = 1; k < g.size(); ++k) part.args.push_back(g[k].text);
            } else if (g[0].text == "say" && !g[0].quoted) {
                part.kind = SoundPart::Kind::Speech;
                // The quotes are required so that the spoken text is one word and cannot be mixed
                // up with the options after it: say well done is refused, say "well done" is not.
                if (g.size() < 2 || !g[1].quoted || g[1].text.empty()) {
                    fail("\"say\" needs the words in double quotes, e.g. say \"well done\"");
                    bad = true;
                    break;
                }
                part.text = g[1].text;
                for (std::size_t k = 2; k < g.size(); ++k) part.args.push_back(g[k].text);
            } else {
                fail("unknown recipe \"" + g[0].text + "\" (expected sox or say)");
                bad = true;
                break;
            }
            entry.parts.push_back(std::move(part));
        }
        // One bad part drops the whole sound, so an entry in the result has its full recipe.
        if (bad) continue;
        entry.canonical = "\"" + entry.name + "\" " + joinWords(words);
        // Volumes and + signs are among the words, so changing either gives a new hash, while a
        // change in spacing or in how lines are continued does not.
        entry.hash = hashText(std::string(kSoundVersion) + "|" + entry.canonical);
        result.entries.push_back(std::move(entry));
    }
    return result;
}

}  // namespace assetgen
