#pragma once

#include <string>

#include "engine/nodes/Node.h"

namespace engine {

class Texture2D;

// A textured quad. Its content size is the texture rect; flips mirror the texture only.
class Sprite : public Node {
public:
    static Sprite* create();
    // A resource name or an absolute path. A missing file gives a sprite showing a placeholder
    // (the name is reported once); nullptr only when memory runs out.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Resets the rect and content size to the new image.
    void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture);
    [[nodiscard]] Texture2D* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rect);
    [[nodiscard]] const Rect& getTextureRect() const { return rect_; }
    // The name the texture was asked for by ("" for textures handed in directly).
    [[nodiscard]] const std::string& getResourceName() const { return resourceName_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    [[nodiscard]] bool isFlippedX() const { return flippedX_; }
    [[nodiscard]] bool isFlippedY() const { return flippedY_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Sprite() = default;
    ~Sprite() override;

private:
    void assignTexture(Texture2D* texture);

    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    std::string resourceName_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
