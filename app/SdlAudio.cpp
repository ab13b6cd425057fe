/*
 * Plays effects on SDL_mixer channels and music on its single music stream, and reports back to
 * engine::Audio when they end. Each live effect is recorded twice, by id in effects_ and by
 * channel in owner_, and the two must change together. Ids that ended or could not start gather in
 * finished_ until update hands them over, so playEffect does not call back into its caller.
 * openDevice must succeed before an SdlAudio is built, and closeDevice belongs after its
 * destruction.
 */
#include "app/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"

namespace fondelix {

namespace {
constexpr int kFirstChannels = 32;

// Maps 0..1 to the mixer's 0..128, clamping the rest: 0.5 gives 64 and 1.5 gives 128.
int mixVolume(float v) { return std::clamp(int(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }
}  // namespace

bool SdlAudio::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("audio: no audio subsystem (%s); playing silently", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log("audio: cannot open the audio device (%s); playing silently", Mix_GetError());
        // Undoes the earlier steps in reverse, so a failed open leaves nothing for closeDevice to
        // do.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kFirstChannels);
    return true;
}

void SdlAudio::closeDevice() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// An argument of -1 asks for the channel count without changing it, so owner_ starts with one free
// slot for each channel openDevice made.
SdlAudio::SdlAudio() { owner_.assign(std::size_t(Mix_AllocateChannels(-1)), 0); }

SdlAudio::~SdlAudio() {
    // Playback stops before the chunks and music are freed, as the mixer would otherwise still be
    // reading them.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
}

// Loads each path once and keeps it until destruction. A failure is cached as nullptr too, so a
// bad file is decoded and logged once, not on every play.
Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) engine::log("audio: cannot decode \"%s\" (%s); it stays silent", path.c_str(), Mix_GetError());
    chunks_.emplace(path, c);
    return c;
}

void SdlAudio::applyVolume(const Playing& p) const { Mix_Volume(p.channel, mixVolume(p.gain * effectsVolume_)); }

// Doubles the channels when none is free, for example from 32 to 64, and grows owner_ to match. It
// can still return a negative channel if the second try fails.
int SdlAudio::grabChannel(Mix_Chunk* c, bool loop) {
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) {
        // All channels busy (many loops at once): make room rather than drop the sound.
        const int more = Mix_AllocateChannels(-1) * 2;
        Mix_AllocateChannels(more);
        owner_.resize(std::size_t(more), 0);
        ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    return ch;
}

void SdlAudio::playEffect(unsigned id, const std::string& fullPath, bool loop, float /*pitch*/, float pan,
                          float gain) {
    Mix_Chunk* c = chunk(fullPath);
    if (!c) {
        // Reported as finished on the next update, so the engine does not wait for a sound that
        // never started.
        finished_.push_back(id);
        return;
    }
    const int ch = grabChannel(c, loop);
    if (ch < 0) {
        engine::log("audio: no channel for \"%s\" (%s)", fullPath.c_str(), Mix_GetError());
        finished_.push_back(id);
        return;
    }
    if (std::size_t(ch) >= owner_.size()) owner_.resize(std::size_t(ch) + 1, 0);
    // A free channel means whatever played there has ended.
    if (unsigned old = owner_[std::size_t(ch)]; old != 0) {
        // The old effect ended since the last update. Left in place, its entry would point at the
        // new sound's channel, and stopping the old id would cut off the new sound.
        effects_.erase(old);
        finished_.push_back(old);
    }
    owner_[std::size_t(ch)] = id;
    Playing p{ch, gain, loop};
    applyVolume(p);
    // Panning only lowers the far side: 0.5 gives left 128 and right 255, and 0 gives 255 on both.
    // A pan that is not finite counts as centre.
    const float side = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    Mix_SetPanning(ch, Uint8(std::lround(255 * std::min(1.0f, 1 - side))),
                   Uint8(std::lround(255 * std::min(1.0f, 1 + side))));
    effects_[id] = p;
}

// A stopped effect leaves both tables at once and is not added to finished_, so update does not
// report it. Unknown or ended ids are ignored.
void SdlAudio::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end()) return;
    owner_[std::size_t(it->second.channel)] = 0;
    Mix_HaltChannel(it->second.channel);
    effects_.erase(it);
}

void SdlAudio::pauseEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end()) Mix_Pause(it->second.channel);
}

void SdlAudio::resumeEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end()) Mix_Resume(it->second.channel);
}

void SdlAudio::pauseAll() { Mix_Pause(-1); }

void SdlAudio::resumeAll() { Mix_Resume(-1); }

void SdlAudio::stopAll() {
    std::fill(owner_.begin(), owner_.end(), 0);
    effects_.clear();
    Mix_HaltChannel(-1);
}

// Reapplies each effect's own gain times the new volume, so sounds already playing follow the
// change.
void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    for (const auto& [id, p] : effects_) applyVolume(p);
}

// Frees the previous music first. If loading or starting fails, musicOn_ stays false, so pause,
// resume and update leave the music alone.
void SdlAudio::playMusic(const std::string& fullPath, bool loop) {
    stopMusic();
    music_ = Mix_LoadMUS(fullPath.c_str());
    if (!music_) {
        engine::log("audio: cannot decode music \"%s\" (%s); it stays silent", fullPath.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        engine::log("audio: cannot play music \"%s\" (%s)", fullPath.c_str(), Mix_GetError());
        return;
    }
    musicLoop_ = loop;
    musicOn_ = true;
    musicPaused_ = false;
}

void SdlAudio::stopMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicOn_ = musicPaused_ = false;
}

void SdlAudio::pauseMusic() {
    if (!musicOn_) return;
    Mix_PauseMusic();
    musicPaused_ = true;
}

void SdlAudio::resumeMusic() {
    if (!musicOn_) return;
    Mix_ResumeMusic();
    musicPaused_ = false;
}

void SdlAudio::setMusicVolume(float volume) {
    musicVolume_ = volume;
    Mix_VolumeMusic(mixVolume(volume));
}

void SdlAudio::update() {
    // One-shots that reached their end. Paused channels still count as playing.
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (!it->second.loop && Mix_Playing(it->second.channel) == 0) {
            owner_[std::size_t(it->second.channel)] = 0;
            finished_.push_back(it->first);
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<unsigned> done;
    // Takes the list before calling out: a callback may start an effect that fails and adds to
    // finished_, which would upset a loop over it. Such an id waits for the next update.
    done.swap(finished_);
    for (unsigned id : done) engine::Audio::getInstance()->effectFinished(id);
    if (musicOn_ && !musicPaused_ && Mix_PlayingMusic() == 0) {
        // Cleared before the callback, which may start new music and set it again.
        musicOn_ = false;
        if (!musicLoop_) engine::Audio::getInstance()->musicFinished();
    }
}

}  // namespace fondelix
