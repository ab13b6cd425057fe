// The desktop host: runs the game in a window, or headless for scripts and CI.
#include <cstdio>
#include <string>
#include <vector>

#include "app/EventScript.h"
#include "app/Host.h"
#include "app/Options.h"
#include "engine/director/Entry.h"
#include "platform/AdsConfig.h"

int main(int argc, char** argv) {
    const std::string program = "fondelix";
    fondelix::Options options;
    std::string error;
    if (!fondelix::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", program.c_str(), error.c_str(), program.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(fondelix::usageText(program).c_str(), stdout);
        return 0;
    }

    // Every input file is checked before the game starts, so a typo costs no run.
    std::vector<std::string> errors;
    std::vector<fondelix::ScriptEvent> events;
    if (!options.eventsFile.empty())
        fondelix::loadEventScript(options.eventsFile, options.width, options.height, events, errors);
    platform::AdsConfig ads = platform::AdsConfig::defaults();
    if (!options.adsFile.empty()) platform::loadAdsConfig(options.adsFile, ads, errors);
    if (!errors.empty()) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", program.c_str(), e.c_str());
        return 2;
    }

    fondelix::Host host(options, std::move(events), std::move(ads));
    if (!host.prepare()) return 1;
    engineLibraryLoaded(nullptr);
    return host.run();
}
