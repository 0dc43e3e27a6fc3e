/*
 * Turns troop totals into a small set of drawable figures. The functions keep no state; they share
 * the MAX_SPRITES cap, and BIG bounds the quantities they multiply so the products fit in 64 bits.
 * A caller sizes the army once with the first function, then asks for its types and later for its
 * survivors.
 */
#include "modules/battle/army_figures.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tw::ArmyFigures {

namespace {
constexpr std::array<std::string_view, 3> ORDER{"spearmen", "cavalry", "archers"};
constexpr int64_t BIG = int64_t{1} << 40;  // beyond any army a report can hold
}  // namespace

int figure_count(int64_t initial_total) {
    return static_cast<int>(std::clamp<int64_t>(initial_total, 1, MAX_SPRITES));
}

std::vector<std::string> composition(const Json& troops, int count) {
    count = std::clamp(count, 0, MAX_SPRITES);
    // The army in drawing order, as runs of one type.
    std::vector<std::pair<std::string, int64_t>> runs;
    auto add = [&](const std::string& type, const Json& v) {
        int64_t n = std::clamp<int64_t>(json::as_integer(v).value_or(0), 0, BIG);
        if (n > 0) runs.emplace_back(type, n);
    };
    if (troops.is_object()) {
        for (std::string_view type : ORDER)
            if (auto it = troops.find(type); it != troops.end()) add(std::string(type), *it);
        for (const auto& [key, value] : troops.items())
            if (std::find(ORDER.begin(), ORDER.end(), key) == ORDER.end()) add(key, value);
    }
    int64_t length = 0;
    for (auto& r : runs) length = std::min(length + r.second, BIG * 16);

    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (length == 0) {
            out.emplace_back(ORDER[0]);
            continue;
        }
        // Multiplying before dividing spreads the picks evenly. For 100 spearmen and 50 archers on
        // 3 figures, the entries are 0, 50 and 100; entry 100 lies past the spearmen, so the third
        // figure is an archer.
        int64_t entry = (static_cast<int64_t>(i) * length / count) % length;
        for (auto& r : runs) {
            if (entry < r.second) {
                out.push_back(r.first);
                break;
            }
            entry -= r.second;
        }
    }
    return out;
}

int figures_alive(int64_t remaining, int64_t initial_total, int figures) {
    figures = std::min(figures, MAX_SPRITES);
    if (figures <= 0 || remaining <= 0) return 0;
    initial_total = std::max<int64_t>(1, initial_total);
    if (remaining >= initial_total) return figures;
    if (initial_total > BIG) {
        // Armies beyond any report: scaled down so the product below fits.
        int64_t unit = initial_total / BIG + 1;
        // A surviving remnant must not scale down to zero, or the side would lose its last figure.
        remaining = std::max<int64_t>(1, remaining / unit);
        initial_total = initial_total / unit;
    }
    // Adding the divisor less one rounds up: 1 of 100 troops with 14 figures gives (14 + 99) / 100
    // = 1.
    int64_t keep = (remaining * figures + initial_total - 1) / initial_total;
    return static_cast<int>(std::clamp<int64_t>(keep, 0, figures));
}

}  // namespace tw::ArmyFigures
