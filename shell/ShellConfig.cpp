/*
 * Keeps the menu addresses in one function-local static, so the getters, the setters and the reset
 * all work on the same object. The getters hand out references into it, and a caller that holds
 * one sees later changes. The setters share one helper that refuses an empty string.
 */
#include "shell/ShellConfig.h"

#include <cstdio>

#include "engine/base/Log.h"

namespace {
struct Addresses {
    std::string rateUs = ShellConfig::kDefaultRateUsAddress;
    std::string moreApps = ShellConfig::kDefaultMoreAppsAddress;
    std::string privacyPolicy = ShellConfig::kDefaultPrivacyPolicyAddress;
};

Addresses& addresses() {
    static Addresses current;
    return current;
}

// An empty address would open nothing useful; keep the old one and say so.
void assign(std::string& slot, const std::string& address, const char* which) {
    if (address.empty()) {
        engine::log("ShellConfig: empty %s address ignored", which);
        return;
    }
    slot = address;
}
}  // namespace

const std::string& ShellConfig::RateUsAddress() { return addresses().rateUs; }
const std::string& ShellConfig::MoreAppsAddress() { return addresses().moreApps; }
const std::string& ShellConfig::PrivacyPolicyAddress() { return addresses().privacyPolicy; }

void ShellConfig::SetRateUsAddress(const std::string& address) { assign(addresses().rateUs, address, "rate-us"); }
void ShellConfig::SetMoreAppsAddress(const std::string& address) {
    assign(addresses().moreApps, address, "more-apps");
}
void ShellConfig::SetPrivacyPolicyAddress(const std::string& address) {
    assign(addresses().privacyPolicy, address, "privacy-policy");
}

// Assigns into the existing object, so references handed out earlier stay valid and now read the
// defaults.
void ShellConfig::ResetToDefaults() { addresses() = Addresses{}; }

std::vector<std::string> ShellConfig::MoreAppsFrames() {
    std::vector<std::string> files;
    // The numbers start at 1: Hs_moreimg1.png to Hs_moreimg8.png, 15 characters each, which fits
    // name with its terminator.
    for (int n = 1; n <= 8; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Hs_moreimg%d.png", n);
        files.emplace_back(name);
    }
    return files;
}
