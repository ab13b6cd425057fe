#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

// Everything an emitter property list says, with the values a missing key stands for. Kept
// apart from the node so that a file can be read and checked without building a system.
struct EmitterConfig {
    int emitterType = 0;  // 0 gravity, 1 radius
    int maxParticles = 0;
    float duration = -1;  // -1: emits until stopped
    float emissionRate = 0;  // particles per second
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;  // degrees, counter-clockwise from +x
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // -1: keeps its start size
    Color4F startColor{0, 0, 0, 0}, startColorVar{0, 0, 0, 0};
    Color4F endColor{0, 0, 0, 0}, endColorVar{0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0;
    float endSpin = 0, endSpinVar = 0;
    Vec2 sourcePosition, sourcePositionVar;
    int positionType = 0;  // 0 free, 1 relative, 2 grouped
    int blendSource = 1, blendDestination = 0x0303;  // GL numbers
    float maxRadius = 0, maxRadiusVar = 0;
    float minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    std::string textureFileName;
    std::string textureImageData;  // base64, of a gzip'd or a plain PNG
};

// The top-level dictionary of an XML property list, values kept as their text. Nested
// dictionaries and arrays are skipped: no emitter key uses them.
using PlistDict = std::map<std::string, std::string>;
[[nodiscard]] bool parsePlistDict(const std::string& xml, PlistDict& out, std::string* error = nullptr);

// Reads the emitter keys of a dictionary; out-of-range numbers are pulled back into range.
[[nodiscard]] EmitterConfig emitterConfigFromDict(const PlistDict& dict);

// base64 (whitespace ignored) to bytes; false on a character outside the alphabet.
[[nodiscard]] bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);
// Undoes gzip or zlib wrapping; data that is neither is returned as it is.
[[nodiscard]] bool inflateIfCompressed(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

}  // namespace engine
