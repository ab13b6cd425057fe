// A particle property list, read through to a running system: parsed, turned into an emitter
// (embedded texture included), stepped for a second and drawn into a small frame.
#include <string>

#include "engine/base/Ref.h"
#include "engine/particles/EmitterConfig.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/SoftwareRenderer.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietEngine();
    engine::PlistDict dict;
    std::string error;
    if (!engine::parsePlistDict(fuzzsupport::text(data, size), dict, &error)) return 0;
    const engine::EmitterConfig config = engine::emitterConfigFromDict(dict);
    engine::ParticleSystemQuad* system =
        engine::ParticleSystemQuad::createWithConfig(config, fuzzsupport::scratchFolder());
    if (!system) return 0;
    system->retain();
    engine::AutoreleasePool::drain();
    system->setPosition(32, 32);
    for (int i = 0; i < 60; ++i) system->update(1.0f / 60);
    engine::SoftwareRenderer renderer(64, 64);
    system->visit(renderer, engine::AffineTransform::IDENTITY);
    system->release();
    engine::AutoreleasePool::drain();
    return 0;
}
