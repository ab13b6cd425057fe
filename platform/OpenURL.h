#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens an address with whatever the host offers (the desktop: the system browser). Tells
// observers ("url", address) first. Returns the handler's answer; false when there is no handler
// (headless runs and tests only record) or the address is empty.
bool openURL(const std::string& address);

// The host's way of opening addresses; an empty function removes it.
using OpenURLHandler = std::function<bool(const std::string& address)>;
void setOpenURLHandler(OpenURLHandler handler);

}  // namespace platform
