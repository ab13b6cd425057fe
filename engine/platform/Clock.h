#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Wall-clock seconds since the epoch, through a source tests can replace.
class Clock {
public:
    static int64_t now();
    // An empty function restores the system clock.
    static void setSource(std::function<int64_t()> source);
};

}  // namespace engine
