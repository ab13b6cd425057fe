#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {
class ClippingNode;
class Node;
class Sprite;
}  // namespace engine

// A picture seen through a stencil: MaskSprite and MaskSprite1 of level 3 (the juice snapshot
// cut to the shape of the juice). Both sprites are anchored at their lower-left corners, so a
// snapshot drawn in a node's own coordinates lines up with a stencil drawn in the same ones.
namespace MaskBuilder {

// The stencil image at `stencilAt` and `content` at `contentAt`, both anchored at (0, 0); a
// clipping node, not inverted, with alpha threshold 0 (the content shows wherever the stencil
// has any opacity), holding the content as its child. nullptr (logged) when the stencil or the
// clipping node cannot be made or `content` is null.
engine::ClippingNode* Build(const std::string& stencilImage, engine::Vec2 stencilAt, engine::Sprite* content,
                            engine::Vec2 contentAt);

}  // namespace MaskBuilder
