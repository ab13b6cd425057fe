// Phase 2 of level 2, once per chosen fruit: the fruit on its plate is cut with the knife and
// carried into the bowl, scooped with the spoon (fruit 3) or tapped piece by piece into a bowl
// (fruits 5 and 6). The per-fruit finish rule then builds the next scene.
#include <cstdio>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "levels/level2_fruitcandy/View2_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using LayoutTable::Design;
using Way = V2CuttingPhase::Way;

namespace {

struct CuttingRow {
    Way way;
    int cuts;
    int pieces;
    Vec2 pieceHome;
    // buildCuttingPhase reads one point for each cut, so this list must hold at least cuts
    // entries; a shorter one would be read past its end.
    std::vector<Vec2> cutPoints;
    Vec2 pourPoint;
};

// By fruit 1..8.
const CuttingRow kCuttingTable[8] = {
    {Way::Knife, 2, 3, {376, 480}, {{379, 478}, {312, 478}}, {645, 615}},
    {Way::Knife, 3, 4, {351, 445}, {{399, 435}, {345, 435}, {296, 435}}, {660, 580}},
    {Way::Spoon, 0, 3, {376, 480}, {}, {}},
    {Way::Knife, 2, 3, {376, 465}, {{376, 461}, {336, 461}}, {660, 600}},
    {Way::Taps, 0, 0, {376, 480}, {}, {}},
    {Way::Taps, 0, 0, {376, 480}, {}, {}},
    {Way::Knife, 3, 4, {376, 480}, {{382, 480}, {343, 480}, {303, 480}}, {645, 609}},
    {Way::Knife, 2, 3, {376, 465}, {{390, 456}, {318, 458}}, {650, 600}},
};

constexpr Vec2 kKnifeHome{625, 462};
constexpr Vec2 kSpoonHome{697, 576};
constexpr Vec2 kTapBowlHome{365, 466};
constexpr Vec2 kBowlHome{656, 458};
// Places inside the bowl, relative to it. The spoon uses the first kScoops of them and the taps
// kTaps - 1, which is all five, so raising kTaps needs more entries here.
constexpr Vec2 kInBowl[5] = {{105, 37}, {148, 54}, {74, 43}, {47, 74}, {107, 69}};
// Raw layer-space rectangles.
constexpr Rect kBowlMouth{625, 497, 78, 35};
constexpr Rect kOverFruit{315, 483, 75, 40};
// Five landings each leave a piece in the bowl; the sixth ends the phase instead.
constexpr int kTaps = 6;
constexpr int kScoops = 3;

// Patterns with a single %d get a spare second argument, which the formatting ignores. A name
// longer than 63 characters would be cut short.
std::string Picture(const char* pattern, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

ActionInterval* EaseOutMove(float seconds, Vec2 to) { return EaseBackOut::create(MoveTo::create(seconds, to)); }
ActionInterval* EaseInMoveBy(float seconds, Vec2 by) { return EaseBackIn::create(MoveBy::create(seconds, by)); }

}  // namespace

// Builds the props for the fruit's way of cutting off to the side and slides them in. What the
// ways share comes after the branches; only the knife way goes past the later early return, to set
// up the cutting callbacks and arm the knife.
void View2_MakeCandy::buildCuttingPhase() {
    using LayoutTable::Row;
    cutting.fruit = takeNextFruit();
    cutting.plate = LevelFrame::AddSprite(this, "V2_Friuit_Plat.png", DesignPoint(362, 422), 0);
    cutting.pieceHome = {376, 480};
    // Zero means there is no fruit to cut, and only the plate is shown. The return must stay ahead
    // of the table lookup, which would otherwise use index -1.
    if (cutting.fruit == 0) return;
    const int f = cutting.fruit;
    const CuttingRow& row = kCuttingTable[f - 1];
    cutting.way = row.way;
    cutting.pieceCount = row.pieces;
    cutting.pieceHome = row.pieceHome;
    cutting.pourPoint = row.pourPoint;

    if (row.way == Way::Spoon) {
        std::vector<Row> rows = {
            {.file = "V2_Plat_Full_Fruit_3.png", .sprite = &cutting.wholeFruit, .at = {376 - 800, 480}},
            {.file = "V2_Cut_Friuit_Bowl_1.png", .sprite = &cutting.spoonBowl, .at = kBowlHome},
            {.file = "V2_Cut_Friuit_Bowl_2.png", .sprite = &cutting.spoonBowlFront, .at = kBowlHome, .z = 2},
            {.file = "V2_Cut_Fruite_Spoon.png", .sprite = &cutting.spoon, .at = kSpoonHome + Vec2(500, 0), .z = 5},
            {.file = "V2_Bowl_Cut_Friute_3_1.png", .sprite = &cutting.spoonLoad, .parent = &cutting.spoon,
             .place = LayoutTable::In::Parent, .at = {28, 30}, .visible = false},
        };
        for (int k = 0; k < kScoops; ++k)
            rows.push_back({.file = "V2_Bowl_Cut_Friute_3_1.png", .sprite = &cutting.scoops[k],
                            .parent = &cutting.spoonBowl, .place = LayoutTable::In::Parent, .at = kInBowl[k],
                            .visible = false});
        LayoutTable::Build(this, rows);
        if (cutting.wholeFruit) cutting.wholeFruit->runAction(EaseOutMove(0.5f, DesignPoint(376, 480)));
        Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
        if (cutting.spoon)
            cutting.spoon->runAction(Sequence::create(MoveTo::create(0.3f, Design(kSpoonHome)),
                                                      RotateBy::create(0.3f, -360),
                                                      CallFunc::create([this] { CallHandIndication(3); })));
    } else if (row.way == Way::Taps) {
        // Kept in a named string because the row is given its c_str() pointer, which must stay
        // valid until Build has run; the same goes for piece below.
        const std::string whole = Picture("V2_Plat_Full_Fruit_%d.png", f, 0);
        std::vector<Row> rows = {
            {.file = whole.c_str(), .sprite = &cutting.wholeFruit, .at = {391, 700 + 800}},
            {.file = "V2_Cut_Friuit_Bowl_1.png", .sprite = &cutting.tapBowl, .at = kTapBowlHome - Vec2(500, 0)},
            {.file = "V2_Cut_Friuit_Bowl_2.png", .sprite = &cutting.tapBowlFront, .at = kTapBowlHome - Vec2(500, 0),
             .z = 2},
        };
        const std::string piece = Picture("V2_Bowl_Cut_Friute_%d_%d.png", f, 1);
        for (int k = 0; k < kTaps - 1; ++k)
            rows.push_back({.file = piece.c_str(), .sprite = &cutting.tapPieces[k], .parent = &cutting.tapBowl,
                            .place = LayoutTable::In::Parent, .at = kInBowl[k], .visible = false});
        LayoutTable::Build(this, rows);
        // Fruit 5 comes in silently.
        if (f == 6) Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
        if (cutting.wholeFruit)
            cutting.wholeFruit->runAction(
                Sequence::create(DelayTime::create(0.3f), EaseBackOut::create(MoveBy::create(0.5f, Vec2(0, -800))),
                                 CallFunc::create([this] { CallHandIndication(4); })));
        for (Sprite* part : {cutting.tapBowl, cutting.tapBowlFront})
            if (part) part->runAction(EaseOutMove(0.5f, Design(kTapBowlHome)));
    }

    // The spoon fruit needs these too: spoonScoop changes their pictures one scoop at a time. All
    // pieces share one position, and their z-order rises with the piece number.
    if (row.way != Way::Taps) {
        for (int k = 1; k <= row.pieces; ++k) {
            const std::string image = Picture("V2_Plat_Set_Cut_Fruit_%d_%d.png", f, k);
            Sprite* piece = LevelFrame::AddSprite(this, image.c_str(),
                                                  DesignPoint(row.pieceHome.x - 800, row.pieceHome.y), k);
            cutting.pieces[k - 1] = piece;
            if (piece) piece->runAction(EaseOutMove(0.5f, Design(row.pieceHome)));
        }
    }
    // A marker that failed to load is pushed as null too, so that entry i still belongs to cut i.
    std::vector<Sprite*> markers;
    for (int i = 0; i < row.cuts; ++i) {
        Sprite* marker = LevelFrame::AddSprite(this, "Arrow_Indication.png", Design(row.cutPoints[std::size_t(i)]), 20);
        cutting.markers[i] = marker;
        markers.push_back(marker);
        if (!marker) continue;
        marker->setOpacity(0);
        marker->runAction(Sequence::create(DelayTime::create(0.6f), FadeTo::create(0.3f, 255)));
    }

    // The back half at z 0 and the front half at 2 leave z 1 for the poured pieces, which then
    // appear inside the bowl. For knife fruits the pair waits 500 to the side until the last cut.
    cutting.bowl = LevelFrame::AddSprite(this, "V2_Cut_Friuit_Bowl_1.png", Design(kBowlHome + Vec2(500, 0)), 0);
    cutting.bowlFront = LevelFrame::AddSprite(this, "V2_Cut_Friuit_Bowl_2.png", Design(kBowlHome + Vec2(500, 0)), 2);
    cutting.knife = LevelFrame::AddSprite(this, "V2_Knife.png", Design(kKnifeHome + Vec2(500, 0)), 0);
    // Keeps the knife from being picked up during its slide-in; the callback at the end of that
    // slide arms it.
    DragTool::Disarm(cutting.knife);
    if (row.way != Way::Knife || !cutting.knife) return;

    cutting.knifeCut.cutPiece = [this](int c) -> Node* {
        Sprite* piece = c >= 1 && c <= 4 ? cutting.pieces[c - 1] : nullptr;
        if (piece) piece->setTexture(Picture("V2_Plat_Cut_Fruit_%d_%d.png", cutting.fruit, c));
        return piece;
    };
    // Only the last cut matters here: it brings in the bowl and sets cutDone, without which
    // cuttingTouchBegan refuses to pick up the pieces.
    cutting.knifeCut.onCut = [this](int, bool last) {
        if (!last) return;
        CallHandIndication(2);
        for (Sprite* part : {cutting.bowl, cutting.bowlFront})
            if (part) part->runAction(EaseBackOut::create(MoveBy::create(0.3f, Vec2(-500, 0))));
        cutting.cutDone = true;
    };
    cutting.knifeCut.afterCut = [this](int c, bool last) {
        // Given at the piece the next cut frees; after the last cut at the last piece.
        successAt(LayoutTable::PositionOf(c >= 1 && c <= 4 ? cutting.pieces[c - 1] : nullptr));
        // The delay shows nothing but makes the background count as busy, so cuttingTouchBegan
        // lets no pieces be picked up for 0.7 s. That is longer than the bowl's 0.3 s slide.
        if (last && background) background->runAction(DelayTime::create(0.7f));
    };
    cutting.knifeCut.Attach(cutting.knife, Design(kKnifeHome), markers,
                            {row.cuts, row.pieces, Design(row.pieceHome), row.cutPoints});
    cutting.knife->runAction(Sequence::create(EaseOutMove(0.3f, Design(kKnifeHome)), CallFunc::create([this] {
                                                  DragTool::Arm(cutting.knife);
                                                  CallHandIndication(1);
                                              })));
}

// --- touches ----------------------------------------------------------------------------------

void View2_MakeCandy::cuttingTouchBegan() {
    switch (cutting.way) {
        case Way::Knife: {
            // The knife has first claim on the touch; only when it is not picked up can the touch
            // go to the cut pieces.
            if (cutting.knifeCut.PickUp(touchPoint, hintHand, roundIndicator)) return;
            Sprite* first = cutting.pieces[0];
            const bool guardIdle = !background || background->getNumberOfRunningActions() == 0;
            // The first piece stands for the whole fruit: only its box is hit-tested and only it
            // carries the dragged tag, while all pieces turn and move with it.
            if (cutting.cutDone && first && DragTool::IsArmed(first) && first->getNumberOfRunningActions() == 0 &&
                !cutting.piecesHeld && guardIdle && first->getBoundingBox().containsPoint(touchPoint)) {
                TapSound();
                HideIndication();
                // Stays set until the pieces are poured, or until 0.5 s after they were let go, so
                // that they can't be grabbed again on their 0.3 s way home.
                cutting.piecesHeld = true;
                for (Sprite* piece : cutting.pieces)
                    if (piece) piece->runAction(RotateTo::create(0.2f, 45));
                first->setTag(DragTool::kDraggedTag);
            }
            break;
        }
        case Way::Spoon:
            if (DragTool::IsArmed(cutting.spoon) && cutting.spoon->getBoundingBox().containsPoint(touchPoint)) {
                // spoonScoop lowers the spoon to 1, so each pick-up has to lift it again above the
                // bowl front at 2.
                cutting.spoon->setLocalZOrder(5);
                HideIndication();
                cutting.spoon->setTag(DragTool::kDraggedTag);
                TapSound();
            }
            break;
        case Way::Taps: {
            Sprite* fruit = cutting.wholeFruit;
            // tapFruit disarms the fruit and tapLanded arms it again, so taps made while a piece
            // is in the air are ignored.
            if (fruit && DragTool::IsArmed(fruit) && fruit->getNumberOfRunningActions() == 0 &&
                fruit->getBoundingBox().containsPoint(touchPoint))
                tapFruit();
            break;
        }
        case Way::None: break;
    }
}

void View2_MakeCandy::cuttingTouchMoved() {
    if (cutting.way == Way::Knife) {
        cutting.knifeCut.Drag(touchPoint);
        Sprite* first = cutting.pieces[0];
        if (DragTool::IsDragged(first)) {
            for (Sprite* piece : cutting.pieces) {
                if (!piece) continue;
                piece->setPosition(touchPoint + Vec2(0, 50));
                piece->setLocalZOrder(10);
            }
            // Tested on each move, so the pour starts as soon as the drop is accepted and does not
            // wait for the finger to lift.
            if (DragTool::Drop(first, kBowlMouth)) piecesIntoBowl();
        }
    } else if (cutting.way == Way::Spoon && DragTool::IsDragged(cutting.spoon)) {
        cutting.spoon->setPosition(touchPoint);
        if (DragTool::Drop(cutting.spoon, kOverFruit)) spoonScoop();
    }
}

void View2_MakeCandy::cuttingTouchEnded() {
    if (cutting.way == Way::Knife) {
        if (cutting.knifeCut.Miss()) CallHandIndication(1);
        Sprite* first = cutting.pieces[0];
        // After a pour piecesHeld is already false, so lifting the finger does not send the poured
        // pieces back to the plate.
        if (cutting.piecesHeld && DragTool::IsDragged(first)) {
            first->setTag(DragTool::kIdleTag);
            for (Sprite* piece : cutting.pieces) {
                if (!piece) continue;
                // The 0.2 s turn to 45 degrees may still be running and would work against the
                // turn back to 0.
                piece->stopAllActions();
                piece->runAction(
                    Spawn::create(RotateTo::create(0.3f, 0), MoveTo::create(0.3f, Design(cutting.pieceHome))));
            }
            if (background)
                background->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                                           CallHandIndication(2);
                                                           cutting.piecesHeld = false;
                                                       })));
        }
    } else if (cutting.way == Way::Spoon && DragTool::ReturnHome(cutting.spoon, Design(kSpoonHome))) {
        CallHandIndication(3);
    }
}

// --- knife fruits: the pieces into the bowl ------------------------------------------------------

void View2_MakeCandy::piecesIntoBowl() {
    cutting.piecesHeld = false;
    for (int k = 1; k <= cutting.pieceCount; ++k) {
        Sprite* piece = cutting.pieces[k - 1];
        if (!piece) continue;
        piece->setPosition(Design(cutting.pourPoint));
        piece->stopAllActions();
        piece->setRotation(0);
        piece->setLocalZOrder(1);
        // Piece k starts after 0.1 * k s and moves for 0.5 s: the first is done at 0.6 s and a
        // fourth at 0.9 s, all before bowlDone at 1.0 s. A longer delay or move here means a later
        // bowlDone as well.
        piece->runAction(Sequence::create(
            DelayTime::create(0.1f * float(k)),
            Spawn::create(ScaleTo::create(0.5f, 0.7f), MoveBy::create(0.5f, Vec2(0, -130))),
            CallFunc::create([] { Audio::getInstance()->playEffect("common put.mp3"); })));
    }
    if (background)
        background->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { bowlDone(); })));
}

void View2_MakeCandy::bowlDone() {
    scheduleOnce([this](float) { CuttingFruitReplace(); }, 0.5f, "CuttingFruitReplace");
    successAt(LayoutTable::PositionOf(cutting.bowl));
    std::vector<Sprite*> leaving = {cutting.bowl, cutting.bowlFront};
    // The pieces are children of the view, not of the bowl, so each has to be moved out along with
    // it. Empty slots are skipped in the loop below.
    for (Sprite* piece : cutting.pieces) leaving.push_back(piece);
    for (Sprite* node : leaving)
        if (node) node->runAction(EaseInMoveBy(0.5f, Vec2(500, 0)));
}

// --- fruit 3: the spoon --------------------------------------------------------------------------

void View2_MakeCandy::spoonScoop() {
    // currentCut counts the scoops from 1 and stays unchanged until spoonLanded, so the callbacks
    // below still work on the same piece.
    const int c = currentCut;
    Sprite* piece = c >= 1 && c <= kScoops ? cutting.pieces[c - 1] : nullptr;
    cutting.spoon->setPosition(LayoutTable::PositionOf(piece) + Vec2(0, 100));
    // One scoop in time: 0.2 s rest, 0.6 s tilt and back, the picture change at 0.8 s, the spoon
    // home at 1.3 s and the flying piece landed at 1.6 s. The two 45 degree turns cancel out, so
    // the spoon ends as it began.
    cutting.spoon->runAction(Sequence::create(
        DelayTime::create(0.2f), RotateBy::create(0.3f, -45), RotateBy::create(0.3f, 45), CallFunc::create([this, piece] {
            // Puts the spoon behind the bowl front at 2 on its way home.
            cutting.spoon->setLocalZOrder(1);
            PanelEntrySound();
            if (cutting.spoonLoad) cutting.spoonLoad->setVisible(true);
            if (piece) piece->setTexture(Picture("V2_Plat_Cut_Fruit_3_%d.png", currentCut, 0));
        }),
        MoveTo::create(0.5f, Design(kSpoonHome)), CallFunc::create([this] {
            if (cutting.spoonLoad) cutting.spoonLoad->setVisible(false);
            Sprite* flying = LevelFrame::AddSprite(this, "V2_Bowl_Cut_Friute_3_1.png", DesignPoint(662, 534), 2);
            // Without the flying picture the landing is counted at once; otherwise the spoon would
            // not be armed again and the phase would stop here.
            if (!flying) {
                spoonLanded();
                return;
            }
            flying->runAction(Sequence::create(MoveTo::create(0.3f, DesignPoint(658, 426)),
                                               CallFunc::create([this] { spoonLanded(); }), RemoveSelf::create()));
        })));
}

void View2_MakeCandy::spoonLanded() {
    PanelEntrySound();
    if (currentCut >= 1 && currentCut <= kScoops && cutting.scoops[currentCut - 1])
        cutting.scoops[currentCut - 1]->setVisible(true);
    successAt(LayoutTable::PositionOf(cutting.spoonBowl));
    // After the first two scoops the count becomes 2 and 3 and the spoon is armed again; after the
    // third it is 4, and the props leave.
    ++currentCut;
    if (currentCut <= kScoops) {
        DragTool::Arm(cutting.spoon);
        CallHandIndication(3);
        return;
    }
    if (cutting.wholeFruit) cutting.wholeFruit->runAction(EaseOutMove(0.5f, DesignPoint(-424, 480)));
    for (Sprite* piece : cutting.pieces)
        if (piece) piece->runAction(EaseBackOut::create(MoveBy::create(0.5f, Vec2(-800, 0))));
    for (Sprite* part : {cutting.spoonBowl, cutting.spoonBowlFront})
        if (part) part->runAction(EaseInMoveBy(0.5f, Vec2(500, 0)));
    cutting.spoon->runAction(
        Sequence::create(EaseInMoveBy(0.5f, Vec2(500, 0)), CallFunc::create([this] { CuttingFruitReplace(); })));
}

// --- fruits 5 and 6: taps ------------------------------------------------------------------------

void View2_MakeCandy::tapFruit() {
    Sprite* fruit = cutting.wholeFruit;
    DragTool::Disarm(fruit);
    TapSound();
    HideIndication();
    PagedDecorationPanel::PickSquash(fruit, 0.1f, [this] {
        PanelEntrySound();
        const std::string image = Picture("V2_Bowl_Cut_Friute_%d_%d.png", cutting.fruit, 1);
        const Vec2 from = cutting.fruit == 5 ? cutting.wholeFruit->getPosition() : DesignPoint(363, 694);
        Sprite* flying = LevelFrame::AddSprite(this, image.c_str(), from, 1);
        if (!flying) {
            tapLanded();
            return;
        }
        flying->runAction(Sequence::create(
            Spawn::create(RotateBy::create(0.5f, 360), MoveTo::create(0.5f, DesignPoint(363, 438))),
            CallFunc::create([this] { tapLanded(); }), RemoveSelf::create()));
    });
}

void View2_MakeCandy::tapLanded() {
    ++cutting.tapCount;
    if (cutting.tapCount < kTaps) {
        // The count is already raised, so the first tap shows slot 0 and the fifth shows slot 4,
        // the last one.
        if (Sprite* piece = cutting.tapPieces[cutting.tapCount - 1]) piece->setVisible(true);
        DragTool::Arm(cutting.wholeFruit);
        CallHandIndication(4);
        return;
    }
    successAt(Design(kTapBowlHome));
    for (Sprite* part : {cutting.tapBowl, cutting.tapBowlFront})
        if (part) part->runAction(EaseBackIn::create(MoveTo::create(0.5f, Design(kTapBowlHome + Vec2(800, 0)))));
    // The fruit goes back by the 800 it came, from y 700 to 1500, and the end of that move builds
    // the next scene. Without a fruit nothing could carry the callback, so the scene is built at
    // once.
    if (cutting.wholeFruit)
        cutting.wholeFruit->runAction(
            Sequence::create(EaseInMoveBy(0.5f, Vec2(0, 800)), CallFunc::create([this] { CuttingFruitReplace(); })));
    else
        CuttingFruitReplace();
}
