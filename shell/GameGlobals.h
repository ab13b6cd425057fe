#pragma once

#include <cstdint>

#include "engine/base/Types.h"

// State that outlives a scene. Plain globals, used on the frame-loop thread only.
extern int32_t WhichLevel;
extern int32_t CandyViewNum;
extern bool isComeFromMS;
extern bool isComeFromLevel;
extern bool isLoading;
extern bool isBgPlay;
extern bool isBG_Sound;
extern float BG_Music_Vol;
extern bool isIphone5;
extern int32_t I5_Height;
extern float Win_SizeX;
extern float Win_SizeY;
extern engine::Size CurscreenSize;
extern int32_t SECOND_AFTER_AD;
extern int64_t AdDisplayTime;
extern int64_t AdCounter;
// The host activity's class, on which its static methods are looked up.
extern const char* AppActivityPath1;

// Level 2's selections, kept beside the application's globals because they outlive its scenes
// and the level select resets the counters.
extern int32_t V2_SelectedFruit[10];
extern int32_t CountNoOfFruitSelected;
extern int32_t V2_CountFruitCutting;
extern int32_t CountNoofFruitJuiceDone;
extern int32_t V2_WhichGlassSelect;
extern int32_t V2_WhichDoneCandySelect;

// Level 4's choices: the cone (1..7), the flavour picked up last (1..10) and the locked
// flavour whose cream the cream maker makes (5..10).
extern int32_t V4_ClassicSelectedCorn;
extern int32_t V4_ClassicSelectedCornFlavour;
extern int32_t V4_WhichColorCornCreamOpn;

// Puts every global back to its value at process start (tests boot the game many times).
void ResetGameGlobals();
