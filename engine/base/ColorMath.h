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

// A 0..1 component as a rounded byte; out-of-range values clamp, non-finite ones give 0.
[[nodiscard]] inline uint8_t unitToByte(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace engine::color_math
