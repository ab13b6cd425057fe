/*
 * Keeps the game's view of sound (active effects, the music track, volumes, the call log) and
 * passes on to a backend, if one is set, what it can play. A game call changes the state, tells
 * the backend, then records the call and notifies observers; the last two happen even when the
 * call changes nothing. The audible flags tie the two sides together: they are true only for
 * sounds the present backend was given, so code that finds one set may use backend_ without a null
 * check. Backends report back through effectFinished and musicFinished, which are not logged.
 */
#include "engine/audio/Audio.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
std::string formatVolume(const char* which, float volume) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %g", which, static_cast<double>(volume));
    return text;
}

AudioCall makeCall(AudioCall::Kind kind, unsigned id, float value) {
    AudioCall call;
    call.kind = kind;
    call.id = id;
    call.value = value;
    return call;
}

// "" when the resources lack it; reported once per name.
std::string resolve(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) reportMissingResource(file);
    return path;
}
}  // namespace

Audio* Audio::getInstance() {
    static Audio instance;
    return &instance;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    // The new backend never heard of the effects already running; they stay silent but keep
    // their state. The music is the one thing worth carrying over.
    for (auto& [id, effect] : effects_) effect.audible = false;
    musicAudible_ = false;
    if (!backend_) return;
    // Volumes go first, so the track below starts at the right level.
    backend_->setEffectsVolume(effectsVolume_);
    backend_->setMusicVolume(musicVolume_);
    if (musicState_ != MusicState::Stopped) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(musicFile_);
        if (!path.empty()) {
            // No playing position is kept, so the track is begun anew. A paused one has to be
            // played and then paused, so that a later resume has something to resume.
            backend_->playMusic(path, musicLoop_);
            if (musicState_ == MusicState::Paused) backend_->pauseMusic();
            musicAudible_ = true;
        }
    }
}

void Audio::reset() {
    if (backend_) {
        backend_->stopAll();
        backend_->stopMusic();
        backend_->setEffectsVolume(1);
        backend_->setMusicVolume(1);
    }
    // The reset itself is neither logged nor notified. The next effect gets id 1 again, even if
    // the game still holds an old id 1.
    calls_.clear();
    effects_.clear();
    nextId_ = 1;
    effectsVolume_ = 1;
    musicVolume_ = 1;
    musicFile_.clear();
    musicLoop_ = true;
    musicState_ = MusicState::Stopped;
    musicAudible_ = false;
}

void Audio::update() {
    if (backend_) backend_->update();
}

float Audio::clampVolume(float volume, const char* which) {
    // Must come before the range test: NaN compares false with both bounds and would be returned
    // as it is.
    if (std::isnan(volume)) {
        log("%s volume is not a number; using 0", which);
        return 0;
    }
    if (volume < 0 || volume > 1) {
        float clamped = volume < 0 ? 0.0f : 1.0f;
        log("%s volume %g out of range; using %g", which, static_cast<double>(volume),
            static_cast<double>(clamped));
        return clamped;
    }
    return volume;
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Taken before the file is looked up, so ids come out the same whether or not the file or a
    // backend is there.
    const unsigned id = nextId_++;
    const std::string path = resolve(file);
    Effect effect{file, loop, false, false};
    if (backend_ && !path.empty()) {
        backend_->playEffect(id, path, loop, pitch, pan, gain);
        effect.audible = true;
    }
    effects_.emplace(id, std::move(effect));

    // Gain, pitch and pan are played and logged as they came; only the two overall volumes are
    // clamped.
    AudioCall call = makeCall(AudioCall::Kind::PlayEffect, id, gain);
    call.file = file;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    record(std::move(call));
    notify("sound", "play " + std::to_string(id) + " \"" + file + "\" loop=" + (loop ? "1" : "0"));
    return id;
}

void Audio::stopEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end()) {
        if (it->second.audible) backend_->stopEffect(id);
        effects_.erase(it);
    }
    record(makeCall(AudioCall::Kind::StopEffect, id, 0));
    notify("sound", "stop " + std::to_string(id));
}

void Audio::pauseEffect(unsigned id) {
    // Only a real change reaches the backend: pausing an audible effect twice gives one backend
    // call but two log entries.
    if (auto it = effects_.find(id); it != effects_.end() && !it->second.paused) {
        it->second.paused = true;
        if (it->second.audible) backend_->pauseEffect(id);
    }
    record(makeCall(AudioCall::Kind::PauseEffect, id, 0));
    notify("sound", "pause " + std::to_string(id));
}

void Audio::resumeEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end() && it->second.paused) {
        it->second.paused = false;
        if (it->second.audible) backend_->resumeEffect(id);
    }
    record(makeCall(AudioCall::Kind::ResumeEffect, id, 0));
    notify("sound", "resume " + std::to_string(id));
}

void Audio::stopAllEffects() {
    // nextId_ stays, so an id from before cannot name a later effect.
    effects_.clear();
    if (backend_) backend_->stopAll();
    record(makeCall(AudioCall::Kind::StopAllEffects, 0, 0));
    notify("sound", "stopall");
}

void Audio::pauseAllEffects() {
    for (auto& [id, effect] : effects_) effect.paused = true;
    if (backend_) backend_->pauseAll();
    record(makeCall(AudioCall::Kind::PauseAllEffects, 0, 0));
    notify("sound", "pauseall");
}

void Audio::resumeAllEffects() {
    // Also wakes effects that were paused one by one; how an effect came to be paused is not
    // recorded.
    for (auto& [id, effect] : effects_) effect.paused = false;
    if (backend_) backend_->resumeAll();
    record(makeCall(AudioCall::Kind::ResumeAllEffects, 0, 0));
    notify("sound", "resumeall");
}

void Audio::setEffectsVolume(float volume) {
    // Clamped once here, so state, backend, log and trace agree: 1.5 is 1 in all four.
    effectsVolume_ = clampVolume(volume, "effects");
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
    record(makeCall(AudioCall::Kind::EffectsVolume, 0, effectsVolume_));
    notify("volume", formatVolume("effects", effectsVolume_));
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string path = resolve(file);
    // The old track stops even when the new file is missing. The state is then Playing with
    // musicAudible_ false: the game sees music, but none is heard.
    if (musicAudible_) backend_->stopMusic();
    musicFile_ = file;
    musicLoop_ = loop;
    musicState_ = MusicState::Playing;
    musicAudible_ = backend_ && !path.empty();
    if (musicAudible_) backend_->playMusic(path, loop);
    AudioCall call = makeCall(AudioCall::Kind::PlayMusic, 0, 0);
    call.file = file;
    call.loop = loop;
    record(std::move(call));
    notify("music", "play \"" + file + "\"");
}

void Audio::stopBackgroundMusic() {
    if (musicAudible_) backend_->stopMusic();
    musicAudible_ = false;
    musicFile_.clear();
    musicState_ = MusicState::Stopped;
    record(makeCall(AudioCall::Kind::StopMusic, 0, 0));
    notify("music", "stop");
}

void Audio::pauseBackgroundMusic() {
    // With no music the state stays Stopped, so a later resume cannot bring back a stopped track.
    if (musicState_ == MusicState::Playing) {
        musicState_ = MusicState::Paused;
        if (musicAudible_) backend_->pauseMusic();
    }
    record(makeCall(AudioCall::Kind::PauseMusic, 0, 0));
    notify("music", "pause");
}

void Audio::resumeBackgroundMusic() {
    if (musicState_ == MusicState::Paused) {
        musicState_ = MusicState::Playing;
        if (musicAudible_) backend_->resumeMusic();
    }
    record(makeCall(AudioCall::Kind::ResumeMusic, 0, 0));
    notify("music", "resume");
}

void Audio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume, "music");
    if (backend_) backend_->setMusicVolume(musicVolume_);
    record(makeCall(AudioCall::Kind::MusicVolume, 0, musicVolume_));
    notify("volume", formatVolume("music", musicVolume_));
}

void Audio::effectFinished(unsigned id) {
    // A looping effect ends only when stopped; a late report for it is ignored.
    if (auto it = effects_.find(id); it != effects_.end() && !it->second.loop) effects_.erase(it);
}

void Audio::musicFinished() {
    // A looping track has no end of its own, so a report for it is ignored, as is one that comes
    // after a stop.
    if (musicState_ == MusicState::Stopped || musicLoop_) return;
    musicState_ = MusicState::Stopped;
    musicAudible_ = false;
    musicFile_.clear();
}

std::vector<unsigned> Audio::activeLoops() const {
    std::vector<unsigned> ids;
    for (const auto& [id, effect] : effects_)
        if (effect.loop) ids.push_back(id);
    return ids;
}

bool Audio::isEffectPaused(unsigned id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.paused;
}

int Audio::countPlays(const std::string& file) const {
    int count = 0;
    // Counts calls, not sounds: plays of missing files are in, plays before the last clearCalls or
    // reset are not.
    for (const auto& call : calls_)
        if ((call.kind == AudioCall::Kind::PlayEffect || call.kind == AudioCall::Kind::PlayMusic) &&
            call.file == file)
            ++count;
    return count;
}

}  // namespace engine
