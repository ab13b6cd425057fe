#pragma once

// The image manifest and the sound recipe list: line-oriented text files that name every
// generated resource. Parsing never throws; every problem becomes a Diagnostic that names the
// file and line, so a bad line stops the build with a message the author can act on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assetgen {

struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;

    [[nodiscard]] std::string text() const;  // "file:line: message"
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Accepts #rgb, #rrggbb, #rrggbbaa and a few plain colour words ("white", "none", ...).
[[nodiscard]] std::optional<Rgba> parseColor(std::string_view text);

// How one image looks. Colours given as a list ("fill=#f00|#0f0") are resolved per family
// member when the entry is expanded, so a Look always holds single values.
struct Look {
    std::string shape;
    Rgba fill{1, 1, 1, 1};
    std::optional<Rgba> fill2;    // gradient end (top to bottom)
    std::optional<Rgba> outline;  // unset: a darker shade of the fill; "none": no outline
    bool noOutline = false;
    std::optional<Rgba> accent;   // second colour of compound shapes (stick, cone, rind, awning)
    std::optional<Rgba> ink;      // label colour
    double line = 0;              // outline width in pixels, 0 = from the size
    double radius = -1;           // corner radius, -1 = from the size
    double spin = 0;              // degrees added per family member
    double rotate = 0;            // degrees for the whole drawing
    int points = 5;               // star points, burst rays, bubbles...
    double textSize = 0;          // label height as a fraction of the image, 0 = fit
    std::string label;
    std::string icon;
    std::string decor;            // background decoration
    double level = -1;            // where a background's ground starts (fraction of the height)
    bool flip = false;            // mirror horizontally
    int strips = 0;               // family member k draws only the k-th of this many columns
    int strip = 0;                // (set per member) the column drawn, from 0
};

// One manifest line: a name or a numbered family with its look.
struct ImageEntry {
    std::string file;
    int line = 0;
    std::string pattern;                       // may contain one or two "%d"
    std::vector<std::pair<int, int>> ranges;   // one per "%d", inclusive
    int width = 0;
    int height = 0;
    std::string canonical;                     // the line without comments or spacing, for hashing
    Look look;
    std::vector<std::string> fillChoices;      // raw colour list when fill has several values
};

// One image file that an entry stands for.
struct ImageSpec {
    std::string name;
    std::vector<int> indices;  // the values put into the pattern's "%d"s
    int width = 0;
    int height = 0;
    Look look;
    std::string file;
    int line = 0;
    std::uint64_t hash = 0;    // changes whenever the line or this member's place in it changes
};

struct ImageManifest {
    std::vector<ImageEntry> entries;
    std::vector<Diagnostic> errors;
};

[[nodiscard]] ImageManifest parseImageManifest(std::string_view text, const std::string& fileName);
[[nodiscard]] std::vector<ImageSpec> expandEntry(const ImageEntry& entry);

// Puts the indices into a pattern ("LS_Truck_%d.png" with {3} gives "LS_Truck_3.png").
[[nodiscard]] std::string formatPattern(std::string_view pattern, const std::vector<int>& indices);

// Sounds. A recipe is one or more parts mixed together (parts are separated by a lone "+").
struct SoundPart {
    enum class Kind { Synth, Speech };
    Kind kind = Kind::Synth;
    std::string text;               // what is spoken (Speech)
    std::vector<std::string> args;  // sox arguments: the whole synth chain, or effects after speech
    double volume = 1;              // weight in the mix ("volume 0.5" before the part)
};

struct SoundEntry {
    std::string file;
    int line = 0;
    std::string name;  // ends in ".mp3"
    std::vector<SoundPart> parts;
    std::string canonical;
    std::uint64_t hash = 0;
};

struct SoundList {
    std::vector<SoundEntry> entries;
    std::vector<Diagnostic> errors;
};

[[nodiscard]] SoundList parseSoundList(std::string_view text, const std::string& fileName);

// Stable 64-bit FNV-1a; the cache must hash the same text the same way on every run.
[[nodiscard]] std::uint64_t hashText(std::string_view text, std::uint64_t seed = 1469598103934665603ull);

// Splits a line into words; double quotes group words and are removed, "\n", "\"" and "\\"
// are unescaped inside them. A "#" that starts a word outside quotes ends the line.
// Returns false on an unterminated quote.
[[nodiscard]] bool tokenize(std::string_view line, std::vector<std::string>& words);

}  // namespace assetgen
