/*
 * Lets nodes be drawn into a texture that a child sprite shows. begin() copies the current pixels
 * aside and puts this object's software renderer on the shared target stack, later node visits
 * draw through it, and end() takes it off again. The renderer writes straight into the texture's
 * own image, so begin(), end() and clear() each mark the texture as modified.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/ColorMath.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {
// Inclusive limit for each side: 8192 passes, 8193 is refused.
constexpr int kMaxSide = 8192;
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, DepthStencil depthStencil) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log("RenderTexture: size %dx%d is not drawable", width, height);
        return nullptr;
    }
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(width, height, format, depthStencil)) {
        // The destructor releases whatever initWithSize() had retained before it failed.
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    // Must come before the reset below, or the target stack would keep a pointer to a destroyed
    // renderer. The renderer in turn goes before the texture whose image it refers to.
    if (drawing_) Renderer::popTarget(renderer_.get());
    renderer_.reset();
    if (before_) before_->release();
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

bool RenderTexture::initWithSize(int width, int height, PixelFormat format, DepthStencil depthStencil) {
    Node::init();
    width_ = width;
    height_ = height;
    format_ = format;
    depthStencil_ = depthStencil;
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    texture_ = Texture2D::createWithImage(std::move(image));
    if (!texture_) return false;
    texture_->retain();
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    sprite_->retain();
    renderer_ = std::make_unique<SoftwareRenderer>(texture_->editImage());
    // Its own image is centred on the node, as a sprite would be.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(float(width), float(height)));
    sprite_->setPosition(float(width) / 2, float(height) / 2);
    addChild(sprite_);
    return true;
}

void RenderTexture::begin() {
    if (drawing_) {
        log("RenderTexture: begin while already drawing");
        return;
    }
    Texture2D* texture = texture_;
    // A node that holds this texture and is drawn into it shows the image from before.
    if (!before_) {
        before_ = Texture2D::createWithImage(texture->getImage());
        if (before_) before_->retain();
    } else {
        // The size is fixed at creation, so copying the pixels alone brings the snapshot up to
        // date.
        before_->editImage().pixels = texture->getImage().pixels;
    }
    renderer_->setSelfImage(texture, before_);
    texture->markModified();
    drawing_ = true;
    Renderer::pushTarget(renderer_.get());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::end() {
    if (!drawing_) {
        log("RenderTexture: end without begin");
        return;
    }
    drawing_ = false;
    Renderer::popTarget(renderer_.get());
    getTexture()->markModified();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    const uint8_t alpha = color_math::unitToByte(a);
    // Premultiplies with rounding: a component byte of 200 under alpha 128 gives (25600 + 127) /
    // 255 = 100.
    auto pm = [alpha](float c) { return uint8_t((color_math::unitToByte(c) * alpha + 127) / 255); };
    renderer_->clear(packARGB(alpha, pm(r), pm(g), pm(b)));
    getTexture()->markModified();
}

bool RenderTexture::saveToFile(const std::string& name, bool isRGBA) {
    if (name.empty()) {
        log("RenderTexture: saveToFile needs a file name");
        return false;
    }
    const std::string path = name.front() == '/' ? name : FileUtils::getInstance()->getWritablePath() + name;
    const Image& image = getTexture()->getImage();
    if (isRGBA) return savePNG(image, path);
    Image flat = image;
    // Pixels are premultiplied, so forcing alpha to 255 equals compositing over black: 0x80808080
    // becomes 0xff808080. This works on a copy, leaving the texture's transparency alone.
    for (uint32_t& p : flat.pixels) p |= 0xff000000u;
    return savePNG(flat, path);
}

void RenderTexture::cleanup() {
    // A node cleaned up between begin() and end() would otherwise stay the current target and
    // receive later drawing.
    if (drawing_) end();
    Node::cleanup();
}

}  // namespace engine
