// PNG decoding as every image and snapshot goes through it; what decodes also encodes.
#include <cstdlib>
#include <vector>

#include "engine/textures/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    engine::Image image;
    std::string error;
    if (!engine::decodePNG(bytes, image, &error)) {
        if (!image.empty() || error.empty()) std::abort();
        return 0;
    }
    if (image.width > engine::kMaxImageSide || image.height > engine::kMaxImageSide ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        std::abort();
    std::vector<uint8_t> encoded;
    if (!engine::encodePNG(image, encoded)) std::abort();
    return 0;
}
