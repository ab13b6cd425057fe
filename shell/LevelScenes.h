#pragma once

namespace engine {
class Scene;
}

// The first scene of each level, as levels/ defines them. The loading screen reaches the levels
// only through this, so no shell file depends on a level.
using LevelSceneFactory = engine::Scene* (*)();

// The factory of level `number` (1 to 8), or nullptr for a number with no level behind it.
[[nodiscard]] LevelSceneFactory LevelSceneFor(int number);
