/*
 * Creates scenes and layers sized to the window, positioned by their lower-left corner but scaling
 * and rotating about their centre.
 */
#include "engine/nodes/Scene.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/nodes/Create.h"

namespace engine {

namespace {
void makeWindowSized(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The size is read once, at init, and is not updated here afterwards.
    node->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() { return initAndAutorelease(new (std::nothrow) Scene()); }

bool Scene::init() {
    makeWindowSized(this);
    return true;
}

Layer* Layer::create() { return initAndAutorelease(new (std::nothrow) Layer()); }

bool Layer::init() {
    makeWindowSized(this);
    return true;
}

}  // namespace engine
