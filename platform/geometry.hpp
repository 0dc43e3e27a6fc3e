#pragma once
// Points, rectangles and 2D affine transforms in logical units (the portrait
// canvas is 1080 units wide; y grows downward).

#include <algorithm>
#include <cmath>

namespace tw {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance_to(Vec2 o) const { return (*this - o).length(); }
    Vec2 normalized() const {
        float l = length();
        return l > 0 ? *this / l : Vec2{};
    }
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr Rect(Vec2 pos, Vec2 size) : x(pos.x), y(pos.y), w(size.x), h(size.y) {}

    constexpr Vec2 pos() const { return {x, y}; }
    constexpr Vec2 size() const { return {w, h}; }
    constexpr Vec2 center() const { return {x + w / 2, y + h / 2}; }
    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
    // Half-open: the left and top edges are inside, the right and bottom are not.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
    }
    Rect intersect(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
    }
    Rect grown(float d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
    constexpr bool operator==(const Rect&) const = default;
};

// Affine map p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform2D translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Transform2D scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Transform2D rotate(float radians) {
        float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Horizontal skew: x' = x + tan(angle) * y... expressed as a shear of the y axis.
    static Transform2D skew(float radians) { return {1, 0, std::tan(radians), 1, 0, 0}; }

    // (this * o)(p) = this(o(p)): o is applied first.
    Transform2D operator*(const Transform2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Transform2D inverse() const {
        float det = a * d - b * c;
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Uniform scale factor along x (for stroke widths and text sizes).
    float scale_x() const { return std::sqrt(a * a + b * b); }
    float scale_y() const { return std::sqrt(c * c + d * d); }
};

}  // namespace tw
