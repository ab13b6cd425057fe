#pragma once

#include "engine/nodes/Node.h"

namespace engine {

// Shows its children only where its stencil node is drawn. The stencil lives in the clipping
// node's own space and is drawn only as a mask. With an alpha threshold below 1 the content
// shows where the stencil's drawn alpha is above it (0: wherever the stencil has any
// opacity); at 1 every stencil quad counts whole, transparent texels included. Inverted, the
// content shows everywhere else. Works the same on screen and inside render textures.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    [[nodiscard]] Node* getStencil() const { return stencil_; }
    // 0..1; values outside are clamped (with a log line).
    void setAlphaThreshold(float threshold);
    [[nodiscard]] float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    [[nodiscard]] bool isInverted() const { return inverted_; }

    using Node::visit;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

    // The stencil runs its actions with the clipping node.
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

private:
    Node* stencil_ = nullptr;  // retained
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine
