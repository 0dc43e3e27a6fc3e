/*
 * Answers the alliance requests: searching, founding, joining, leaving and showing one's own
 * alliance. Membership is stored on the player's row (alliance_id, alliance_role, joined_at), so
 * member counts and total power are computed from players when asked for. Each command checks
 * first and writes last, and a refusal returns before any write. No function here opens a
 * transaction, so the checks and the writes that follow hold together only inside the one the
 * caller runs them in.
 */
#include "server/game/alliance.hpp"

#include <algorithm>
#include <array>

#include "server/game/input.hpp"
#include "server/game/text.hpp"

namespace tw::server {
namespace {

// The refusal text in create_alliance spells these names out and its default is one of them, so
// they change together.
const std::array<const char*, 6> EMBLEMS{"shield", "crown", "tower", "swords", "star", "flag"};

// Columns are read by position, so the SELECT in search_alliances must keep this order. Ids go out
// as strings, counts and power as numbers.
Json summary_json(const Stmt& s, int64_t max_members) {
    // Columns: id, name, tag, banner_color, emblem, members, power.
    return {{"id", std::to_string(s.i64(0))}, {"name", s.text(1)},   {"tag", s.text(2)},
            {"bannerColor", s.text(3)},       {"emblem", s.text(4)}, {"memberCount", s.i64(5)},
            {"maxMembers", max_members},      {"power", s.i64(6)}};
}

int64_t member_count(Ctx& ctx, int64_t alliance) {
    return ctx.db.scalar("SELECT COUNT(*) FROM players WHERE alliance_id = ?", 0, alliance);
}

}  // namespace

// Gives 0 both for an unknown player and for one whose alliance_id is NULL, since scalar falls
// back to its default in either case. Generated ids start at 1, so callers can test the result as
// a yes or no.
int64_t alliance_of_player(Ctx& ctx, int64_t player_id) {
    return ctx.db.scalar("SELECT alliance_id FROM players WHERE id = ?", 0, player_id);
}

Reply not_in_alliance() { return fail(409, "you are not in an alliance"); }

Reply search_alliances(Ctx& ctx, std::string_view q_raw) {
    // The query is matched as plain text (instr), so characters such as % or
    // _ mean only themselves; case is ignored for ASCII letters.
    std::string q = ascii_lower(trim(q_raw));
    Json rows = Json::array();
    // The LEFT JOIN keeps an alliance without players in the list, with a count of 0, and COALESCE
    // turns its NULL sum into 0. Each `?` is a parameter of its own, so q is bound three times.
    Stmt s = ctx.db.query(
        "SELECT a.id, a.name, a.tag, a.banner_color, a.emblem, COUNT(p.id), COALESCE(SUM(p.power), "
        "0) AS total "
        "FROM alliances a LEFT JOIN players p ON p.alliance_id = a.id "
        "WHERE ? = '' OR instr(lower(a.name), ?) > 0 OR instr(lower(a.tag), ?) > 0 "
        "GROUP BY a.id ORDER BY total DESC, a.id LIMIT ?",
        q, q, q, ALLIANCES_LISTED);
    while (s.next()) rows.push_back(summary_json(s, ctx.rules.alliance_max_members));
    return ok({{"alliances", std::move(rows)}});
}

Reply create_alliance(Ctx& ctx, const Json& body) {
    Input in(body);
    auto name_in = in.text("name");
    auto tag_in = in.text("tag");
    auto color_in = in.text("bannerColor", false);
    auto emblem_in = in.text("emblem", false);
    // The name and tag are dereferenced below without a test of their own, so this return must
    // stay ahead of them.
    if (in.failed()) return in.error();

    std::string name(trim(*name_in));
    size_t n = code_points(name);
    if (n < 3 || n > 24) return fail(400, "name must be 3 to 24 characters");
    if (!is_plain_line(name)) return fail(400, PLAIN_LINE_REFUSAL);
    std::string tag(trim(*tag_in));
    if (tag.size() < 2 || tag.size() > 5 || !is_ascii_alnum(tag))
        return fail(400, "tag must be 2 to 5 letters or digits");
    tag = ascii_upper(tag);
    std::string color = color_in.value_or("c0392b");
    // The leading # is optional on input and always present in what is stored: \"#C0392B\" and
    // \"c0392b\" both end as \"#c0392b\".
    if (!color.empty() && color[0] == '#') color.erase(0, 1);
    if (color.size() != 6 || !is_hex(color)) return fail(400, "bannerColor must be six hex digits");
    color = "#" + ascii_lower(color);
    std::string emblem = emblem_in.value_or("shield");
    if (std::find(EMBLEMS.begin(), EMBLEMS.end(), emblem) == EMBLEMS.end())
        return fail(400, "emblem must be shield, crown, tower, swords, star or flag");

    if (alliance_of_player(ctx, ctx.player_id)) return fail(409, "you are already in an alliance");
    std::string key = ascii_lower(name);
    // name_key and tag are UNIQUE in the schema as well; asking first turns a clash into a 409
    // instead of a storage error. Names that differ only in ASCII case share a key.
    if (ctx.db.scalar("SELECT 1 FROM alliances WHERE name_key = ?", 0, key))
        return fail(409, "that name is taken");
    if (ctx.db.scalar("SELECT 1 FROM alliances WHERE tag = ?", 0, tag))
        return fail(409, "that tag is taken");

    ctx.db.run(
        "INSERT INTO alliances(name, name_key, tag, banner_color, emblem, created_at) VALUES(?, ?, "
        "?, ?, ?, ?)",
        name, key, tag, color, emblem, ctx.now);
    int64_t id = ctx.db.last_id();
    ctx.db.run(
        "UPDATE players SET alliance_id = ?, alliance_role = 'leader', joined_at = ? WHERE id = ?",
        id, ctx.now, ctx.player_id);
    return ok({{"id", std::to_string(id)},
               {"name", name},
               {"tag", tag},
               {"bannerColor", color},
               {"emblem", emblem}});
}

Reply join_alliance(Ctx& ctx, int64_t id) {
    if (!ctx.db.scalar("SELECT 1 FROM alliances WHERE id = ?", 0, id))
        return fail(404, "unknown alliance");
    int64_t mine = alliance_of_player(ctx, ctx.player_id);
    if (mine == id) return fail(409, "you are already in this alliance");
    if (mine) return fail(409, "leave your alliance first");
    // The count is taken before the player is added, so with a limit of 20 the last place goes at
    // a count of 19 and a count of 20 refuses.
    if (member_count(ctx, id) >= ctx.rules.alliance_max_members)
        return fail(409, "this alliance is full");
    ctx.db.run(
        "UPDATE players SET alliance_id = ?, alliance_role = 'member', joined_at = ? WHERE id = ?",
        id, ctx.now, ctx.player_id);
    return ok({{"id", std::to_string(id)}});
}

Reply leave_alliance(Ctx& ctx) {
    int64_t id = alliance_of_player(ctx, ctx.player_id);
    if (!id) return not_in_alliance();
    // The role has to be read now, because the UPDATE below clears it.
    bool leader = ctx.db.scalar("SELECT alliance_role = 'leader' FROM players WHERE id = ?", 0,
                                ctx.player_id) != 0;
    ctx.db.run("DELETE FROM help_requests WHERE player_id = ?", ctx.player_id);
    ctx.db.run(
        "UPDATE players SET alliance_id = NULL, alliance_role = NULL, joined_at = NULL WHERE id = "
        "?",
        ctx.player_id);
    // The player has already been detached, so 0 means nobody else is left. Through the foreign
    // keys the delete also removes the alliance's event scores and clears it as holder of the
    // citadel.
    if (member_count(ctx, id) == 0) {
        // The last one out dissolves the alliance, with its chat and requests.
        ctx.db.run("DELETE FROM alliances WHERE id = ?", id);
        return ok({{"dissolved", true}});
    }
    // At least one member remains here, so an heir is found, and the leaver cannot be chosen. If
    // power and joining time are both equal, the lowest id wins.
    if (leader) {
        // The strongest member takes over; the longest-serving one on a tie.
        int64_t heir = ctx.db.scalar(
            "SELECT id FROM players WHERE alliance_id = ? ORDER BY power DESC, joined_at, id LIMIT "
            "1",
            0, id);
        ctx.db.run("UPDATE players SET alliance_role = 'leader' WHERE id = ?", heir);
    }
    return ok({{"dissolved", false}});
}

Reply alliance_document(Ctx& ctx) {
    int64_t id = alliance_of_player(ctx, ctx.player_id);
    if (!id) return not_in_alliance();
    Stmt a = ctx.db.query(
        "SELECT name, tag, banner_color, emblem, created_at FROM alliances WHERE id = ?", id);
    if (!a.next()) return not_in_alliance();
    Json members = Json::array();
    int64_t total = 0;
    Stmt m = ctx.db.query(
        "SELECT id, name, alliance_role, power, joined_at FROM players WHERE alliance_id = ? "
        "ORDER BY power DESC, joined_at, id",
        id);
    while (m.next()) {
        total += m.i64(3);
        members.push_back({{"id", std::to_string(m.i64(0))},
                           {"playerId", std::to_string(m.i64(0))},
                           {"name", m.text(1)},
                           {"role", m.text(2)},
                           {"power", m.i64(3)},
                           {"joinedAt", m.i64(4)}});
    }
    // Braced initialisers are evaluated from left to right, so memberCount must stay above
    // members, whose entry moves the array away.
    return ok({{"id", std::to_string(id)},
               {"name", a.text(0)},
               {"tag", a.text(1)},
               {"bannerColor", a.text(2)},
               {"emblem", a.text(3)},
               {"createdAt", a.i64(4)},
               {"power", total},
               {"memberCount", members.size()},
               {"maxMembers", ctx.rules.alliance_max_members},
               {"members", std::move(members)},
               {"helpRequests", help_requests_json(ctx, id)},
               {"serverTime", ctx.now}});
}

}  // namespace tw::server
