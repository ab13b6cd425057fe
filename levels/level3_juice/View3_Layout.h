#pragma once

#include "engine/base/Types.h"
#include "shell/ScreenAdapt.h"

namespace View3Layout {

// A design point of the layout tables placed through the design factors.
inline engine::Vec2 Design(engine::Vec2 point) { return DesignPoint(point.x, point.y); }

}  // namespace View3Layout
