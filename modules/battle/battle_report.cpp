#include "modules/battle/battle_report.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "modules/battle/replay_schedule.hpp"

namespace tw {

namespace {

constexpr std::array<std::string_view, 3> KNOWN_TYPES{"spearmen", "cavalry", "archers"};
constexpr std::array<std::string_view, 4> ROUND_FIELDS{"attackerRemaining", "defenderRemaining",
                                                       "attackerLosses", "defenderLosses"};

bool is_number_field(const Json& obj, std::string_view key) {
    const Json* f = json::field(obj, key);
    return f && f->is_number();
}

// The round's counts that are present, clamped; the others stay absent.
Json read_round(const Json& round) {
    Json out = Json::object();
    for (std::string_view key : ROUND_FIELDS)
        if (is_number_field(round, key))
            out[std::string(key)] = json::integer_in(round, key, 0, BattleReport::MAX_TROOPS);
    return out;
}

// The known types first (the order the figures are drawn in), then a few
// others, as whole counts within bounds.
Json read_troops(const Json& side) {
    const Json troops = json::object(side, "troops");
    Json out = Json::object();
    for (std::string_view type : KNOWN_TYPES)
        if (is_number_field(troops, type))
            out[std::string(type)] = json::integer_in(troops, type, 0, BattleReport::MAX_TROOPS);
    for (const auto& [key, value] : troops.items()) {
        if (out.size() >= BattleReport::MAX_TROOP_TYPES) break;
        if (out.contains(key) || !value.is_number()) continue;
        out[key] = json::integer_in(troops, key, 0, BattleReport::MAX_TROOPS);
    }
    return out;
}

BattleSide read_side(const Json& doc, std::string_view key, const Json& rounds) {
    const Json side = json::object(doc, key);
    BattleSide s;
    s.name = json::str(side, "name");
    s.troops = read_troops(side);
    if (!s.troops.empty()) {
        s.reported_total = ReplaySchedule::army_size(s.troops);
    } else if (!rounds.empty()) {
        // Sized from the first round: what was left after it plus what it cost.
        const bool attacking = key == "attacker";
        const Json& first = rounds.front();
        s.reported_total =
            json::integer(first, attacking ? "attackerRemaining" : "defenderRemaining", 1) +
            json::integer(first, attacking ? "attackerLosses" : "defenderLosses", 0);
    }
    s.initial_total = std::max<int64_t>(1, s.reported_total);
    return s;
}

}  // namespace

BattleReport BattleReport::read(const Json& doc) {
    BattleReport r;
    if (const Json* list = json::field(doc, "rounds"); list && list->is_array()) {
        const size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            // An overlong list keeps its first rounds and its very last one.
            if (n > MAX_ROUNDS && i >= MAX_ROUNDS - 1 && i != n - 1) continue;
            r.rounds.push_back(read_round((*list)[i]));
        }
    }
    r.attacker = read_side(doc, "attacker", r.rounds);
    r.defender = read_side(doc, "defender", r.rounds);
    r.win = json::boolean(doc, "win", false);
    const Json loot = json::object(doc, "loot");
    r.loot_wood = json::integer_in(loot, "wood", 0, MAX_LOOT);
    r.loot_stone = json::integer_in(loot, "stone", 0, MAX_LOOT);
    r.loot_gold = json::integer_in(loot, "gold", 0, MAX_LOOT);
    return r;
}

}  // namespace tw
