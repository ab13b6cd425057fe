#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// How the advertising stand-in behaves for one placement: what a real network would decide.
struct PlacementConfig {
    enum class Kind { Banner, Interstitial, Rewarded, Video };
    Kind kind = Kind::Interstitial;
    bool fills = true;        // a cache request ends in a fill (else in a load failure)
    float delay = 1.0f;       // seconds from the cache request to the fill or the failure
    int height = 0;           // banner height in pixels
    std::string message = "no fill";  // the load-failed message
    bool reload = true;       // after a full-screen ad closes, the plug-in caches it again by itself
    float autoClose = 0;      // seconds a full-screen ad stays before it closes by itself; 0: until closed
    int reward = 10;          // rewarded: the amount earned on close; 0: none
    float duration = 3.0f;    // Unity video: seconds from started to finished
};

// The plug-in's own configuration file, not the game's. An INI file, one section per placement
// name, and "[default]" for placements without a section:
//
//   # comment (also ';')
//   [home]
//   kind = banner          # banner | interstitial | rewarded | video
//   fill = yes             # yes | no
//   delay = 1.5
//   height = 100
//   message = no fill
//   reload = yes
//   autoclose = 0
//   reward = 10
//   duration = 3
struct AdsConfig {
    std::map<std::string, PlacementConfig> placements;
    PlacementConfig fallback;

    // The stand-in's behaviour with no file: "home" a 100-pixel banner, "gameover" an
    // interstitial, "rewarded" a rewarded video, "video" a Unity video; all fill.
    [[nodiscard]] static AdsConfig defaults();
    [[nodiscard]] const PlacementConfig& lookup(const std::string& placement) const;
};

// Parses `text` on top of `config` (sections replace single keys, the rest stays). Every bad
// line adds one message naming it ("ads.ini:3: ...") and is skipped; true when there were none.
bool parseAdsConfig(const std::string& text, const std::string& sourceName, AdsConfig& config,
                    std::vector<std::string>& errors);
// Reads and parses a file; an unreadable file is one error.
bool loadAdsConfig(const std::string& path, AdsConfig& config, std::vector<std::string>& errors);

[[nodiscard]] const char* kindName(PlacementConfig::Kind kind);

}  // namespace platform
