// Alliance help: a member under construction asks once per construction;
// every other member may help once, each help taking a fixed share off the
// construction's time. The helps are counted against the construction itself
// (city, building, level) and the helper, not against the request: a request
// that went away with its owner leaving the alliance and was asked again
// carries the same count, and no one helps one construction twice.

#include <algorithm>
#include <cmath>

#include "server/game/alliance.hpp"
#include "server/game/city.hpp"
#include "server/game/input.hpp"

namespace tw::server {

// Lists the alliance's open requests. A request shows only while its construction runs: one for
// level 5 needs the building at level 4 and an end after now, so finished ones drop out without
// being deleted. Helps are counted by city, building and level, and the last column tells whether
// the asking player is among the helpers.
Json help_requests_json(Ctx& ctx, int64_t alliance_id) {
    Json out = Json::array();
    Stmt s = ctx.db.query(
        "SELECT h.id, h.player_id, p.name, h.building, h.level, "
        "(SELECT COUNT(*) FROM construction_helps x WHERE x.city_id = h.city_id AND x.building = "
        "h.building "
        "AND x.level = h.level), b.upgrade_ends_at, "
        "EXISTS(SELECT 1 FROM construction_helps x WHERE x.city_id = h.city_id AND x.building = "
        "h.building "
        "AND x.level = h.level AND x.helper_id = ?) "
        "FROM help_requests h JOIN players p ON p.id = h.player_id "
        "JOIN buildings b ON b.city_id = h.city_id AND b.type = h.building "
        "WHERE h.alliance_id = ? AND b.upgrade_ends_at > ? AND b.level = h.level - 1 ORDER BY h.id",
        ctx.player_id, alliance_id, ctx.now);
    while (s.next())
        out.push_back({{"id", std::to_string(s.i64(0))},
                       {"playerId", std::to_string(s.i64(1))},
                       {"playerName", s.text(2)},
                       {"building", s.text(3)},
                       {"level", s.i64(4)},
                       {"helpsReceived", s.i64(5)},
                       {"helpsMax", ctx.rules.helps_max},
                       {"helpedByMe", s.i64(7) != 0},
                       {"upgradeEndsAt", s.i64(6)}});
    return out;
}

Reply request_help(Ctx& ctx, const Json& body) {
    Input in(body);
    auto building = in.text("building");
    if (in.failed()) return in.error();
    int idx = building_index(*building);
    if (idx < 0) return fail(400, "unknown building");
    int64_t alliance = alliance_of_player(ctx, ctx.player_id);
    if (!alliance) return not_in_alliance();
    // Settling first means that a construction whose time has run out is refused below as no
    // longer under way.
    City c = settle_city(ctx, city_of_player(ctx, ctx.player_id), ctx.now);
    if (c.construction.building != idx) return fail(409, "this building is not under construction");
    // The level being built, one above the present one. Together with city and building it
    // identifies the construction, so the next upgrade of the same building can be asked for
    // again.
    int64_t level = c.levels[static_cast<size_t>(idx)] + 1;
    if (ctx.db.scalar(
            "SELECT 1 FROM help_requests WHERE city_id = ? AND building = ? AND level = ?", 0, c.id,
            *building, level))
        return fail(409, "help has already been asked for this construction");
    ctx.db.run(
        "INSERT INTO help_requests(alliance_id, player_id, city_id, building, level, created_at) "
        "VALUES(?, ?, ?, ?, ?, ?)",
        alliance, ctx.player_id, c.id, *building, level, ctx.now);
    return ok(
        {{"id", std::to_string(ctx.db.last_id())}, {"building", *building}, {"level", level}});
}

// The checks run from the request to the construction, and nothing of the help is written until
// all have passed. The request may be older than its construction, so its level is compared with
// the settled city.
Reply give_help(Ctx& ctx, int64_t request_id) {
    int64_t alliance = alliance_of_player(ctx, ctx.player_id);
    if (!alliance) return not_in_alliance();
    int64_t req_alliance = 0, owner = 0, city_id = 0, level = 0;
    std::string building;
    {
        // The inner block ends the statement before the writes further down; its values are copied
        // out first.
        Stmt s = ctx.db.query(
            "SELECT alliance_id, player_id, city_id, building, level FROM help_requests WHERE id = "
            "?",
            request_id);
        if (!s.next()) return fail(404, "unknown help request");
        req_alliance = s.i64(0), owner = s.i64(1), city_id = s.i64(2), level = s.i64(4);
        building = s.text(3);
    }
    if (req_alliance != alliance) return fail(403, "that request belongs to another alliance");
    if (owner == ctx.player_id) return fail(403, "you cannot help your own construction");
    if (ctx.db.scalar("SELECT 1 FROM construction_helps WHERE city_id = ? AND building = ? AND "
                      "level = ? AND helper_id = ?",
                      0, city_id, building, level, ctx.player_id))
        return fail(409, "you have already helped");
    // Counted by construction, so helps given under an earlier request for the same level use up
    // the limit too.
    int64_t helps = ctx.db.scalar(
        "SELECT COUNT(*) FROM construction_helps WHERE city_id = ? AND building = ? AND level = ?",
        0, city_id, building, level);
    if (helps >= ctx.rules.helps_max) return fail(409, "this construction needs no more help");

    // This is the owner's city, not the helper's. Settling it shows whether the construction is
    // still running.
    City c = settle_city(ctx, city_id, ctx.now);
    int idx = building_index(building);
    // The level must match as well as the building: a request for level 5 is stale once the
    // building stands at 5 and is being raised to 6.
    if (c.construction.building != idx || c.levels[static_cast<size_t>(idx)] + 1 != level)
        return fail(409, "that construction has already finished");

    // The share is taken of the full duration, not of what remains, so each help cuts the same
    // amount. With a share of 0.1 and a minimum of 60 seconds, a construction of 3600 seconds
    // loses 360, and one of 300 seconds loses 60 instead of 30.
    int64_t cut_s = std::max<int64_t>(
        ctx.rules.help_min_seconds,
        static_cast<int64_t>(
            std::llround(ctx.rules.help_share * static_cast<double>(c.construction.seconds))));
    // The end does not go back past the present. With now at 1000000, an end at 1200000 and a cut
    // of 360 seconds, the difference is 840000, so the end becomes 1000000 and the city is settled
    // below.
    int64_t ends = std::max(ctx.now, c.construction.ends_at - cut_s * 1000);
    ctx.db.run("UPDATE buildings SET upgrade_ends_at = ? WHERE city_id = ? AND type = ?", ends,
               city_id, building);
    // This row is what the two counts above read; it both uses up one of the allowed helps and
    // bars this helper from a second.
    ctx.db.run(
        "INSERT INTO construction_helps(city_id, building, level, helper_id) VALUES(?, ?, ?, ?)",
        city_id, building, level, ctx.player_id);
    // A help that finishes the work finishes it now.
    if (ends <= ctx.now) settle_city(ctx, city_id, ctx.now);
    // helps was read before the insert, so the present help is added here.
    return ok({{"id", std::to_string(request_id)},
               {"helpsReceived", helps + 1},
               {"upgradeEndsAt", ends}});
}

}  // namespace tw::server
