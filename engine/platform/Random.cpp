/*
 * Draws integers from one static Mersenne Twister whose fixed initial seed makes its output repeat
 * between runs unless reseeded.
 */
#include "engine/platform/Random.h"

namespace engine {

std::mt19937& Random::engine() {
    static std::mt19937 generator(5489u);
    return generator;
}

void Random::seed(uint32_t value) { engine().seed(value); }

int Random::uniformInt(int low, int high) {
    if (high <= low) return low;
    std::uniform_int_distribution<int> dist(low, high);
    return dist(engine());
}

}  // namespace engine
