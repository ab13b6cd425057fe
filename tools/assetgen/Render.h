#pragma once

// Draws one image from its look with cairo and writes it as a straight-alpha RGBA PNG.

#include "assetgen/Manifest.h"

#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

[[nodiscard]] bool isKnownShape(std::string_view name);
[[nodiscard]] bool isKnownIcon(std::string_view name);
[[nodiscard]] bool isKnownDecor(std::string_view name);
[[nodiscard]] const std::vector<std::string_view>& shapeNames();

// Writes to a temporary file beside `path` and renames it, so a failed run never leaves a
// half-written PNG that the cache would then believe in. Returns false and sets `error`.
[[nodiscard]] bool renderImage(const ImageSpec& spec, const std::string& path, std::string& error);

// Releases cairo's and fontconfig's static caches (keeps leak checkers quiet at exit).
void releaseRendererCaches();

}  // namespace assetgen
