#include "shell/LevelScenes.h"

#include <array>
#include <cstddef>

#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "levels/level2_fruitcandy/View2_MakeCandy.h"
#include "levels/level3_juice/View3_MakeCandy.h"
#include "levels/level4_cone/View4_ClassicIceCreamCorn.h"
#include "levels/level5_fishcone/View5_FishIceCream.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"

#include "levels/level7_rose/View7_RoseIceCream.h"

namespace {

// Level number to its first scene. A level that is not in the game yet has no factory, and its
// number then leads nowhere; adding a level is its include and its one entry here.
constexpr std::array<LevelSceneFactory, 8> kLevelScenes = {
    View1_MakeCandy::createScene,

    View2_MakeCandy::createScene,

    View3_MakeCandy::createScene,

    View4_ClassicIceCreamCorn::createScene,

    View5_FishIceCream::createScene,

    View6_MakeIceCream::createScene,

    View7_RoseIceCream::createScene,

    View8_WaterMelonDeco::createScene,
};

}  // namespace

LevelSceneFactory LevelSceneFor(int number) {
    if (number < 1 || number > static_cast<int>(kLevelScenes.size())) return nullptr;
    return kLevelScenes[static_cast<std::size_t>(number - 1)];
}
