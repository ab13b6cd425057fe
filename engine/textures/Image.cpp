/*
 * Converts between PNG bytes and premultiplied ARGB pixels. inspectPNG and decodePNG share
 * beginRead() for the signature, header and size limits; the first then checks the chunks without
 * inflating them, so a caller can put off the second. encodePNG undoes the premultiplication row
 * by row, and loadPNG and savePNG add file access through FileUtils.
 */
#include "engine/textures/Image.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
// libpng calls this for each piece of output; the io pointer is the vector handed to
// png_set_write_fn.
void writeToVector(png_structp png, png_bytep in, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), in, in + length);
}

// A vector needs no flushing, but passing null would select libpng's default flush, which takes
// the io pointer for a FILE*.
void flushNothing(png_structp) {}

// Adding 127, half of 255, rounds to nearest: c 200 at alpha 128 gives 25727 / 255 = 100. Alpha
// 255 leaves c unchanged.
uint8_t premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }
// Rounding loses detail at low alpha: 100 at alpha 128 comes back as 199, not 200. Alpha 0 has no
// colour left to recover and would divide by zero. A colour above its alpha, such as 200 at alpha
// 100, works out to 510 and is held at 255.
uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    unsigned v = (c * 255u + a / 2) / a;
    return uint8_t(v > 255 ? 255 : v);
}
}  // namespace

namespace {
// Reads the header into `image`; on failure nothing is left to free.
bool beginRead(const std::vector<uint8_t>& data, png_image& image, std::string* error) {
    // The size test comes first because png_sig_cmp reads eight bytes.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        if (error) *error = "not a PNG";
        return false;
    }
    // libpng's simplified API requires a zeroed struct with the version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        if (error) *error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0) {
        // Once the header has been read, libpng holds memory for the image, so each refusal from
        // here on must free it. The width and height fields stay readable afterwards.
        png_image_free(&image);
        if (error) *error = "bad PNG size";
        return false;
    }
    if (image.width > kMaxImageSide || image.height > kMaxImageSide) {
        png_image_free(&image);
        if (error)
            *error = std::to_string(image.width) + "x" + std::to_string(image.height) +
                     " is larger than the game can use (" + std::to_string(kMaxImageSide) + " pixels a side at most)";
        return false;
    }
    return true;
}

// PNG stores integers high byte first: 00 00 01 2C is 300.
uint32_t bigEndian(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
}  // namespace

// The size is set before the chunks are checked, so width and height may be filled in even when
// this returns false.
bool inspectPNG(const std::vector<uint8_t>& data, int& width, int& height, std::string* error) {
    png_image image;
    if (!beginRead(data, image, error)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    png_image_free(&image);
    // Checksums cost little next to inflating, and catch a cut or damaged file at load.
    std::size_t at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
    // the data. The walk starts after the 8-byte signature.
    while (at + 12 <= data.size()) {
        const uint32_t length = bigEndian(&data[at]);
        // The loop condition keeps this subtraction from wrapping, and a huge length is compared
        // without being added to anything.
        if (length > data.size() - at - 12) break;
        const uint8_t* type = &data[at + 4];
        // The CRC covers the type and the data but not the length field, so it starts at `type`
        // and runs length + 4 bytes.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length + 4));
        if (crc != bigEndian(type + 4 + length)) {
            if (error) *error = "damaged chunk " + std::string(reinterpret_cast<const char*>(type), 4);
            return false;
        }
        // Bytes after the end chunk are ignored.
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    if (error) *error = "the file is cut off";
    return false;
}

// `out` is assigned only after a full decode, so a failure leaves it as it was.
bool decodePNG(const std::vector<uint8_t>& data, Image& out, std::string* error) {
    png_image image;
    if (!beginRead(data, image, error)) return false;
    // libpng premultiplies for us with the "linear" alpha formats; we want sRGB values
    // premultiplied, so read straight RGBA and premultiply by hand.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), static_cast<png_int_32>(image.width * 4), nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return false;
    }
    // BGRA bytes on a little-endian machine read as 0xAARRGGBB words.
    for (uint32_t& p : pixels) {
        uint8_t a = alphaOf(p);
        p = packARGB(a, premultiply(redOf(p), a), premultiply(greenOf(p), a), premultiply(blueOf(p), a));
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return true;
}

// The pixel count must match the size because at() does no bounds check. A failure inside libpng
// can leave part of a PNG in `out`.
bool encodePNG(const Image& image, std::vector<uint8_t>& out) {
    if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so the error return below destroys it normally.
    std::vector<uint8_t> row(static_cast<std::size_t>(image.width) * 4);
    out.clear();
    // A libpng error in the calls below jumps back here with a nonzero result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.at(x, y);
            uint8_t a = alphaOf(p);
            // Written byte by byte as R, G, B, A, so the result does not depend on the machine's
            // byte order.
            uint8_t* q = &row[static_cast<std::size_t>(x) * 4];
            q[0] = unpremultiply(redOf(p), a);
            q[1] = unpremultiply(greenOf(p), a);
            q[2] = unpremultiply(blueOf(p), a);
            q[3] = a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An empty read returns false without a log line; only a decoding failure is logged here.
bool loadPNG(const std::string& path, Image& out) {
    std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty()) return false;
    std::string error;
    if (!decodePNG(data, out, &error)) {
        log("cannot decode \"%s\": %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool savePNG(const Image& image, const std::string& path) {
    std::vector<uint8_t> data;
    if (!encodePNG(image, data)) {
        log("cannot encode PNG for \"%s\"", path.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeDataToFile(data, path);
}

}  // namespace engine
