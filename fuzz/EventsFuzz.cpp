// The desktop host's events file: any text is either events or messages naming bad lines.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/EventScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<fondelix::ScriptEvent> events;
    std::vector<std::string> errors;
    const bool ok = fondelix::parseEventScript(fuzzsupport::text(data, size), "fuzz.events", 576, 768, events, errors);
    // What the host relies on: a clean parse has no messages, and times never go back.
    if (ok != errors.empty()) std::abort();
    for (std::size_t i = 1; i < events.size(); ++i)
        if (events[i].time < events[i - 1].time) std::abort();
    for (const fondelix::ScriptEvent& e : events)
        if (e.x < 0 || e.y < 0 || e.x >= 576 || e.y >= 768) std::abort();
    return 0;
}
