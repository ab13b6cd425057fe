/*
 * Calls host methods by class path, name and signature, either through a backend or from a
 * registry of C++ functions. Use takes two steps: getStaticMethodInfo checks that the method
 * exists and fills an info, then callStaticVoidMethod wraps the argument and passes both to call,
 * which checks the argument type, notifies observers and runs the method. While usesBackend()
 * holds, the registry is not consulted.
 */
#include "platform/HostMethods.h"

#include "engine/base/Log.h"

namespace platform {

std::string HostArg::text() const {
    switch (type) {
        case Type::None: return {};
        case Type::Int: return std::to_string(intValue);
        case Type::String: return stringValue;
    }
    return {};
}

HostMethods* HostMethods::getInstance() {
    static HostMethods instance;
    return &instance;
}

// Signatures use the JNI notation: nothing, an int or a String as the argument, and void as the
// result. `type` is written only on success.
bool HostMethods::argTypeOf(const std::string& signature, HostArg::Type& type) {
    if (signature == "()V") return type = HostArg::Type::None, true;
    if (signature == "(I)V") return type = HostArg::Type::Int, true;
    if (signature == "(Ljava/lang/String;)V") return type = HostArg::Type::String, true;
    return false;
}

bool HostMethods::add(const std::string& classPath, const std::string& methodName, const std::string& signature,
                      HostMethod method) {
    HostArg::Type type;
    if (!argTypeOf(signature, type)) {
        engine::log("host: cannot register %s.%s: signature \"%s\" is not one this bridge calls", classPath.c_str(),
                    methodName.c_str(), signature.c_str());
        return false;
    }
    // Refusing empty methods lets call() tell the two routes apart: an empty `method` there means
    // the backend.
    if (!method || methodName.empty()) {
        engine::log("host: cannot register \"%s\" on \"%s\": no method", methodName.c_str(), classPath.c_str());
        return false;
    }
    // The signature is part of the key, so overloads of one name coexist; adding the same key
    // again replaces the method.
    methods_[Key{classPath, methodName, signature}] = std::move(method);
    return true;
}

void HostMethods::remove(const std::string& classPath, const std::string& methodName, const std::string& signature) {
    methods_.erase(Key{classPath, methodName, signature});
}

void HostMethods::clear() { methods_.clear(); }

bool HostMethods::getStaticMethodInfo(HostMethodInfo& info, const std::string& classPath,
                                      const std::string& methodName, const std::string& signature) const {
    // Filled locally, so `info` keeps its old content when the lookup fails.
    HostMethodInfo found{classPath, methodName, signature};
    if (usesBackend()) {
        HostArg::Type type;
        if (!argTypeOf(signature, type)) {
            engine::log("host: %s%s is not a signature this bridge calls", methodName.c_str(), signature.c_str());
            return false;
        }
        if (!backend_->find(environment_, found)) return false;
    } else if (methods_.find(Key{classPath, methodName, signature}) == methods_.end()) {
        return false;
    }
    info = std::move(found);
    return true;
}

void HostMethods::call(const HostMethodInfo& info, const HostArg& arg) {
    HostMethod method;
    if (!usesBackend()) {
        // Looked up anew, since the method may have been removed after the info was obtained.
        auto it = methods_.find(Key{info.classPath, info.methodName, info.signature});
        if (it == methods_.end()) {
            engine::log("host: %s.%s%s is not registered; call skipped", info.classPath.c_str(),
                        info.methodName.c_str(), info.signature.c_str());
            return;
        }
        // A copy: the method may replace or remove itself (or everything) while it runs.
        method = it->second;
    }
    // An info for "(I)V" called with a string stops here, before observers are told or anything
    // runs.
    HostArg::Type expected = HostArg::Type::None;
    if (!argTypeOf(info.signature, expected) || arg.type != expected) {
        engine::log("host: %s%s called with the wrong argument type; call skipped", info.methodName.c_str(),
                    info.signature.c_str());
        return;
    }
    const std::string shown = arg.text();
    // An int 5 is told as the method name, a space and "5"; with no argument or an empty string
    // the name stands alone.
    engine::notify("host", shown.empty() ? info.methodName : info.methodName + " " + shown);
    if (method) {
        method(arg);
        return;
    }
    if (!backend_->call(environment_, info, arg))
        engine::log("host: %s.%s%s failed", info.classPath.c_str(), info.methodName.c_str(), info.signature.c_str());
}

void HostMethods::callStaticVoidMethod(const HostMethodInfo& info) { call(info, HostArg{}); }

void HostMethods::callStaticVoidMethod(const HostMethodInfo& info, int value) {
    HostArg arg;
    arg.type = HostArg::Type::Int;
    arg.intValue = value;
    call(info, arg);
}

void HostMethods::callStaticVoidMethod(const HostMethodInfo& info, const std::string& value) {
    HostArg arg;
    arg.type = HostArg::Type::String;
    arg.stringValue = value;
    call(info, arg);
}

}  // namespace platform
