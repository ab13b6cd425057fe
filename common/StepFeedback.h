#pragma once

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
}  // namespace engine

// The reward at the end of a step (Tool_Complete_Particle), in its three forms. The praise
// voice is not part of it: each step speaks it where its own order puts it.
struct FeedbackParticles {
    engine::ParticleSystemQuad* success = nullptr;   // "tool_complete.plist"
    engine::ParticleSystemQuad* confetti = nullptr;  // "fullscreenconfeti.plist"
    engine::ParticleSystemQuad* sparkle = nullptr;   // "1successSparkle_small.plist"
    engine::ParticleSystemQuad* star = nullptr;      // "CandyStarRotateParticle.plist"
};

namespace StepFeedback {

enum class Form { Success, Sparkle, Celebration };
[[nodiscard]] constexpr Form FormFor(bool celebrate, bool sparkle) {
    return celebrate ? Form::Celebration : sparkle ? Form::Sparkle : Form::Success;
}

// celebration: "cheer.mp3" and the confetti restarted where it stands (the point is unused);
// sparkle: the sparkle pair restarted, "Object sparkle 2.mp3", the success particle at the point;
// success: "PARTICLE1.mp3", the success particle moved to the point and restarted.
// A missing particle is skipped; the sound still plays.
void Give(const FeedbackParticles& particles, engine::Vec2 point, bool celebrate, bool sparkle);

// The dish squash of decoration and eating: only when the node is idle, (1.1 fx, 0.9 fy),
// (0.9 fx, 1.1 fy), then the fit scale, 0.1 s each. False when the node was busy.
bool DishSquash(engine::Node* node);

// The frame's feedback particles, each built stopped.
engine::ParticleSystemQuad* AddSuccessParticle(engine::Node* level);  // parked, z 30, fit scale
engine::ParticleSystemQuad* AddConfetti(engine::Node* level);         // (W/2, H/2 + 500), z 30, fit scale
engine::ParticleSystemQuad* AddStarParticle(engine::Node* level);     // (385, 659), z 30, fit scale
engine::ParticleSystemQuad* AddSparkleParticle(engine::Node* level);  // (379, 641), z 0, unscaled

}  // namespace StepFeedback
