#pragma once
// Colours as red, green, blue and alpha reals from 0 to 1.

#include <optional>
#include <string_view>

namespace tw {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // "#rrggbb", "#rrggbbaa", "#rgb", "#rgba", with or without "#".
    static std::optional<Color> parse(std::string_view hex);
    // Parses a colour literal known to be valid; a bad literal gives magenta.
    static Color hex(std::string_view hex);

    Color lightened(float amount) const;  // each of r, g, b moves `amount` of the way to 1
    Color darkened(float amount) const;   // each of r, g, b is scaled by (1 - amount)
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
};

inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color BLACK{0, 0, 0, 1};
inline constexpr Color TRANSPARENT{0, 0, 0, 0};

}  // namespace tw
