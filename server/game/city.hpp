#pragma once
// A city's economy, computed lazily from stored instants: balances are exact
// at `resources_at`; constructions and training batches finish at stored
// instants. Settling a city walks those instants in order, so a mill that
// finishes half-way through an interval produces at its new rate only from
// then on.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/formulas.hpp"
#include "server/game/game.hpp"

namespace tw::server {

using Troops = std::array<int64_t, TROOP_TYPES>;
using Levels = std::array<int64_t, BUILDING_IDS.size()>;

int building_index(std::string_view id);
Json levels_json(const Levels& levels);
int64_t troops_total(const Troops& t);
Json troops_json(const Troops& t);

struct Construction {
    int building = -1;  // index into BUILDING_IDS; -1 when none runs
    int64_t ends_at = 0;
    int64_t seconds = 0;
};

struct City {
    int64_t id = 0;
    int64_t player_id = 0;
    int x = 0, y = 0;
    ResourceAmounts resources;
    int64_t resources_at = 0;
    Troops troops{};
    Levels levels{};
    Construction construction;
};

// Production per hour of each resource and the storage cap, from the levels.
ResourceAmounts production_per_hour(const Rules& rules, const Levels& levels);
double storage_capacity(const Rules& rules, const Levels& levels);

int64_t create_city(Ctx& ctx, int64_t player_id, int x, int y, const ResourceAmounts& resources,
                    const Levels& levels, const Troops& troops = {});
int64_t city_of_player(Ctx& ctx, int64_t player_id);

// Brings the city up to instant `to` (never back in time) and gives it.
// Finished constructions and batches are written; plain accrual is not (the
// caller saves the stock when it changes it).
City settle_city(Ctx& ctx, int64_t city_id, int64_t to);
// Writes balances, troops and the instant back (levels are written by settle
// and the construction commands themselves).
void save_city_stock(Ctx& ctx, const City& city);

// The "city" object of the state document.
Json city_json(Ctx& ctx, const City& city);

// Power: what the leaderboards rank by. Stored on the player and recomputed
// whenever levels or troops change.
int64_t compute_power(Ctx& ctx, int64_t player_id);
void refresh_power(Ctx& ctx, int64_t player_id);

// POST /city/build {building}
Reply build(Ctx& ctx, const Json& body);
// POST /city/train {troop, count}
Reply train(Ctx& ctx, const Json& body);

inline constexpr int64_t MAX_TRAIN_BATCH = 50;
inline constexpr int64_t MAX_TRAINING_QUEUE = 5;

}  // namespace tw::server
