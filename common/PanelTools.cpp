/*
 * Tracks one held tool of a panel by its number. Pick only finds an armed tool, Hold records its
 * number and tags it as dragged, Drag moves it, and Miss or Release ends the hold. Drag and Miss
 * require both the number and the dragged tag, so a tool untagged elsewhere is neither moved nor
 * sent home. DropMiss::Release works from the tags alone.
 */
#include "common/PanelTools.h"

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "common/PagedDecorationPanel.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

void PanelTools::Attach(std::vector<PanelToolRow> rows, const PanelToolRules& rules, Node* probe,
                        ParticleSystemQuad* magic) {
    rows_ = std::move(rows);
    rules_ = rules;
    probe_ = probe;
    magic_ = magic;
    held_ = 0;
}

void PanelTools::Park(float dx) {
    for (const PanelToolRow& row : rows_) {
        if (!row.tool) continue;
        row.tool->setPosition(row.home + Vec2(dx, 0));
        DragTool::Disarm(row.tool);
    }
}

const PanelToolRow* PanelTools::Row(int n) const {
    if (n < 1 || n > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<size_t>(n - 1)];
}

Sprite* PanelTools::Tool(int n) const {
    const PanelToolRow* row = Row(n);
    return row ? row->tool : nullptr;
}

Vec2 PanelTools::Home(int n) const {
    const PanelToolRow* row = Row(n);
    return row ? row->home : Vec2::ZERO;
}

int PanelTools::Pick(Vec2 point) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        Sprite* tool = rows_[i].tool;
        if (!DragTool::IsArmed(tool) || !tool->getBoundingBox().containsPoint(point)) continue;
        // A busy tool does not block the search: a later tool under the same point can still be
        // picked.
        if (rules_.pickNeedsIdle && tool->getNumberOfRunningActions() > 0) continue;
        TapSound();
        return static_cast<int>(i) + 1;
    }
    return 0;
}

void PanelTools::Hold(int n) {
    const PanelToolRow* row = Row(n);
    // A row without a held image stops here, so a tapped tool never replaces the number already
    // held.
    if (!row || !row->tool || !row->heldImage) return;
    held_ = n;
    row->tool->setTag(DragTool::kDraggedTag);
    row->tool->setTexture(row->heldImage);
    if (row->alternative == 0) {
        if (row->squashOnHold) PickSquash(row->tool);
        return;
    }
    if (magic_) magic_->resetSystem();
    PickSquash(row->tool);
    Sprite* other = Tool(row->alternative);
    // Normally a disarmed alternative counts as gone and is left alone. With
    // alternativeLeavesAgain it moves on from where it is: an exit of -300 takes x 100 to -200,
    // then to -500.
    if (!other || (!rules_.alternativeLeavesAgain && !DragTool::IsArmed(other))) return;
    DragTool::Disarm(other);
    Audio::getInstance()->playEffect(rules_.alternativeSound);
    other->runAction(EaseBackIn::create(MoveTo::create(0.5f, other->getPosition() + Vec2(row->alternativeExit, 0))));
}

bool PanelTools::Drag(Vec2 point) {
    const PanelToolRow* row = Row(held_);
    if (!row || !DragTool::IsDragged(row->tool)) return false;
    row->tool->setPosition(point);
    row->tool->setLocalZOrder(rules_.heldZ);
    if (row->probed && probe_) probe_->setPosition(point + row->probeOffset);
    return true;
}

int PanelTools::Miss() {
    const PanelToolRow* row = Row(held_);
    if (!row || !DragTool::IsDragged(row->tool)) return 0;
    // The number is saved for the return value and cleared first, so showHint already sees nothing
    // held.
    const int n = held_;
    held_ = 0;
    row->tool->setTag(DragTool::kIdleTag);
    row->tool->setPosition(row->home);
    if (row->stopOwnActionsOnMiss) row->tool->stopAllActions();
    if (row->stopAllEffectsOnMiss) Audio::getInstance()->stopAllEffects();
    if (row->probed) {
        if (magic_) magic_->setPosition(LevelFrame::kParkingPosition);
        if (probe_) probe_->setPosition(LevelFrame::kParkingPosition);
    }
    if (row->panelImage) row->tool->setTexture(row->panelImage);
    if (row->missHint != 0 && showHint) showHint(row->missHint);
    return n;
}

void PanelTools::PickSquash(Node* node) {
    if (!node) return;
    // One factor serves both axes: a fit scale of 0.8 gives 0.88 by 0.72, then the reverse, then
    // 0.8.
    const float s = FitScale();
    node->runAction(Sequence::create(ScaleTo::create(0.12f, 1.1f * s, 0.9f * s), ScaleTo::create(0.12f, 0.9f * s, 1.1f * s),
                                     ScaleTo::create(0.12f, s)));
}

namespace DropMiss {

int Release(std::span<const DropMissRow> rows, const std::function<void(int)>& showHint) {
    int released = 0;
    // The loop does not stop at the first match, so several dragged nodes can be released, each
    // with its own hint.
    for (const DropMissRow& row : rows) {
        if (!DragTool::IsDragged(row.node)) continue;
        row.node->setTag(DragTool::kIdleTag);
        if (row.goHome) row.node->setPosition(row.home);
        // Runs after the move home, so the row's extra steps can still change the position.
        if (row.restore) row.restore();
        if (row.hint != 0 && showHint) showHint(row.hint);
        ++released;
    }
    return released;
}

}  // namespace DropMiss
