#pragma once

#include <cstdint>
#include <random>

namespace engine {

// One shared, seedable engine for every random choice of the game.
class Random {
public:
    static std::mt19937& engine();
    static void seed(uint32_t value);
    // Uniform integer in [low, high] (inclusive); returns low when the range is empty.
    static int uniformInt(int low, int high);
};

}  // namespace engine
