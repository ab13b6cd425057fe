#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace fondelix {

// Plays the game's effects and music through SDL2_mixer. The audio device must be open
// (Mix_OpenAudio) for as long as this lives. Finished sounds are found by polling the channels
// once a frame, so nothing crosses from the mixer's thread.
class SdlAudio : public engine::AudioBackend {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default device; false (and a log line) when there is none.
    static bool openDevice();
    static void closeDevice();

    void playEffect(unsigned id, const std::string& fullPath, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    void setEffectsVolume(float volume) override;

    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;

    void update() override;

private:
    struct Playing {
        int channel = -1;
        float gain = 1;
        bool loop = false;
    };
    Mix_Chunk* chunk(const std::string& path);
    void applyVolume(const Playing& p) const;
    int grabChannel(Mix_Chunk* c, bool loop);

    std::map<std::string, Mix_Chunk*> chunks_;  // owned; a path that failed maps to nullptr
    std::map<unsigned, Playing> effects_;
    std::vector<unsigned> owner_;                // channel -> effect id, 0 when free
    std::vector<unsigned> finished_;             // ids to hand to Audio on the next update
    Mix_Music* music_ = nullptr;
    bool musicLoop_ = false;
    bool musicOn_ = false;                       // started and not stopped or finished
    bool musicPaused_ = false;
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
};

}  // namespace fondelix
