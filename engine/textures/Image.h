#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixels as premultiplied ARGB in native 32-bit words (0xAARRGGBB), the layout pixman calls
// a8r8g8b8, so textures and surfaces need no conversion to be composited.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The largest side an image may have; the game's largest picture is a few window sizes, and a
// file claiming more is refused before anything is allocated for it (64 MiB of pixels at most).
inline constexpr int kMaxImageSide = 4096;

[[nodiscard]] bool decodePNG(const std::vector<uint8_t>& data, Image& out, std::string* error = nullptr);
// What decodePNG refuses without inflating the pixels: the signature, the header and its size
// limits, and every chunk whole with a matching CRC up to the end chunk. Gives the size.
[[nodiscard]] bool inspectPNG(const std::vector<uint8_t>& data, int& width, int& height, std::string* error = nullptr);
// Writes straight (non-premultiplied) RGBA with alpha.
[[nodiscard]] bool encodePNG(const Image& image, std::vector<uint8_t>& out);
[[nodiscard]] bool loadPNG(const std::string& path, Image& out);
// Atomic write; reports the file to observers when it lands in the writable path.
[[nodiscard]] bool savePNG(const Image& image, const std::string& path);

[[nodiscard]] constexpr uint32_t packARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
[[nodiscard]] constexpr uint8_t alphaOf(uint32_t p) { return uint8_t(p >> 24); }
[[nodiscard]] constexpr uint8_t redOf(uint32_t p) { return uint8_t(p >> 16); }
[[nodiscard]] constexpr uint8_t greenOf(uint32_t p) { return uint8_t(p >> 8); }
[[nodiscard]] constexpr uint8_t blueOf(uint32_t p) { return uint8_t(p); }

}  // namespace engine
