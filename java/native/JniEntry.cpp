// The game as a library a Java host loads: the load hook hands the JNI environment to the game's
// entry function, as the phone's engine glue does, and the host activity's static methods are then
// reached through JNI. One native method runs the game headless with the desktop host's options.
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/EventScript.h"
#include "app/HeadlessHost.h"
#include "app/Options.h"
#include "engine/director/Entry.h"
#include "platform/AdsConfig.h"
#include "platform/HostMethods.h"
#include "platform/jni/JniHostMethods.h"
#include "shell/GameGlobals.h"

namespace {

platform::JniHostMethods& backend() {
    static platform::JniHostMethods instance;
    return instance;
}

// Java strings to the command line the desktop host parses; false when one cannot be read.
bool readArguments(JNIEnv* env, jobjectArray array, std::vector<std::string>& out) {
    const jsize count = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (!text) return false;
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (chars) {
            out.emplace_back(chars);
            env->ReleaseStringUTFChars(text, chars);
        }
        env->DeleteLocalRef(text);
        if (!chars) return false;
    }
    return true;
}

// The class the host methods are looked up on, when the Java host names another (its tests do).
std::string& classPathSetting() {
    static std::string path;
    return path;
}

int runHeadless(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"fondelix"};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--class" && i + 1 < args.size()) {
            classPathSetting() = args[++i];
            continue;
        }
        rest.push_back(args[i]);
    }
    for (const std::string& a : rest) argv.push_back(a.c_str());
    fondelix::Options options;
    std::string error;
    if (!fondelix::parseOptions(int(argv.size()), argv.data(), options, error)) {
        std::fprintf(stderr, "fondelix: %s\n", error.c_str());
        return 2;
    }
    options.headless = true;  // no window library in here
    std::vector<std::string> errors;
    std::vector<fondelix::ScriptEvent> events;
    if (!options.eventsFile.empty())
        fondelix::loadEventScript(options.eventsFile, options.width, options.height, events, errors);
    platform::AdsConfig ads = platform::AdsConfig::defaults();
    if (!options.adsFile.empty()) platform::loadAdsConfig(options.adsFile, ads, errors);
    for (const std::string& e : errors) std::fprintf(stderr, "fondelix: %s\n", e.c_str());
    if (!errors.empty()) return 2;
    if (!classPathSetting().empty()) AppActivityPath1 = classPathSetting().c_str();

    fondelix::HeadlessHost host(options, std::move(events), std::move(ads));
    if (!host.prepareGame()) return 1;
    const int status = host.run();
    std::fflush(stdout);
    return status;
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    platform::HostMethods::getInstance()->setBackend(&backend());
    engineLibraryLoaded(env);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT jint JNICALL Java_org_fondelix_game_HostMain_runGame(JNIEnv* env, jclass /*cls*/,
                                                                         jobjectArray args) {
    std::vector<std::string> arguments;
    if (!readArguments(env, args, arguments)) return 2;
    // A call on another thread than the load comes with its own environment.
    platform::HostMethods::getInstance()->setEnvironment(env);
    return runHeadless(arguments);
}
