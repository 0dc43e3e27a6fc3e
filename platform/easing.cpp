#include "platform/easing.hpp"

#include <cmath>
#include <numbers>

namespace tw::ease {

namespace {
constexpr float PI = std::numbers::pi_v<float>;

// Every curve pins its end points so that rounding in the formula can never
// leave an animation a hair short of (or past) its target.
template <class F>
float pinned(float t, F f) {
    if (!(t > 0)) return 0;  // also catches NaN
    if (t >= 1) return 1;
    return f(t);
}
}  // namespace

float linear(float t) {
    return pinned(t, [](float x) { return x; });
}

float quad_in(float t) {
    return pinned(t, [](float x) { return x * x; });
}
float quad_out(float t) {
    return pinned(t, [](float x) { return 1 - (1 - x) * (1 - x); });
}
float quad_in_out(float t) {
    return pinned(t, [](float x) {
        return x < 0.5f ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
    });
}

float sine_in(float t) {
    return pinned(t, [](float x) { return 1 - std::cos(x * PI / 2); });
}
float sine_out(float t) {
    return pinned(t, [](float x) { return std::sin(x * PI / 2); });
}
float sine_in_out(float t) {
    return pinned(t, [](float x) { return (1 - std::cos(x * PI)) / 2; });
}

float cubic_in(float t) {
    return pinned(t, [](float x) { return x * x * x; });
}
float cubic_out(float t) {
    return pinned(t, [](float x) {
        float u = 1 - x;
        return 1 - u * u * u;
    });
}
float cubic_in_out(float t) {
    return pinned(t, [](float x) {
        if (x < 0.5f) return 4 * x * x * x;
        float u = 1 - x;
        return 1 - 4 * u * u * u;
    });
}

float back_out(float t) {
    return pinned(t, [](float x) {
        // The classic overshoot constant: peaks about 10 % past the target.
        constexpr float s = 1.70158f;
        float u = x - 1;
        return 1 + (s + 1) * u * u * u + s * u * u;
    });
}

float elastic_out(float t) {
    return pinned(t, [](float x) {
        // A damped sine with a period of 0.3 of the run.
        constexpr float period = 0.3f;
        return std::pow(2.f, -10 * x) * std::sin((x - period / 4) * (2 * PI) / period) + 1;
    });
}

}  // namespace tw::ease
