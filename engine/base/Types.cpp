/*
 * Holds the geometry code that is too long for the header: rectangle unions, transform inversion
 * and bounds, and two text formatters.
 */
#include "engine/base/Types.h"

#include <algorithm>
#include <cstdio>

namespace engine {

// An empty rectangle still counts as a point: Rect::ZERO joined with (10, 10, 5 x 5) gives (0, 0,
// 15 x 15).
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    if (det == 0) {
        // A zero scale collapses the plane; map everything onto the origin of the node
        // rather than producing infinities.
        return {0, 0, 0, 0, 0, 0};
    }
    // Scales 2 and 4 with translation (10, 20) have det 8 and invert to scales 0.5 and 0.25 with
    // translation (-5, -5), which takes (10, 20) back to the origin.
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

// Takes the bounds of all four corners, as a rotation can make any of them the extreme: a quarter
// turn of (0, 0, 2 x 1) yields (-1, 0, 1 x 2).
Rect AffineTransform::applyToRect(const Rect& r) const {
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::string toString(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
    return buf;
}

std::string toString(const Rect& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f x %.2f)", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}

}  // namespace engine
