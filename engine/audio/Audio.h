#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// One entry of the audio log: every call the game makes, in order, as it made it (volumes
// after clamping).
struct AudioCall {
    enum class Kind {
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        StopAllEffects,
        PauseAllEffects,
        ResumeAllEffects,
        EffectsVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
    };
    Kind kind = Kind::PlayEffect;
    unsigned id = 0;   // effect calls; 0 for the others
    std::string file;  // plays: the name the game passed
    bool loop = false;
    float value = 0;   // volumes: the clamped volume; effect plays: the gain
    float pitch = 1;   // effect plays
    float pan = 0;     // effect plays
};

// Effects and one background music track. With no backend (headless) nothing is heard, but the
// state, the log and the observer trace are exactly those of a real run, so tests can read
// what the game played. An effect stays active until it is stopped or a backend reports it
// finished; headless, a one-shot effect therefore stays active until something stops it.
class Audio {
public:
    static Audio* getInstance();

    void setBackend(std::unique_ptr<AudioBackend> backend);
    [[nodiscard]] AudioBackend* getBackend() const { return backend_.get(); }
    // Forget everything (the backend stays, silenced): ids restart at 1, volumes 1, no music.
    void reset();
    // Once a frame, from the frame loop.
    void update();

    // Effects. Ids start at 1 and are never reused; a file the resources lack is reported once
    // and still gets an id. Calls naming an unknown or stale id change nothing.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // Clamped to [0, 1]; applies to effects already playing.
    void setEffectsVolume(float volume);
    [[nodiscard]] float getEffectsVolume() const { return effectsVolume_; }

    // Music: one track; playing another replaces it.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    [[nodiscard]] float getBackgroundMusicVolume() const { return musicVolume_; }
    // False while paused.
    [[nodiscard]] bool isBackgroundMusicPlaying() const { return musicState_ == MusicState::Playing; }
    [[nodiscard]] bool isBackgroundMusicPaused() const { return musicState_ == MusicState::Paused; }
    // The track last started and not stopped since, or "".
    [[nodiscard]] const std::string& getBackgroundMusicFile() const { return musicFile_; }

    // For backends: a one-shot effect or a non-looping track came to its end.
    void effectFinished(unsigned id);
    void musicFinished();

    // The log and what tests ask of it.
    [[nodiscard]] const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Ids of looping effects not stopped yet (paused ones included), ascending.
    [[nodiscard]] std::vector<unsigned> activeLoops() const;
    [[nodiscard]] bool isEffectActive(unsigned id) const { return effects_.count(id) != 0; }
    [[nodiscard]] bool isEffectPaused(unsigned id) const;
    // Plays of `file` in the log, as an effect or as music.
    [[nodiscard]] int countPlays(const std::string& file) const;

private:
    enum class MusicState { Stopped, Playing, Paused };
    struct Effect {
        std::string file;
        bool loop = false;
        bool paused = false;
        bool audible = false;  // the backend was given it (it has a backend and the file exists)
    };

    Audio() = default;
    void record(AudioCall call) { calls_.push_back(std::move(call)); }
    static float clampVolume(float volume, const char* which);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioCall> calls_;
    std::map<unsigned, Effect> effects_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
    std::string musicFile_;
    bool musicLoop_ = true;
    MusicState musicState_ = MusicState::Stopped;
    bool musicAudible_ = false;
};

}  // namespace engine
