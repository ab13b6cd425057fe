#pragma once

#include <functional>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

// The batter jug: a tap on the empty jug dips it into the bowl and fills it; a tap on the full
// one takes it up. Dragged with its probe below its spout over a mould half whose batter is
// still missing, it pours there and comes back empty.
struct BatterJugParts {
    engine::Sprite* jug = nullptr;
    engine::Sprite* jugBatter = nullptr;  // the batter inside, shown while full
    engine::Sprite* probe = nullptr;
    std::vector<engine::Sprite*> halves;   // what the probe must meet (the greased halves)
    std::vector<engine::Sprite*> batters;  // the batter of each half: hidden, scale 0
};

struct BatterJugRules {
    engine::Vec2 rest{590, 692};
    // Where a full jug let go away from the mould is put: beside its rest point, not on it.
    engine::Vec2 releasedAt{598, 692};
    engine::Vec2 probeOffset{0, -130};
    int draggedZ = 5;
};

class BatterJug {
public:
    std::function<void()> filled;                        // dipped and armed again: its hint
    std::function<void(engine::Sprite* batter)> poured;  // the batter is in: feedback there
    std::function<void(bool allPoured)> back;            // the jug is at its rest point again

    void Attach(const BatterJugParts& parts, const BatterJugRules& rules);
    // The armed jug under the finger; the level hides its hint and plays the tap sound first
    // (`touched` true), then the jug is dipped (empty) or taken up (full).
    bool Touched(engine::Vec2 point) const;
    void Tap();
    bool Move(engine::Vec2 point);
    // Let go without a pour. True when the jug was dragged.
    bool Release();

    [[nodiscard]] bool jugFull() const { return jugFull_; }
    // The half a filled jug should go to next, or nullptr when all hold batter.
    [[nodiscard]] engine::Sprite* NextHalf() const;

private:
    void pour(std::size_t half);

    BatterJugParts parts_;
    BatterJugRules rules_;
    bool jugFull_ = false;
};
