/*
 * Runs a bake as one timed chain started by a tap: the machine closes, steam and smoke play, and
 * after the bake time it opens, shows the cone and slides away with it. Attach comes first, Arm
 * then allows a single Tap, and the outcome comes back through the baked and gone callbacks. The
 * later steps read this object's parts and rules, so it has to outlive the actions.
 */
#include "common/Baking.h"

#include "common/DragTool.h"
#include "common/PanelTools.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

void Baking::Attach(const BakeParts& parts, const BakeRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

bool Baking::Tap(Vec2 point) {
    if (!bakeArmed_ || !parts_.machine || !hit(point)) return false;
    bakeArmed_ = false;
    Sprite* machine = parts_.machine;
    if (rules_.closeOnTap) {
        Audio::getInstance()->playEffect("fridge_Door.mp3");
        for (Node* node : parts_.hide)
            if (node) node->setVisible(false);
        machine->setTexture(rules_.closedImage);
    }
    if (Sprite* button = parts_.button) {
        DragTool::Disarm(button);
        TapSound();
        PanelTools::PickSquash(button);
        if (rules_.buttonOnImage) button->setTexture(rules_.buttonOnImage);
    }
    // The delays run one after the other: by default the steam loop starts 0.3 s after the tap and
    // the smoke 2 s later, at 2.3 s of an 8 s bake.
    if (ParticleSystemQuad* smoke = parts_.smoke)
        smoke->runAction(Sequence::create(DelayTime::create(rules_.steamDelay), CallFunc::create([] {
                                              Audio::getInstance()->playEffect("spa_steam machine.mp3", true);
                                          }),
                                          DelayTime::create(rules_.smokeDelay),
                                          CallFunc::create([smoke] { smoke->resetSystem(); })));
    auto opened = [this] {
        // This ends the looping steam sound, so it has to come before the door sound, which it
        // would otherwise cut off.
        Audio::getInstance()->stopAllEffects();
        if (parts_.smoke) parts_.smoke->stopSystem();
        if (rules_.doorSoundOnOpen) Audio::getInstance()->playEffect("fridge_Door.mp3");
        if (parts_.button) parts_.button->setVisible(false);
        Sprite* cone = parts_.bakedCone;
        parts_.machine->setTexture(rules_.openImage);
        if (cone) {
            cone->setVisible(true);
            if (rules_.coneJumps) cone->runAction(JumpBy::create(0.3f, Vec2::ZERO, 30, 1));
        }
        if (baked) baked(cone ? cone->getPosition() : Vec2::ZERO);
        parts_.machine->runAction(Sequence::create(
            DelayTime::create(1), EaseBackIn::create(MoveTo::create(0.5f, parts_.machine->getPosition() + rules_.exitBy))));
        // By default the cone's move ends 1.4 s after opening and gone runs at 1.9 s.
        if (cone)
            cone->runAction(Sequence::create(
                DelayTime::create(1),
                EaseBackIn::create(MoveTo::create(rules_.coneExitSeconds, cone->getPosition() + rules_.exitBy)),
                DelayTime::create(rules_.coneExitTail), CallFunc::create([this] {
                    if (gone) gone();
                })));
    };
    machine->runAction(Sequence::create(DelayTime::create(rules_.bakeSeconds), CallFunc::create(opened)));
    return true;
}

bool Baking::hit(Vec2 point) const {
    const Sprite* button = parts_.button;
    if (!button) return rules_.button.containsPoint(point);
    // The button's box is in the machine's space, so the point goes there from the parent's space
    // by way of world space.
    const Node* space = parts_.machine->getParent();
    const Vec2 inMachine = space ? parts_.machine->convertToNodeSpace(space->convertToWorldSpace(point)) : point;
    return DragTool::IsArmed(button) && button->getBoundingBox().containsPoint(inMachine);
}
