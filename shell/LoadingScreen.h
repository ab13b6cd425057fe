#pragma once

#include <cstdint>

#include "engine/base/Types.h"
#include "engine/nodes/Scene.h"

namespace engine {
class ParticleSystemQuad;
class ProgressTimer;
class Sprite;
class Touch;
class Event;
}

// Whether an interstitial is due as a loading screen opens: only on the way back from a level,
// and only when strictly more than `gap` seconds passed since the last one closed.
[[nodiscard]] bool InterstitialDue(bool comeFromLevel, int64_t displayTime, int64_t lastClosed, int32_t gap);

// Stands between the menus and the levels for 2 s: a cone fills up, a short animation runs, an
// interstitial may show after 1 s, then the level select or the chosen level takes over.
class LoadingScreen : public engine::Layer {
public:
    // nullptr (logged) when the layer cannot be built.
    static engine::Scene* createScene();
    static LoadingScreen* create();

    bool init() override;

    // Enters level `WhichLevel`. A number with no level behind it leaves the loading screen up.
    static void Replace();
    // Whether level `number` can be entered (it is in the game).
    [[nodiscard]] static bool HasLevel(int number);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

protected:
    LoadingScreen() = default;

private:
    void buildLayout();
    void startConeCycle();
    void swapConeFill();
    [[nodiscard]] bool adDue() const;

    engine::Vec2 touchPoint;
    engine::Sprite* backgroundSprite = nullptr;  // also runs the timed exit chain
    engine::Sprite* coneSprite = nullptr;
    engine::ProgressTimer* whiteTimer = nullptr;
    engine::ProgressTimer* blackTimer = nullptr;
    engine::Sprite* frameSprite = nullptr;
    engine::ParticleSystemQuad* starParticle = nullptr;
};
