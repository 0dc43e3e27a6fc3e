/*
 * Reads hexadecimal colour text into reals from 0 to 1 and shifts colours towards white or black,
 * leaving alpha alone.
 */
#include "platform/color.hpp"

namespace tw {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::parse(std::string_view s) {
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    int d[8];
    // This length check must precede the loop, as d holds only eight digits.
    if (s.size() != 3 && s.size() != 4 && s.size() != 6 && s.size() != 8) return std::nullopt;
    for (size_t i = 0; i < s.size(); ++i) {
        d[i] = hex_digit(s[i]);
        if (d[i] < 0) return std::nullopt;
    }
    auto byte = [&](int hi, int lo) { return (d[hi] * 16 + d[lo]) / 255.0f; };
    // Multiplying by 17 repeats the digit, so "f" becomes 255 and "#f80" equals "#ff8800".
    auto nib = [&](int i) { return (d[i] * 17) / 255.0f; };
    switch (s.size()) {
        case 3: return Color{nib(0), nib(1), nib(2), 1};
        case 4: return Color{nib(0), nib(1), nib(2), nib(3)};
        case 6: return Color{byte(0, 1), byte(2, 3), byte(4, 5), 1};
        default: return Color{byte(0, 1), byte(2, 3), byte(4, 5), byte(6, 7)};
    }
}

Color Color::hex(std::string_view s) { return parse(s).value_or(Color{1, 0, 1, 1}); }

Color Color::lightened(float a) const {
    // The parameter hides the alpha member, hence this->a. Lightening 0.2 by 0.5 gives 0.6.
    return {r + (1 - r) * a, g + (1 - g) * a, b + (1 - b) * a, this->a};
}

Color Color::darkened(float a) const { return {r * (1 - a), g * (1 - a), b * (1 - a), this->a}; }

}  // namespace tw
