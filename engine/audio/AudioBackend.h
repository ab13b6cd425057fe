#pragma once

#include <string>

namespace engine {

// What actually makes sound. `Audio` keeps the game-facing state and the call log; a backend
// only plays. Ids are the ones `Audio` handed to the game, so a backend maps them to its own
// channels. Volumes arrive whenever they change (and once when the backend is installed); the
// backend applies the effects volume on top of each effect's gain, also to effects already
// playing. Everything is called on the frame thread; a backend whose library reports from
// another thread (finished channels) queues that and hands it to `Audio` from `update()`.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playEffect(unsigned id, const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void stopAll() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    // Once a frame.
    virtual void update() {}
};

}  // namespace engine
