#pragma once

#include <string>

#include "engine/particles/ParticleSystem.h"

namespace engine {

class Texture2D;

// A particle system that draws each particle as one textured quad: the texture scaled so its
// longer edge is the particle's size, turned by its rotation, tinted by its colour.
class ParticleSystemQuad : public ParticleSystem {
public:
    // A resource name or an absolute path of an XML property list. A missing file is reported
    // as a missing resource; a missing or unreadable file gives nullptr and a log line.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // An empty emitter for code to configure; it draws a soft white dot until given a texture.
    static ParticleSystemQuad* createWithTotalParticles(int total);
    // From a configuration already read; `textureFolder` is where a textureFileName is looked
    // for first (the property list's own folder).
    static ParticleSystemQuad* createWithConfig(const EmitterConfig& config, const std::string& textureFolder = {});

    void setTexture(Texture2D* texture);
    [[nodiscard]] Texture2D* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return blend_; }
    // The property list it came from ("" when built in code).
    [[nodiscard]] const std::string& getResourceFile() const { return resourceFile_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // Blend factors as property lists give them (GL numbers); a pair that is not two GL
    // factors is logged and gives normal blending. They apply to premultiplied texels as GL
    // applies them.
    [[nodiscard]] static BlendFunc blendFromGL(int source, int destination);

protected:
    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override;

private:
    void loadTexture(const EmitterConfig& config, const std::string& textureFolder);

    Texture2D* texture_ = nullptr;  // retained
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::string resourceFile_;
};

}  // namespace engine
