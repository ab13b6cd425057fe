/*
 * Moves a level from decorating to eating and then to its end. StartEating hands control back
 * through a callback once the panel has left, and Finish clears the caller's eat flag and sets off
 * the closing feedback.
 */
#include "common/LevelEnd.h"

#include "common/PraiseVoice.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "shell/SettingPanel.h"

using namespace engine;

namespace LevelEnd {

void StartEating(Node* panelLayer, std::function<void()> eatModeOn) {
    auto ready = [eatModeOn = std::move(eatModeOn)] {
        Audio::getInstance()->playEffect("tap to eat.mp3");
        if (eatModeOn) eatModeOn();
    };
    // With no panel the callback runs before StartEating returns, so the caller must have its
    // state ready before the call.
    if (!panelLayer) {
        ready();
        return;
    }
    panelLayer->runAction(Sequence::create(EaseBackOut::create(MoveBy::create(0.5f, Vec2(0, -800))),
                                           CallFunc::create(std::move(ready))));
}

void Finish(SettingPanel* overlay, bool& eatMode, ParticleSystemQuad* confetti, PraiseVoice& praise) {
    if (overlay) {
        overlay->OpenSettingPanel();
        overlay->HighLightButton();
    } else {
        log("LevelEnd: the level has no settings overlay to open");
    }
    // Cleared outside the overlay branch, so eating ends even in a level without one.
    eatMode = false;
    FeedbackParticles particles;
    particles.confetti = confetti;
    StepFeedback::Give(particles, Vec2::ZERO, true, false);
    praise.Speak();
}

}  // namespace LevelEnd
