#pragma once

#include <span>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// A phase lays its nodes out as a table of rows built by one loop, in the order of the rows
// (nodes of equal z draw in the order they were added).
namespace LayoutTable {

enum class In {
    Layer,         // a design point on the level layer
    Parent,        // a point in the parent's own space
    ParentCentre,  // the parent's centre, moved by `at`
};

struct Row {
    const char* file;  // an image, or a ".plist" particle system (built stopped)
    engine::Sprite** sprite = nullptr;
    engine::ParticleSystemQuad** particle = nullptr;
    engine::Sprite** parent = nullptr;  // read when the row is built; null: the level layer
    In place = In::Layer;
    engine::Vec2 at{};
    int z = 0;
    int opacity = 255;
    bool visible = true;
    float scale = 1;
    engine::Vec2 anchor{0.5f, 0.5f};
    float rotation = 0;
    int tag = -1;  // -1: untagged
};

// A design point given as a vector.
engine::Vec2 Design(engine::Vec2 point);
// Where a node stands, or the parking position for one that could not be built.
engine::Vec2 PositionOf(const engine::Node* node);

// A row whose parent is missing (it could not be built) is skipped; the engine has logged why.
// `layer` is the parent of rows that name none.
void Build(engine::Node* layer, std::span<const Row> rows);

}  // namespace LayoutTable
