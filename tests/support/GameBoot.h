#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "platform/AdsConfig.h"
#include "tests/support/Harness.h"

namespace harness {

struct BootOptions {
    Options window;
    // How the advertising stand-in behaves in this run.
    platform::AdsConfig ads = platform::AdsConfig::defaults();
    // Runs after the fresh writable folder and the reset globals are in place and before the
    // launch hook: the place to store keys a previous run would have left.
    std::function<void()> beforeLaunch;
    // False: construct only; call launch() yourself.
    bool launch = true;
};

// Boots the whole game headless as the phone would: a clean game state, the ad stand-in
// configured, the entry function, then the launch hook through the harness. The advertising
// stand-in is ticked once a frame while the boot lives.
class GameBoot {
public:
    explicit GameBoot(BootOptions options = {});
    ~GameBoot();
    GameBoot(const GameBoot&) = delete;
    GameBoot& operator=(const GameBoot&) = delete;

    // Once; true when the launch hook said so.
    bool launch();
    [[nodiscard]] bool launched() const { return launched_; }

    Harness& harness() { return harness_; }
    Harness* operator->() { return &harness_; }

private:
    BootOptions options_;
    Harness harness_;
    engine::RefPtr<engine::Node> adsTicker_;
    bool launched_ = false;
};

}  // namespace harness
