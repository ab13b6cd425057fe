/*
 * Reaches static Java methods by class path, name and signature. Both overrides resolve the class
 * and method afresh through lookUp, so no jclass or jmethodID outlives a call; call then chooses
 * the JNI call by argument type. What Java throws on the way goes to clearException, which turns
 * it into a log line and a false result.
 */
#include "platform/jni/JniHostMethods.h"

#include <jni.h>

#include <string>

#include "engine/base/Log.h"

namespace platform {
namespace {

// Logs and clears a pending exception; true when there was one.
bool clearException(JNIEnv* env, const char* what, const HostMethodInfo& info) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the lookups below, because FindClass and GetMethodID must not run with an
    // exception pending; `thrown` still holds the object.
    env->ExceptionClear();
    std::string text = "(no description)";
    if (thrown) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        jstring description = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
        // toString or its lookup may throw too; the default text is logged then.
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (description) {
            if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
                text = chars;
                env->ReleaseStringUTFChars(description, chars);
            }
            env->DeleteLocalRef(description);
        }
        if (throwable) env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(thrown);
    }
    engine::log("host: %s %s.%s%s: %s", what, info.classPath.c_str(), info.methodName.c_str(), info.signature.c_str(),
                text.c_str());
    return true;
}

// The class and method, or a null class (logged) when either is missing. The caller releases the
// class's local reference.
jclass lookUp(JNIEnv* env, const HostMethodInfo& info, jmethodID& method) {
    method = nullptr;
    jclass cls = env->FindClass(info.classPath.c_str());
    if (clearException(env, "no class for", info) || !cls) return nullptr;
    method = env->GetStaticMethodID(cls, info.methodName.c_str(), info.signature.c_str());
    if (clearException(env, "no method", info) || !method) {
        env->DeleteLocalRef(cls);
        return nullptr;
    }
    return cls;
}

}  // namespace

bool JniHostMethods::find(void* environment, const HostMethodInfo& info) {
    auto* env = static_cast<JNIEnv*>(environment);
    jmethodID method = nullptr;
    jclass cls = lookUp(env, info, method);
    if (!cls) return false;
    env->DeleteLocalRef(cls);
    return true;
}

bool JniHostMethods::call(void* environment, const HostMethodInfo& info, const HostArg& arg) {
    auto* env = static_cast<JNIEnv*>(environment);
    jmethodID method = nullptr;
    jclass cls = lookUp(env, info, method);
    if (!cls) return false;
    bool ok = true;
    // JNI reads these variadic arguments by the method's signature without checking them, so
    // arg.type must already agree with info.signature.
    switch (arg.type) {
        case HostArg::Type::None: env->CallStaticVoidMethod(cls, method); break;
        case HostArg::Type::Int: env->CallStaticVoidMethod(cls, method, static_cast<jint>(arg.intValue)); break;
        case HostArg::Type::String: {
            jstring text = env->NewStringUTF(arg.stringValue.c_str());
            if (!text) {
                clearException(env, "cannot make the argument of", info);
                // The break leaves only the switch, so the class reference is still released below
                // and ok stays false.
                ok = false;
                break;
            }
            env->CallStaticVoidMethod(cls, method, text);
            // DeleteLocalRef is one of the few JNI functions allowed while an exception is
            // pending, so it may precede the check below.
            env->DeleteLocalRef(text);
            break;
        }
    }
    if (clearException(env, "exception from", info)) ok = false;
    env->DeleteLocalRef(cls);
    return ok;
}

}  // namespace platform
