/*
 * Ties a node to a reference-counted texture and the rectangle of it to show; the rectangle's size
 * becomes the node's content size. Textures asked for by name come from the director's cache, with
 * a placeholder when that yields nothing. Texture changes go through assignTexture, which keeps
 * the count balanced until the destructor drops the last hold.
 */
#include "engine/nodes/Sprite.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {
Texture2D* loadOrPlaceholder(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    return texture ? texture : Texture2D::createPlaceholder();
}
}  // namespace

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new Sprite();
    sprite->initWithFile(filename);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // A null texture has no content size to read, so it gets an empty rect.
    return createWithTexture(texture, texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture, rect);
    sprite->autorelease();
    return sprite;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    init();
    setTexture(filename);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    init();
    assignTexture(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::assignTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // The new texture is retained before the old one is let go, and an unchanged pointer returned
    // above without touching either count.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void Sprite::setTexture(const std::string& filename) {
    resourceName_ = filename;
    Texture2D* texture = loadOrPlaceholder(filename);
    assignTexture(texture);
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(Texture2D* texture) {
    assignTexture(texture);
    // A rect already chosen survives the swap: a sprite showing 32x32 keeps it, while one still at
    // zero size takes the whole new texture.
    if (texture && rect_.size == Size::ZERO) setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (texture_) renderer.drawSprite(*this, transform);
}

}  // namespace engine
