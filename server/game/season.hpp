#pragma once
// Time in the world: the season of ten weeks, the barbarian invasion event
// that repeats through it, and the leaderboards.

#include <optional>

#include "server/game/game.hpp"

namespace tw::server {

struct Season {
    int64_t number = 1;  // 1-based
    int64_t week = 1;    // 1 .. weeks
    int64_t starts_at = 0, ends_at = 0, week_ends_at = 0;
};

Season season_at(Ctx& ctx, int64_t t);
// The central citadel can be attacked from its opening week on.
bool citadel_open(Ctx& ctx, int64_t t);
inline bool citadel_open(Ctx& ctx) { return citadel_open(ctx, ctx.now); }

// Invasions follow one another from the world's start: `waves` waves of
// `waveSeconds`, then a pause of `gapSeconds`, then the next.
struct Invasion {
    int64_t index = 0;
    int64_t starts_at = 0, ends_at = 0;
    int64_t wave = 1;
};
std::optional<Invasion> invasion_at(Ctx& ctx, int64_t t);
int64_t next_invasion_start(Ctx& ctx, int64_t t);
// Points for an alliance in the invasion running at `t` (nothing when none runs).
void add_invasion_score(Ctx& ctx, int64_t alliance_id, int64_t points, int64_t t);

inline constexpr int64_t LEADERBOARD_ROWS = 100;

// GET /season, GET /events, GET /leaderboard?kind=
Reply season_document(Ctx& ctx);
Reply events_document(Ctx& ctx);
Reply leaderboard(Ctx& ctx, std::string_view kind);

}  // namespace tw::server
