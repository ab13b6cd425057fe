#pragma once

#include <functional>

#include "engine/base/Types.h"

namespace engine {
class FiniteTimeAction;
class Node;
class ParticleSystemQuad;
}  // namespace engine

// A jug, bottle, pack or spoon that has landed over the bowl: it goes to its stand point,
// tilts, pours for a few seconds with a looped sound while its particle runs and a bowl layer
// fills, then (perhaps) tilts back and leaves from where it landed. One chain of actions on
// the tool, so the tool counts as busy from the drop to its exit.
struct PourParts {
    engine::Node* tool = nullptr;
    engine::ParticleSystemQuad* particle = nullptr;  // restarted for the pour, stopped after (may be null)
    engine::Node* bowlLayer = nullptr;               // what the pour fills (may be null)
};

struct PourRules {
    enum class Layer {
        None,
        FadeIn,  // the layer fades to 255
        Grow,    // the layer is set to 255 and scales from 0 to 1 (grows up from its anchor)
    };
    enum class LoopStop {
        ById,        // only the pour's own loop
        AllEffects,  // every sound effect, a praise clip included
    };

    engine::Vec2 standPoint;  // layer point the tool moves to on landing
    float moveSeconds = 0.3f;
    // The tilt: a rotate-by with separate x and y angles (a skew when they differ).
    float tiltX = -90;
    float tiltY = -90;
    float tiltSeconds = 0.3f;
    bool tiltWhileMoving = false;  // the move and the tilt together rather than in turn
    float pourSeconds = 4;
    const char* loopSound = "";
    LoopStop loopStop = LoopStop::ById;
    Layer layer = Layer::FadeIn;
    // After the pour: tilt back by the opposite angles (after `untiltDelay`), or stay tilted.
    bool tiltBack = true;
    float untiltDelay = 0;
    // "Panel Entry.mp3" as the tool sets off (after the tilt back).
    bool entrySoundOnExit = true;
    // The exit: from the point where the tool landed, in 0.5 s with an overshooting ease-in.
    engine::Vec2 exitBy{-1000, 0};
    float exitSeconds = 0.5f;
};

struct PourSteps {
    std::function<void()> started;   // after the pour's own start (the level's extras)
    std::function<void()> finished;  // after the loop and particle stop: the step's feedback
    std::function<void()> gone;      // the tool has left: the next step
};

namespace TiltingPour {

// Runs the whole chain on the tool. `dropPoint` is where the tool stood when it landed; the
// loop's id goes into `loopSoundId` (may be null) so the level can stop it too. False (logged)
// when there is no tool.
bool Run(const PourParts& parts, const PourRules& rules, engine::Vec2 dropPoint, unsigned* loopSoundId,
         PourSteps steps);

// Seconds from the drop until the tool has left.
[[nodiscard]] float Duration(const PourRules& rules);

}  // namespace TiltingPour
