/*
 * Turns layout rows into sprites and particle systems, one after the other. Each row resolves its
 * parent, converts its point, creates the node and stores it through the row's pointer, and then
 * sets the shared properties. Later rows can hang on earlier ones through those stored pointers,
 * so a parent's row must come before its children's.
 */
#include "common/LayoutTable.h"

#include <string_view>

#include "common/LevelFrame.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace LayoutTable {

namespace {

bool IsParticle(std::string_view file) { return file.ends_with(".plist"); }

Vec2 PlaceIn(const Node* parent, const Row& row) {
    switch (row.place) {
        case In::Layer: return DesignPoint(row.at.x, row.at.y);
        case In::Parent: return row.at;
        case In::ParentCentre: {
            // In a parent of 200 by 100, an offset of (0, 10) gives (100, 60).
            const Size size = parent->getContentSize();
            return Vec2(size.width / 2, size.height / 2) + row.at;
        }
    }
    return row.at;
}

}  // namespace

Vec2 Design(Vec2 point) { return DesignPoint(point.x, point.y); }

Vec2 PositionOf(const Node* node) { return node ? node->getPosition() : LevelFrame::kParkingPosition; }

void Build(Node* layer, std::span<const Row> rows) {
    for (const Row& row : rows) {
        Node* parent = layer;
        if (row.parent) {
            // A skipped row leaves its own output pointer untouched, so skipping its children too
            // relies on that pointer having started as null.
            if (!*row.parent) continue;
            parent = *row.parent;
        }
        const Vec2 position = PlaceIn(parent, row);
        Node* node = nullptr;
        if (IsParticle(row.file)) {
            ParticleSystemQuad* particle = LevelFrame::AddParticle(parent, row.file, position, row.z, false, row.scale);
            if (row.particle) *row.particle = particle;
            node = particle;
        } else {
            Sprite* sprite = LevelFrame::AddSprite(parent, row.file, position, row.z);
            if (sprite) {
                sprite->setAnchorPoint(row.anchor);
                sprite->setScale(row.scale);
            }
            // Stored even when creation failed, so that rows naming this sprite as parent see null
            // and are skipped.
            if (row.sprite) *row.sprite = sprite;
            node = sprite;
        }
        if (!node) continue;
        // The cast keeps only 0 to 255; 256 would wrap to 0 and hide the node.
        node->setOpacity(static_cast<uint8_t>(row.opacity));
        node->setVisible(row.visible);
        if (row.rotation != 0) node->setRotation(row.rotation);
        if (row.tag != -1) node->setTag(row.tag);
    }
}

}  // namespace LayoutTable
