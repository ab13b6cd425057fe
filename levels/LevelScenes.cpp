#include "shell/LevelScenes.h"

#include <array>
#include <cstddef>

#include "levels/level1_kulfi/View1_MakeCandy.h"

#include "levels/level7_rose/View7_RoseIceCream.h"

namespace {

// Level number to its first scene. A level that is not in the game yet has no factory, and its
// number then leads nowhere; adding a level is its include and its one entry here.
constexpr std::array<LevelSceneFactory, 8> kLevelScenes = {
    View1_MakeCandy::createScene,

    nullptr,  // 2: View2_MakeCandy::createScene

    nullptr,  // 3: View3_MakeCandy::createScene

    nullptr,  // 4: View4_ClassicIceCreamCorn::createScene

    nullptr,  // 5: View5_FishIceCream::createScene

    nullptr,  // 6: View6_MakeIceCream::createScene

    View7_RoseIceCream::createScene,

    nullptr,  // 8: View8_WaterMelonDeco::createScene
};

}  // namespace

LevelSceneFactory LevelSceneFor(int number) {
    if (number < 1 || number > static_cast<int>(kLevelScenes.size())) return nullptr;
    return kLevelScenes[static_cast<std::size_t>(number - 1)];
}
