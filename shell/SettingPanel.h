#pragma once

#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class Sprite;
}

// The settings overlay every level adds to its own layer at z 100: a gear in the top-left
// corner that unfolds a home button (back to the level select through the loading screen) and
// a music switch. Its touch listener claims every touch without swallowing it, so the level's
// own handlers see the same taps.
class SettingPanel : public engine::Layer {
public:
    // nullptr (logged) when the overlay cannot be built; the level then goes without one.
    static SettingPanel* create();

    bool init() override;

    // Opens the overlay when it is closed (the gear's opacity tells: 255 closed, 254 open).
    void OpenSettingPanel();
    // Folds home and sound back under the gear; ends a home pulse.
    void CloseSettingPanel();
    // The home button pulses until its actions are stopped.
    void HighLightButton();
    // Hide or show the three buttons around a capture; their hit boxes stay.
    void HideSettingPanel();
    void ShowSettingPanel();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

protected:
    SettingPanel() = default;
    ~SettingPanel() override = default;

private:
    void storeTouchPoint(const engine::Touch* touch);
    // The press feedback every accepted button tap gets, and the guard's pause after it.
    void pressFeedback(engine::Sprite* button);
    void onGearTapped();
    void onHomeTapped();
    void onSoundTapped();
    // Stops everything the level runs, so nothing of it can change the scene or start a sound
    // while the overlay leaves; the overlay's own nodes keep theirs (the guard carries the exit).
    void stopLevel();

    engine::Vec2 touchPoint;
    engine::Sprite* gearButton = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* busyGuard = nullptr;  // taps are refused while it runs an action
};
