#pragma once

#include <string>
#include <vector>

// The addresses the menus open and the host activity's class: settings with their defaults
// kept in one place, so a store listing or a policy page can move without touching the scenes.
// The host (or a test) may override them before the menus use them.
class ShellConfig {
public:
    // The game's own store page (the main menu's rate button).
    [[nodiscard]] static const std::string& RateUsAddress();
    // The maker's list of games in the store (the more-apps buttons).
    [[nodiscard]] static const std::string& MoreAppsAddress();
    // The privacy-policy page.
    [[nodiscard]] static const std::string& PrivacyPolicyAddress();

    static void SetRateUsAddress(const std::string& address);
    static void SetMoreAppsAddress(const std::string& address);
    static void SetPrivacyPolicyAddress(const std::string& address);
    // The frames the more-apps buttons of the main menu and the level select cycle through.
    [[nodiscard]] static std::vector<std::string> MoreAppsFrames();
    // Back to the defaults (tests boot the game many times in one process).
    static void ResetToDefaults();

    // JNI-style class path of the host activity, on which its static methods are looked up.
    static constexpr const char* kHostActivityClassPath = "org/fondelix/game/AppActivity";
    static constexpr const char* kDefaultRateUsAddress = "market://details?id=org.fondelix.game";
    static constexpr const char* kDefaultMoreAppsAddress = "market://search?q=pub:Fondelix";
    static constexpr const char* kDefaultPrivacyPolicyAddress = "https://fondelix.org/privacy-policy.html";
};
