/*
 * Works out the season, the week and the barbarian invasion from the time passed since the world's
 * start, so none of them needs a stored state or a timer. season_at and invasion_at do the
 * arithmetic for any moment `t`, and the documents call them with the time of the request. Only
 * the invasion scores are written to the database, under the index that invasion_at gives. The
 * leaderboards are read from the players and alliances tables at each request.
 */
#include "server/game/season.hpp"

#include "server/db/schema.hpp"

namespace tw::server {
namespace {

// Without a stored start the world counts as starting now, which puts a request in week 1 of
// season 1.
int64_t world_start(Ctx& ctx) { return meta_int(ctx.db, "season_start_ms").value_or(ctx.now); }

}  // namespace

// Example with seasons of 10 weeks, 23.5 weeks after the start: number is 23.5 / 10 + 1 = 3, the
// season runs from week 20 to week 30 after the start, 3.5 weeks of it have passed, so week is 4
// and it ends 24 weeks after the start.
Season season_at(Ctx& ctx, int64_t t) {
    int64_t start = world_start(ctx);
    // At least one second, so that the divisions below never meet a zero.
    int64_t week_ms = std::max<int64_t>(1, ctx.config.week_seconds) * 1000;
    int64_t season_ms = week_ms * ctx.rules.season_weeks;
    // A moment before the world's start counts as the start itself.
    int64_t elapsed = std::max<int64_t>(0, t - start);
    Season s;
    s.number = elapsed / season_ms + 1;
    s.starts_at = start + (s.number - 1) * season_ms;
    s.ends_at = s.starts_at + season_ms;
    s.week = (elapsed % season_ms) / week_ms + 1;
    s.week_ends_at = s.starts_at + s.week * week_ms;
    return s;
}

bool citadel_open(Ctx& ctx, int64_t t) { return season_at(ctx, t).week >= ctx.rules.citadel_open_week; }

// With 5 waves of 600 s and a gap of 300 s a run lasts 3000 s and a cycle 3300 s. 4000 s after the
// start the index is 1, 700 s into that cycle, which is wave 700 / 600 + 1 = 2. At 3100 s the run
// is over and the gap gives nothing.
std::optional<Invasion> invasion_at(Ctx& ctx, int64_t t) {
    const Rules& r = ctx.rules;
    int64_t run_ms = r.invasion_waves * r.invasion_wave_seconds * 1000;
    int64_t cycle_ms = run_ms + r.invasion_gap_seconds * 1000;
    int64_t elapsed = t - world_start(ctx);
    if (elapsed < 0 || cycle_ms <= 0) return std::nullopt;
    int64_t index = elapsed / cycle_ms;
    int64_t into = elapsed % cycle_ms;
    if (into >= run_ms) return std::nullopt;
    Invasion inv;
    inv.index = index;
    inv.starts_at = world_start(ctx) + index * cycle_ms;
    inv.ends_at = inv.starts_at + run_ms;
    inv.wave = into / (r.invasion_wave_seconds * 1000) + 1;
    return inv;
}

// The first start strictly after `t`, save that a moment before the world's start gives the
// world's start. During a run, and at its very first moment, this is the start of the following
// one. With the numbers above, 3100 s gives 3300 s.
int64_t next_invasion_start(Ctx& ctx, int64_t t) {
    const Rules& r = ctx.rules;
    int64_t cycle_ms = (r.invasion_waves * r.invasion_wave_seconds + r.invasion_gap_seconds) * 1000;
    int64_t start = world_start(ctx);
    if (t < start) return start;
    return start + ((t - start) / cycle_ms + 1) * cycle_ms;
}

// Adds to the row of this invasion and alliance, or makes it with the first points. As each
// invasion has its own index, a new one starts with an empty board and old scores remain.
void add_invasion_score(Ctx& ctx, int64_t alliance_id, int64_t points, int64_t t) {
    auto inv = invasion_at(ctx, t);
    if (!inv || alliance_id <= 0 || points <= 0) return;
    ctx.db.run(
        "INSERT INTO event_scores(event_id, alliance_id, score) VALUES(?, ?, ?) "
        "ON CONFLICT(event_id, alliance_id) DO UPDATE SET score = event_scores.score + excluded.score",
        inv->index, alliance_id, points);
}

Reply season_document(Ctx& ctx) {
    Season s = season_at(ctx, ctx.now);
    return ok({{"number", s.number},
               {"week", s.week},
               {"weeks", ctx.rules.season_weeks},
               {"startsAt", s.starts_at},
               {"endsAt", s.ends_at},
               {"weekEndsAt", s.week_ends_at},
               {"citadelWeek", ctx.rules.citadel_open_week},
               {"citadelOpen", s.week >= ctx.rules.citadel_open_week},
               {"serverTime", ctx.now}});
}

// Exactly one of `active` and `next` is filled: the running invasion with its board, or the start
// of the coming one.
Reply events_document(Ctx& ctx) {
    Json doc = {{"active", nullptr}, {"next", nullptr}, {"serverTime", ctx.now}};
    auto inv = invasion_at(ctx, ctx.now);
    if (!inv) {
        doc["next"] = {{"kind", "barbarian_invasion"}, {"startsAt", next_invasion_start(ctx, ctx.now)}};
        return ok(std::move(doc));
    }
    int64_t my_alliance = ctx.db.scalar("SELECT alliance_id FROM players WHERE id = ?", 0, ctx.player_id);
    int64_t my_score = my_alliance ? ctx.db.scalar("SELECT score FROM event_scores WHERE event_id = ? AND alliance_id = ?",
                                                   0, inv->index, my_alliance)
                                   : 0;
    Json board = Json::array();
    // Equal scores are ordered by alliance id, so the order does not change between requests. Each
    // row still gets its own rank.
    Stmt s = ctx.db.query(
        "SELECT a.id, a.name, a.tag, e.score FROM event_scores e JOIN alliances a ON a.id = e.alliance_id "
        "WHERE e.event_id = ? ORDER BY e.score DESC, a.id LIMIT ?",
        inv->index, LEADERBOARD_ROWS);
    int64_t rank = 0;
    while (s.next())
        board.push_back({{"rank", ++rank},
                         {"id", std::to_string(s.i64(0))},
                         {"name", s.text(1)},
                         {"tag", s.text(2)},
                         {"score", s.i64(3)}});
    // The id shown to clients counts from 1, while event_scores holds the index from 0: index 0 is
    // "invasion-1".
    doc["active"] = {{"id", "invasion-" + std::to_string(inv->index + 1)},
                     {"kind", "barbarian_invasion"},
                     {"wave", inv->wave},
                     {"totalWaves", ctx.rules.invasion_waves},
                     {"startsAt", inv->starts_at},
                     {"endsAt", inv->ends_at},
                     {"allianceScore", my_score},
                     {"leaderboard", std::move(board)}};
    return ok(std::move(doc));
}

Reply leaderboard(Ctx& ctx, std::string_view kind) {
    Json rows = Json::array();
    int64_t rank = 0;
    if (kind == "players") {
        // Computer-run cities are part of the world, not of the ranking.
        Stmt s = ctx.db.query(
            "SELECT p.id, p.name, p.power, a.tag FROM players p LEFT JOIN alliances a ON a.id = p.alliance_id "
            "WHERE p.is_bot = 0 ORDER BY p.power DESC, p.id LIMIT ?",
            LEADERBOARD_ROWS);
        while (s.next()) {
            Json row = {{"rank", ++rank},
                        {"id", std::to_string(s.i64(0))},
                        {"name", s.text(1)},
                        {"power", s.i64(2)},
                        {"score", s.i64(2)}};
            // Left out for a player without an alliance, where the LEFT JOIN gives null.
            if (!s.is_null(3)) row["allianceTag"] = s.text(3);
            rows.push_back(std::move(row));
        }
        return ok({{"kind", "players"}, {"players", std::move(rows)}});
    }
    if (kind == "alliances") {
        // The LEFT JOIN keeps an alliance without members. COALESCE turns its empty sum into 0,
        // and COUNT(p.id) skips the null row, where COUNT(*) would say 1.
        Stmt s = ctx.db.query(
            "SELECT a.id, a.name, a.tag, COALESCE(SUM(p.power), 0) AS total, COUNT(p.id) "
            "FROM alliances a LEFT JOIN players p ON p.alliance_id = a.id "
            "GROUP BY a.id ORDER BY total DESC, a.id LIMIT ?",
            LEADERBOARD_ROWS);
        while (s.next())
            rows.push_back({{"rank", ++rank},
                            {"id", std::to_string(s.i64(0))},
                            {"name", s.text(1)},
                            {"tag", s.text(2)},
                            {"power", s.i64(3)},
                            {"score", s.i64(3)},
                            {"memberCount", s.i64(4)}});
        return ok({{"kind", "alliances"}, {"alliances", std::move(rows)}});
    }
    return fail(400, "kind must be players or alliances");
}

}  // namespace tw::server
