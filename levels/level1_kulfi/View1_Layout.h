#pragma once

#include <span>

#include "common/LayoutTable.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// The phases of level 1 lay their nodes out with the shared layout table.
namespace View1Layout {

using LayoutTable::Build;
using LayoutTable::Design;
using LayoutTable::In;
using LayoutTable::PositionOf;
using LayoutTable::Row;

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

}  // namespace View1Layout
