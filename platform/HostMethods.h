#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>

// The host activity's static methods, looked up the way the phone's bridge does: by class path,
// method name and signature. The desktop host registers its own, tests register recorders; a
// lookup that finds nothing tells the caller, which then skips the call.
namespace platform {

// What a method is called with. Signatures known here: "()V", "(I)V", "(Ljava/lang/String;)V".
struct HostArg {
    enum class Type { None, Int, String };
    Type type = Type::None;
    int intValue = 0;
    std::string stringValue;

    // The argument as the trace shows it: "" for none, the number, or the text.
    [[nodiscard]] std::string text() const;
};

using HostMethod = std::function<void(const HostArg&)>;

// A found method, as a lookup hands it out; calling it later finds it again by its key, so a
// method removed in between is a logged no-op instead of a dangling call.
struct HostMethodInfo {
    std::string classPath;
    std::string methodName;
    std::string signature;
};

// Where the methods really live when the game runs inside a host process (the phone's JNI, or a
// JVM on the desktop). Lookups and calls go there while an environment is attached; otherwise the
// registry below serves.
class HostMethodBackend {
public:
    virtual ~HostMethodBackend() = default;
    // False when the class or the method is not there (logged, nothing left pending).
    virtual bool find(void* environment, const HostMethodInfo& info) = 0;
    // False when the call could not be made or the method failed (logged, nothing left pending).
    virtual bool call(void* environment, const HostMethodInfo& info, const HostArg& arg) = 0;
};

class HostMethods {
public:
    static HostMethods* getInstance();

    // False (and a log line) for a signature this bridge cannot call or an empty method.
    // Registering a key again replaces the method.
    bool add(const std::string& classPath, const std::string& methodName, const std::string& signature,
             HostMethod method);
    void remove(const std::string& classPath, const std::string& methodName, const std::string& signature);
    void clear();
    [[nodiscard]] std::size_t size() const { return methods_.size(); }

    // True and `info` filled when the method is there (registered, or found by the backend).
    bool getStaticMethodInfo(HostMethodInfo& info, const std::string& classPath, const std::string& methodName,
                             const std::string& signature) const;

    // Call a found method; tells observers ("host", "METHOD ARG") before it runs. An argument of
    // the wrong type for the signature is refused with a log line.
    void callStaticVoidMethod(const HostMethodInfo& info);
    void callStaticVoidMethod(const HostMethodInfo& info, int value);
    void callStaticVoidMethod(const HostMethodInfo& info, const std::string& value);

    // The host process's own methods. `environment` is what the library-load hook handed the
    // game (a JNIEnv*); without one, or without a backend, the registry serves.
    void setBackend(HostMethodBackend* backend) { backend_ = backend; }
    void setEnvironment(void* environment) { environment_ = environment; }
    [[nodiscard]] bool usesBackend() const { return backend_ && environment_; }

    // "(I)V" -> Int and so on; false for anything else.
    static bool argTypeOf(const std::string& signature, HostArg::Type& type);

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    void call(const HostMethodInfo& info, const HostArg& arg);

    std::map<Key, HostMethod> methods_;
    HostMethodBackend* backend_ = nullptr;
    void* environment_ = nullptr;
};

}  // namespace platform
