#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Node.h"

namespace engine {

class SoftwareRenderer;
class Sprite;
class Texture2D;

enum class PixelFormat { RGBA8888 };
// The stencil part serves clipping nodes drawn into the texture; our stencils need no buffer
// of their own, so this is recorded only.
enum class DepthStencil { None, Depth24Stencil8 };

// An image that nodes are drawn into: begin(), visit nodes (node->visit()), end(). As a node it
// shows its image, centred on its position, through its sprite. The image's GL origin is its
// lower-left corner, one pixel per design unit. Drawing is synchronous: when end() returns,
// the image is complete.
class RenderTexture : public Node {
public:
    // nullptr (with a log line) for a size that is not a drawable image.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 DepthStencil depthStencil = DepthStencil::None);

    // Later node->visit() calls draw into this image until end(). Nothing is cleared.
    void begin();
    // Colour components 0..1, not premultiplied.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);
    [[nodiscard]] bool isDrawing() const { return drawing_; }

    // PNG into the writable path, written before this returns. With isRGBA false the image is
    // saved opaque, as it looks over black. False (and a log line) when it cannot be written.
    bool saveToFile(const std::string& name, bool isRGBA = true);

    [[nodiscard]] Sprite* getSprite() const { return sprite_; }
    [[nodiscard]] Texture2D* getTexture() const { return texture_; }
    [[nodiscard]] int getPixelsWide() const { return width_; }
    [[nodiscard]] int getPixelsHigh() const { return height_; }
    [[nodiscard]] PixelFormat getPixelFormat() const { return format_; }
    [[nodiscard]] DepthStencil getDepthStencil() const { return depthStencil_; }

    void cleanup() override;

protected:
    RenderTexture();
    ~RenderTexture() override;
    bool initWithSize(int width, int height, PixelFormat format, DepthStencil depthStencil);

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    DepthStencil depthStencil_ = DepthStencil::None;
    Texture2D* texture_ = nullptr;  // retained
    Sprite* sprite_ = nullptr;      // a child, retained on its own in case it is removed
    Texture2D* before_ = nullptr;   // retained: the image as it was when drawing began
    std::unique_ptr<SoftwareRenderer> renderer_;
    bool drawing_ = false;
};

}  // namespace engine
