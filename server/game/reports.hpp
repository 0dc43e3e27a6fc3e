#pragma once
// Battle reports: one per side that a player fought on, kept as the document
// the replay reads.

#include "server/game/game.hpp"

namespace tw::server {

inline constexpr int64_t REPORTS_LISTED = 50;
// Older reports than the latest this many of a player are dropped.
inline constexpr int64_t REPORTS_KEPT = 200;

// Stores a report for a player; `doc` is everything but `id` and `read`.
int64_t add_report(Ctx& ctx, int64_t player_id, const Json& doc);

// GET /reports, GET /reports/{id}, POST /reports/{id}/read
Reply list_reports(Ctx& ctx);
Reply get_report(Ctx& ctx, int64_t id);
Reply mark_report_read(Ctx& ctx, int64_t id);

}  // namespace tw::server
