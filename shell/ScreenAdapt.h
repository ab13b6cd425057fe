#pragma once

#include "engine/base/Types.h"

namespace engine {
class ActionInterval;
class Node;
}

// Design coordinates: every layout is written for a 768 x 1024 portrait design and placed
// through these, so a change of design resolution moves nothing by hand.
engine::Vec2 DesignPoint(float x, float y);
float DesignScaleX();
float DesignScaleY();
// The mean of the two axis factors, for uniform scales.
float FitScale();
// Top-row y: converted y plus 2.5 x I5_Height (2.8 x for the more-apps buttons).
float TopRowY(float designY);
float MoreAppsRowY(float designY);
// A scale to separate x and y factors, each multiplied by its axis's design factor.
engine::ActionInterval* ScaleXY(float duration, float x, float y);
// The bottom band's y: -3.9 x I5_Height.
float BottomBandY();

// Every screen and level layer is squeezed to this vertical scale on tall screens; a capture
// undoes it and puts it back.
inline constexpr float kTallScreenLayerScaleY = 0.8f;
void SqueezeForTallScreen(engine::Node* layer);

// The two halves of the capture scale reset wrapped around every off-screen capture.
void CaptureScaleResetBefore(engine::Node* capturingLayer);
void CaptureScaleResetAfter(engine::Node* capturingLayer);

// "main panel tap.mp3", once.
void TapSound();
