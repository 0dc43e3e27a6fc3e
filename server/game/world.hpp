#pragma once
// The world map: its making on first start, where new cities go, the
// barbarian camps and the central citadel, and the map document.

#include <optional>
#include <string>

#include "server/game/city.hpp"
#include "server/game/game.hpp"

namespace tw::server {

struct TileXY {
    int x = 0, y = 0;
};

// Tiles this close to the citadel (Chebyshev distance) hold nothing else.
inline constexpr int CITADEL_CLEARING = 2;
inline constexpr int64_t MAX_MAP_RADIUS = 50;

bool is_land(int x, int y);
// A free land tile for a new city, away from the citadel, or nothing when the
// world is full.
std::optional<TileXY> free_city_tile(Ctx& ctx);

// On the first start: the citadel, the camps and the computer-run cities.
void make_world(Ctx& ctx);

// Full-strength garrison of a camp of a level.
Troops camp_troops(const Rules& rules, int64_t level);
// Camps whose respawn time has come back up to `at` (with a fresh level).
void respawn_camps(Ctx& ctx, int64_t at);

// Map ids: "city-7", "camp-3", "citadel".
std::string entity_id(std::string_view kind, int64_t id);
std::optional<int64_t> parse_entity_id(std::string_view kind, std::string_view id);

// GET /map?x=&y=&r=
Reply map_document(Ctx& ctx, int64_t x, int64_t y, int64_t r);

}  // namespace tw::server
