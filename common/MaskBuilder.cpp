/*
 * Joins a stencil image and the caller's content sprite into one clipping node, testing each part
 * before the next step needs it.
 */
#include "common/MaskBuilder.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ClippingNode.h"

using namespace engine;

namespace MaskBuilder {

ClippingNode* Build(const std::string& stencilImage, Vec2 stencilAt, Sprite* content, Vec2 contentAt) {
    if (!content) {
        log("MaskSprite: no content for the stencil %s", stencilImage.c_str());
        return nullptr;
    }
    Sprite* stencil = Sprite::create(stencilImage);
    if (!stencil) {
        log("MaskSprite: no stencil %s", stencilImage.c_str());
        return nullptr;
    }
    stencil->setAnchorPoint(Vec2::ZERO);
    stencil->setPosition(stencilAt);
    // The caller's sprite is changed before the clipping node exists, so it keeps this anchor and
    // position even when that creation fails.
    content->setAnchorPoint(Vec2::ZERO);
    content->setPosition(contentAt);

    ClippingNode* mask = ClippingNode::create(stencil);
    if (!mask) {
        log("MaskSprite: cannot make the clipping node");
        return nullptr;
    }
    mask->setInverted(false);
    mask->setAlphaThreshold(0);
    mask->addChild(content);
    return mask;
}

}  // namespace MaskBuilder
