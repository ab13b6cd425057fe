/*
 * Greases a mould by raising the opacity of its coats, with a spray or with a brush. Picking one
 * tool sends the other off; each move then looks for the first unfinished coat under the tool and
 * hands it to grease, which both tools share. Progress is stored in the coats' opacity, where 255
 * means finished, so letting go loses nothing. After the last coat done_ blocks further moves, and
 * finished is called once the tool has flown out. That callback captures this, so the Greasing
 * must live until then.
 */
#include "common/Greasing.h"

#include <algorithm>

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "common/PanelTools.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"

using namespace engine;

namespace {

void SendAway(Sprite* tool, Vec2 by) {
    if (!tool) return;
    DragTool::Disarm(tool);
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    tool->runAction(EaseBackIn::create(MoveTo::create(0.5f, tool->getPosition() + by)));
}

}  // namespace

void Greasing::Attach(const GreaseParts& parts, const GreaseRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

void Greasing::PickSpray() {
    if (!parts_.spray) return;
    if (parts_.sprayParticle) parts_.sprayParticle->resetSystem();
    // The sound loops until ReleaseSpray or finishSpray stops it, and both do so by stopping all
    // effects.
    Audio::getInstance()->playEffect("Spray.mp3", true);
    parts_.spray->setTexture(rules_.sprayHeldImage);
    PanelTools::PickSquash(parts_.spray);
    SendAway(parts_.brushPlate, {800, 0});
}

void Greasing::PickBrush(Vec2 point) {
    if (parts_.butterOverlay) parts_.butterOverlay->setVisible(false);
    if (Sprite* butter = parts_.butterPiece) {
        butter->setVisible(true);
        butter->setPosition(point);
        // MoveBrush and ReleaseBrush test this tag; without it the butter would not follow the
        // finger.
        butter->setTag(DragTool::kDraggedTag);
    }
    if (parts_.brushPlate) PanelTools::PickSquash(parts_.brushPlate);
    SendAway(parts_.spray, {-800, 0});
}

Sprite* Greasing::target(const Sprite* tool, const Rect& area) const {
    if (!tool) return nullptr;
    // One side above zero is enough to use the fixed area. The coats' places then no longer
    // matter, and list order alone picks the coat.
    const bool fixed = area.size.width > 0 || area.size.height > 0;
    for (Sprite* coat : parts_.coats)
        if (coat && coat->getOpacity() != 255 && DragTool::Meets(tool, fixed ? area : coat->getBoundingBox()))
            return coat;
    return nullptr;
}

bool Greasing::MoveSpray(Vec2 point) {
    if (done_ || !parts_.spray) return false;
    parts_.spray->setPosition(point);
    // The probe is what meets the coats: with the default offset a finger at (100, 200) puts it at
    // (140, 280).
    if (parts_.probe) parts_.probe->setPosition(point + rules_.probeOffset);
    return grease(target(parts_.probe, rules_.sprayArea), true);
}

bool Greasing::MoveBrush(Vec2 point) {
    Sprite* butter = parts_.butterPiece;
    if (done_ || !DragTool::IsDragged(butter)) return false;
    butter->setPosition(point);
    Sprite* coat = target(butter, rules_.brushArea);
    // The guard limits sound and wear to once a second, while the greasing below counts every
    // move. Without a guard node there is neither sound nor wear.
    if (coat && parts_.busyGuard && parts_.busyGuard->getNumberOfRunningActions() == 0) {
        parts_.busyGuard->runAction(DelayTime::create(1));
        Audio::getInstance()->playEffect("brush.mp3");
        // From scale 1 this gives 0.95; from 0.12 it would give 0.07, so the floor of 0.1 is
        // taken. The shrink lasts 0.8 s and ends before the guard's 1 s.
        const float worn = std::max(butter->getScale() - rules_.wearPerSound, rules_.wearFloor);
        butter->runAction(ScaleTo::create(0.8f, worn));
    }
    return grease(coat, false);
}

bool Greasing::grease(Sprite* coat, bool spray) {
    if (!coat) return false;
    // From 0, 126 moves reach 252 and the next one sets 255. Without this jump the steps would go
    // from 254 to 256, which wraps to 0 in a uint8_t.
    if (coat->getOpacity() > kFinishedAbove) {
        coat->setOpacity(255);
        if (coatFinished) coatFinished(coat);
        // Null entries count as finished, or a list with a gap could never be completed.
        const bool all = std::all_of(parts_.coats.begin(), parts_.coats.end(),
                                     [](const Sprite* c) { return !c || c->getOpacity() == 255; });
        if (all) spray ? finishSpray() : finishBrush();
    } else {
        coat->setOpacity(static_cast<uint8_t>(coat->getOpacity() + kStep));
    }
    return true;
}

void Greasing::finishSpray() {
    done_ = true;
    Audio::getInstance()->stopAllEffects();
    Sprite* spray = parts_.spray;
    spray->setTag(DragTool::kIdleTag);
    DragTool::Disarm(spray);
    // The particle is the spray's child: it leaves still running.
    spray->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, spray->getPosition() + Vec2(-1200, 0))),
                                      CallFunc::create([this] {
                                          if (finished) finished();
                                      })));
}

void Greasing::finishBrush() {
    done_ = true;
    if (Sprite* plate = parts_.brushPlate)
        plate->runAction(EaseBackIn::create(MoveTo::create(0.5f, plate->getPosition() + rules_.plateExitOnFinish)));
    Sprite* butter = parts_.butterPiece;
    // Untagged before the flight, so lifting the finger makes ReleaseBrush return early and not
    // park the butter midway.
    butter->setTag(DragTool::kIdleTag);
    DragTool::Disarm(butter);
    butter->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, butter->getPosition() + Vec2(-1200, 0))),
                                       CallFunc::create([this] {
                                           if (finished) finished();
                                       })));
}

void Greasing::ReleaseSpray() {
    Sprite* spray = parts_.spray;
    if (!spray) return;
    spray->setTag(DragTool::kIdleTag);
    spray->setPosition(rules_.sprayHome);
    Audio::getInstance()->stopAllEffects();
    if (parts_.sprayParticle) parts_.sprayParticle->stopSystem();
    spray->setTexture(rules_.sprayImage);
    if (parts_.probe) parts_.probe->setPosition(LevelFrame::kParkingPosition);
}

bool Greasing::ReleaseBrush() {
    Sprite* butter = parts_.butterPiece;
    if (!DragTool::IsDragged(butter)) return false;
    // The butter keeps its worn size for the next pick.
    butter->setTag(DragTool::kIdleTag);
    butter->setPosition(LevelFrame::kParkingPosition);
    if (parts_.butterOverlay) parts_.butterOverlay->setVisible(true);
    if (parts_.probe) parts_.probe->setPosition(LevelFrame::kParkingPosition);
    return true;
}
