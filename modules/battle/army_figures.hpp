#pragma once
// How many figures stand for an army in the replay, which troop type each
// one shows, and how many stay standing as the army shrinks. A side never
// shows more than MAX_SPRITES figures, so each figure stands for a share of
// the army; the counts are whole-number arithmetic, so a share that comes out
// exact (3 troops of 10 with 10 figures) is never rounded up by a stray bit.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace tw::ArmyFigures {

inline constexpr int MAX_SPRITES = 14;

// Figures for an army of `initial_total` troops: 1 to MAX_SPRITES.
int figure_count(int64_t initial_total);

// The troop type each of `count` figures shows: the army listed troop by
// troop, spearmen first, then cavalry, then archers, then any other type;
// figure i takes the entry at floor(i / count * length). An empty army shows
// spearmen only.
std::vector<std::string> composition(const Json& troops, int count);

// Figures kept standing when `remaining` of `initial_total` troops are left
// to a side of `figures` figures: ceiling(remaining / initial_total * figures)
// within 0..figures, so a side keeps a figure while any troop is left.
int figures_alive(int64_t remaining, int64_t initial_total, int figures);

}  // namespace tw::ArmyFigures
