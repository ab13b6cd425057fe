/*
 * Flips the shared music flag, derives the volume from it and hands that to the audio engine, then
 * picks the picture from the new flag.
 */
#include "shell/MusicSwitch.h"

#include "engine/audio/Audio.h"
#include "shell/GameGlobals.h"

namespace {
constexpr float kMusicOnVolume = 0.2f;
}  // namespace

const char* ToggleMusic() {
    isBG_Sound = !isBG_Sound;
    BG_Music_Vol = isBG_Sound ? kMusicOnVolume : 0.0f;
    engine::Audio::getInstance()->setBackgroundMusicVolume(BG_Music_Vol);
    return MusicButtonImage();
}

const char* MusicButtonImage() { return isBG_Sound ? "SettingItem3.png" : "SettingItem4.png"; }
