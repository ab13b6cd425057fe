/*
 * Plays the sound and restarts the particle systems that reward a finished step. The Add functions
 * build the particles for a level, and Give takes them bundled in FeedbackParticles, picks one of
 * three forms and restarts what that form uses. Particles are reused rather than created for each
 * reward.
 */
#include "common/StepFeedback.h"

#include "common/LevelFrame.h"
#include "common/PagedDecorationPanel.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace StepFeedback {

namespace {
constexpr int kParticleZ = 30;

void Restart(ParticleSystemQuad* particle) {
    if (particle) particle->resetSystem();
}

void RestartAt(ParticleSystemQuad* particle, Vec2 point) {
    if (!particle) return;
    // The position is set before the reset, so the new burst starts at the point and not where the
    // last one stood.
    particle->setPosition(point);
    particle->resetSystem();
}
}  // namespace

void Give(const FeedbackParticles& particles, Vec2 point, bool celebrate, bool sparkle) {
    Audio* audio = Audio::getInstance();
    // Celebration wins when both flags are set: (true, true) gives the cheer and confetti, without
    // the sparkle pair.
    switch (FormFor(celebrate, sparkle)) {
        case Form::Celebration:
            audio->playEffect("cheer.mp3");
            Restart(particles.confetti);
            break;
        case Form::Sparkle:
            Restart(particles.sparkle);
            Restart(particles.star);
            audio->playEffect("Object sparkle 2.mp3");
            RestartAt(particles.success, point);
            break;
        case Form::Success:
            audio->playEffect("PARTICLE1.mp3");
            RestartAt(particles.success, point);
            break;
    }
}

bool DishSquash(Node* node) {
    // A call during a running squash is refused, so a second scale animation is not stacked on the
    // first.
    if (!node || node->getNumberOfRunningActions() > 0) return false;
    PagedDecorationPanel::PickSquash(node, 0.1f);
    return true;
}

ParticleSystemQuad* AddSuccessParticle(Node* level) {
    return LevelFrame::AddParticle(level, "tool_complete.plist", LevelFrame::kParkingPosition, kParticleZ, false,
                                   FitScale());
}

ParticleSystemQuad* AddConfetti(Node* level) {
    const Size win = Director::getInstance()->getWinSize();
    // For a 768 x 1024 window this is (384, 1012), close to the top edge.
    return LevelFrame::AddParticle(level, "fullscreenconfeti.plist", Vec2(win.width / 2, win.height / 2 + 500),
                                   kParticleZ, false, FitScale());
}

ParticleSystemQuad* AddStarParticle(Node* level) {
    return LevelFrame::AddParticle(level, "CandyStarRotateParticle.plist", DesignPoint(385, 659), kParticleZ, false,
                                   FitScale());
}

ParticleSystemQuad* AddSparkleParticle(Node* level) {
    return LevelFrame::AddParticle(level, "1successSparkle_small.plist", DesignPoint(379, 641), 0, false);
}

}  // namespace StepFeedback
