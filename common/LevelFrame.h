#pragma once

#include <functional>

#include "engine/base/Types.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Scene.h"
#include "shell/GameGlobals.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}  // namespace engine
class SettingPanel;

// The parts of a level's initialisation and touch handling that do not depend on its phase:
// the settings overlay, the frame head (background, hint hand, round indicators, next button),
// the tail (tall-screen scale, bottom band, listeners), the touch point and the phase rebuild.
namespace LevelFrame {

// Nodes that are not in use wait here rather than being removed.
inline constexpr engine::Vec2 kParkingPosition{100000, 100000};
// Drags stop this far above the layer's bottom.
inline constexpr float kDragFloorY = 150;

// How the later levels' frames differ from level 1's.
enum class RingPulse {
    Wide,    // scale to 1.1 in 1 s, back to 1 in 0.3 s (level 1 to 3, the cone scene)
    Narrow,  // scale to 0.8 in 1 s, to 0.7 in 0.3 s (the cream maker, levels 5 to 8)
};
struct Style {
    const char* background = "V1_Candy_Background.png";
    int backgroundParticleZ = 12;
    int handZ = 50;
    RingPulse ringPulse = RingPulse::Wide;
    bool secondRing = false;  // levels 5, 7 and 8

    // Levels 4 to 8: the cone scene's wide pulse, the cream maker's and later levels' narrow one.
    static Style levels4To8(RingPulse pulse, bool secondRing = false) {
        return {"V4_Candy_Background.png", 0, 100, pulse, secondRing};
    }
};

struct Head {
    engine::Sprite* background = nullptr;
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* ring2 = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
};

// The overlay made as its own factory makes it, added at z 100. nullptr (logged, by the level's
// name when given) when it cannot be built: the level then runs without one and skips every
// call into it.
SettingPanel* AddSettingPanel(engine::Layer* level, const char* levelName = nullptr);

// Background, background particle (running), hint hand, round indicator(s) and next button,
// in that order.
Head BuildHead(engine::Layer* level, const Style& style = {});

// "Btn_next.png" at the next button's place, hidden, with its running "NextBtnParticle.plist".
engine::Sprite* AddNextButton(engine::Node* parent, int z, engine::ParticleSystemQuad** particle = nullptr);
// (726 fx - 15, 977 fy - 10 + 2.5 I5_Height): top right of the play area in a layer at 0.8.
engine::Vec2 NextButtonPosition();
// A press counts while the button is visible, idle and under the finger.
[[nodiscard]] bool NextButtonPressable(const engine::Sprite* button, engine::Vec2 touchPoint);
// The press of the level's next button: squash to 0.9 and back (0.5 s), a pause of `wait`
// seconds (the cone scene lets the press be seen for 0.3 s before it rebuilds), then `then`.
void PressNextButton(engine::Sprite* button, std::function<void()> then, float wait = 0);

// Small builders for layout tables; each returns nullptr (the engine logged why) on failure.
engine::Sprite* AddSprite(engine::Node* parent, const char* image, engine::Vec2 position, int z);
engine::ParticleSystemQuad* AddParticle(engine::Node* parent, const char* plist, engine::Vec2 position, int z,
                                        bool running, float scale = 1);

// Tail: the tall-screen scales, the bottom band (always), the listeners.
void ApplyTallScreen(engine::Layer* level, engine::Node* background);
engine::Sprite* AddBottomBand(engine::Layer* level);

struct TouchHandlers {
    std::function<bool(engine::Touch*, engine::Event*)> began;
    std::function<void(engine::Touch*, engine::Event*)> moved;
    std::function<void(engine::Touch*, engine::Event*)> ended;
    std::function<void(engine::KeyCode, engine::Event*)> keyReleased;
};
// One single-touch listener (not swallowing) and one key listener, both with scene-graph
// priority for the layer; a cancelled touch is handled as an ended one, so a dragged tool goes
// home and a looped sound stops. Releases the input lock.
void BindInput(engine::Layer* level, const TouchHandlers& handlers);

// The level's own onTouchBegan/Moved/Ended and onKeyReleased, as BindInput takes them.
template <class Level>
TouchHandlers HandlersOf(Level* level) {
    return {[level](engine::Touch* t, engine::Event* e) { return level->onTouchBegan(t, e); },
            [level](engine::Touch* t, engine::Event* e) { level->onTouchMoved(t, e); },
            [level](engine::Touch* t, engine::Event* e) { level->onTouchEnded(t, e); },
            [level](engine::KeyCode k, engine::Event* e) { level->onKeyReleased(k, e); }};
}

// The whole tail, for a level with nothing of its own between its parts: the tall-screen
// scales, the bottom band, then the level's handlers bound.
template <class Level>
void BuildTail(Level* level, engine::Node* background) {
    ApplyTallScreen(level, background);
    AddBottomBand(level);
    BindInput(level, HandlersOf(level));
}

// The touch in the layer's own space (its vertical scale undone).
[[nodiscard]] engine::Vec2 TouchPoint(const engine::Node* level, const engine::Touch* touch);
// A drag's touch point: y raised to the drag floor.
[[nodiscard]] engine::Vec2 ClampDrag(engine::Vec2 point);

// A new scene holding a new layer, or nullptr when the layer cannot be built: a scene is never
// run without its layer.
template <class Level>
engine::Scene* MakeScene(const char* name) {
    return engine::sceneWithLayer(Level::create(), name);
}

// Raises CandyViewNum and replaces the running scene with a fresh instance of the level. When
// the new phase cannot be built the counter goes back and the current scene stays.
template <class Level>
bool RebuildPhase(const char* name) {
    ++CandyViewNum;
    engine::Scene* scene = MakeScene<Level>(name);
    if (!scene) {
        --CandyViewNum;
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    return true;
}

}  // namespace LevelFrame
