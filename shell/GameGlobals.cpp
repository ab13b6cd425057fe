/*
 * Gives the state that screens share across scene changes its storage and start values, and can
 * put those values back. The start values stand twice, in the definitions and again in
 * ResetGameGlobals(), so a changed default has to be changed in both places. The reset writes
 * these variables alone and touches neither stored settings nor a running scene.
 */
#include "shell/GameGlobals.h"

#include <algorithm>

#include "shell/ShellConfig.h"

int32_t WhichLevel = 1;
int32_t CandyViewNum = 1;
// With this pair at true and false, the first loading screen leads to the level select, which then
// plays its drive-in.
bool isComeFromMS = true;
bool isComeFromLevel = false;
bool isLoading = false;
bool isBgPlay = false;
bool isBG_Sound = true;
float BG_Music_Vol = 0.2f;
bool isIphone5 = false;
int32_t I5_Height = 0;
float Win_SizeX = 0;
float Win_SizeY = 0;
engine::Size CurscreenSize{0, 0};
int32_t SECOND_AFTER_AD = 0;
int64_t AdDisplayTime = 0;
int64_t AdCounter = 0;
const char* AppActivityPath1 = ShellConfig::kHostActivityClassPath;

int32_t V2_SelectedFruit[10] = {};
int32_t CountNoOfFruitSelected = 0;
int32_t V2_CountFruitCutting = 0;
int32_t CountNoofFruitJuiceDone = 0;
int32_t V2_WhichGlassSelect = 1;
int32_t V2_WhichDoneCandySelect = 1;

int32_t V4_ClassicSelectedCorn = 1;
int32_t V4_ClassicSelectedCornFlavour = 1;
int32_t V4_WhichColorCornCreamOpn = 5;

void ResetGameGlobals() {
    WhichLevel = 1;
    CandyViewNum = 1;
    isComeFromMS = true;
    isComeFromLevel = false;
    isLoading = false;
    isBgPlay = false;
    isBG_Sound = true;
    BG_Music_Vol = 0.2f;
    isIphone5 = false;
    I5_Height = 0;
    Win_SizeX = 0;
    Win_SizeY = 0;
    CurscreenSize = {0, 0};
    SECOND_AFTER_AD = 0;
    AdDisplayTime = 0;
    AdCounter = 0;
    std::fill(std::begin(V2_SelectedFruit), std::end(V2_SelectedFruit), 0);
    CountNoOfFruitSelected = 0;
    V2_CountFruitCutting = 0;
    CountNoofFruitJuiceDone = 0;
    V2_WhichGlassSelect = 1;
    V2_WhichDoneCandySelect = 1;
    V4_ClassicSelectedCorn = 1;
    V4_ClassicSelectedCornFlavour = 1;
    V4_WhichColorCornCreamOpn = 5;
}
