#pragma once

#include <array>

#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"
#include "shell/FoodTruck.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}

// The level select: eight food trucks side by side on a strip, one on screen at a time; the
// arrows drive the strip one truck along, a tap on the truck on screen enters its level.
class LevelScreen : public engine::Layer {
public:
    static constexpr int kTrucks = FoodTruck::kCount;
    static constexpr float kTruckSpacing = 768;

    // nullptr (logged) when the layer cannot be built.
    static engine::Scene* createScene();
    static LevelScreen* create();

    bool init() override;

    // Places or drives the strip: the return from a level, the drive-in from the menu, or an
    // arrow step.
    void CandyCabinAction();
    void WheelAction();
    void WheelStopAction();
    // Leaves for the loading screen 1 s later.
    void Replace();
    void OpenMoreApp();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    [[nodiscard]] engine::Node* getTruckStrip() const { return truckStrip; }
    [[nodiscard]] engine::Node* getTruckLayer(int n) const;
    [[nodiscard]] const FoodTruck& getTruck(int n) const;

protected:
    LevelScreen() = default;

private:
    void buildLayout();
    void buildTrucks();
    void stepArrow(engine::Sprite* arrow, bool next);
    void endStep(int first, int second);
    [[nodiscard]] bool truckIndexValid(int n) const { return n >= 1 && n <= kTrucks; }

    engine::Vec2 touchPoint;
    engine::Sprite* background = nullptr;  // also the busy guard
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* moreAppsButton = nullptr;
    engine::Sprite* moreAppsAnimation = nullptr;
    engine::Sprite* nextArrow = nullptr;
    engine::Sprite* previousArrow = nullptr;
    engine::Sprite* title = nullptr;
    engine::ParticleSystemQuad* tapParticle = nullptr;
    engine::Node* truckStrip = nullptr;
    std::array<engine::Node*, kTrucks> truckLayers{};
    std::array<FoodTruck, kTrucks> trucks{};
    bool stepDirection = false;  // true after the next arrow, false after the previous one
};
