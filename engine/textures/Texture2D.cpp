/*
 * Makes textures from PNG files or ready images and caches them by full path. With lazy decoding
 * on, a file is read and checked at load, and its compressed bytes wait in encoded_ until decode()
 * or decodeAll() turns them into pixels. Both end in install(), which puts a checkerboard in place
 * of a picture that fails. decodeAll() may use several threads, but textures change only on the
 * calling one. The cache holds one reference to each texture and releases it on removal.
 */
#include "engine/textures/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// One counter serves all textures, starting at 1.
uint64_t Texture2D::nextVersion() {
    static uint64_t last = 0;
    return ++last;
}

// An empty image gives null. The result is autoreleased, so a caller that keeps it must retain it,
// as addImage does.
Texture2D* Texture2D::createWithImage(Image image, const std::string& path) {
    if (image.empty()) return nullptr;
    auto* texture = new Texture2D();
    texture->image_ = std::move(image);
    texture->path_ = path;
    texture->autorelease();
    return texture;
}

namespace {
// Read when a texture is created from a file; switching it does not touch textures already waiting
// to be decoded.
bool lazy = true;
// install() counts failed decodes too, while the eager path counts only successful ones.
uint64_t decodes = 0;
}  // namespace

void Texture2D::setLazyDecoding(bool on) { lazy = on; }
bool Texture2D::lazyDecoding() { return lazy; }
uint64_t Texture2D::decodeCount() { return decodes; }

Texture2D* Texture2D::createFromFile(const std::string& fullPath) {
    if (!lazy) {
        Image image;
        if (!loadPNG(fullPath, image)) return nullptr;
        ++decodes;
        return createWithImage(std::move(image), fullPath);
    }
    std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.empty()) return nullptr;
    int width = 0, height = 0;
    std::string error;
    if (!inspectPNG(data, width, height, &error)) {
        log("cannot decode \"%s\": %s", fullPath.c_str(), error.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    // The size is known from the header, so it is set now while the pixel vector stays empty.
    texture->image_.width = width;
    texture->image_.height = height;
    texture->encoded_ = std::move(data);
    texture->path_ = fullPath;
    texture->autorelease();
    return texture;
}

// Needs encoded_ to be filled still: the swap empties it, and decoding an empty buffer would end
// in the checkerboard. The compressed bytes are freed on return.
void Texture2D::decode() const {
    std::vector<uint8_t> data;
    data.swap(encoded_);
    Image image;
    std::string error;
    const bool ok = decodePNG(data, image, &error);
    install(ok, std::move(image), error);
}

void Texture2D::install(bool decoded, Image image, const std::string& error) const {
    ++decodes;
    if (decoded && image.width == image_.width && image.height == image_.height) {
        image_ = std::move(image);
        return;
    }
    // Whole and checksummed at load, yet not decodable: drawn as the missing-resource board.
    log("cannot decode \"%s\": %s", path_.c_str(), error.empty() ? "its size changed" : error.c_str());
    // The board takes the size announced at load, so that size stays valid. Squares are 8 pixels
    // wide: (0,0) is white, (8,0) magenta, (8,8) white again.
    image_.pixels.resize(static_cast<std::size_t>(image_.width) * image_.height);
    for (int y = 0; y < image_.height; ++y)
        for (int x = 0; x < image_.width; ++x)
            image_.pixels[static_cast<std::size_t>(y) * image_.width + x] =
                ((x / 8 + y / 8) % 2) ? packARGB(255, 255, 0, 255) : packARGB(255, 255, 255, 255);
}

void Texture2D::decodeAll(const std::vector<const Texture2D*>& textures) {
    struct Job {
        const Texture2D* texture;
        std::vector<uint8_t> data;
        Image image;
        std::string error;
        bool ok = false;
    };
    std::vector<Job> jobs;
    std::size_t pixels = 0;
    for (const Texture2D* t : textures) {
        // A repeated texture must be dropped: its first job takes the encoded bytes, so a second
        // would decode an empty buffer and install the board over the picture.
        if (!t || t->isDecoded() ||
            std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.texture == t; }))
            continue;
        jobs.push_back({t, {}, {}, {}, false});
        pixels += static_cast<std::size_t>(t->image_.width) * t->image_.height;
    }
    if (jobs.empty()) return;
    // A few small pictures decode faster than threads start.
    constexpr std::size_t kWorthThreads = 512 * 512;
    // hardware_concurrency() may return 0 when the count is unknown.
    static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread counts as a worker: 16 cores and 3 jobs give 3 workers, so 2 threads are
    // started.
    const std::size_t workers = std::min<std::size_t>({cores, jobs.size(), 8});
    // Two 256x256 pictures, 131072 pixels, are decoded right here; four reach 262144 and go to the
    // threads.
    if (workers < 2 || pixels < kWorthThreads) {
        for (const Job& j : jobs) j.texture->decode();
        return;
    }
    // The largest first, so that no worker is left with a big one at the end.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return int64_t(a.texture->image_.width) * a.texture->image_.height >
               int64_t(b.texture->image_.width) * b.texture->image_.height;
    });
    for (Job& j : jobs) j.data.swap(j.texture->encoded_);
    // Workers only decode bytes into their own job; everything else stays on this thread.
    std::atomic<std::size_t> next{0};
    // fetch_add hands each index to one worker, so no job needs a lock. `jobs` must not grow or
    // move until the threads are joined.
    auto work = [&jobs, &next] {
        for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();)
            jobs[k].ok = decodePNG(jobs[k].data, jobs[k].image, &jobs[k].error);
    };
    std::vector<std::thread> threads;
    // Threads started before a failure stay in the vector, share the same counter and are joined
    // below.
    try {
        for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread to be had: this one decodes what is left.
    }
    work();
    // Joining must come before the results are read and before `jobs` goes out of scope.
    for (std::thread& t : threads) t.join();
    // install() changes the plain counter `decodes` and logs, so it runs here, one job after
    // another.
    for (Job& j : jobs) j.texture->install(j.ok, std::move(j.image), j.error);
}

Texture2D* Texture2D::createPlaceholder() {
    constexpr int size = 64;
    Image image;
    image.width = image.height = size;
    image.pixels.resize(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.pixels[y * size + x] = ((x / 8 + y / 8) % 2) ? packARGB(255, 255, 0, 255) : packARGB(255, 255, 255, 255);
    // A 64x64 image is not empty, so this cannot be null.
    Texture2D* texture = createWithImage(std::move(image), "<missing>");
    texture->placeholder_ = true;
    return texture;
}

Texture2D::~Texture2D() {
    if (rendererData_ && destroyRendererData_) destroyRendererData_(rendererData_);
}

// The old data is destroyed before the new is stored, so passing the current pointer again would
// leave a destroyed one. Without a destroy function, the data is left to its owner.
void Texture2D::setRendererData(void* data, std::function<void(void*)> destroy) {
    if (rendererData_ && destroyRendererData_) destroyRendererData_(rendererData_);
    rendererData_ = data;
    destroyRendererData_ = std::move(destroy);
}

TextureCache::~TextureCache() { removeAllTextures(); }

// The key is the resolved path, so two names that lead to one file share a texture. The returned
// pointer is borrowed from the cache.
Texture2D* TextureCache::addImage(const std::string& nameOrPath) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(nameOrPath);
    if (fullPath.empty()) {
        reportMissingResource(nameOrPath);
        return nullptr;
    }
    if (Texture2D* cached = getTextureForKey(fullPath)) return cached;
    Texture2D* texture = Texture2D::createFromFile(fullPath);
    // A file that exists but does not load is reported as missing too. It is not cached, so the
    // next call tries again.
    if (!texture) {
        reportMissingResource(nameOrPath);
        return nullptr;
    }
    ++loads_;
    // This is the cache's own reference, which outlasts the pending autorelease.
    texture->retain();
    slots_.push_back({fullPath, texture});
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& fullPath) const {
    for (const Slot& slot : slots_)
        if (slot.path == fullPath) return slot.texture;
    return nullptr;
}

void TextureCache::removeAllTextures() {
    std::vector<Slot> old;
    // Emptied before releasing, since a release can run a texture's destroy callback, and code
    // called from there must not find a slot with a dead texture.
    old.swap(slots_);
    for (Slot& slot : old) slot.texture->release();
}

void TextureCache::removeTextureForKey(const std::string& fullPath) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.path == fullPath; });
    if (it == slots_.end()) return;
    // Copied out because erase() invalidates `it`. The texture lives on if someone else has
    // retained it.
    Texture2D* texture = it->texture;
    slots_.erase(it);
    texture->release();
}

std::size_t TextureCache::size() const { return slots_.size(); }

}  // namespace engine
