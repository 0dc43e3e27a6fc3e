#pragma once
// The game's numbers as the server uses them: read once from the rules
// document at start-up, every value with a default so that a document that
// lacks a key still gives a playable game.

#include <array>
#include <cstdint>
#include <string>

#include "core/formulas.hpp"
#include "core/game_data.hpp"

namespace tw::server {

inline constexpr int TROOP_TYPES = 3;
inline constexpr std::array<const char*, TROOP_TYPES> TROOP_IDS{"spearmen", "cavalry", "archers"};
inline constexpr std::array<const char*, 7> BUILDING_IDS{"townHall", "lumberMill", "quarry", "warehouse",
                                                         "goldMine", "barracks",   "walls"};

// Index of a troop id in TROOP_IDS, or -1.
int troop_index(std::string_view id);
bool is_building_id(std::string_view id);

struct TroopStats {
    std::string id;
    int strong_vs = 0;  // index of the troop type this one beats
    ResourceAmounts cost;
    int64_t train_seconds = 10;
    double attack = 10, defense = 10, carry = 10;
    double speed_tiles_per_minute = 0;  // 0: the march's default pace
};

struct Rules {
    GameData data;

    std::array<TroopStats, TROOP_TYPES> troops;

    ResourceAmounts starting_resources{500, 500, 200};
    int64_t base_storage = 2000;
    double shield_hours = 24;

    int64_t alliance_max_members = 20;
    int64_t helps_max = 5;
    double help_share = 0.1;
    int64_t help_min_seconds = 30;

    int world_size = 50;
    int camp_count = 60;
    int bot_city_count = 20;
    int64_t camp_respawn_seconds = 1800;
    int citadel_x = 25, citadel_y = 25;
    int citadel_open_week = 9;
    int64_t citadel_troops_per_type = 2500;

    int camp_max_level = 10;
    int64_t camp_troops_per_level = 15;
    ResourceAmounts camp_loot_per_level{200, 150, 80};

    double march_seconds_per_tile = 30;
    int64_t march_min_seconds = 30;
    int64_t march_max_seconds = 1800;

    int battle_max_rounds = 8;
    double battle_counter_bonus = 0.5;
    // Share of a side's strength that lands as casualties each round.
    double battle_round_share = 0.35;

    int season_weeks = 10;

    int64_t invasion_waves = 5;
    int64_t invasion_wave_seconds = 600;
    int64_t invasion_gap_seconds = 300;

    std::string crown_price_label;
    Json crown_perks = Json::array();

    // Loads and reads the document; "" on success, else the reason.
    std::string load_file(const std::string& path);
    std::string load_text(const std::string& text);

    // The definition of a building (an empty object for an unknown id).
    const Json& building(std::string_view id) const;
    const Json& building_at(size_t index) const { return building_defs[index]; }
    std::array<Json, BUILDING_IDS.size()> building_defs;
    // Index of the resource a building produces (0 wood, 1 stone, 2 gold), or -1.
    std::array<int, BUILDING_IDS.size()> produces{};

private:
    void read();
};

}  // namespace tw::server
