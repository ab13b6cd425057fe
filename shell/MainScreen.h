#pragma once

#include <array>
#include <string>

#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"
#include "shell/FoodTruck.h"

namespace engine {
class FiniteTimeAction;
class ParticleSystemQuad;
class Sprite;
}

// The main menu: title, six buttons, three parked food trucks and a parade that sends one more
// truck across the bottom every 18 s. It starts the music once per run; the back key asks the
// host for its exit dialog.
class MainScreen : public engine::Layer {
public:
    static constexpr int kTruckLayers = 7;
    // The tag of a parade truck's bounce: a truck bounces once, however often it parades.
    static constexpr int kParadeBounceTag = 0x7a11;

    // nullptr (logged) when the layer cannot be built.
    static engine::Scene* createScene();
    static MainScreen* create();

    bool init() override;

    void ButtonEffect();     // the buttons' entrance
    void OtherBtnEffect();   // one button tint, then the next a second later
    void CandyStoreAction(); // one parade run
    void WheelAction();      // the parade tyres turn
    void WheelStopAction();
    void LoadBgMusic();
    void takeScreenshot();   // "Fondelix.png" in the writable path, without the buttons
    void CallShare();        // shares the screenshot 0.4 s later, if it was written
    void OpenMoreApp();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // For tests and the host: what the share button would hand on ("" after a failed save).
    [[nodiscard]] const std::string& getScreenshotPath() const { return screenshotPath; }
    [[nodiscard]] engine::Node* getTruckLayer(int n) const;

protected:
    MainScreen() = default;

private:
    void buildLayout();
    void buildTrucks();
    [[nodiscard]] engine::Sprite* tintButton(int number) const;
    void pulse(engine::Sprite* button, engine::FiniteTimeAction* then = nullptr);
    void setCaptureButtonsVisible(bool visible);

    engine::Vec2 touchPoint;
    engine::Vec2 paradeEnd;
    engine::Vec2 paradeStart;
    engine::Sprite* background = nullptr;  // also the busy guard
    engine::Sprite* playButton = nullptr;
    engine::Sprite* rateButton = nullptr;
    engine::Sprite* shareButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* moreAppsButton = nullptr;
    engine::Sprite* privacyButton = nullptr;
    engine::Sprite* moreAppsAnimation = nullptr;
    engine::Sprite* frontImage = nullptr;
    engine::Sprite* title = nullptr;
    engine::ParticleSystemQuad* tapParticle = nullptr;
    std::string screenshotPath;
    int lastTintedButton = 0;
    int lastParadeTruck = 0;
    std::array<engine::Node*, kTruckLayers> truckLayers{};
    std::array<FoodTruck, kTruckLayers> trucks{};
};
