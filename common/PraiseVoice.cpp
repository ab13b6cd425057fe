/*
 * Plays a random praise clip and keeps its sound id, so that the next call can stop that clip
 * before starting another.
 */
#include "common/PraiseVoice.h"

#include "engine/audio/Audio.h"
#include "engine/platform/Random.h"

using namespace engine;

const char* PraiseVoice::clip(int n) {
    static const char* const clips[kClips] = {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "perfect.mp3",
                                              "Well_Done.mp3"};
    // The number is 1-based: 5 reads clips[4], while 0 and 6 give "".
    return n >= 1 && n <= kClips ? clips[n - 1] : "";
}

void PraiseVoice::Speak() {
    const int n = Random::uniformInt(1, kClips);
    Audio* audio = Audio::getInstance();
    if (praiseClipId_ != 0) audio->stopEffect(praiseClipId_);
    praiseClipId_ = audio->playEffect(clip(n));
}
