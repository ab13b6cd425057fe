#include "tests/support/GameBoot.h"

#include <gtest/gtest.h>

#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/Entry.h"
#include "engine/nodes/Node.h"
#include "engine/scheduler/Scheduler.h"
#include "platform/Ads.h"
#include "platform/HostMethods.h"
#include "shell/AdNetwork.h"
#include "shell/GameGlobals.h"
#include "shell/ShellConfig.h"

namespace harness {

namespace {
void resetGameState() {
    ResetGameGlobals();
    ShellConfig::ResetToDefaults();
    platform::Ads::reset();
    platform::HostMethods::getInstance()->clear();
    AdNetwork::getInstance()->resetForTesting();
}
}  // namespace

GameBoot::GameBoot(BootOptions options) : options_(std::move(options)), harness_(options_.window) {
    resetGameState();
    platform::Ads::setConfig(options_.ads);
    // The plug-in delivers its callbacks only when ticked; a node outside every scene carries
    // the tick, so nothing the game stops or replaces can stop it.
    adsTicker_ = engine::Node::create();
    engine::Director::getInstance()->getScheduler()->schedule([](float dt) { platform::Ads::tick(dt); },
                                                              adsTicker_.get(), 0, engine::REPEAT_FOREVER, 0,
                                                              false, "ads tick");
    if (options_.launch) launch();
}

GameBoot::~GameBoot() {
    if (adsTicker_) engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(adsTicker_.get());
    // The plug-in must not keep calling into a run that is over.
    platform::Ads::reset();
    platform::HostMethods::getInstance()->clear();
}

bool GameBoot::launch() {
    if (launched_) return true;
    if (options_.beforeLaunch) options_.beforeLaunch();
    engineLibraryLoaded(nullptr);
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        ADD_FAILURE() << "the entry function made no application";
        return false;
    }
    launched_ = harness_.launch(*app);
    return launched_;
}

}  // namespace harness
