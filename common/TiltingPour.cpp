/*
 * Builds a whole pour as one sequence on the tool and lets it play out: Run only queues the steps
 * and returns, and the callbacks in the queue call StartPour and EndPour when their turn comes.
 * The loop's sound id is not known until StartPour has run, so the two callbacks share it through
 * a heap cell. Duration adds up the same steps without running anything, so a timed step added to
 * Run must be added there too.
 */
#include "common/TiltingPour.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/particles/ParticleSystemQuad.h"

using namespace engine;

namespace TiltingPour {

namespace {

void StartPour(const PourParts& parts, const PourRules& rules, unsigned* loopSoundId) {
    if (parts.particle) parts.particle->resetSystem();
    const unsigned id = Audio::getInstance()->playEffect(rules.loopSound, true);
    if (loopSoundId) *loopSoundId = id;
    Node* layer = parts.bowlLayer;
    if (!layer) return;
    // The fill runs on the layer itself for pourSeconds, the same time Run waits before EndPour,
    // so the bowl is full about when the stream stops.
    switch (rules.layer) {
        case PourRules::Layer::None: break;
        case PourRules::Layer::FadeIn: layer->runAction(FadeTo::create(rules.pourSeconds, 255)); break;
        case PourRules::Layer::Grow:
            layer->setOpacity(255);
            layer->setScale(0);
            layer->runAction(ScaleTo::create(rules.pourSeconds, 1));
            break;
    }
}

void EndPour(const PourParts& parts, const PourRules& rules, unsigned id) {
    if (parts.particle) parts.particle->stopSystem();
    if (rules.loopStop == PourRules::LoopStop::AllEffects)
        Audio::getInstance()->stopAllEffects();
    else
        Audio::getInstance()->stopEffect(id);
}

}  // namespace

bool Run(const PourParts& parts, const PourRules& rules, Vec2 dropPoint, unsigned* loopSoundId, PourSteps steps) {
    Node* tool = parts.tool;
    if (!tool) {
        log("TiltingPour: no tool to pour");
        return false;
    }
    // The chain keeps its own copy of the id, so a level that reuses its id member for a later
    // loop cannot make this pour stop the wrong sound.
    auto id = std::make_shared<unsigned>(0);

    std::vector<FiniteTimeAction*> chain;
    if (rules.tiltWhileMoving) {
        chain.push_back(Spawn::create(MoveTo::create(rules.moveSeconds, rules.standPoint),
                                      RotateBy::create(rules.tiltSeconds, rules.tiltX, rules.tiltY)));
    } else {
        chain.push_back(MoveTo::create(rules.moveSeconds, rules.standPoint));
        chain.push_back(RotateBy::create(rules.tiltSeconds, rules.tiltX, rules.tiltY));
    }
    // The parts and rules are captured by value because Run has returned by the time this fires;
    // loopSoundId stays a raw pointer, so what it points at must still exist when the pour starts.
    chain.push_back(CallFunc::create([parts, rules, loopSoundId, id, started = steps.started] {
        StartPour(parts, rules, id.get());
        if (loopSoundId) *loopSoundId = *id;
        if (started) started();
    }));
    chain.push_back(DelayTime::create(rules.pourSeconds));
    chain.push_back(CallFunc::create([parts, rules, id, finished = steps.finished] {
        EndPour(parts, rules, *id);
        if (finished) finished();
    }));
    if (rules.tiltBack) {
        if (rules.untiltDelay > 0) chain.push_back(DelayTime::create(rules.untiltDelay));
        chain.push_back(RotateBy::create(rules.tiltSeconds, -rules.tiltX, -rules.tiltY));
    }
    if (rules.entrySoundOnExit)
        chain.push_back(CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }));
    // The exit is measured from dropPoint, not standPoint: a drop at (400, 300) with the default
    // exitBy ends at (-600, 300) wherever the pour stood.
    chain.push_back(EaseBackIn::create(MoveTo::create(rules.exitSeconds, dropPoint + rules.exitBy)));
    chain.push_back(CallFunc::create([gone = steps.gone] {
        if (gone) gone();
    }));
    tool->runAction(Sequence::create(chain));
    return true;
}

// With the default rules this is 0.3 + 0.3 + 4 + 0 + 0.3 + 0.5 = 5.4 s; tilting while moving
// overlaps the first two and gives 5.1 s.
float Duration(const PourRules& rules) {
    float seconds = rules.tiltWhileMoving ? std::max(rules.moveSeconds, rules.tiltSeconds)
                                          : rules.moveSeconds + rules.tiltSeconds;
    seconds += rules.pourSeconds;
    if (rules.tiltBack) seconds += rules.untiltDelay + rules.tiltSeconds;
    return seconds + rules.exitSeconds;
}

}  // namespace TiltingPour
