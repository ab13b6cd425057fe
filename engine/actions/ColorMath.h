#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::color_math {

// A byte between two values at t, rounded and held in 0..255 (eases overshoot past the ends).
[[nodiscard]] inline uint8_t lerpByte(float from, float to, float t) {
    float v = std::round(from + (to - from) * t);
    if (!(v >= 0)) return 0;  // also NaN
    return static_cast<uint8_t>(std::min(v, 255.0f));
}

[[nodiscard]] inline uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace engine::color_math
