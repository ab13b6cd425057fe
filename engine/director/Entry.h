#pragma once

// The game defines this; the host calls it once at start-up, as the phone's library-load hook
// does, before it creates the view and calls the application's launch hook.
void engineLibraryLoaded(void* nativeEnv);
