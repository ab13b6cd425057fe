#pragma once

#include <functional>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// The cone machine's bake: a tap on its button closes it over the batter, the steam runs while
// it bakes, then it opens on the baked cone, which leaves with the machine.
struct BakeParts {
    engine::Sprite* machine = nullptr;
    engine::ParticleSystemQuad* smoke = nullptr;
    engine::Sprite* bakedCone = nullptr;  // the machine's child, hidden
    std::vector<engine::Node*> hide;      // the grease and batter, under the closed lid
    // A button sprite on the machine (level 7): then the tap is tested in the machine's space on
    // the button while it is armed, rather than in the rectangle.
    engine::Sprite* button = nullptr;
};

struct BakeRules {
    engine::Rect button{178, 422, 50, 50};  // raw layer points: the button on the machine's art
    const char* closedImage = "V5_Corn_Machine_Close.png";
    const char* openImage = "V5_Corn_Machine_Open.png";
    float bakeSeconds = 8;
    // Level 7's machine has closed by itself before the tap: the tap only lights the button.
    bool closeOnTap = true;
    const char* buttonOnImage = nullptr;
    // From the tap to the steam loop, and from the loop to the smoke.
    float steamDelay = 0.3f;
    float smokeDelay = 2;
    // Opening: the door sound and the button put away (level 7); the cone jumps (level 5).
    bool doorSoundOnOpen = false;
    bool coneJumps = true;
    // The leave, 1 s after opening: the machine and the cone by `exitBy`; `gone` runs
    // `coneExitTail` after the cone's move.
    engine::Vec2 exitBy{-1000, 0};
    float coneExitSeconds = 0.4f;
    float coneExitTail = 0.5f;
};

class Baking {
public:
    // The cone is baked and shown: the feedback (the cone's own position value, used as a layer
    // point).
    std::function<void(engine::Vec2 point)> baked;
    std::function<void()> gone;  // the cone has left with the machine

    void Attach(const BakeParts& parts, const BakeRules& rules);
    void Arm() { bakeArmed_ = true; }
    [[nodiscard]] bool bakeArmed() const { return bakeArmed_; }
    // A tap in the button's rectangle while armed: the bake starts (the level hides its hint).
    bool Tap(engine::Vec2 point);

private:
    [[nodiscard]] bool hit(engine::Vec2 point) const;

    BakeParts parts_;
    BakeRules rules_;
    bool bakeArmed_ = false;
};
