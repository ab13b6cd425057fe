#pragma once

// The music switch the main menu and the settings overlay share: one state (isBG_Sound with
// BG_Music_Vol) and one pair of button pictures.

// Flips the music on (volume 0.2) or off (volume 0) and returns the picture for the new state.
const char* ToggleMusic();
// "SettingItem3.png" while the music is on, "SettingItem4.png" while it is off.
[[nodiscard]] const char* MusicButtonImage();
