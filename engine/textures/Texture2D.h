#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/textures/Image.h"

namespace engine {

// An image in memory (premultiplied ARGB). Render textures draw into theirs, bumping the
// version so that renderer caches notice. Versions are unique across all textures, so a cache
// that outlives a texture never mistakes a new one at the same address for it.
class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(Image image, const std::string& path = {});
    static Texture2D* createFromFile(const std::string& fullPath);
    // A visible stand-in for a missing resource: a magenta and white checker board.
    static Texture2D* createPlaceholder();

    [[nodiscard]] int getPixelsWide() const { return image_.width; }
    [[nodiscard]] int getPixelsHigh() const { return image_.height; }
    [[nodiscard]] Size getContentSize() const { return {float(image_.width), float(image_.height)}; }
    [[nodiscard]] const std::string& getPath() const { return path_; }
    [[nodiscard]] bool isPlaceholder() const { return placeholder_; }

    // Decodes a file's pixels on first use: a texture loaded from a file knows only its size
    // until it is drawn or read.
    [[nodiscard]] const Image& getImage() const {
        if (!encoded_.empty()) decode();
        return image_;
    }
    Image& editImage() {
        if (!encoded_.empty()) decode();
        version_ = nextVersion();
        return image_;
    }
    [[nodiscard]] bool isDecoded() const { return encoded_.empty(); }
    // Decodes those of `textures` not decoded yet, several at once on worker threads when
    // there is enough to decode; the textures are complete when it returns.
    static void decodeAll(const std::vector<const Texture2D*>& textures);
    // On by default; off, files are decoded as they are loaded (benchmarks compare the two).
    static void setLazyDecoding(bool on);
    [[nodiscard]] static bool lazyDecoding();
    // Files decoded so far by textures, in this process.
    [[nodiscard]] static uint64_t decodeCount();
    void markModified() { version_ = nextVersion(); }
    [[nodiscard]] uint64_t getVersion() const { return version_; }

    // A slot for the renderer's own per-texture state (freed with the texture).
    void setRendererData(void* data, std::function<void(void*)> destroy);
    [[nodiscard]] void* getRendererData() const { return rendererData_; }

protected:
    Texture2D() = default;
    ~Texture2D() override;

private:
    static uint64_t nextVersion();
    void decode() const;
    void install(bool decoded, Image image, const std::string& error) const;

    // A file's texture keeps the file until its pixels are first needed.
    mutable Image image_;
    mutable std::vector<uint8_t> encoded_;
    std::string path_;
    bool placeholder_ = false;
    uint64_t version_ = nextVersion();
    void* rendererData_ = nullptr;
    std::function<void(void*)> destroyRendererData_;
};

// Textures by full path. Emptying it drops only the cache's references: textures in use stay
// alive, and the next load by name reads the file again.
class TextureCache {
public:
    ~TextureCache();
    // A resource name or an absolute path. Returns nullptr (and reports the name once) when
    // the file is missing or unreadable.
    Texture2D* addImage(const std::string& nameOrPath);
    [[nodiscard]] Texture2D* getTextureForKey(const std::string& fullPath) const;
    void removeAllTextures();
    void removeTextureForKey(const std::string& fullPath);
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] uint64_t getLoadCount() const { return loads_; }

private:
    struct Slot {
        std::string path;
        Texture2D* texture;
    };
    std::vector<Slot> slots_;
    uint64_t loads_ = 0;
};

}  // namespace engine
