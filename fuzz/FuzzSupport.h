#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What every fuzz target shares: quiet engine logs and a private temporary folder.
namespace fuzzsupport {

// Turns off the engine's log lines (millions of inputs would print millions of them) and
// points the resource and writable folders at a fresh temporary folder, once per process.
void quietEngine();

// The folder quietEngine() made, ending in '/'.
[[nodiscard]] const std::string& scratchFolder();

[[nodiscard]] inline std::string text(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzsupport
