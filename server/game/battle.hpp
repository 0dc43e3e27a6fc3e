#pragma once
// The battle itself, a pure function of the two armies and the rules: both
// sides strike at once each round; a troop type strikes harder the more of
// the enemy is of the type it beats (the strongVs cycle); casualties are
// spread over a side's types in proportion to their numbers.

#include <vector>

#include "server/game/city.hpp"
#include "server/game/rules.hpp"

namespace tw::server {

struct BattleRound {
    int64_t attacker_losses = 0, defender_losses = 0;
    int64_t attacker_remaining = 0, defender_remaining = 0;
};

struct BattleResult {
    std::vector<BattleRound> rounds;
    Troops attacker_left{}, defender_left{};
    bool attacker_won = false;
};

// `defense_bonus`: the defender's extra toughness as a fraction (walls at
// 4 % per level give 0.04 per level).
BattleResult fight(const Rules& rules, const Troops& attacker, const Troops& defender, double defense_bonus);

// Spreads `losses` over the types in proportion to their numbers, largest
// remainders first; never takes more of a type than there is.
Troops spread_losses(const Troops& army, int64_t losses);

// Resources that survivors able to carry `carry` in all take from `stock`:
// an even share of each resource first, then what one resource lacks is
// filled from the others. Whole numbers only.
ResourceAmounts take_loot(const ResourceAmounts& stock, double carry);

double carry_capacity(const Rules& rules, const Troops& t);

}  // namespace tw::server
