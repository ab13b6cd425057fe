/*
 * Turns the text of an emitter property list into a checked EmitterConfig, and unpacks image data
 * embedded in it. parsePlistDict flattens the XML into key and text pairs, and
 * emitterConfigFromDict converts those through small helpers that log a bad number and substitute
 * a usable one. The embedded image stays as base64 text in the config; decodeBase64 followed by
 * inflateIfCompressed yields its bytes. The functions share no state, so each can be called alone.
 */
#include "engine/particles/EmitterConfig.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr int kParticleCap = 100000;

// Plist booleans are empty elements whose tag name is the value, so they become "1" or "0", which
// number() can parse like any other text.
std::string valueText(const pugi::xml_node& value) {
    std::string name = value.name();
    if (name == "true") return "1";
    if (name == "false") return "0";
    return value.child_value();
}

// A number key: absent, empty or not a finite number gives the default.
float number(const PlistDict& dict, const char* key, float fallback) {
    auto it = dict.find(key);
    if (it == dict.end()) return fallback;
    const char* text = it->second.c_str();
    char* end = nullptr;
    float v = std::strtof(text, &end);
    // strtof leaves end at the start when it reads nothing. Trailing text is tolerated, so "12px"
    // gives 12, while "nan", "inf" and an overflowing "1e99" fail the finite test.
    if (end == text || !std::isfinite(v)) {
        log("particle property \"%s\": \"%s\" is not a number; using %g", key, text, double(fallback));
        return fallback;
    }
    return v;
}

int integer(const PlistDict& dict, const char* key, int fallback) {
    float v = number(dict, key, float(fallback));
    // The bounds are tested while the value is still a float, because converting a huge one to int
    // has no defined result. 1e9 comes back as 100001, just past the cap; 2.5 rounds to 3.
    if (v > float(kParticleCap)) return kParticleCap + 1;  // caught by the range checks
    if (v < -float(kParticleCap)) return -kParticleCap - 1;
    return static_cast<int>(std::lround(v));
}

int inRange(const char* key, int v, int low, int high, int fallback) {
    if (v >= low && v <= high) return v;
    log("particle property \"%s\": %d is out of range [%d, %d]; using %d", key, v, low, high, fallback);
    return fallback;
}

float notNegative(const char* key, float v) {
    if (v >= 0) return v;
    log("particle property \"%s\": %g is negative; using 0", key, double(v));
    return 0;
}

// Builds the four keys from the prefix, so "startColor" reads "startColorRed" and so on; a missing
// channel is 0.
Color4F color(const PlistDict& dict, const std::string& prefix) {
    return {number(dict, (prefix + "Red").c_str(), 0), number(dict, (prefix + "Green").c_str(), 0),
            number(dict, (prefix + "Blue").c_str(), 0), number(dict, (prefix + "Alpha").c_str(), 0)};
}

// Accepts both the standard and the URL-safe alphabet, which differ just in the characters for 62
// and 63.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

bool parsePlistDict(const std::string& xml, PlistDict& out, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        if (error) *error = result.description();
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) dict = doc.child("dict");
    if (!dict) {
        if (error) *error = "no <plist><dict>";
        return false;
    }
    // Cleared after the document has been accepted, so a failed parse leaves the caller's
    // dictionary as it was.
    out.clear();
    for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::strcmp(node.name(), "key") != 0) continue;
        // A plist pairs a key with the element that follows it, so nodes that are not elements are
        // stepped over to find the value.
        pugi::xml_node value = node.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) break;
        std::string kind = value.name();
        if (kind != "dict" && kind != "array" && kind != "key") out[node.child_value()] = valueText(value);
        node = value;
    }
    return true;
}

EmitterConfig emitterConfigFromDict(const PlistDict& d) {
    EmitterConfig c;
    c.emitterType = inRange("emitterType", integer(d, "emitterType", 0), 0, 1, 0);
    int maxParticles = integer(d, "maxParticles", 0);
    // The fallback is the nearest bound rather than a fixed default: 250000 arrives as 100001 and
    // becomes 100000, and -5 becomes 0.
    c.maxParticles = inRange("maxParticles", maxParticles, 0, kParticleCap, std::clamp(maxParticles, 0, kParticleCap));
    c.duration = number(d, "duration", -1);
    // Any negative duration is folded into exactly -1, because the particle system tests for
    // endless emission by equality.
    if (c.duration < 0) c.duration = -1;
    c.life = notNegative("particleLifespan", number(d, "particleLifespan", 0));
    c.lifeVar = number(d, "particleLifespanVariance", 0);
    if (d.count("emissionRate")) {
        c.emissionRate = notNegative("emissionRate", number(d, "emissionRate", 0));
    } else {
        // Files without a rate fill the pool once per lifespan.
        c.emissionRate = c.life > 0 ? float(c.maxParticles) / c.life : 0;
    }
    c.angle = number(d, "angle", 0);
    c.angleVar = number(d, "angleVariance", 0);
    c.speed = number(d, "speed", 0);
    c.speedVar = number(d, "speedVariance", 0);
    c.gravity = {number(d, "gravityx", 0), number(d, "gravityy", 0)};
    c.radialAccel = number(d, "radialAcceleration", 0);
    c.radialAccelVar = number(d, "radialAccelVariance", 0);
    c.tangentialAccel = number(d, "tangentialAcceleration", 0);
    c.tangentialAccelVar = number(d, "tangentialAccelVariance", 0);
    c.startSize = number(d, "startParticleSize", 0);
    c.startSizeVar = number(d, "startParticleSizeVariance", 0);
    c.endSize = number(d, "finishParticleSize", -1);
    c.endSizeVar = number(d, "finishParticleSizeVariance", 0);
    c.startColor = color(d, "startColor");
    c.startColorVar = color(d, "startColorVariance");
    c.endColor = color(d, "finishColor");
    c.endColorVar = color(d, "finishColorVariance");
    c.startSpin = number(d, "rotationStart", 0);
    c.startSpinVar = number(d, "rotationStartVariance", 0);
    c.endSpin = number(d, "rotationEnd", 0);
    c.endSpinVar = number(d, "rotationEndVariance", 0);
    c.sourcePosition = {number(d, "sourcePositionx", 0), number(d, "sourcePositiony", 0)};
    c.sourcePositionVar = {number(d, "sourcePositionVariancex", 0), number(d, "sourcePositionVariancey", 0)};
    c.positionType = inRange("positionType", integer(d, "positionType", 0), 0, 2, 0);
    c.blendSource = integer(d, "blendFuncSource", 1);
    c.blendDestination = integer(d, "blendFuncDestination", 0x0303);
    c.maxRadius = number(d, "maxRadius", 0);
    c.maxRadiusVar = number(d, "maxRadiusVariance", 0);
    c.minRadius = number(d, "minRadius", 0);
    c.minRadiusVar = number(d, "minRadiusVariance", 0);
    c.rotatePerSecond = number(d, "rotatePerSecond", 0);
    c.rotatePerSecondVar = number(d, "rotatePerSecondVariance", 0);
    if (auto it = d.find("textureFileName"); it != d.end()) c.textureFileName = it->second;
    if (auto it = d.find("textureImageData"); it != d.end()) c.textureImageData = it->second;
    return c;
}

// Collects six bits per character and emits a byte whenever eight are ready. For "TW", 19 and 22
// combine to 1238 in 12 bits; the top eight give 77 and the low four, 6, wait for the next
// character. Leftover bits at the end are dropped. On failure, out may hold the bytes decoded so
// far.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        if (c == '=') break;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        int v = base64Value(c);
        if (v < 0) return false;
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    return true;
}

// The two vectors must be distinct, since out is cleared and grown while in is still being read.
// Input under two bytes is copied unchanged.
bool inflateIfCompressed(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    bool gzip = in.size() >= 2 && in[0] == 0x1f && in[1] == 0x8b;
    // A zlib header has 8 (deflate) in its low nibble and, read as a big-endian 16-bit number,
    // divides by 31: 0x78 0x9c is 30876, or 31 times 996. A PNG starts with 0x89, whose low nibble
    // is 9, so it passes through.
    bool zlibStream = in.size() >= 2 && (in[0] & 0x0f) == 8 && ((in[0] << 8) | in[1]) % 31 == 0;
    if (!gzip && !zlibStream) {
        out = in;
        return true;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // 32 + MAX_WBITS: let zlib tell gzip and zlib headers apart.
    if (inflateInit2(&stream, 32 + MAX_WBITS) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    out.clear();
    uint8_t buffer[16384];
    int rc = Z_OK;
    // A PNG stays far below this; a stream that claims more is not one of ours.
    constexpr std::size_t kLimit = 64u << 20;
    while (rc == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        if (out.size() > kLimit) {
            rc = Z_DATA_ERROR;
            break;
        }
        // Spare room in the buffer means inflate stopped for want of input, not space. With a full
        // buffer, output may still be pending, so the loop goes round again.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            rc = Z_DATA_ERROR;  // truncated
            break;
        }
    }
    // Each way out of the loop arrives here, so zlib's state is freed on failure too; success
    // requires having reached the stream's own end marker.
    inflateEnd(&stream);
    return rc == Z_STREAM_END;
}

}  // namespace engine
