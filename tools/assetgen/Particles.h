#pragma once

// Particle emitters are Apple-style property lists copied as they are; before copying, each is
// checked for the exact key set the game's particle loader reads, so a typo in a key or a
// texture name stops the build instead of giving an emitter that silently shows nothing.

#include "assetgen/Manifest.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct ParticleList {
    std::string texture;  // textureFileName
    int textureLine = 0;
    std::vector<std::pair<std::string, std::string>> values;  // key, value text, in file order
};

[[nodiscard]] const std::vector<std::string_view>& requiredParticleKeys();

// Returns false and appends diagnostics (naming file and line) when the list is unusable.
[[nodiscard]] bool checkParticleList(std::string_view text, const std::string& fileName, ParticleList& out,
                                     std::vector<Diagnostic>& errors);

}  // namespace assetgen
