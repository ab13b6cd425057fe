#pragma once

#include "platform/HostMethods.h"

namespace platform {

// The host activity's static methods reached through JNI: the class found by its class path, the
// static method by name and signature, called with an int or a new Java string. Every local
// reference is released; a pending Java exception (no such class or method, or one the method
// threw) is described in the log and cleared, so the game goes on as if the method were absent.
// Built only into the library a Java host loads.
class JniHostMethods : public HostMethodBackend {
public:
    bool find(void* environment, const HostMethodInfo& info) override;
    bool call(void* environment, const HostMethodInfo& info, const HostArg& arg) override;
};

}  // namespace platform
