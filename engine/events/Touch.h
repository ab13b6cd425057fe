#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// One finger. Locations are in GL (design) space unless they say "InView" (window pixels, y down).
class Touch : public Ref {
public:
    static Touch* create(int id);
    [[nodiscard]] int getID() const { return id_; }
    [[nodiscard]] Vec2 getLocation() const { return location_; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return previous_; }
    [[nodiscard]] Vec2 getStartLocation() const { return start_; }
    [[nodiscard]] Vec2 getDelta() const { return location_ - previous_; }
    [[nodiscard]] Vec2 getLocationInView() const { return locationInView_; }
    [[nodiscard]] Vec2 getStartLocationInView() const { return startInView_; }

    // For the dispatcher.
    void begin(Vec2 gl, Vec2 view);
    void moveTo(Vec2 gl, Vec2 view);

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
    Vec2 locationInView_, startInView_;
};

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    [[nodiscard]] bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,  // the phone's back key; Escape and Backspace on the desktop
    KEY_ESCAPE = 6,
    KEY_ENTER = 35,
    KEY_SPACE = 59,
};

}  // namespace engine
