/*
 * Draws nodes into an offscreen surface, saves it as a PNG, and later loads it back as a texture
 * or onto a sprite. The functions share no state but the file name, which PathOf turns into a full
 * path for reading and removing. A failed read yields an empty picture, so callers still have
 * something to show.
 */
#include "common/SnapshotFile.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace SnapshotFile {

std::string PathOf(const std::string& file) { return FileUtils::getInstance()->getWritablePath() + file; }

bool Write(const std::vector<Node*>& nodes, Size size, const std::string& file, Node* captureLevel) {
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // The casts cut fractions, so a width of 0.9 becomes 0 and is refused before a surface is
    // asked for.
    RenderTexture* surface = width > 0 && height > 0 ? RenderTexture::create(width, height) : nullptr;
    if (!surface) {
        log("Snapshot: cannot make a %d x %d surface; %s not written", width, height, file.c_str());
        return false;
    }
    if (captureLevel) CaptureScaleResetBefore(captureLevel);
    surface->begin();
    for (Node* node : nodes)
        if (node) node->visit();
    surface->end();
    // Rendering comes before the scale is restored and before the save, so that the drawing is
    // done under the reset scale and the file gets the finished picture.
    Renderer::shared()->render();
    if (captureLevel) CaptureScaleResetAfter(captureLevel);
    if (!surface->saveToFile(file, true)) {
        log("Snapshot: could not save %s", file.c_str());
        return false;
    }
    return true;
}

Texture2D* Read(const std::string& file, bool* found, Size emptySize) {
    const std::string path = PathOf(file);
    Image image;
    const bool exists = FileUtils::getInstance()->isFileExist(path);
    const bool ok = exists && loadPNG(path, image) && !image.empty();
    if (found) *found = ok;
    if (ok) return Texture2D::createWithImage(std::move(image), path);

    log("Snapshot: %s is %s; an empty picture stands in", path.c_str(), exists ? "unreadable" : "missing");
    Image empty;
    // At least one pixel each way, so an emptySize of (0, 0) still gives a 1 x 1 picture. The
    // product below is taken in size_t to keep large sizes from overflowing int.
    empty.width = std::max(1, static_cast<int>(emptySize.width));
    empty.height = std::max(1, static_cast<int>(emptySize.height));
    empty.pixels.assign(static_cast<std::size_t>(empty.width) * static_cast<std::size_t>(empty.height), 0);
    return Texture2D::createWithImage(std::move(empty));
}

bool Show(Sprite* sprite, const std::string& file) {
    if (!sprite) return false;
    bool found = false;
    Texture2D* texture = Read(file, &found);
    if (!texture) return false;
    if (found) {
        // By name, so the sprite tells which file it shows; the cache must read it afresh.
        const std::string path = PathOf(file);
        // Without this, the lookup by path could return a texture cached before the file was
        // rewritten.
        Director::getInstance()->getTextureCache()->removeTextureForKey(path);
        sprite->setTexture(path);
        return true;
    }
    sprite->setTexture(texture);
    sprite->setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    return false;
}

bool Remove(const std::string& file) {
    const std::string path = PathOf(file);
    FileUtils* files = FileUtils::getInstance();
    // A file that was not there counts as removed, so a repeated call succeeds too.
    if (!files->isFileExist(path)) return true;
    return files->removeFile(path);
}

}  // namespace SnapshotFile
