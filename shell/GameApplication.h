#pragma once

#include "engine/director/Application.h"

// The game's application object: the engine calls its hooks; it sets the screen up, prepares
// the advertising keys and runs the splash. One lives at a time, made by the entry function
// (`engineLibraryLoaded`, engine/director/Entry.h).
class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    ~GameApplication() override = default;

    // Asked before the view exists: 8-bit RGBA, depth 24, stencil 8 (the clipping nodes need
    // it), no multisampling.
    void initGLContextAttrs() override;
    // Always true: nothing here can fail.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and quietens the sound without stopping the music.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop; brings the sound back only while the music is switched on.
    void applicationWillEnterForeground() override;
};
