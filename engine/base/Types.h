/*
 * Defines the plain value types for points, sizes, rectangles, 2D transforms, colours and blend
 * modes. The structs, apart from the transform, compare field by field with exact equality. A Rect
 * is built from a Vec2 origin and a Size, and AffineTransform maps points and, through their
 * corners, whole rectangles. Named constants are declared inside their struct and defined as
 * inline constexpr right after it, because a type is still incomplete within its own body.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] float distance(Vec2 o) const { return (*this - o).length(); }
    // Tests each axis on its own, so eps spans a square and not a circle: with eps 1, (0, 0) and
    // (1, 1) match although they are about 1.41 apart. Suits computed values, where operator==
    // would need exactly equal floats.
    [[nodiscard]] bool fuzzyEquals(Vec2 o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// The origin is the corner with the smallest x and y as long as width and height are not negative.
// Nothing here normalises a negative size, and such a rectangle contains no point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    [[nodiscard]] constexpr float getMinX() const { return origin.x; }
    [[nodiscard]] constexpr float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float getMidX() const { return origin.x + size.width / 2; }
    [[nodiscard]] constexpr float getMinY() const { return origin.y; }
    [[nodiscard]] constexpr float getMaxY() const { return origin.y + size.height; }
    [[nodiscard]] constexpr float getMidY() const { return origin.y + size.height / 2; }

    // Edges count: a zero-width box still meets a rectangle it touches.
    [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the answer. The comparisons are strict, so (0, 0,
    // 10 x 10) and (10, 0, 5 x 5), which share only the edge x = 10, intersect.
    [[nodiscard]] constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    [[nodiscard]] Rect unionWithRect(const Rect& r) const;
    constexpr bool operator==(const Rect&) const = default;
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, which is why IDENTITY below lists no values. (a, b) is where
    // the unit step along x ends up, (c, d) the one along y.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // (this * o): apply o first, then this.
    [[nodiscard]] constexpr AffineTransform operator*(const AffineTransform& o) const {
        // translation(10, 0) * scaling(2, 2) takes (3, 0) to (16, 0), as it doubles first;
        // scaling(2, 2) * translation(10, 0) takes it to (26, 0).
        return {a * o.a + c * o.b,      b * o.a + d * o.b,      a * o.c + c * o.d,
                b * o.c + d * o.d,      a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // With a zero determinant the result sends every point to (0, 0) and reports no error, so
    // multiplying back does not give the identity.
    [[nodiscard]] AffineTransform inverse() const;
    // The result is axis-aligned: after a rotation it is the bounding box and can be larger than
    // the turned shape.
    [[nodiscard]] Rect applyToRect(const Rect& r) const;
    [[nodiscard]] static constexpr AffineTransform translation(float x, float y) {
        return {1, 0, 0, 1, x, y};
    }
    [[nodiscard]] static constexpr AffineTransform scaling(float sx, float sy) {
        return {sx, 0, 0, sy, 0, 0};
    }
    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    // Spelled out, so Color3B(r, g, b) builds with clang 14 too, which makes no aggregate from
    // parentheses.
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(const Color3B&) const = default;
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

// Declares no constructors, so it is an aggregate filled with braces, as in {255, 0, 0, 128}; the
// default is opaque white.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

// Blend factors with their GL numbers, as property lists and game code write them.
enum class BlendFactor : int {
    Zero = 0,
    One = 1,
    SrcColor = 0x0300,
    OneMinusSrcColor = 0x0301,
    SrcAlpha = 0x0302,
    OneMinusSrcAlpha = 0x0303,
    DstAlpha = 0x0304,
    OneMinusDstAlpha = 0x0305,
    DstColor = 0x0306,
    OneMinusDstColor = 0x0307,
};

// GL computes source * src + destination * dst. With the default pair, premultiplied
// half-transparent white (0.5) gives 0.5 over black and 0.5 + 1 * 0.5 = 1 over white.
struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
    static const BlendFunc ALPHA_PREMULTIPLIED;  // one, one - src alpha
    // For colours not yet multiplied by their alpha, since the source factor does that. On
    // premultiplied colours alpha would count twice, turning 0.5 into 0.25.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;  // src alpha, one
    static const BlendFunc DISABLE;   // one, zero
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha,
                                                              BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};

[[nodiscard]] std::string toString(Vec2 p);
[[nodiscard]] std::string toString(const Rect& r);

}  // namespace engine
