// PNG decoding and encoding, sprites and their textures, the missing-resource placeholder and
// the texture cache.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/SoftwareRenderer.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

// Four bytes in the order libpng uses for PNG_FORMAT_RGBA, without padding, so a vector of these
// can be passed to it directly as pixel data. The colours are straight, not multiplied by alpha.
struct Rgba {
    uint8_t r, g, b, a;
};

// A PNG written by libpng itself from straight RGBA bytes, so decoding is checked against an
// encoder other than ours.
std::vector<uint8_t> referencePNG(const std::vector<Rgba>& pixels, int width, int height) {
    png_image image;
    // libpng's simplified interface expects a cleared struct with the version filled in before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and just works out how many bytes are needed; the second one
    // writes them. The row stride of 0 means rows packed without gaps.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call sets the size to what it really wrote, so the vector is trimmed to that
    // before it is used as a file.
    out.resize(size);
    return out;
}

// Straight RGBA bytes as libpng reads them.
std::vector<Rgba> readReference(const std::vector<uint8_t>& data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Both failures give an empty list, which is why the caller checks the size before it indexes
    // the pixels.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return {};
    // Set after the header is read, this asks libpng to convert whatever the file holds to four
    // bytes a pixel. The buffer below is sized for that.
    image.format = PNG_FORMAT_RGBA;
    std::vector<Rgba> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// Rounds to the nearest step: 200 at alpha 128 is 25600 / 255 = 100.39, so 100. Alpha 0 gives 0
// whatever the colour, and alpha 255 leaves the colour as it was.
uint8_t premultiplied(uint8_t c, uint8_t a) { return uint8_t(std::lround(c * a / 255.0)); }

// Eight colours fill a picture of 4 by 2, row by row. They include a fully transparent white,
// whose colour is lost when premultiplied, opaque colours, and alphas of 127 and 128, on either
// side of the limit that the round-trip test uses.
const std::vector<Rgba> kColours = {
    {200, 100, 50, 128}, {255, 255, 255, 0}, {10, 20, 30, 255}, {255, 0, 0, 64},
    {0, 255, 128, 200},  {17, 99, 240, 127}, {255, 255, 255, 255}, {1, 2, 3, 140},
};

TEST(Png, DecodesIntoPremultipliedPixels) {
    std::vector<uint8_t> png = referencePNG(kColours, 4, 2);
    Image image;
    std::string error;
    ASSERT_TRUE(decodePNG(png, image, &error)) << error;
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        const Rgba& c = kColours[i];
        // Entry 5, for example, is found at x = 1, y = 1: the list runs along the rows, four to a
        // row.
        uint32_t p = image.at(int(i % 4), int(i / 4));
        SCOPED_TRACE(i);
        EXPECT_EQ(alphaOf(p), c.a);
        EXPECT_EQ(redOf(p), premultiplied(c.r, c.a));
        EXPECT_EQ(greenOf(p), premultiplied(c.g, c.a));
        EXPECT_EQ(blueOf(p), premultiplied(c.b, c.a));
    }
    // The first row is the top of the picture.
    EXPECT_EQ(image.at(2, 0), packARGB(255, 10, 20, 30));
}

TEST(Png, EncodesStraightAlphaAndRoundTripsWithinOneStep) {
    Image image;
    image.width = 4;
    image.height = 2;
    for (const Rgba& c : kColours)
        image.pixels.push_back(
            packARGB(c.a, premultiplied(c.r, c.a), premultiplied(c.g, c.a), premultiplied(c.b, c.a)));
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePNG(image, png));

    // The encoded file is read twice, once by libpng and once by our decoder. Had both directions
    // the same mistake about alpha, our decoder alone would hide it.
    std::vector<Rgba> straight = readReference(png);
    ASSERT_EQ(straight.size(), kColours.size());
    Image back;
    ASSERT_TRUE(decodePNG(png, back));
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        const Rgba& c = kColours[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(straight[i].a, c.a);
        uint32_t was = image.pixels[i], now = back.pixels[i];
        EXPECT_EQ(alphaOf(now), alphaOf(was));
        EXPECT_NEAR(redOf(now), redOf(was), 1);
        EXPECT_NEAR(greenOf(now), greenOf(was), 1);
        EXPECT_NEAR(blueOf(now), blueOf(was), 1);
        // One premultiplied step is worth 255 / alpha straight steps, about 4 at alpha 64, so the
        // rounding can cost more than the one step allowed here. At alpha 128 it is about 2: 200
        // becomes 100, which comes back as 199.
        if (c.a < 128) continue;  // below half alpha a premultiplied byte holds less than 8 bits of colour
        EXPECT_NEAR(straight[i].r, c.r, 1);
        EXPECT_NEAR(straight[i].g, c.g, 1);
        EXPECT_NEAR(straight[i].b, c.b, 1);
    }
}

TEST(Png, BadDataFailsCleanly) {
    Image image;
    std::string error;
    // Empty input must give an error text as well as a false result.
    EXPECT_FALSE(decodePNG({}, image, &error));
    EXPECT_FALSE(error.empty());
    std::vector<uint8_t> garbage(100, 0x42);
    EXPECT_FALSE(decodePNG(garbage, image, &error));
    // A real signature followed by a cut-off file.
    std::vector<uint8_t> cut = referencePNG(kColours, 4, 2);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decodePNG(cut, image, &error));
    // The same image went through all three failed calls, so none of them may leave a size or
    // half-decoded pixels behind.
    EXPECT_TRUE(image.empty());
    std::vector<uint8_t> out;
    EXPECT_FALSE(encodePNG(Image{}, out));
    Image inconsistent;
    // The size promises nine pixels but the vector holds two. The encoder has to compare them
    // first, or it would read past the end.
    inconsistent.width = 3;
    inconsistent.height = 3;
    inconsistent.pixels.resize(2);
    EXPECT_FALSE(encodePNG(inconsistent, out));
}

// A tiny file whose header claims `width` x `height`: signature, IHDR, the start of an IDAT.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG stores its numbers with the high byte first: 4097 becomes 00 00 10 01.
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
    };
    // The length counts just the data, while the checksum covers the type and the data together.
    // That is why the two are joined in one buffer before crc32 runs.
    auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        be32(uint32_t(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        be32(uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk("IHDR", header);
    // The length and checksum are right, so the chunk looks whole from outside. Four bytes cannot
    // carry the rows the header claims, so it is the decoding of the pixels that fails.
    chunk("IDAT", {0x78, 0x9c, 0x03, 0x00});
    chunk("IEND", {});
    return out;
}

// A claimed size the game can never use is refused from the header, before the pixels are
// allocated (16384 x 16384 would be 1 GiB from a file of 69 bytes).
TEST(Png, SizeBeyondWhatTheGameUsesIsRefusedFromTheHeader) {
    // Both long, thin sizes have few pixels, so a limit on the area alone would let them in; each
    // side has to be checked. At four bytes a pixel, 65535 x 65535 no longer fits in 32 bits.
    const std::pair<uint32_t, uint32_t> refused[] = {{16384, 16384}, {4097, 1}, {1, 4097}, {65535, 65535}};
    for (auto [w, h] : refused) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image image;
        std::string error;
        EXPECT_FALSE(decodePNG(pngClaiming(w, h), image, &error));
        // These files have no usable pixels and would fail in any case. The message shows that the
        // size was the reason.
        EXPECT_NE(error.find("larger than the game can use"), std::string::npos) << error;
        EXPECT_TRUE(image.empty());
    }
    // The limit itself still loads.
    Image wide = solidImage(kMaxImageSide, 2, 1, 2, 3);
    std::vector<uint8_t> data;
    ASSERT_TRUE(encodePNG(wide, data));
    Image back;
    ASSERT_TRUE(decodePNG(data, back));
    EXPECT_EQ(back.width, kMaxImageSide);
}

// --- sprites and the cache ---------------------------------------------------------------------

class Textures : public EngineTest {
protected:
    // The base class goes first because the harness and its writable folder are needed here. The
    // folder is made before the fixtures are written into it, and tests may then name them
    // relative to it.
    void SetUp() override {
        EngineTest::SetUp();
        // The slash at the end matters: tests build full paths, and the keys they give the cache,
        // by adding a file name directly to this.
        root = h().writablePath() + "res/";
        fs::create_directories(root);
        FileUtils::getInstance()->setResourceRoot(root);
        writeFixture(root + "red.png", 4, 2, 255, 0, 0);
        writeFixture(root + "blue.png", 8, 6, 0, 0, 255);
    }
    static TextureCache* cache() { return Director::getInstance()->getTextureCache(); }

    std::string root;
};

// For tests that ask for missing or broken files on purpose. With strict resources off, such a
// request is recorded and gets a placeholder without failing the test.
class TexturesLenient : public Textures {
protected:
    [[nodiscard]] harness::Options harnessOptions() const override {
        harness::Options o;
        o.strictResources = false;
        return o;
    }
};

TEST_F(Textures, SpriteFromAResourceName) {
    Sprite* sprite = Sprite::create("red.png");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_FALSE(sprite->getTexture()->isPlaceholder());
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 4, 2));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getResourceName(), "red.png");
    // The sprite keeps the name it was asked for, while the texture knows the full path it was
    // read from.
    EXPECT_EQ(sprite->getTexture()->getPath(), root + "red.png");
    EXPECT_EQ(sprite->getTexture()->getImage().at(3, 1), packARGB(255, 255, 0, 0));
}

TEST_F(Textures, SpriteFromAnAbsolutePathSharesTheCachedTexture) {
    // Load counts are compared with a starting value, so the tests do not depend on what was
    // loaded before.
    uint64_t loads = cache()->getLoadCount();
    Sprite* byName = Sprite::create("red.png");
    // The name and the absolute path lead to the same cache key, so the second sprite costs no
    // load: one entry, one load.
    Sprite* byPath = Sprite::create(root + "red.png");
    EXPECT_EQ(byPath->getTexture(), byName->getTexture());
    EXPECT_EQ(byPath->getContentSize(), Size(4, 2));
    EXPECT_EQ(cache()->size(), 1u);
    EXPECT_EQ(cache()->getLoadCount(), loads + 1);

    // A file outside the resource folder, by absolute path only.
    std::string outside = h().writablePath() + "photo.png";
    writeFixture(outside, 3, 3);
    Sprite* photo = Sprite::create(outside);
    EXPECT_EQ(photo->getContentSize(), Size(3, 3));
    EXPECT_FALSE(photo->getTexture()->isPlaceholder());
}

TEST_F(Textures, SpriteFromATexture) {
    Texture2D* texture = Texture2D::createWithImage(solidImage(10, 5, 0, 255, 0));
    Sprite* whole = Sprite::createWithTexture(texture);
    EXPECT_EQ(whole->getTexture(), texture);
    EXPECT_EQ(whole->getContentSize(), Size(10, 5));
    EXPECT_EQ(whole->getResourceName(), "");
    // The sprite takes its size from the chosen part, 3 by 4, and not from the texture's 10 by 5.
    Sprite* part = Sprite::createWithTexture(texture, Rect(2, 1, 3, 4));
    EXPECT_EQ(part->getTextureRect(), Rect(2, 1, 3, 4));
    EXPECT_EQ(part->getContentSize(), Size(3, 4));
    // The pool's reference and one for each sprite.
    EXPECT_EQ(texture->getReferenceCount(), 3u);
    // An image without pixels gives no texture at all, so callers have to allow for null.
    EXPECT_EQ(Texture2D::createWithImage(Image{}), nullptr);
}

TEST_F(Textures, EmptySpriteDrawsNothing) {
    Sprite* sprite = Sprite::create();
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    RecordingRenderer renderer;
    // Having no texture is a normal state, unlike having a missing one: nothing is drawn, and no
    // missing resource is reported.
    sprite->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_TRUE(renderer.quads.empty());
    EXPECT_TRUE(h().missingResources().empty());
    // An empty sprite takes a texture later.
    sprite->setTexture("blue.png");
    EXPECT_EQ(sprite->getContentSize(), Size(8, 6));
}

TEST_F(Textures, SetTextureByNameResetsRectAndContentSize) {
    Sprite* sprite = Sprite::create("red.png");
    // The rect is narrowed first, so that a setTexture which kept the old rect or size would be
    // noticed.
    sprite->setTextureRect(Rect(0, 0, 1, 1));
    sprite->setPosition(100, 100);
    // The new picture is 8 by 6 with its anchor in the middle, so the box around (100, 100) starts
    // at 100 - 4 = 96 and 100 - 3 = 97.
    sprite->setTexture("blue.png");
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 8, 6));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 6));
    EXPECT_EQ(sprite->getResourceName(), "blue.png");
    // The anchor stays the pivot: the box grows about the position.
    expectNear(sprite->getBoundingBox(), Rect(96, 97, 8, 6));

    RecordingRenderer renderer;
    sprite->visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.quads.size(), 1u);
    EXPECT_EQ(renderer.quads[0].texture, sprite->getTexture());
    EXPECT_EQ(renderer.quads[0].rect, Rect(0, 0, 8, 6));
}

TEST_F(TexturesLenient, MissingNameGivesAPlaceholderReportedOnce) {
    Sprite* sprite = Sprite::create("nope.png");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
    EXPECT_GT(sprite->getContentSize().width, 0);
    EXPECT_EQ(sprite->getResourceName(), "nope.png");
    // The name is asked for three times in all, twice when creating a sprite and once through
    // setTexture, and yet is listed once.
    Sprite::create("nope.png");
    Sprite::create("red.png")->setTexture("nope.png");
    EXPECT_EQ(h().missingResources(), (std::vector<std::string>{"nope.png"}));
    EXPECT_TRUE(h().saw("enginelog", "missing resource \"nope.png\""));

    // A placeholder is drawn, so the gap shows on screen.
    RecordingRenderer renderer;
    sprite->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_EQ(renderer.quads.size(), 1u);

    // Another missing name is its own report.
    Sprite::create("other missing.png");
    EXPECT_EQ(h().missingResources(), (std::vector<std::string>{"nope.png", "other missing.png"}));
}

TEST_F(TexturesLenient, UnreadableFileIsAPlaceholderToo) {
    std::ofstream(root + "broken.png", std::ios::binary) << "not a png at all";
    Sprite* sprite = Sprite::create("broken.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
    EXPECT_EQ(h().missingResources(), (std::vector<std::string>{"broken.png"}));
    // The placeholder is not kept in the cache under the broken file's name.
    EXPECT_EQ(cache()->size(), 0u);
}

TEST_F(TexturesLenient, FileOnABadDiskIsAPlaceholderToo) {
    // Every read of /proc/self/mem at its start fails with EIO, as a bad sector would.
    fs::create_symlink("/proc/self/mem", root + "bad disk.png");
    // The file exists and the fault appears while reading it, so this takes a different path from
    // a missing name but must end the same way for the sprite.
    Sprite* sprite = Sprite::create("bad disk.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
    EXPECT_EQ(h().missingResources(), (std::vector<std::string>{"bad disk.png"}));
    // The log has to carry the system's own error text, so that a failing disk can be told from a
    // missing or damaged file.
    const auto logs = h().observedTexts("enginelog");
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.find("Input/output error") != std::string::npos; }));
}

// The harness has default options, so a missing resource counts as a test failure. It lives inside
// the function, which puts its whole life within the statement that the macro below watches.
void createUnpackagedSprite() {
    harness::Harness strict;
    Sprite::create("surely not packaged.png");
}

TEST(StrictResources, MissingResourceFailsTheTest) {
    // The macro catches the failure and passes if there was exactly one, non-fatal and with this
    // text.
    EXPECT_NONFATAL_FAILURE(createUnpackagedSprite(), "missing resource \"surely not packaged.png\"");
}

TEST_F(Textures, CachePurgeKeepsTexturesInUseAndReloadsByName) {
    uint64_t loads = cache()->getLoadCount();
    Sprite* sprite = Sprite::create("red.png");
    Texture2D* first = sprite->getTexture();
    EXPECT_EQ(cache()->addImage("red.png"), first);
    EXPECT_EQ(cache()->getLoadCount(), loads + 1);

    // A purge gives up the cache's own references. The sprite holds another, so its texture lives
    // on but can no longer be found by key.
    cache()->removeAllTextures();
    EXPECT_EQ(cache()->size(), 0u);
    EXPECT_EQ(cache()->getTextureForKey(root + "red.png"), nullptr);
    // Still alive and whole for the sprite that uses it.
    EXPECT_EQ(sprite->getTexture(), first);
    EXPECT_EQ(first->getPixelsWide(), 4);
    EXPECT_EQ(first->getImage().at(0, 0), packARGB(255, 255, 0, 0));

    // The file changed on disk: the next load by name reads it again.
    writeFixture(root + "red.png", 5, 5, 0, 255, 0);
    // With the key gone, the name leads to a new texture read from the new file. The older sprite
    // keeps the old texture and its size of 4 by 2.
    Sprite* again = Sprite::create("red.png");
    EXPECT_EQ(cache()->getLoadCount(), loads + 2);
    EXPECT_NE(again->getTexture(), first);
    EXPECT_EQ(again->getContentSize(), Size(5, 5));
    EXPECT_EQ(again->getTexture()->getImage().at(0, 0), packARGB(255, 0, 255, 0));
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));

    // Dropping one key reloads only that one.
    cache()->addImage("blue.png");
    cache()->removeTextureForKey(root + "red.png");
    cache()->addImage("blue.png");
    cache()->addImage("red.png");
    // Counted from the start: red.png twice above, blue.png once, then red.png again after its key
    // was dropped. The second request for blue.png is a hit and adds nothing.
    EXPECT_EQ(cache()->getLoadCount(), loads + 4);
}

TEST_F(Textures, TextureUnusedAfterAPurgeIsFreed) {
    Texture2D* texture = cache()->addImage("red.png");
    // A new texture also has a reference owned by the pool. Draining it first leaves a count that
    // shows the cache's share alone.
    AutoreleasePool::drain();
    EXPECT_EQ(texture->getReferenceCount(), 1u);  // the cache's
    // Without this reference the purge would free the texture, and reading its count afterwards
    // would touch freed memory. The count goes 1, 2, 1, and the release at the end frees it, so
    // the pointer is finished there.
    texture->retain();
    cache()->removeAllTextures();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

}  // namespace

// --- lazy decoding -------------------------------------------------------------------------------

// A file's texture knows its size from the header and decodes its pixels when they are first
// read, once; a file it could not decode is still refused at load, lazy or not.
TEST_F(Textures, PixelsAreDecodedOnFirstUseOnly) {
    // The decode count belongs to the class and runs on through other tests, so it too is compared
    // with a starting value.
    const uint64_t before = Texture2D::decodeCount();
    Texture2D* texture = cache()->addImage("blue.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getPixelsHigh(), 6);
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(Texture2D::decodeCount(), before);
    // Asking for the image is what triggers the decoding. Pixel (7, 5) is the last one of the 8 by
    // 6 picture, so the rows must be complete.
    EXPECT_EQ(texture->getImage().at(7, 5), packARGB(255, 0, 0, 255));
    EXPECT_TRUE(texture->isDecoded());
    (void)texture->getImage();
    EXPECT_EQ(Texture2D::decodeCount(), before + 1);
}

// A frame decodes the files it shows, several at once (enough pixels for worker threads), and
// leaves alone what it does not show: a sprite off the window or fully faded. Its pixels are
// those of files decoded at load.
TEST_F(Textures, AFrameDecodesWhatItShowsAndNothingElse) {
    for (int i = 0; i < 6; ++i)
        writeFixture(root + "big" + std::to_string(i) + ".png", 400, 300, uint8_t(40 * i), 90, uint8_t(250 - 40 * i));
    // Builds the same scene once for each way of decoding. Names, scales, angles and positions
    // depend on the index alone, so a difference in the final pixels comes from decoding or
    // drawing, not from the layout.
    auto build = [&] {
        Scene* scene = runNewScene();
        std::vector<Sprite*> sprites;
        for (int i = 0; i < 6; ++i) {
            Sprite* s = Sprite::create("big" + std::to_string(i) + ".png");
            s->setScale(0.2f + 0.05f * float(i));
            s->setRotation(float(7 * i));
            s->setPosition(30 + 25 * float(i), 40 + 9 * float(i));
            scene->addChild(s, i);
            sprites.push_back(s);
        }
        // Sprite 4 is at most 160 by 120 after scaling, so even when turned it cannot reach from x
        // = 900 back into a window 160 wide.
        sprites[4]->setPosition(900, 40);  // off the window
        sprites[5]->setOpacity(0);
        h().step();
        return std::make_pair(scene, sprites);
    };
    const uint64_t before = Texture2D::decodeCount();
    auto [scene, sprites] = build();
    // Creating the sprites and stepping the game needs sizes, not pixels, so nothing has been
    // decoded yet.
    EXPECT_EQ(Texture2D::decodeCount(), before);
    SoftwareRenderer lazily(160, 120);
    lazily.renderScene(scene);
    // Sprites 0 to 3 are visible, 4 is out of the window and 5 has no opacity, which gives the
    // four decodes counted next.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sprites[std::size_t(i)]->getTexture()->isDecoded(), i < 4) << "sprite " << i;
    EXPECT_EQ(Texture2D::decodeCount(), before + 4);

    Texture2D::setLazyDecoding(false);
    // Without the purge the second scene would get the first scene's textures by name, some of
    // them decoded already, and the comparison would prove nothing.
    cache()->removeAllTextures();
    auto [again, unused] = build();
    SoftwareRenderer atLoad(160, 120);
    atLoad.setCaching(false);
    atLoad.renderScene(again);
    // The switch is shared by the whole process, so later tests would run without lazy decoding if
    // it were not put back.
    Texture2D::setLazyDecoding(true);
    EXPECT_EQ(lazily.surface().pixels, atLoad.surface().pixels);
}

// Files whose chunks are whole but whose pixels are not there pass the load and fail when they
// are decoded, alone or together with others: each says so once and shows the missing-resource
// board, and the good ones beside them are drawn as they are.
TEST_F(TexturesLenient, FilesThatFailOnlyWhenDecodedShowTheBoard) {
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // The two have swapped sides, so the checks below can tell whether each board takes the size
    // from its own header: width 400 for one, height 400 for the other.
    write("hollow1.png", pngClaiming(400, 300));
    write("hollow2.png", pngClaiming(300, 400));
    writeFixture(root + "whole.png", 400, 300, 10, 200, 30);
    // The same three files go through both ways of decoding, and the results must not differ: one
    // texture at a time through getImage, then as a group through decodeAll.
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "together" : "one at a time");
        // Makes the second pass load the files again; otherwise it would be given textures that
        // the first pass had decoded.
        cache()->removeAllTextures();
        std::vector<Texture2D*> textures;
        for (const char* name : {"hollow1.png", "hollow2.png", "whole.png"}) {
            textures.push_back(cache()->addImage(name));
            ASSERT_NE(textures.back(), nullptr) << name << " passes the load";
            EXPECT_FALSE(textures.back()->isDecoded());
        }
        // Taken after the loads, so that just the lines written while decoding are counted. Two
        // more are expected, one for each hollow file and none for the whole one.
        const std::size_t logged = h().observedTexts("enginelog").size();
        if (together) {
            Texture2D::decodeAll({textures.begin(), textures.end()});
        } else {
            for (Texture2D* t : textures) (void)t->getImage();
        }
        EXPECT_EQ(h().observedTexts("enginelog").size(), logged + 2);
        // A failed decode counts as decoded too: the texture has its final pixels, those of the
        // board.
        for (Texture2D* t : textures) EXPECT_TRUE(t->isDecoded());
        const Image& board = textures[0]->getImage();
        EXPECT_EQ(board.width, 400);
        // The board changes colour along its top row, white at x = 0 and magenta at x = 8, so both
        // are checked to tell it from a plain fill.
        EXPECT_EQ(board.at(0, 0), packARGB(255, 255, 255, 255));
        EXPECT_EQ(board.at(8, 0), packARGB(255, 255, 0, 255));
        EXPECT_EQ(textures[1]->getImage().height, 400);
        EXPECT_EQ(textures[2]->getImage().at(399, 299), packARGB(255, 10, 200, 30));
    }
}

TEST_F(TexturesLenient, BrokenFilesFailAtLoadLazilyOrNot) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(encodePNG(solidImage(16, 16, 10, 200, 30), good));
    // The closing IEND chunk takes 12 bytes, so dropping 20 also removes the checksum and the last
    // four data bytes of the chunk before it.
    std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() - 20));
    std::vector<uint8_t> damaged = good;
    // Counted from the end there are 12 bytes of IEND and 4 of checksum, so this is the fourth
    // last data byte. The file keeps its length, but the checksum no longer fits.
    damaged[damaged.size() - 20] ^= 0x5a;  // inside the pixel data
    std::vector<uint8_t> huge = pngClaiming(5000, 5000);
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {"cut.png", &cut}, {"damaged.png", &damaged}, {"huge.png", &huge}};
    for (bool lazy : {true, false}) {
        Texture2D::setLazyDecoding(lazy);
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(std::string(name) + (lazy ? " lazily" : " at once"));
            std::ofstream(root + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
            // The purge follows the writing, so the request below reads the file and is not
            // answered from the cache.
            cache()->removeAllTextures();
            // The cache reports a bad file with null, while Sprite::create turns the same failure
            // into a placeholder. Code that calls addImage directly has to check for itself.
            EXPECT_EQ(cache()->addImage(name), nullptr);
            Sprite* sprite = Sprite::create(name);
            ASSERT_NE(sprite, nullptr);
            EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
        }
        cache()->removeAllTextures();
        EXPECT_NE(cache()->addImage("red.png"), nullptr) << "a whole file still loads";
    }
    // Put back for the tests that follow, as the loop ends with lazy decoding off.
    Texture2D::setLazyDecoding(true);
}
