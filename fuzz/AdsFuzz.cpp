// The ad stand-in's configuration file, parsed on top of the defaults and then looked up.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/AdsConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::AdsConfig config = platform::AdsConfig::defaults();
    std::vector<std::string> errors;
    const bool ok = platform::parseAdsConfig(fuzzsupport::text(data, size), "fuzz.ini", config, errors);
    if (ok != errors.empty()) std::abort();
    for (const char* placement : {"home", "gameover", "rewarded", "video", "unknown"}) {
        const platform::PlacementConfig& p = config.lookup(placement);
        // The plug-in schedules with these; a NaN or a negative time would never fire.
        if (!std::isfinite(p.delay) || p.delay < 0 || !std::isfinite(p.duration) || p.duration < 0 ||
            !std::isfinite(p.autoClose) || p.autoClose < 0)
            std::abort();
        (void)platform::kindName(p.kind);
    }
    return 0;
}
