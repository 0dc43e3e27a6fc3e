#pragma once
// The game's numbers: what a building costs, takes, produces and stores at a
// level, the town hall cap and the unlock rule. Pure functions over a building
// definition of data/game.json; the client shows them, the server enforces them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.hpp"

namespace tw {

// Wood, stone and gold as reals; every reader and writer keeps all three keys.
struct ResourceAmounts {
    double wood = 0, stone = 0, gold = 0;

    double get(std::string_view resource) const;  // 0 for an unknown name
    void set(std::string_view resource, double v);
    Json to_json() const;                               // {"wood":…, "stone":…, "gold":…}
    static ResourceAmounts from_json(const Json& obj);  // missing keys count 0
    bool operator==(const ResourceAmounts&) const = default;
};

inline constexpr const char* RESOURCES[3] = {"wood", "stone", "gold"};

namespace Formulas {

// Rounds to the nearest whole number, halves away from zero.
double round_half_away(double v);

ResourceAmounts building_cost(const Json& def, int64_t level);
int64_t build_time_seconds(const Json& def, int64_t level);
double production_per_hour(const Json& def, int64_t level);
double production_per_second(const Json& def, int64_t level);
int64_t storage_capacity(const Json& def, int64_t level);
int64_t max_allowed_level(const Json& def, std::string_view id, int64_t town_hall_level);
// `levels`: object building id -> level (0 when absent).
bool is_unlocked(const Json& def, const Json& levels);

// One "unlock" requirement: a building and the level it must have.
struct Requirement {
    std::string building;
    int64_t level = 0;
};
// The requirement a locked building names: the town hall's while it is not
// met, else the first other one not met (by building id). nullopt when the
// building is unlocked.
std::optional<Requirement> missing_requirement(const Json& def, const Json& levels);

// Seconds a troop type takes per tile: 60 / its speed in tiles per minute, or
// `fallback` when it has no speed of its own.
double seconds_per_tile(double speed_tiles_per_minute, double fallback);
// How long a march takes one way. An army moves at the pace of its slowest
// type sent (`per_tile` by type: spearmen, cavalry, archers; `sent` the counts),
// `fallback_per_tile` when nothing is sent; the distance in tiles times that
// pace, rounded, within [min_seconds, max_seconds].
int64_t march_seconds(const std::array<double, 3>& per_tile, const std::array<int64_t, 3>& sent,
                      double fallback_per_tile, int64_t distance, int64_t min_seconds,
                      int64_t max_seconds);

}  // namespace Formulas
}  // namespace tw
