#pragma once
// Attacks and marches: sending troops, the battle at arrival, the way home.
// Nothing runs in the background: every request first settles every march
// whose arrival or return has come, in the order of those instants, so the
// world is the same whoever happens to ask first.

#include "server/game/game.hpp"

namespace tw::server {

// POST /attack {targetType, targetId, troops}
Reply attack(Ctx& ctx, const Json& body);

// Settles every arrival and return due by ctx.now, and respawns camps.
void settle_world(Ctx& ctx);
// Whether settle_world would find anything to do.
bool world_due(Ctx& ctx);
// Whether a march of this player, or one on its way to their city, has
// arrived or come home by ctx.now.
bool marches_due_for(Ctx& ctx, int64_t player_id);

// The player's marches under way, for the state document.
Json marches_json(Ctx& ctx, int64_t player_id);

// One-way travel time in seconds for these troops over a tile distance.
int64_t march_seconds(const Rules& rules, const std::array<int64_t, TROOP_TYPES>& troops, int64_t distance);

}  // namespace tw::server
