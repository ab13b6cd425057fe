#pragma once

#include "engine/nodes/Scene.h"

// The bridge to what lies outside the game: the store setter, the banner scale of the running
// scene, muting around full-screen advertisements, and the host activity's static methods.
// One object for the whole run, made on first use; it is never added to a scene.
class NativeBridge : public engine::Layer {
public:
    // Never nullptr.
    static NativeBridge* getInstance();

    // Sets the int and flushes the store.
    void SetUserDefaultInt(const char* key, int value);

    // Stores "AdScale" = `scale` and scales the running scene to it when it differs from the
    // stored one. `tag` is only logged. A scale outside (0, 1] (a window of no height, a
    // banner taller than the window) is refused with a log line, so it never reaches a capture.
    void GameAdsScaleSet(float scale, int tag);
    // The running scene scales to x 1 and y = the stored "AdScale" in 1 s.
    void resetGameAdsScale();

    // Music and effects silent while a full-screen advertisement covers the game.
    void SoundOff();
    // Music back at 0.5 and effects at 1, only while the music is switched on. The 0.5 (not
    // the menu's 0.2) is how the game has always come back from an advertisement.
    void SoundOn();

    // The host's exit dialog (`AlertDialougeBox` with 0).
    void ExitGame();
    // The host's share sheet for the image at `path` (`callShare`).
    void ShareMenuOpen(const char* path);

private:
    NativeBridge() = default;
    ~NativeBridge() override = default;
};
