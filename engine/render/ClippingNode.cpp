/*
 * Draws a node's content through a mask made by a separate stencil node. The stencil is held
 * outside the child list, so enter, exit, cleanup and drawing are passed on to it here. A visit
 * pushes the stencil, draws the content and pops it, and each push must meet its pop.
 */
#include "engine/render/ClippingNode.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    node->init();
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil) stencil->retain();
    if (stencil_) {
        // A running stencil has to exit before the release, which may destroy it.
        if (isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    // A stencil set while the node is running has missed the node's own onEnter.
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::setAlphaThreshold(float threshold) {
    if (!std::isfinite(threshold) || threshold < 0 || threshold > 1) {
        // NaN and both infinities become 1, while -0.5 becomes 0.
        float clamped = std::isfinite(threshold) ? std::clamp(threshold, 0.0f, 1.0f) : 1.0f;
        log("ClippingNode: alpha threshold %g is outside 0..1; using %g", double(threshold), double(clamped));
        threshold = clamped;
    }
    alphaThreshold_ = threshold;
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!stencil_) {
        // Nothing to clip by: a plain node, as an inverted clip of nothing would be.
        if (inverted_) Node::visit(renderer, parentTransform);
        return;
    }
    // The stencil is placed in this node's space, whereas Node::visit below takes the parent's
    // transform. The callback holds this local by reference, so it may run only until this visit
    // returns.
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    renderer.pushStencil([this, &transform](Renderer& r) { stencil_->visit(r, transform); }, alphaThreshold_,
                         inverted_);
    Node::visit(renderer, parentTransform);
    renderer.popStencil();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

}  // namespace engine
