/*
 * Carries requests from the game to the settings store, the running scene, the audio engine and
 * static methods of the host activity. A banner scale goes into the store first and is read back
 * from there when the scene is animated, so the store is the one source for it. Host calls look
 * the method up by name and signature and go ahead only if it is found.
 */
#include "shell/NativeBridge.h"

#include <new>

#include "engine/actions/ScaleTo.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/storage/UserDefault.h"
#include "platform/HostMethods.h"
#include "shell/GameGlobals.h"

using namespace engine;

namespace {

constexpr float kBannerScaleSeconds = 1.0f;
constexpr float kAfterAdMusicVolume = 0.5f;

// Looks the host method up on the activity's class; a missing one skips the call silently,
// as the phone's bridge does when the Java side lacks it.
bool findHostMethod(platform::HostMethodInfo& info, const char* name, const char* signature) {
    return platform::HostMethods::getInstance()->getStaticMethodInfo(info, AppActivityPath1 ? AppActivityPath1 : "",
                                                                     name, signature);
}

}  // namespace

NativeBridge* NativeBridge::getInstance() {
    // Static storage and never released: first use cannot fail and nothing tears it down
    // while late nodes are still being freed at exit.
    alignas(NativeBridge) static unsigned char storage[sizeof(NativeBridge)];
    static NativeBridge* instance = ::new (storage) NativeBridge();
    return instance;
}

// An empty key is refused like a null one, before the store is touched.
void NativeBridge::SetUserDefaultInt(const char* key, int value) {
    if (!key || !*key) {
        log("SetUserDefaultInt: no key; nothing stored");
        return;
    }
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey(key, value);
    store->flush();
}

void NativeBridge::GameAdsScaleSet(float scale, int tag) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
    // `scale <= 0 || scale > 1` would let it through.
    if (!(scale > 0.0f && scale <= 1.0f)) {
        log("GameAdsScaleSet: banner scale %f outside (0, 1]; not applied", static_cast<double>(scale));
        return;
    }
    UserDefault* store = UserDefault::getInstance();
    log("Cur View Scale %f", static_cast<double>(store->getFloatForKey("AdScale")));
    // An unchanged scale stops here, which spares a flush and a restart of the 1 s animation on
    // repeated reports.
    if (store->getFloatForKey("AdScale") == scale) return;
    store->setFloatForKey("AdScale", scale);
    store->flush();
    log("set View Scale %f = %d", static_cast<double>(scale), tag);
    // Takes no argument and reads "AdScale" itself, so the new value has to be stored before this
    // call.
    resetGameAdsScale();
}

void NativeBridge::resetGameAdsScale() {
    Node* scene = Director::getInstance()->getRunningScene();
    // With no scene running the stored scale stays as it is, and a later call can still apply it.
    if (!scene) return;
    float scaleY = UserDefault::getInstance()->getFloatForKey("AdScale");
    if (auto* scale = ScaleTo::create(kBannerScaleSeconds, 1.0f, scaleY)) scene->runAction(scale);
}

// Neither this nor SoundOn writes BG_Music_Vol, so the music switch's own volume survives an
// advertisement.
void NativeBridge::SoundOff() {
    Audio* audio = Audio::getInstance();
    audio->setBackgroundMusicVolume(0.0f);
    audio->setEffectsVolume(0.0f);
}

void NativeBridge::SoundOn() {
    // Without this check, coming back from an advertisement would start music the player had
    // switched off.
    if (!isBG_Sound) return;
    Audio* audio = Audio::getInstance();
    audio->setBackgroundMusicVolume(kAfterAdMusicVolume);
    audio->setEffectsVolume(1.0f);
}

void NativeBridge::ExitGame() {
    platform::HostMethodInfo info;
    // "(I)V" is the JNI form for one int and no result; the argument passed below has to match it.
    if (!findHostMethod(info, "AlertDialougeBox", "(I)V")) return;
    platform::HostMethods::getInstance()->callStaticVoidMethod(info, 0);
}

void NativeBridge::ShareMenuOpen(const char* path) {
    if (!path || !*path) {
        log("ShareMenuOpen: no path; nothing shared");
        return;
    }
    platform::HostMethodInfo info;
    // The signature takes one Java string, so the path is handed over as a std::string.
    if (!findHostMethod(info, "callShare", "(Ljava/lang/String;)V")) return;
    platform::HostMethods::getInstance()->callStaticVoidMethod(info, std::string(path));
}
