// The robustness tests' tool, for the real binary run headless. The monkey test's two halves:
//
//   robustness events --seed N --seconds S [--size WxH] [--prefix FILE --prefix-until T]
//                 [--avoid X0,Y0,X1,Y1] [--final-tap X,Y]
//     writes an events file on stdout: the prefix's lines up to T (a shipped script bringing
//     the game somewhere; its screenshots left out), then S seconds of random taps, drags, back
//     keys, background and foreground and ad closes from the seed, never starting inside the
//     avoided rectangle; then a quiet moment and one tap at the final point.
//
//   robustness check --trace FILE [--final-tap-at T --reply TEXT [--require-level 1]]
//     reads the run's trace and fails (exit 1, one line a fault on stderr) when a looped sound
//     is still playing after the scene that started it has gone, or when the final tap, made
//     inside a level, had no trace line holding TEXT within a second (or, when a level is
//     required, was not made in one).
//
// And the store kill test's:
//
//   robustness store-fill N       a store file with N filler entries, written on stdout
//   robustness store-verdict FILE OLD N
//     prints "old" when FILE is byte for byte OLD, "new" when it is a whole store the game
//     wrote (every filler entry and the launch's keys), else says what is wrong and exits 1.
//
// Random draws are spelled out here (not left to std distributions, whose results differ
// between standard libraries), so a seed means the same run everywhere.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace {

struct Rect {
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    [[nodiscard]] bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class Draws {
public:
    explicit Draws(uint32_t seed) : engine_(seed) {}
    // [0, 1)
    double unit() { return double(engine_()) / 4294967296.0; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(unit() * n); }

private:
    std::mt19937 engine_;
};

std::map<std::string, std::string> options(int argc, char** argv, int from) {
    std::map<std::string, std::string> out;
    for (int i = from; i + 1 < argc; i += 2) out[argv[i]] = argv[i + 1];
    return out;
}

bool twoNumbers(const std::string& text, char sep, double& a, double& b) {
    std::istringstream in(text);
    char s = 0;
    return static_cast<bool>(in >> a >> s >> b) && s == sep;
}

std::string fixed(double v, int places = 3) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    return text;
}

int writeEvents(const std::map<std::string, std::string>& o) {
    auto get = [&](const char* key, const char* fallback) {
        auto it = o.find(key);
        return it == o.end() ? std::string(fallback) : it->second;
    };
    const uint32_t seed = uint32_t(std::strtoul(get("--seed", "1").c_str(), nullptr, 10));
    const double seconds = std::strtod(get("--seconds", "60").c_str(), nullptr);
    double width = 768, height = 1024;
    twoNumbers(get("--size", "768x1024"), 'x', width, height);
    Rect avoid;
    if (std::string a = get("--avoid", ""); !a.empty()) {
        std::istringstream in(a);
        char c = 0;
        in >> avoid.x0 >> c >> avoid.y0 >> c >> avoid.x1 >> c >> avoid.y1;
    }

    std::ostringstream out;
    double t = 0;
    if (std::string prefix = get("--prefix", ""); !prefix.empty()) {
        const double until = std::strtod(get("--prefix-until", "0").c_str(), nullptr);
        std::ifstream in(prefix);
        if (!in) {
            std::cerr << "robustness: cannot read " << prefix << "\n";
            return 2;
        }
        out << "# the shipped script up to " << fixed(until) << " s\n";
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            double time = 0;
            std::string what;
            if (!(words >> time >> what) || time > until || what == "shot") continue;
            out << line << "\n";
        }
        t = until;
    }

    Draws draw(seed);
    auto point = [&](double& x, double& y) {
        do {
            x = draw.between(0, width - 1);
            y = draw.between(0, height - 1);
        } while (avoid.contains(x, y));
    };
    const double end = t + seconds;
    out << "# random input from seed " << seed << " for " << fixed(seconds) << " s\n";
    while (true) {
        t += draw.between(0.05, 0.6);
        if (t >= end) break;
        const double kind = draw.unit();
        double x = 0, y = 0;
        if (kind < 0.55) {
            point(x, y);
            out << fixed(t) << " tap " << fixed(x, 1) << " " << fixed(y, 1) << "\n";
        } else if (kind < 0.80) {
            // A drag: one move a frame, a short random walk that stays in the window.
            point(x, y);
            out << fixed(t) << " down " << fixed(x, 1) << " " << fixed(y, 1) << "\n";
            const int moves = 5 + draw.below(40);
            for (int i = 0; i < moves; ++i) {
                t += 1.0 / 60;
                x = std::min(width - 1, std::max(0.0, x + draw.between(-25, 25)));
                y = std::min(height - 1, std::max(0.0, y + draw.between(-25, 25)));
                out << fixed(t) << " move " << fixed(x, 1) << " " << fixed(y, 1) << "\n";
            }
            t += 1.0 / 60;
            out << fixed(t) << " up " << fixed(x, 1) << " " << fixed(y, 1) << "\n";
        } else if (kind < 0.88) {
            out << fixed(t) << " key back\n";
        } else if (kind < 0.94) {
            out << fixed(t) << " background\n";
            t += draw.between(0.1, 2.0);
            out << fixed(t) << " foreground\n";
        } else {
            out << fixed(t) << " ad close\n";
        }
    }
    if (std::string tap = get("--final-tap", ""); !tap.empty()) {
        double x = 0, y = 0;
        if (!twoNumbers(tap, ',', x, y)) {
            std::cerr << "robustness: --final-tap X,Y\n";
            return 2;
        }
        // A full-screen ad left on show would take the tap; then everything settles. A drag or a
        // stay in the background begun before the end runs past it: `t` is after all of them.
        out << "# the final tap, after the game settled\n";
        out << fixed(t + 0.5) << " ad close\n";
        out << fixed(t + 4.0) << " tap " << fixed(x, 1) << " " << fixed(y, 1) << "\n";
    }
    std::cout << out.str();
    return 0;
}

// "T KIND REST" -> its parts; false for any other line.
bool splitTraceLine(const std::string& text, double& time, std::string& kind, std::string& rest) {
    std::istringstream in(text);
    if (!(in >> time >> kind)) return false;
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return true;
}

// "play ID \"FILE\" loop=1" -> ID and FILE.
bool loopedPlay(const std::string& rest, std::string& id, std::string& file) {
    const std::string suffix = "\" loop=1";
    if (rest.rfind("play ", 0) != 0 || rest.size() < suffix.size() ||
        rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::size_t quote = rest.find(" \"", 5);
    if (quote == std::string::npos) return false;
    id = rest.substr(5, quote - 5);
    file = rest.substr(quote + 2, rest.size() - suffix.size() - quote - 2);
    return true;
}

int checkTrace(const std::map<std::string, std::string>& o) {
    auto it = o.find("--trace");
    if (it == o.end()) {
        std::cerr << "robustness: check needs --trace FILE\n";
        return 2;
    }
    std::ifstream in(it->second);
    if (!in) {
        std::cerr << "robustness: cannot read " << it->second << "\n";
        return 2;
    }
    const bool wantsReply = o.count("--final-tap-at") != 0;
    const double tapAt = wantsReply ? std::strtod(o.at("--final-tap-at").c_str(), nullptr) : 0;
    const std::string reply = o.count("--reply") ? o.at("--reply") : "";
    const bool levelRequired = o.count("--require-level") != 0 && o.at("--require-level") == "1";

    struct Loop {
        std::string file, scene;
        double since;
    };
    std::map<std::string, Loop> loops;  // by id
    std::string scene, sceneAtTap;
    bool replied = false;
    int faults = 0;
    for (std::string text; std::getline(in, text);) {
        double time = 0;
        std::string kind, rest, id, file;
        if (!splitTraceLine(text, time, kind, rest)) continue;
        if (wantsReply && time < tapAt) sceneAtTap = scene;
        if (wantsReply && time >= tapAt && time <= tapAt + 1.0 && text.find(reply) != std::string::npos)
            replied = true;
        if (kind == "scene") {
            for (const auto& [loopId, loop] : loops) {
                std::cerr << "robustness: looped sound " << loopId << " \"" << loop.file << "\" (started at "
                          << fixed(loop.since) << " in " << loop.scene << ") still plays after " << loop.scene
                          << " gave way to " << rest << " at " << fixed(time) << "\n";
                ++faults;
            }
            loops.clear();
            scene = rest;
        } else if (kind == "sound" && loopedPlay(rest, id, file)) {
            loops[id] = Loop{file, scene, time};
        } else if (kind == "sound" && rest.rfind("stop ", 0) == 0) {
            loops.erase(rest.substr(5));
        } else if (kind == "sound" && rest == "stopall") {
            loops.clear();
        }
    }
    if (wantsReply && sceneAtTap.empty()) sceneAtTap = scene;
    // Only a level has the gear; elsewhere the same corner holds other buttons or nothing.
    const bool inLevel = sceneAtTap.rfind("View", 0) == 0;
    if (wantsReply && levelRequired && !inLevel) {
        std::cerr << "robustness: the final tap was made in " << sceneAtTap << ", not in a level\n";
        ++faults;
    }
    if (wantsReply && inLevel && !replied) {
        std::cerr << "robustness: the final tap on the gear at " << fixed(tapAt) << " in " << sceneAtTap
                  << " got no \"" << reply << "\" within a second\n";
        ++faults;
    }
    std::cout << "robustness: final scene " << scene << (wantsReply ? ", tap made in " + sceneAtTap : std::string())
              << "\n";
    return faults == 0 ? 0 : 1;
}

// Filler entries make every flush long (the whole store is written each time), so a kill at a
// random moment of the launch often lands inside a write. The old file has no ad gap, which
// every launch adds, so the old file and a new one always differ.
int storeFill(int entries) {
    std::cout << "<?xml version=\"1.0\"?>\n<userDefault version=\"1\">\n";
    std::cout << "  <entry key=\"AdCounter\" type=\"int\" value=\"5\" />\n";
    for (int i = 0; i < entries; ++i)
        std::cout << "  <entry key=\"filler " << i << "\" type=\"string\" value=\"" << std::string(40, 'a' + i % 26)
                  << "\" />\n";
    std::cout << "</userDefault>\n";
    return 0;
}

std::string readAll(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int storeVerdict(const std::string& path, const std::string& oldPath, int entries) {
    bool ok = false, oldOk = false;
    const std::string text = readAll(path, ok), old = readAll(oldPath, oldOk);
    if (!oldOk) {
        std::cerr << "robustness: cannot read the old store " << oldPath << "\n";
        return 2;
    }
    if (!ok) {
        std::cerr << "robustness: no store at " << path << " after the kill\n";
        return 1;
    }
    if (text == old) {
        std::cout << "old\n";
        return 0;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        std::cerr << "robustness: the store is neither the old file nor XML (" << text.size() << " bytes)\n";
        return 1;
    }
    std::map<std::string, std::string> values;
    for (pugi::xml_node e : doc.child("userDefault").children("entry"))
        values[e.attribute("key").value()] = e.attribute("value").value();
    int fillers = 0;
    for (int i = 0; i < entries; ++i) fillers += values.count("filler " + std::to_string(i)) ? 1 : 0;
    // Every flush of a launch writes the whole store, the first one with the ad gap added.
    if (fillers != entries || !values.count("SECOND_AFTER_AD") || !values.count("AdCounter")) {
        std::cerr << "robustness: the store is a partial one: " << fillers << " of " << entries
                  << " filler entries, SECOND_AFTER_AD " << (values.count("SECOND_AFTER_AD") ? "there" : "missing")
                  << "\n";
        return 1;
    }
    std::cout << "new\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "events") return writeEvents(options(argc, argv, 2));
    if (mode == "check") return checkTrace(options(argc, argv, 2));
    if (mode == "store-fill" && argc == 3) return storeFill(std::atoi(argv[2]));
    if (mode == "store-verdict" && argc == 5) return storeVerdict(argv[2], argv[3], std::atoi(argv[4]));
    std::cerr << "usage: robustness events ... | check --trace FILE ... | store-fill N | store-verdict FILE OLD N\n";
    return 2;
}
