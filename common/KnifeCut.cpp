/*
 * Takes one knife through a row of cuts, with current_ as both the next marker and the next piece.
 * PickUp tags the knife as dragged, Drag starts strike() at the marker, and the action sequence
 * then calls cut() and home(), which arms the knife for another round. Miss handles a release
 * without a stroke. Attach must run first and sets the count back to 1.
 */
#include "common/KnifeCut.h"

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {
constexpr float kPause = 0.2f;
constexpr Vec2 kStroke{0, -170};
constexpr float kStrokeSeconds = 0.8f;
constexpr float kHomeSeconds = 0.3f;
constexpr float kShiftSeconds = 0.3f;
}  // namespace

void KnifeCut::Attach(Sprite* knife, Vec2 home, std::vector<Sprite*> markers, const KnifeCutRow& row,
                      const KnifeCutRules& rules) {
    knife_ = knife;
    home_ = home;
    markers_ = std::move(markers);
    row_ = row;
    rules_ = rules;
    current_ = 1;
}

Sprite* KnifeCut::Marker(int c) const {
    // With 3 cuts and 4 pieces, current_ is 4 after the last cut; no marker answers to it, so no
    // further stroke can start.
    if (c < 1 || c > row_.cuts || c > static_cast<int>(markers_.size())) return nullptr;
    return markers_[static_cast<std::size_t>(c - 1)];
}

bool KnifeCut::PickUp(Vec2 point, Sprite* hand, Sprite* ring) {
    // Done() is tested first: before Attach the row has 0 pieces and current_ is 1, so the test
    // ends here without touching the null knife.
    if (Done() || !DragTool::IsArmed(knife_) || !knife_->getBoundingBox().containsPoint(point)) return false;
    HintHand::HideIndication(hand, ring);
    TapSound();
    knife_->setTag(DragTool::kDraggedTag);
    knife_->setLocalZOrder(rules_.heldZ);
    if (rules_.showMarkerOnPickUp)
        if (Sprite* marker = Marker(current_)) marker->setVisible(true);
    return true;
}

bool KnifeCut::Drag(Vec2 point) {
    if (!DragTool::IsDragged(knife_)) return false;
    knife_->setPosition(point);
    Sprite* marker = Marker(current_);
    if (!marker || !DragTool::Drop(knife_, marker->getBoundingBox())) return false;
    strike();
    return true;
}

bool KnifeCut::Miss() { return DragTool::ReturnHome(knife_, home_); }

void KnifeCut::strike() {
    Sprite* marker = Marker(current_);
    marker->setVisible(false);
    // Drawn between the pieces, so the blade passes behind the ones still to be cut.
    knife_->setLocalZOrder(current_);
    if (rules_.mirrored) knife_->setFlippedX(true);
    // With the default offset and a marker at (300, 400), the blade starts at (390, 450) and the
    // stroke ends at (390, 280).
    knife_->setPosition(marker->getPosition() + rules_.strikeFrom);
    // The callbacks capture this object, so it must outlive the running sequence. The cut falls 1
    // s after the strike begins and the knife is home 0.3 s later.
    knife_->runAction(Sequence::create(DelayTime::create(kPause),
                                       EaseBackIn::create(MoveBy::create(kStrokeSeconds, kStroke)),
                                       CallFunc::create([this] { cut(); }), MoveTo::create(kHomeSeconds, home_),
                                       CallFunc::create([this] { home(); })));
}

void KnifeCut::cut() {
    Audio::getInstance()->playEffect("knife_cut.mp3");
    auto separate = [this](int piece, bool shifts) {
        // Called even for a piece that does not shift, since this call also gives the piece its
        // cut look.
        Node* node = cutPiece ? cutPiece(piece) : nullptr;
        if (node && shifts) node->runAction(MoveBy::create(kShiftSeconds, rules_.pieceShift));
    };
    separate(current_, true);
    // Raised between the two separations: on the third of 3 cuts, piece 3 is separated, the count
    // becomes 4, and Done() then makes piece 4 the one left over. Both callbacks therefore receive
    // the raised number.
    ++current_;
    const bool last = Done();
    if (last) separate(current_, rules_.lastPieceShifts);
    if (onCut) onCut(current_, last);
    knife_->setLocalZOrder(rules_.heldZ);
    if (rules_.mirrored) knife_->setFlippedX(false);
}

void KnifeCut::home() {
    const bool last = Done();
    // Runs before the knife is armed or sent away, so the callback finds it standing at home.
    if (afterCut) afterCut(current_, last);
    if (last)
        knife_->runAction(EaseBackIn::create(MoveTo::create(kHomeSeconds, home_ + rules_.leaveBy)));
    else
        DragTool::Arm(knife_);
}
