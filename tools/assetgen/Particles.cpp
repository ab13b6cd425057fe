/*
 * Checks the text of an emitter property list by plain string search instead of an XML parser, and
 * collects its values as text. One loop walks the <key> and value pairs between the first <dict>
 * and the last </dict>, and a set of seen keys then shows which required ones are missing. Damaged
 * structure ends the check at once, because the scan could no longer tell where the next key
 * starts. A bad key or value only adds a Diagnostic and the scan goes on, so one run can report
 * several mistakes.
 */
#include "assetgen/Particles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

namespace assetgen {

namespace {

constexpr std::string_view kOptionalKeys[] = {"emissionRate"};
// A value for one of these must equal its own floor, so "4.0" passes and "4.5" does not.
constexpr std::string_view kIntegerKeys[] = {"maxParticles", "emitterType", "positionType", "blendFuncSource",
                                              "blendFuncDestination"};

int lineAt(std::string_view text, std::size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(pos, text.size())), '\n'));
}

bool isBlendFactor(double v) {
    // GL_ZERO, GL_ONE and the GL_SRC_COLOR .. GL_SRC_ALPHA_SATURATE block
    return v == 0 || v == 1 || (v >= 768 && v <= 776 && v == std::floor(v));
}

}  // namespace

// Built on the first call and shared afterwards. The views point at string literals, so they stay
// valid. Missing keys are reported in this order.
const std::vector<std::string_view>& requiredParticleKeys() {
    static const std::vector<std::string_view> keys = {
        "maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed", "speedVariance", "gravityx",
        "gravityy", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
        "particleLifespan", "particleLifespanVariance", "startParticleSize", "startParticleSizeVariance",
        "finishParticleSize", "finishParticleSizeVariance", "startColorRed", "startColorGreen", "startColorBlue",
        "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
        "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha",
        "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha",
        "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "sourcePositionx",
        "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "positionType", "blendFuncSource",
        "blendFuncDestination", "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond",
        "rotatePerSecondVariance", "textureFileName"};
    return keys;
}

// Appends to out without clearing it, so pass a fresh ParticleList. After a false return it may be
// partly filled.
bool checkParticleList(std::string_view text, const std::string& fileName, ParticleList& out,
                       std::vector<Diagnostic>& errors) {
    // The result depends only on errors added by this call, not on those already in the list.
    const std::size_t before = errors.size();
    auto fail = [&](std::size_t pos, std::string message) {
        errors.push_back({fileName, lineAt(text, pos), std::move(message)});
    };
    std::size_t dict = text.find("<dict>");
    if (text.find("<plist") == std::string_view::npos || dict == std::string_view::npos) {
        fail(0, "not a property list with a <dict>");
        return false;
    }
    std::size_t end = text.rfind("</dict>");
    if (end == std::string_view::npos || end < dict) {
        fail(dict, "the <dict> is not closed");
        return false;
    }
    std::set<std::string> seen;
    std::size_t pos = dict + 6;
    for (;;) {
        std::size_t k = text.find("<key>", pos);
        if (k == std::string_view::npos || k > end) break;
        std::size_t ke = text.find("</key>", k);
        if (ke == std::string_view::npos) {
            fail(k, "unterminated <key>");
            return false;
        }
        // 5 and 6 are the lengths of "<key>" and "</key>". For "<key>angle</key>" at k = 0, ke is
        // 10 and the key is the 5 characters from offset 5.
        std::string key(text.substr(k + 5, ke - k - 5));
        std::size_t v = ke + 6;
        while (v < text.size() && std::isspace(static_cast<unsigned char>(text[v]))) ++v;
        std::size_t tagEnd = text.find('>', v);
        if (v >= text.size() || text[v] != '<' || tagEnd == std::string_view::npos) {
            fail(v, "key \"" + key + "\" has no value");
            return false;
        }
        // The tag is everything between the angle brackets, so "<true/>" or a tag with attributes
        // fails the comparison below.
        std::string tag(text.substr(v + 1, tagEnd - v - 1));
        if (tag != "real" && tag != "integer" && tag != "string") {
            fail(v, "key \"" + key + "\" must hold <real>, <integer> or <string>, not <" + tag + ">");
            return false;
        }
        std::string close = "</" + tag + ">";
        std::size_t ve = text.find(close, tagEnd);
        if (ve == std::string_view::npos) {
            fail(v, "unterminated <" + tag + "> of key \"" + key + "\"");
            return false;
        }
        std::string value(text.substr(tagEnd + 1, ve - tagEnd - 1));
        // Moved on before the content checks, so each "continue" below resumes after this value.
        pos = ve + close.size();

        const auto& keys = requiredParticleKeys();
        const bool known = std::find(keys.begin(), keys.end(), key) != keys.end() ||
                           std::find(std::begin(kOptionalKeys), std::end(kOptionalKeys), key) != std::end(kOptionalKeys);
        if (!known) {
            fail(k, "unknown emitter key \"" + key + "\"");
            continue;
        }
        // The first value wins. A key whose value is rejected later still counts as seen and is
        // not reported as missing too.
        if (!seen.insert(key).second) {
            fail(k, "key \"" + key + "\" appears twice");
            continue;
        }
        if (key == "textureFileName") {
            if (tag != "string" || value.empty()) fail(v, "textureFileName must be a <string> naming a PNG");
            out.texture = value;
            out.textureLine = lineAt(text, v);
        } else {
            if (tag == "string") {
                fail(v, "key \"" + key + "\" must be a number");
                continue;
            }
            char* endp = nullptr;
            double number = std::strtod(value.c_str(), &endp);
            // strtod stops at the first character it cannot use, so endp must reach the end:
            // "12px" fails. isfinite turns away "inf" and "nan", which strtod accepts.
            if (value.empty() || endp != value.c_str() + value.size() || !std::isfinite(number)) {
                fail(v, "key \"" + key + "\" holds \"" + value + "\", not a number");
                continue;
            }
            const bool integral =
                std::find(std::begin(kIntegerKeys), std::end(kIntegerKeys), key) != std::end(kIntegerKeys);
            // The range checks from here on do not skip the rest, so one value can give several
            // messages and is still stored.
            if (integral && number != std::floor(number)) fail(v, "key \"" + key + "\" must be a whole number");
            if (key == "maxParticles" && number < 1) fail(v, "maxParticles must be at least 1");
            if (key == "emitterType" && number != 0 && number != 1) fail(v, "emitterType must be 0 (gravity) or 1 (radius)");
            if (key == "positionType" && (number < 0 || number > 2)) fail(v, "positionType must be 0, 1 or 2");
            if ((key == "blendFuncSource" || key == "blendFuncDestination") && !isBlendFactor(number)) {
                fail(v, key + " " + value + " is not a GL blend factor");
            }
        }
        out.values.emplace_back(key, value);
    }
    for (const auto& key : requiredParticleKeys()) {
        if (!seen.count(std::string(key))) fail(dict, "missing emitter key \"" + std::string(key) + "\"");
    }
    return errors.size() == before;
}

}  // namespace assetgen
