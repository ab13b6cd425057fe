#pragma once

#include "engine/nodes/Node.h"

namespace engine {

// The root of a running graph: window-sized, anchored at its centre, positioned at the origin,
// so a vertical scale squeezes it about the window centre.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

// A window-sized node with the same geometry as a scene; game screens derive from it.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

}  // namespace engine
