/*
 * Reports a non-empty address to observers, then passes it to the one replaceable handler held in
 * a function-local static.
 */
#include "platform/OpenURL.h"

#include "engine/base/Log.h"

namespace platform {

namespace {
OpenURLHandler& handler() {
    static OpenURLHandler h;
    return h;
}
}  // namespace

bool openURL(const std::string& address) {
    if (address.empty()) {
        engine::log("openURL: empty address; nothing opened");
        return false;
    }
    engine::notify("url", address);
    // A copy: the handler may replace itself.
    OpenURLHandler h = handler();
    // Calling an empty std::function would throw, hence the test.
    return h ? h(address) : false;
}

void setOpenURLHandler(OpenURLHandler h) { handler() = std::move(h); }

}  // namespace platform
