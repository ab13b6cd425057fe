#pragma once

#include <functional>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// What a fruit's row of a cutting table gives the knife: its cut markers stand at the cut
// points, one piece more than cuts (cut c separates piece c; the last cut also the last piece).
struct KnifeCutRow {
    int cuts = 0;
    int pieces = 0;
    engine::Vec2 pieceHome;
    std::vector<engine::Vec2> cutPoints;  // in cut order
};

// How a level's knife differs.
struct KnifeCutRules {
    engine::Vec2 strikeFrom{90, 50};  // where the knife is set, from the marker, before the stroke
    bool mirrored = false;            // the knife is mirrored during the stroke (level 8)
    engine::Vec2 pieceShift{5, 0};    // a separated piece moves aside by this in 0.3 s
    bool lastPieceShifts = true;      // the piece the last cut frees moves aside too
    bool showMarkerOnPickUp = false;  // the current marker appears only when the knife is held
    int heldZ = 10;
    engine::Vec2 leaveBy{500, 0};  // after the last cut, from the knife home
};

// The knife cut: the held knife cuts when its box meets the current marker (only marker c
// counts), strikes down, separates piece c and goes home; after the last cut it leaves.
class KnifeCut {
public:
    // The cut: piece `c` (1-based) takes its cut look; returns the node that moves aside.
    std::function<engine::Node*(int piece)> cutPiece;
    // Runs in the cut callback after the count was raised; `last` after the last cut.
    std::function<void(int current, bool last)> onCut;
    // Runs when the knife is home after a stroke (the current cut already raised).
    std::function<void(int current, bool last)> afterCut;

    // `markers` in cut order, at least `row.cuts` of them.
    void Attach(engine::Sprite* knife, engine::Vec2 home, std::vector<engine::Sprite*> markers, const KnifeCutRow& row,
                const KnifeCutRules& rules = {});

    // The pick-up (armed knife under the finger): tagged, the tap sound, z raised; the hand
    // (may be null) parked. True when taken.
    bool PickUp(engine::Vec2 point, engine::Sprite* hand, engine::Sprite* ring = nullptr);
    // The drag: the knife follows the finger; true when this move started a stroke.
    bool Drag(engine::Vec2 point);
    // A knife still held when the finger lifts goes home at once. True when it did.
    bool Miss();

    [[nodiscard]] int Current() const { return current_; }
    [[nodiscard]] bool Done() const { return current_ >= row_.pieces; }
    [[nodiscard]] engine::Sprite* Knife() const { return knife_; }
    [[nodiscard]] engine::Sprite* Marker(int c) const;
    [[nodiscard]] const KnifeCutRow& Row() const { return row_; }

private:
    void strike();
    void cut();
    void home();

    engine::Sprite* knife_ = nullptr;
    engine::Vec2 home_;
    std::vector<engine::Sprite*> markers_;
    KnifeCutRow row_;
    KnifeCutRules rules_;
    int current_ = 1;
};
