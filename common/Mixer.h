#pragma once

#include <functional>
#include <vector>

#include "common/StirProgress.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// A picture that a mixing layer takes when the count reaches `count`.
struct MixPicture {
    int count = 0;
    const char* image = nullptr;
};

struct MixerRules {
    engine::Rect area;   // raw numbers in the level layer's space, met by the probe's box
    int endCount = 180;  // the move that ends the mixing
    // The throttle: a sound (and the beater's animation) at most once per this many seconds,
    // timed by the busy guard.
    float throttleSeconds = 2;
    // Pictures are looked up by the count with its lowest bit cleared, so each is set at the
    // even count and again at the next.
    engine::Sprite* pictureLayer = nullptr;
    std::vector<MixPicture> pictures;
    // Every counted move takes `fadeStep` from each of these layers still at `fadeStep` or more.
    std::vector<engine::Sprite*> fadingLayers;
    int fadeStep = 5;
    // The tool's exit after the last move.
    float exitDelay = 0;
    engine::Vec2 exitBy{-800, 0};
    const char* exitSound = nullptr;
};

// Mixing by moving a held tool over a bowl (the cream maker's beater or whisk, the plate whisk,
// and the batter of levels 5 to 7): it counts the probe's moves inside the area, not time.
class Mixer {
public:
    enum class Move { NotHeld, Outside, Counted };

    // Per counted move, before the end test: the count so far and whether the throttle let a
    // sound through this move.
    std::function<void(int count, bool sounded)> onCount;
    // The throttle is idle on a counted move: the level plays its sound and animation.
    std::function<void()> onSound;
    // The last move: the level's feedback (the tool is already untagged, disarmed and leaving).
    std::function<void()> onEnd;
    // The tool has left.
    std::function<void()> onFinal;

    void Attach(const MixerRules& rules, engine::Node* busyGuard, engine::Sprite* probe);
    // The tool being moved and its probe's offset, and its throttle (levels with two mixers
    // throttle each differently); a throttle below 0 keeps the rules' one.
    void SetTool(engine::Sprite* tool, engine::Vec2 probeOffset, float throttleSeconds = -1);
    // One touch move with the tool held: the tool follows, the probe trails; inside the area
    // the move counts (throttled sound, fading layers, pictures, the end).
    Move Drag(engine::Vec2 point);

    [[nodiscard]] int Count() const { return stir_.StirCount(); }
    [[nodiscard]] bool Finished() const { return stir_.Finished(); }

private:
    void counted();

    MixerRules rules_;
    StirProgress stir_;
    engine::Node* busyGuard_ = nullptr;
    float throttle_ = 2;
};
