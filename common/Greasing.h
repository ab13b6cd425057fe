#pragma once

#include <functional>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// Greasing a mould with one of two alternative tools: a spray, dragged with a probe ahead of
// its nozzle, or a brush plate whose butter is dragged. Each counted move over an unfinished
// coat raises its opacity by 2; a coat above 250 is finished; when every coat is, the tool
// leaves. Choosing one tool sends the other away for good.
struct GreaseParts {
    engine::Sprite* spray = nullptr;
    engine::ParticleSystemQuad* sprayParticle = nullptr;
    engine::Sprite* brushPlate = nullptr;
    engine::Sprite* butterOverlay = nullptr;  // the butter lying on the plate
    engine::Sprite* butterPiece = nullptr;    // what is dragged when brushing
    engine::Sprite* probe = nullptr;
    std::vector<engine::Sprite*> coats;  // served in order: the first unfinished one under the tool
    engine::Node* busyGuard = nullptr;   // the brush sound's throttle
};

struct GreaseRules {
    engine::Vec2 sprayHome;
    engine::Vec2 probeOffset{40, 80};
    const char* sprayImage = "V5_PanelTool_Butter_Spray.png";
    const char* sprayHeldImage = "V5_UseTool_Butter_Spray.png";
    engine::Vec2 plateExitOnFinish{800, 0};
    // Each brush sound wears the butter by this much, but never below the floor: worn to
    // nothing it would vanish and then grow back mirrored.
    float wearPerSound = 0.05f;
    float wearFloor = 0.1f;
    // Level 7's one plate is met through fixed rectangles, the spray's probe and the butter each
    // their own, rather than through the coats' boxes. A zero rectangle: the coats' boxes.
    engine::Rect sprayArea{};
    engine::Rect brushArea{};
};

class Greasing {
public:
    static constexpr int kStep = 2;
    static constexpr int kFinishedAbove = 250;

    std::function<void(engine::Sprite* coat)> coatFinished;  // the feedback at the coat
    std::function<void()> finished;                          // the tool has left: the next group

    void Attach(const GreaseParts& parts, const GreaseRules& rules);
    // The spray's own part of its (default) pick: particle, loop, held image, squash; the plate
    // leaves to the right.
    void PickSpray();
    // The plate's pick: the butter goes under the finger; the spray leaves to the left.
    void PickBrush(engine::Vec2 point);
    // A move of the dragged spray (the level moves it): the probe leads; true when a coat counted.
    bool MoveSpray(engine::Vec2 point);
    // A move of the butter: true when a coat counted. Nothing while the butter is not dragged.
    bool MoveBrush(engine::Vec2 point);
    // Let go: the spray home, its loop and particle stopped; the grease put on stays.
    void ReleaseSpray();
    bool ReleaseBrush();

    [[nodiscard]] bool Done() const { return done_; }

private:
    [[nodiscard]] engine::Sprite* target(const engine::Sprite* tool, const engine::Rect& area) const;
    bool grease(engine::Sprite* coat, bool spray);
    void finishSpray();
    void finishBrush();

    GreaseParts parts_;
    GreaseRules rules_;
    bool done_ = false;
};
