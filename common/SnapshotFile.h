#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
class Texture2D;
}  // namespace engine

// Pictures that pass between phases as PNG files in the writable path: a few nodes drawn into
// a fresh transparent surface, and read back by name when the next scene needs them.
namespace SnapshotFile {

// The full path of `file` in the writable path.
[[nodiscard]] std::string PathOf(const std::string& file);

// Each node is drawn by itself with its own position, scale and rotation, as if its parent
// stood untransformed at the origin (hidden nodes draw nothing), into a new transparent surface
// of `size` (cut to whole pixels), which is saved as `file`. With `captureLevel` the capture
// scale reset is wrapped around the drawing. False (logged) when the surface cannot be made
// or the file cannot be written.
bool Write(const std::vector<engine::Node*>& nodes, engine::Size size, const std::string& file,
           engine::Node* captureLevel = nullptr);

// The picture of `file`, read from disk now (never an older copy from the texture cache). A
// missing or unreadable file gives an empty transparent picture of `emptySize` and a log line;
// `found` (may be null) tells which. Never null unless out of memory.
engine::Texture2D* Read(const std::string& file, bool* found = nullptr, engine::Size emptySize = {1, 1});

// `sprite` shows `file`'s picture by its full path, with its rect and content size following
// it. False when the file was missing or unreadable: the sprite then shows the empty picture.
bool Show(engine::Sprite* sprite, const std::string& file);

// Removes `file` so that no later reader can mistake it for a fresh one. True when it is gone.
bool Remove(const std::string& file);

}  // namespace SnapshotFile
