#pragma once

#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"

namespace engine {

// The second half of every `create()`: initialise a freshly allocated node and hand it out
// autoreleased, or free it and return nullptr when allocation or init failed.
template <class T>
T* initAndAutorelease(T* node) {
    if (!node) return nullptr;
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

// A new scene holding `layer`; nullptr (and one log line naming `who`) when either is missing,
// so no scene ever runs without its layer.
inline Scene* sceneWithLayer(Node* layer, const char* who) {
    Scene* scene = layer ? Scene::create() : nullptr;
    if (!scene) {
        log("%s: could not build the scene", who);
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

}  // namespace engine
