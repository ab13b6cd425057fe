#pragma once

// Helpers the menu-screen tests share: finding the running screen, reaching the menus as a
// player does, and recording what the host activity is asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/HostMethods.h"
#include "shell/GameGlobals.h"
#include "tests/support/GameBoot.h"

namespace shelltest {

// The layer of the running scene, as its class, or nullptr.
template <class T>
T* running(harness::Harness& h) {
    engine::Scene* scene = h.scene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// Steps until the running screen is a T; fails the test when it never comes.
template <class T>
T* waitFor(harness::Harness& h, float maxSeconds) {
    bool ok = h.runUntil([&] { return running<T>(h) != nullptr; }, maxSeconds);
    EXPECT_TRUE(ok) << "the screen never came";
    return running<T>(h);
}

// The host activity's two methods, recorded.
struct HostRecorder {
    std::vector<int> dialogs;
    std::vector<std::string> shares;

    HostRecorder() {
        auto* methods = platform::HostMethods::getInstance();
        methods->add(AppActivityPath1, "AlertDialougeBox", "(I)V",
                     [this](const platform::HostArg& arg) { dialogs.push_back(arg.intValue); });
        methods->add(AppActivityPath1, "callShare", "(Ljava/lang/String;)V",
                     [this](const platform::HostArg& arg) { shares.push_back(arg.stringValue); });
    }
    ~HostRecorder() { platform::HostMethods::getInstance()->clear(); }
    HostRecorder(const HostRecorder&) = delete;
    HostRecorder& operator=(const HostRecorder&) = delete;
};

inline int runningActions(const engine::Node* node) {
    return node ? static_cast<int>(node->getNumberOfRunningActions()) : -1;
}

}  // namespace shelltest
