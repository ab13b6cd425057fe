/*
 * Returns whole seconds from a replaceable function kept in one static slot, or from the system
 * clock while that slot is empty.
 */
#include "engine/platform/Clock.h"

#include <chrono>

namespace engine {

namespace {
std::function<int64_t()>& source() {
    static std::function<int64_t()> fn;
    return fn;
}
}  // namespace

int64_t Clock::now() {
    if (source()) return source()();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::setSource(std::function<int64_t()> fn) { source() = std::move(fn); }

}  // namespace engine
