#include "common/Baking.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"

using namespace engine;

void Baking::Attach(const BakeParts& parts, const BakeRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

bool Baking::Tap(Vec2 point) {
    if (!bakeArmed_ || !rules_.button.containsPoint(point) || !parts_.machine) return false;
    bakeArmed_ = false;
    Audio::getInstance()->playEffect("fridge_Door.mp3");
    for (Node* node : parts_.hide)
        if (node) node->setVisible(false);
    Sprite* machine = parts_.machine;
    machine->setTexture(rules_.closedImage);
    if (ParticleSystemQuad* smoke = parts_.smoke)
        smoke->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] {
                                              Audio::getInstance()->playEffect("spa_steam machine.mp3", true);
                                          }),
                                          DelayTime::create(2), CallFunc::create([smoke] { smoke->resetSystem(); })));
    auto opened = [this] {
        Audio::getInstance()->stopAllEffects();
        if (parts_.smoke) parts_.smoke->stopSystem();
        Sprite* cone = parts_.bakedCone;
        if (cone) {
            cone->setVisible(true);
            cone->runAction(JumpBy::create(0.3f, Vec2::ZERO, 30, 1));
        }
        if (baked) baked(cone ? cone->getPosition() : Vec2::ZERO);
        parts_.machine->setTexture(rules_.openImage);
        parts_.machine->runAction(Sequence::create(
            DelayTime::create(1),
            EaseBackIn::create(MoveTo::create(0.5f, parts_.machine->getPosition() + Vec2(-1000, 0)))));
        if (cone)
            cone->runAction(Sequence::create(
                DelayTime::create(1), EaseBackIn::create(MoveTo::create(0.4f, cone->getPosition() + Vec2(-1000, 0))),
                DelayTime::create(0.5f), CallFunc::create([this] {
                    if (gone) gone();
                })));
    };
    machine->runAction(Sequence::create(DelayTime::create(rules_.bakeSeconds), CallFunc::create(opened)));
    return true;
}
