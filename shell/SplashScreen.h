#pragma once

#include "engine/nodes/Scene.h"

namespace engine {
class Sprite;
}

// The first scene of every run: two images for 6 s. The advertising plug-in is brought up at
// 5 s, so no banner can show before then; at 6 s the main menu takes over.
class SplashScreen : public engine::Layer {
public:
    // nullptr (logged) when the layer cannot be built.
    static engine::Scene* createScene();
    static SplashScreen* create();

    bool init() override;

    // 2 s after the build: waits 3 s more, brings the plug-in up, then leaves 1 s later.
    void setPackageName();
    // Replaces the splash with the main menu.
    void CallMethod();

protected:
    SplashScreen() = default;

private:
    engine::Sprite* firstImage = nullptr;   // "SplashScreen.png"
    engine::Sprite* secondImage = nullptr;  // "SplashScreen2.png", on top
};
