/*
 * Checks how static methods of the host are called by class path, name and signature. A lookup
 * through getStaticMethodInfo fills a HostMethodInfo, callStaticVoidMethod runs what the info
 * names, and observers see the call under the kind "host". By default a registry filled with add()
 * serves both steps; once a backend and an environment are set, the backend does. HostMethods is
 * one shared instance, so the fixture clears it before and after a test and registers two methods
 * that write to `calls`.
 */
#include "platform/HostMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

using platform::HostArg;
using platform::HostMethodInfo;
using platform::HostMethods;

constexpr const char* kActivity = "org/example/AppActivity";

class HostMethodsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        HostMethods::getInstance()->clear();
        observer_ = engine::addObserver([this](const engine::Observation& o) {
            if (o.kind == "host") told.push_back(o.text);
        });
        // (I)V is the JNI form for one int and no result, (Ljava/lang/String;)V for one string.
        // The name is part of the key, so its spelling here must match the lookups letter for
        // letter.
        host()->add(kActivity, "AlertDialougeBox", "(I)V",
                    [this](const HostArg& a) { calls.push_back("alert " + std::to_string(a.intValue)); });
        host()->add(kActivity, "callShare", "(Ljava/lang/String;)V",
                    [this](const HostArg& a) { calls.push_back("share " + a.stringValue); });
    }
    void TearDown() override {
        engine::removeObserver(observer_);
        // The registered functions capture this fixture, so they must not outlive it in the shared
        // instance.
        HostMethods::getInstance()->clear();
        engine::setLogToStderr(true);
    }
    static HostMethods* host() { return HostMethods::getInstance(); }

    std::vector<std::string> calls;
    std::vector<std::string> told;
    engine::ObserverId observer_ = 0;
};

TEST_F(HostMethodsTest, FoundMethodsAreCalledWithTheirArgumentAndTraced) {
    HostMethodInfo alert, share;
    ASSERT_TRUE(host()->getStaticMethodInfo(alert, kActivity, "AlertDialougeBox", "(I)V"));
    ASSERT_TRUE(host()->getStaticMethodInfo(share, kActivity, "callShare", "(Ljava/lang/String;)V"));
    host()->callStaticVoidMethod(alert, 0);
    host()->callStaticVoidMethod(share, std::string("/data/Fondelix.png"));
    EXPECT_EQ(calls, (std::vector<std::string>{"alert 0", "share /data/Fondelix.png"}));
    EXPECT_EQ(told, (std::vector<std::string>{"AlertDialougeBox 0", "callShare /data/Fondelix.png"}));
}

TEST_F(HostMethodsTest, LookupMatchesClassNameAndSignatureExactly) {
    struct Case {
        const char* classPath;
        const char* name;
        const char* signature;
    };
    const Case misses[] = {
        {"org/example/Other", "AlertDialougeBox", "(I)V"},
        {kActivity, "AlertDialogBox", "(I)V"},
        {kActivity, "alertdialougebox", "(I)V"},
        {kActivity, "AlertDialougeBox", "()V"},
        {kActivity, "AlertDialougeBox", "(Ljava/lang/String;)V"},
        {kActivity, "callShare", "(I)V"},
        {"", "", ""},
    };
    for (const Case& c : misses) {
        HostMethodInfo info;
        // Filled in first so the check below can tell that a failed lookup leaves the caller's
        // info alone.
        info.methodName = "untouched";
        EXPECT_FALSE(host()->getStaticMethodInfo(info, c.classPath, c.name, c.signature))
            << c.classPath << "." << c.name << c.signature;
        EXPECT_EQ(info.methodName, "untouched");
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(told.empty());
}

TEST_F(HostMethodsTest, WrongArgumentTypeIsRefused) {
    HostMethodInfo alert;
    ASSERT_TRUE(host()->getStaticMethodInfo(alert, kActivity, "AlertDialougeBox", "(I)V"));
    // The signature wants an int: neither the string "0", which is not converted, nor a call
    // without an argument gets through, and a refused call is not traced.
    host()->callStaticVoidMethod(alert, std::string("0"));
    host()->callStaticVoidMethod(alert);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(told.empty());
}

TEST_F(HostMethodsTest, MethodRemovedAfterLookupIsNotCalled) {
    HostMethodInfo alert;
    ASSERT_TRUE(host()->getStaticMethodInfo(alert, kActivity, "AlertDialougeBox", "(I)V"));
    host()->remove(kActivity, "AlertDialougeBox", "(I)V");
    // An info from an earlier lookup does not keep the method callable: the entry has to be
    // present when the call is made.
    host()->callStaticVoidMethod(alert, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(host()->getStaticMethodInfo(alert, kActivity, "AlertDialougeBox", "(I)V"));
}

TEST_F(HostMethodsTest, MethodMayClearTheRegistryWhileItRuns) {
    host()->add(kActivity, "quit", "()V", [this](const HostArg& a) {
        // This drops the registry's own copy of the running function, whose captured `this` is
        // used on the next line, so the call has to run a function kept alive apart from the
        // registry.
        host()->clear();
        calls.push_back("quit " + std::to_string(int(a.type)));
    });
    HostMethodInfo quit;
    ASSERT_TRUE(host()->getStaticMethodInfo(quit, kActivity, "quit", "()V"));
    host()->callStaticVoidMethod(quit);
    EXPECT_EQ(calls, (std::vector<std::string>{"quit 0"}));
    EXPECT_EQ(told, (std::vector<std::string>{"quit"}));
    EXPECT_EQ(host()->size(), 0u);
}

TEST_F(HostMethodsTest, RegisteringAgainReplacesAndBadRegistrationsAreRefused) {
    host()->add(kActivity, "AlertDialougeBox", "(I)V", [this](const HostArg&) { calls.push_back("second"); });
    // Refused in turn: a long parameter, an int result and an empty function. The size stays 2
    // because the add above replaced the entry with the same key.
    EXPECT_FALSE(host()->add(kActivity, "take", "(J)V", [](const HostArg&) {}));
    EXPECT_FALSE(host()->add(kActivity, "take", "(I)I", [](const HostArg&) {}));
    EXPECT_FALSE(host()->add(kActivity, "take", "(I)V", nullptr));
    EXPECT_EQ(host()->size(), 2u);
    HostMethodInfo alert;
    ASSERT_TRUE(host()->getStaticMethodInfo(alert, kActivity, "AlertDialougeBox", "(I)V"));
    host()->callStaticVoidMethod(alert, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

}  // namespace

namespace {

// Stands in for the JNI backend: knows one method, and can fail its calls.
class FakeBackend : public platform::HostMethodBackend {
public:
    bool find(void* environment, const HostMethodInfo& info) override {
        // Looks at the name only, so a lookup of callShare with the signature (J)V would succeed
        // if it came this far; HostMethods has to refuse it earlier.
        seen.push_back(environment);
        return info.methodName == "callShare";
    }
    bool call(void* environment, const HostMethodInfo& info, const HostArg& arg) override {
        seen.push_back(environment);
        calls.push_back(info.methodName + " " + arg.text());
        return !failCalls;
    }
    std::vector<void*> seen;
    std::vector<std::string> calls;
    bool failCalls = false;
};

}  // namespace

TEST_F(HostMethodsTest, AnAttachedEnvironmentSendsLookupsAndCallsToTheBackend) {
    FakeBackend backend;
    // Only its address matters: it plays the environment pointer that is handed through to the
    // backend.
    int environment = 0;
    host()->setBackend(&backend);
    HostMethodInfo info;
    // No environment yet (the desktop, the harness): the registry serves.
    ASSERT_TRUE(host()->getStaticMethodInfo(info, kActivity, "AlertDialougeBox", "(I)V"));
    EXPECT_TRUE(backend.seen.empty());

    host()->setEnvironment(&environment);
    EXPECT_FALSE(host()->getStaticMethodInfo(info, kActivity, "AlertDialougeBox", "(I)V")) << "the backend lacks it";
    EXPECT_FALSE(host()->getStaticMethodInfo(info, kActivity, "callShare", "(J)V")) << "a signature never called";
    ASSERT_TRUE(host()->getStaticMethodInfo(info, kActivity, "callShare", "(Ljava/lang/String;)V"));
    host()->callStaticVoidMethod(info, 7);  // wrong argument type: refused before the backend
    host()->callStaticVoidMethod(info, std::string("/data/Fondelix.png"));
    // A call the backend fails is still traced: again.png appears in `told` as well.
    backend.failCalls = true;
    host()->callStaticVoidMethod(info, std::string("/data/again.png"));
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"callShare /data/Fondelix.png", "callShare /data/again.png"}));
    for (void* seen : backend.seen) EXPECT_EQ(seen, &environment);
    EXPECT_TRUE(calls.empty()) << "the registry's methods are not called while the backend serves";
    EXPECT_EQ(told, (std::vector<std::string>{"callShare /data/Fondelix.png", "callShare /data/again.png"}));

    // Both pointers lead to locals of this test, while the shared instance lives on, so they are
    // taken out before the locals go.
    host()->setEnvironment(nullptr);
    host()->setBackend(nullptr);
}
