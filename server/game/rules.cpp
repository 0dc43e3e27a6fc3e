/*
 * Turns the rules document into the typed numbers that the rest of the server reads. load_file
 * passes its text to load_text, which checks that it is a JSON object, hands it to `data` and then
 * lets read() copy the values into members. Numbers that other code divides by or uses as the
 * bound of a random range are kept in range here, so that code need not check them again. Building
 * and troop definitions are stored by their position in the id arrays.
 */
#include "server/game/rules.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tw::server {

int troop_index(std::string_view id) {
    for (int i = 0; i < TROOP_TYPES; ++i)
        if (id == TROOP_IDS[static_cast<size_t>(i)]) return i;
    return -1;
}

bool is_building_id(std::string_view id) {
    return std::find(BUILDING_IDS.begin(), BUILDING_IDS.end(), id) != BUILDING_IDS.end();
}

std::string Rules::load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    std::ostringstream text;
    text << in.rdbuf();
    return load_text(text.str());
}

std::string Rules::load_text(const std::string& text) {
    // Decoded here only as a check. A refused text returns before `data` or a member is touched,
    // so rules that were loaded earlier stay as they were.
    auto doc = json::decode(text);
    if (!doc || !doc->is_object()) return "the rules document is not a JSON object";
    data.load_text(text);
    read();
    return {};
}

namespace {

// Zero and below count as not given: positive(0, 600) is 600, positive(20, 600) is 20. Used where
// zero would make no sense, such as a training time.
int64_t positive(int64_t v, int64_t def) { return v > 0 ? v : def; }
double positive(double v, double def) { return v > 0 ? v : def; }

}  // namespace

const Json& Rules::building(std::string_view id) const {
    // Static because the method returns a reference, which has to outlive the call.
    static const Json EMPTY = Json::object();
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i)
        if (id == BUILDING_IDS[i]) return building_defs[i];
    return EMPTY;
}

// The fallback for a value is usually what the member already holds: on a fresh Rules that is the
// default in the header, on a second load the value from the first. Troops differ, as they start
// again from DEFAULTS each time.
void Rules::read() {
    const Json& d = data.data();
    // Copied once: the economy reads these on every request.
    for (size_t i = 0; i < BUILDING_IDS.size(); ++i) {
        building_defs[i] = data.building(BUILDING_IDS[i]);
        std::string res = json::str(building_defs[i], "produces");
        // A building that produces something else, or nothing, gets -1, so `produces` has to be
        // tested before it is used as an index.
        produces[i] = res == "wood" ? 0 : res == "stone" ? 1 : res == "gold" ? 2 : -1;
    }
    // In the field order of TroopStats, and in the order of TROOP_IDS, since the loop uses one
    // index for both. The second column makes a circle: spearmen beat cavalry, cavalry beat
    // archers, archers beat spearmen.
    static const TroopStats DEFAULTS[TROOP_TYPES] = {
        {"spearmen", 1, {30, 10, 5}, 6, 10, 14, 20, 0},
        {"cavalry", 2, {40, 0, 25}, 12, 18, 10, 35, 0},
        {"archers", 0, {40, 5, 10}, 8, 14, 8, 15, 0},
    };
    for (int i = 0; i < TROOP_TYPES; ++i) {
        TroopStats t = DEFAULTS[i];
        Json def = data.troop(t.id);
        int strong = troop_index(json::str(def, "strongVs"));
        // An unknown id (-1) or the troop's own id keeps the default, so no type is ever strong
        // against itself.
        if (strong >= 0 && strong != i) t.strong_vs = strong;
        if (json::has(def, "cost")) t.cost = ResourceAmounts::from_json(json::object(def, "cost"));
        t.train_seconds = positive(json::integer(def, "trainSeconds"), t.train_seconds);
        t.attack = positive(json::real(def, "attack"), t.attack);
        t.defense = positive(json::real(def, "defense"), t.defense);
        // Unlike attack and defense, carry may be set to zero, for a troop that brings no loot
        // home.
        t.carry = std::max(0.0, json::real(def, "carry", t.carry));
        t.speed_tiles_per_minute = std::max(0.0, json::real(def, "speedTilesPerMinute"));
        troops[static_cast<size_t>(i)] = t;
    }

    Json economy = json::object(d, "economy");
    if (json::has(economy, "startingResources"))
        starting_resources = ResourceAmounts::from_json(json::object(economy, "startingResources"));
    base_storage = std::max<int64_t>(0, json::integer(economy, "baseStorageCapacity", base_storage));
    shield_hours = std::max(0.0, json::real(economy, "newPlayerShieldHours", shield_hours));

    Json alliance = json::object(d, "alliance");
    alliance_max_members = positive(json::integer(alliance, "maxMembers"), alliance_max_members);
    helps_max = positive(json::integer(alliance, "helpsMax"), helps_max);
    help_share = std::clamp(json::real(alliance, "helpShare", help_share), 0.0, 1.0);
    help_min_seconds = std::max<int64_t>(0, json::integer(alliance, "helpMinSeconds", help_min_seconds));

    Json world = json::object(d, "world");
    // Has to be read before the citadel, whose default place and limits come from it.
    world_size = static_cast<int>(std::clamp<int64_t>(json::integer(world, "size", world_size), 10, 1000));
    camp_count = static_cast<int>(std::clamp<int64_t>(json::integer(world, "campCount", camp_count), 0, 100000));
    bot_city_count =
        static_cast<int>(std::clamp<int64_t>(json::integer(world, "botCityCount", bot_city_count), 0, 100000));
    camp_respawn_seconds = std::max<int64_t>(0, json::integer(world, "campRespawnSeconds", camp_respawn_seconds));
    Json citadel = json::object(world, "citadel");
    // Without a place in the document the citadel stands in the middle: size 50 gives 25. The
    // clamp keeps it on the map, here 0 to 49.
    citadel_x = static_cast<int>(std::clamp<int64_t>(json::integer(citadel, "x", world_size / 2), 0, world_size - 1));
    citadel_y = static_cast<int>(std::clamp<int64_t>(json::integer(citadel, "y", world_size / 2), 0, world_size - 1));
    citadel_open_week = static_cast<int>(json::integer(citadel, "openWeek", citadel_open_week));
    citadel_troops_per_type = std::max<int64_t>(0, json::integer(citadel, "troopsPerType", citadel_troops_per_type));

    Json camps = json::object(d, "camps");
    // At least 1, because camp levels are drawn from 1 to this number and the range may not be
    // reversed.
    camp_max_level = static_cast<int>(std::clamp<int64_t>(json::integer(camps, "maxLevel", camp_max_level), 1, 100));
    camp_troops_per_level = std::max<int64_t>(0, json::integer(camps, "troopsPerLevel", camp_troops_per_level));
    // Either an object with an amount for each resource or one number for all three: 100 becomes
    // {100, 100, 100}. Another kind of value leaves the default.
    if (const Json* loot = json::field(camps, "lootPerLevel")) {
        if (loot->is_object()) camp_loot_per_level = ResourceAmounts::from_json(*loot);
        else if (auto each = json::as_real(*loot)) camp_loot_per_level = {*each, *each, *each};
    }

    Json march = json::object(d, "march");
    march_seconds_per_tile = positive(json::real(march, "secondsPerTile"), march_seconds_per_tile);
    march_min_seconds = std::max<int64_t>(1, json::integer(march, "minSeconds", march_min_seconds));
    // Never below the minimum read just before: a minimum of 60 with a maximum of 30 gives 60 for
    // both.
    march_max_seconds = std::max(march_min_seconds, json::integer(march, "maxSeconds", march_max_seconds));

    Json battle = json::object(d, "battle");
    battle_max_rounds = static_cast<int>(std::clamp<int64_t>(json::integer(battle, "maxRounds", battle_max_rounds), 1, 50));
    battle_counter_bonus = std::max(0.0, json::real(battle, "counterBonus", battle_counter_bonus));
    battle_round_share = std::clamp(json::real(battle, "roundShare", battle_round_share), 0.01, 1.0);

    Json season = json::object(d, "season");
    // At least one week, since season_at divides by the length of the season.
    season_weeks = static_cast<int>(std::clamp<int64_t>(json::integer(season, "weeks", season_weeks), 1, 520));

    Json invasion = json::object(json::object(d, "events"), "invasion");
    // Waves and their length must both be above zero, because invasion_at divides by the wave
    // length and by the whole cycle. The gap may be zero; invasions then follow without a pause.
    invasion_waves = positive(json::integer(invasion, "waves"), invasion_waves);
    invasion_wave_seconds = positive(json::integer(invasion, "waveSeconds"), invasion_wave_seconds);
    invasion_gap_seconds = std::max<int64_t>(0, json::integer(invasion, "gapSeconds", invasion_gap_seconds));

    Json crown = json::object(json::object(d, "subscription"), "crown");
    crown_price_label = json::str(crown, "priceLabel");
    crown_perks = json::list(crown, "perks");
}

}  // namespace tw::server
