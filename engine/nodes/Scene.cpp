#include "engine/nodes/Scene.h"

#include "engine/director/Director.h"

namespace engine {

namespace {
void makeWindowSized(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    makeWindowSized(this);
    return true;
}

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    makeWindowSized(this);
    return true;
}

}  // namespace engine
