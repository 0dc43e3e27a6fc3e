#pragma once
// A battle report as the replay reads it. The server's document goes through
// the defensive readers here, once: every count is a whole number kept within
// what a battle can hold, absent fields stay absent (the replay falls back on
// them as the rules say), and the list of rounds is bounded, so nothing that
// plays the report ever meets a negative, absurd or missing value.

#include <cstdint>
#include <string>

#include "platform/json.hpp"

namespace tw {

struct BattleSide {
    std::string name;  // "" when the report names nobody
    // Troop type -> whole count (0..MAX_TROOPS); empty when the report has none.
    Json troops = Json::object();
    // Troops the report says this side brought: its troops, else the first
    // round's remaining plus losses, else 0. What the counts show.
    int64_t reported_total = 0;
    // The same, at least 1: what figures and thinning are measured against.
    int64_t initial_total = 1;
};

struct BattleReport {
    static constexpr int64_t MAX_TROOPS = 1'000'000'000;  // of one type, or left to a side
    static constexpr int64_t MAX_LOOT = 1'000'000'000'000;
    // Longer lists keep their first rounds and their last one (the outcome).
    static constexpr size_t MAX_ROUNDS = 1000;
    // Troop types read per side beyond the three known ones are left out.
    static constexpr size_t MAX_TROOP_TYPES = 8;

    // Each round an object of the whole numbers attackerRemaining,
    // defenderRemaining, attackerLosses and defenderLosses that it carried.
    Json rounds = Json::array();
    BattleSide attacker, defender;
    bool win = false;
    int64_t loot_wood = 0, loot_stone = 0, loot_gold = 0;

    // Reads any value; a value that is not an object is an empty report.
    static BattleReport read(const Json& doc);

    int64_t round_count() const { return static_cast<int64_t>(rounds.size()); }
    // The side by the names ReplaySchedule uses: "attacker", else the defender.
    const BattleSide& side(bool attacking) const { return attacking ? attacker : defender; }
};

}  // namespace tw
