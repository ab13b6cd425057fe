/*
 * Converts design coordinates to window coordinates and handles the vertical squeeze of tall
 * screens. The axis factors come from the current window size on each call, and the point, row and
 * scale helpers build on them.
 */
#include "shell/ScreenAdapt.h"

#include "engine/actions/ScaleTo.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/UserDefault.h"
#include "shell/GameGlobals.h"

using namespace engine;

// The shorter side is measured against 768 and the longer against 1024, so a 1536 x 2048 window
// gives 2 on both axes, and so does 2048 x 1536. A square window uses 1024 for both.
float DesignScaleX() {
    Size win = Director::getInstance()->getWinSize();
    return win.width / (win.width < win.height ? 768.0f : 1024.0f);
}

float DesignScaleY() {
    Size win = Director::getInstance()->getWinSize();
    return win.height / (win.width > win.height ? 768.0f : 1024.0f);
}

Vec2 DesignPoint(float x, float y) { return {x * DesignScaleX(), y * DesignScaleY()}; }

// Factors of 2 and 1.5 give 1.75, which keeps a sprite's proportions where the axes differ.
float FitScale() { return (DesignScaleX() + DesignScaleY()) / 2.0f; }

float TopRowY(float designY) {
    return static_cast<float>(static_cast<double>(designY * DesignScaleY()) + 2.5 * I5_Height);
}

float MoreAppsRowY(float designY) {
    return static_cast<float>(static_cast<double>(designY * DesignScaleY()) + 2.8 * I5_Height);
}

ActionInterval* ScaleXY(float duration, float x, float y) {
    return ScaleTo::create(duration, x * DesignScaleX(), y * DesignScaleY());
}

float BottomBandY() { return static_cast<float>(-3.9 * I5_Height); }

void SqueezeForTallScreen(Node* layer) {
    if (isIphone5 && layer) layer->setScaleY(kTallScreenLayerScaleY);
}

// Sets both the layer and the running scene to full height at once. Pair it with
// CaptureScaleResetAfter, or a tall screen stays unsqueezed.
void CaptureScaleResetBefore(Node* capturingLayer) {
    if (!isIphone5) return;
    if (capturingLayer) capturingLayer->setScaleY(1.0f);
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->setScaleY(1.0f);
}

void CaptureScaleResetAfter(Node* capturingLayer) {
    if (!isIphone5) return;
    UserDefault* store = UserDefault::getInstance();
    // The scene already stands at 1 from the first half, so only a stored banner scale below 1
    // needs putting back.
    if (store->getFloatForKey("AdScale") < 1.0f) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) scene->setScaleY(store->getFloatForKey("AdScale"));
    }
    if (capturingLayer) capturingLayer->setScaleY(kTallScreenLayerScaleY);
}

void TapSound() { Audio::getInstance()->playEffect("main panel tap.mp3"); }
