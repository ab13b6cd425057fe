/*
 * Builds particle emitters from a property list, a ready configuration or a bare particle count,
 * and turns their live particles into renderer quads. Loading runs one way: the list's text is
 * parsed to a dictionary, then to an EmitterConfig, from which createWithConfig sizes the system,
 * applies the settings, picks the blend pair and finds a texture. The texture search falls back
 * from files to the embedded image and then to a placeholder or the built-in dot. Drawing combines
 * the base class's particle list with the texture and blend held here.
 */
#include "engine/particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/ColorMath.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {

using color_math::unitToByte;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// A soft white disc, for systems that name no texture.
Texture2D* makeDotTexture() {
    // Offsets are measured from pixel centres, which keeps the disc symmetric: column 7 gives (7 +
    // 0.5 - 8) / 8 = -0.0625 and column 8 gives +0.0625.
    constexpr int size = 16;
    Image image;
    image.width = image.height = size;
    image.pixels.resize(size * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f - size / 2.0f) / (size / 2.0f);
            float dy = (float(y) + 0.5f - size / 2.0f) / (size / 2.0f);
            float falloff = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Doubling the falloff keeps the inner half of the radius opaque and fades only the
            // outer half. At distance 0.75 the falloff is 0.25, so alpha is 0.5 * 255, rounded to
            // 128.
            auto a = uint8_t(std::lround(255.0f * std::min(1.0f, falloff * 2.0f)));
            // All four channels carry the alpha, which is white in premultiplied form.
            image.pixels[std::size_t(y) * size + x] = packARGB(a, a, a, a);
        }
    }
    return Texture2D::createWithImage(std::move(image), "<particle dot>");
}

// Accepts GL_ZERO and GL_ONE, then the run from GL_SRC_COLOR (0x0300) to GL_ONE_MINUS_DST_COLOR
// (0x0307).
bool isGLBlendFactor(int v) {
    return v == 0 || v == 1 || (v >= 0x0300 && v <= 0x0307);
}

// Keeps the trailing slash so a file name can be appended directly: "fx/fire.plist" gives "fx/",
// and a path without a slash gives "".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        log("particle file \"%s\" not found", plistFile.c_str());
        reportMissingResource(plistFile);
        return nullptr;
    }
    std::string xml = files->getStringFromFile(fullPath);
    PlistDict dict;
    // getStringFromFile returns "" both for an empty file and for a failed read, so this text
    // covers the two cases. The parser is then skipped and cannot replace it.
    std::string error = xml.empty() ? "empty or unreadable" : "";
    if (xml.empty() || !parsePlistDict(xml, dict, &error)) {
        log("particle file \"%s\" is unreadable: %s", plistFile.c_str(), error.c_str());
        return nullptr;
    }
    // The folder comes from the resolved path rather than the requested name, while resourceFile_
    // below keeps the name as the caller gave it.
    ParticleSystemQuad* system = createWithConfig(emitterConfigFromDict(dict), folderOf(fullPath));
    if (system) system->resourceFile_ = plistFile;
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int total) {
    auto* system = new ParticleSystemQuad();
    system->initWithTotalParticles(total);
    system->setTexture(makeDotTexture());
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const EmitterConfig& config, const std::string& textureFolder) {
    auto* system = new ParticleSystemQuad();
    system->initWithTotalParticles(config.maxParticles);
    system->applyConfig(config);
    system->blend_ = blendFromGL(config.blendSource, config.blendDestination);
    system->loadTexture(config, textureFolder);
    system->autorelease();
    return system;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (texture_) texture_->release();
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // Retaining before releasing keeps the new texture alive even if the old one held the last
    // other reference to it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

BlendFunc ParticleSystemQuad::blendFromGL(int source, int destination) {
    if (!isGLBlendFactor(source) || !isGLBlendFactor(destination)) {
        log("particle blend function (%d, %d) is not a pair of GL blend factors; using normal blending", source,
            destination);
        return BlendFunc::ALPHA_PREMULTIPLIED;
    }
    // The numbers become enumerators unchanged, so BlendFactor has to carry GL's own values.
    return {static_cast<BlendFactor>(source), static_cast<BlendFactor>(destination)};
}

void ParticleSystemQuad::loadTexture(const EmitterConfig& config, const std::string& textureFolder) {
    FileUtils* files = FileUtils::getInstance();
    const std::string& name = config.textureFileName;
    if (!name.empty()) {
        // With folder "/res/fx/" and name "img/dot.png" this tries "/res/fx/img/dot.png",
        // "img/dot.png" and then "dot.png". Only a path that resolves to nothing moves on to the
        // next candidate.
        for (const std::string& candidate : {textureFolder + name, name, baseName(name)}) {
            std::string path = files->fullPathForFilename(candidate);
            if (path.empty()) continue;
            if (Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path)) {
                setTexture(texture);
                return;
            }
            break;  // there but unreadable (already reported): the embedded image may still do
        }
    }
    // The data is unpacked in three steps: base64, optional compression, PNG. The chain stops at
    // the first step that fails, and error then tells which one it was.
    if (!config.textureImageData.empty()) {
        std::vector<uint8_t> packed, png;
        Image image;
        std::string error;
        if (!decodeBase64(config.textureImageData, packed)) {
            error = "not base64";
        } else if (!inflateIfCompressed(packed, png)) {
            error = "broken gzip data";
        } else if (decodePNG(png, image, &error)) {
            setTexture(Texture2D::createWithImage(std::move(image), name.empty() ? "<embedded>" : name));
            return;
        }
        log("particle texture \"%s\": embedded image unreadable (%s)", name.c_str(), error.c_str());
        setTexture(Texture2D::createPlaceholder());
        return;
    }
    if (name.empty()) {
        setTexture(makeDotTexture());
        return;
    }
    reportMissingResource(name);
    setTexture(Texture2D::createPlaceholder());
}

void ParticleSystemQuad::draw(Renderer& renderer, const AffineTransform& transform) {
    const auto& particles = getParticles();
    if (!texture_ || particles.empty()) return;
    float w = float(texture_->getPixelsWide());
    float h = float(texture_->getPixelsHigh());
    float edge = std::max(w, h);
    if (edge <= 0) return;

    DrawQuad quad;
    quad.texture = texture_;
    quad.rect = Rect(0, 0, w, h);
    quad.blend = blend_;
    quad.color = Color3B::WHITE;
    float nodeOpacity = float(getOpacity()) / 255.0f;

    // The position type's correction is one transform for every particle; work it out once.
    PositionType type = getPositionType();
    // Carries a particle's stored start point, in world or parent space, into this node's space.
    // Because that point stays put, particles already emitted do not follow a moving emitter. The
    // remaining position type uses p.pos alone.
    AffineTransform correction = type == PositionType::FREE       ? getWorldToNodeTransform()
                                 : type == PositionType::RELATIVE ? getParentToNodeTransform()
                                                                  : AffineTransform::IDENTITY;

    for (const Particle& p : particles) {
        if (p.size <= 0) continue;
        float alpha = std::clamp(p.color.a, 0.0f, 1.0f) * nodeOpacity;
        quad.opacity = unitToByte(alpha);
        if (quad.opacity == 0) continue;
        quad.color = {unitToByte(p.color.r), unitToByte(p.color.g), unitToByte(p.color.b)};
        Vec2 pos = p.pos;
        if (type == PositionType::FREE) pos += correction.apply(p.startWorld);
        if (type == PositionType::RELATIVE) pos += correction.apply(p.startParent);
        // The longer edge becomes p.size: a 64 by 32 texture at size 16 gets scale 0.25 and covers
        // 16 by 8.
        float scale = p.size / edge;
        // The sign is flipped because a positive angle in this matrix turns counterclockwise with
        // y up.
        float r = -p.rotation * kDegToRad;  // clockwise degrees, as nodes turn
        float cs = std::cos(r) * scale, sn = std::sin(r) * scale;
        AffineTransform local{cs, sn, -sn, cs, 0, 0};
        // Chooses the translation that puts the texture's centre (w/2, h/2) on pos after scaling
        // and turning. Unrotated at scale 0.25 with w = 64, tx is pos.x - 8.
        local.tx = pos.x - (local.a * w / 2 + local.c * h / 2);
        local.ty = pos.y - (local.b * w / 2 + local.d * h / 2);
        quad.transform = transform * local;
        renderer.drawQuad(quad);
    }
}

}  // namespace engine
