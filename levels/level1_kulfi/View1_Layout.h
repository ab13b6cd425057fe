#pragma once

#include <span>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// The phases of level 1 lay their nodes out as tables of rows built by one loop, in the order
// of the rows (nodes of equal z draw in the order they were added).
namespace View1Layout {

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
};

// Homes that more than one step (or the tool entry) uses, in design points.
inline constexpr engine::Vec2 kMixingSpoonHome{401, 850};
inline constexpr engine::Vec2 kBowlSpoonHome{401, 700};  // phase 2 brings the spoon in over the bowl
inline constexpr engine::Vec2 kToolHome{559, 812};
inline constexpr engine::Vec2 kSpoonHome{360, 825};
inline constexpr engine::Vec2 kVanillaHome{663, 760};
inline constexpr engine::Vec2 kBowlWokHome{228, 785};
inline constexpr engine::Vec2 kMouldBowlHome{590, 817};
inline constexpr engine::Vec2 kStickHomes[3] = {{494, 927}, {400, 914}, {322, 906}};
inline constexpr engine::Vec2 kFreezerHome{383, 550};
inline constexpr engine::Vec2 kTrayTarget{114, 458};

// A design point given as a vector.
engine::Vec2 Design(engine::Vec2 point);
// Where a node stands, or the parking position for one that could not be built.
engine::Vec2 PositionOf(const engine::Node* node);

// A row whose parent is missing (it could not be built) is skipped; the engine has logged why.
void Build(engine::Node* layer, std::span<const Row> rows);

}  // namespace View1Layout
