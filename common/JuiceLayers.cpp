/*
 * Builds a stack of vertical progress bars, one for each pour, and drives their filling. Attach
 * sets the parent and must come before Start, which does nothing without one. Start takes over the
 * level reached by the newest bar, so an earlier Stop decides where the next pour begins. The bars
 * are held by the parent and found again by tag, with the running count as the only index.
 */
#include "common/JuiceLayers.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ProgressActions.h"
#include "engine/render/ProgressTimer.h"

using namespace engine;

ProgressTimer* JuiceStack::MakeBar(const std::string& image) {
    Sprite* sprite = Sprite::create(image);
    ProgressTimer* bar = sprite ? ProgressTimer::create(sprite) : nullptr;
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(0, 1));
    bar->setPercentage(0);
    return bar;
}

void JuiceStack::Attach(Node* parent, Vec2 point, int* depth, float fillSeconds) {
    parent_ = parent;
    point_ = point;
    // Without a shared counter depth_ points into this object, so the stack must stay at the same
    // address while it is in use. ownDepth_ begins at -1, which puts the first layer at z -2.
    depth_ = depth ? depth : &ownDepth_;
    fillSeconds_ = fillSeconds;
    count_ = 0;
}

ProgressTimer* JuiceStack::Layer(int n) const {
    if (!parent_ || n < 1 || n > count_) return nullptr;
    return dynamic_cast<ProgressTimer*>(parent_->getChildByTag(kTagBase + n));
}

float JuiceStack::NewestPercentage() const {
    const ProgressTimer* newest = Newest();
    return newest ? newest->getPercentage() : 0;
}

ProgressTimer* JuiceStack::Start(const std::string& image, std::function<void()> full) {
    if (!parent_) {
        log("JuiceStack: no place to pour %s", image.c_str());
        return nullptr;
    }
    ProgressTimer* layer = MakeBar(image);
    if (!layer) return nullptr;
    // Read before the count is raised, because afterwards Newest() would look for the layer that
    // has not been added yet. After a stop at 40 the new bar runs from 40 to 100 and still takes
    // the whole fill time, so it rises more slowly than a first pour.
    const float from = NewestPercentage();
    --*depth_;
    ++count_;
    layer->setPosition(point_);
    layer->setPercentage(from);
    parent_->addChild(layer, *depth_, kTagBase + count_);
    ActionInterval* fill = ProgressFromTo::create(fillSeconds_, from, 100);
    if (full)
        layer->runAction(Sequence::create(fill, CallFunc::create(std::move(full))));
    else
        layer->runAction(fill);
    return layer;
}

bool JuiceStack::Stop() {
    ProgressTimer* newest = Newest();
    if (!newest) return false;
    // The completion callback is part of the stopped sequence, so an interrupted pour never
    // reports itself full.
    newest->stopAllActions();
    return true;
}

ProgressTimer* JuiceStack::AddFoam(const std::string& image, int tag, Vec2 point, int z) {
    if (!parent_) return nullptr;
    ProgressTimer* foam = MakeBar(image);
    if (!foam) return nullptr;
    foam->setPercentage(100);
    foam->setPosition(point);
    // Foam is not counted as a layer, so MoveLayers leaves it in place unless its tag falls among
    // the layer tags.
    parent_->addChild(foam, z, tag);
    return foam;
}

std::vector<Node*> JuiceStack::LayersNewestFirst() const {
    std::vector<Node*> layers;
    for (int n = count_; n >= 1; --n)
        if (ProgressTimer* layer = Layer(n)) layers.push_back(layer);
    return layers;
}

void JuiceStack::MoveLayers(Vec2 point) {
    // point_ keeps the attached place, so Point() still tells where to put the layers back.
    for (Node* layer : LayersNewestFirst()) layer->setPosition(point);
}
