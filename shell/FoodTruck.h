#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
class Sprite;
}

// One of the eight food trucks that stand for the levels, built from its table of images. The
// level select builds all eight; the main menu parks and parades seven of them.
struct FoodTruck {
    static constexpr int kCount = 8;

    // The image names truck `truck` (1..8) is made of, in drawing order; empty for another number.
    [[nodiscard]] static const std::vector<std::string>& ImageList(int truck);

    // Adds truck `truck`'s sprites to `layer` at z 0 in list order, places them and starts the
    // cargo's idle animation. False, with a log line, for an unknown truck or no layer.
    static bool Assemble(int truck, engine::Node* layer, FoodTruck& out);

    // The tyres turn `degrees` a second until stopped; a second start replaces the first, so
    // the speed never doubles.
    void StartTyres(float degrees) const;
    void StopTyres() const;

    int number = 0;
    std::vector<engine::Sprite*> sprites;  // in list order (sprite k of the tables is sprites[k - 1])
    std::vector<engine::Sprite*> tyres;    // turn while the truck drives
    engine::Sprite* cabin = nullptr;       // the tap target that enters the level
    std::vector<engine::Sprite*> cargo;    // idle animations
};
