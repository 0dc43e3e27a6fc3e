/*
 * Stores battle and other report documents as JSON text, one row per report, and serves them to
 * their owner. Adding a report also trims that player's oldest ones, so the table stays bounded
 * per player. The id and read flag live in columns and are merged into the document on the way
 * out.
 */
#include "server/game/reports.hpp"

namespace tw::server {
namespace {

// Anything but an object is replaced by an empty one, so a damaged body still yields a report with
// its id and flag. Fields of the same names in the body are overwritten.
Json with_identity(Json doc, int64_t id, bool read) {
    if (!doc.is_object()) doc = Json::object();
    doc["id"] = std::to_string(id);
    doc["read"] = read;
    return doc;
}

// Whose report it is: 0 for none, else the owner.
int64_t owner_of(Ctx& ctx, int64_t id) { return ctx.db.scalar("SELECT player_id FROM reports WHERE id = ?", 0, id); }

}  // namespace

int64_t add_report(Ctx& ctx, int64_t player_id, const Json& doc) {
    ctx.db.run("INSERT INTO reports(player_id, created_at, body) VALUES(?, ?, ?)", player_id,
               json::integer(doc, "createdAt", ctx.now), json::encode(doc));
    int64_t id = ctx.db.last_id();
    // Keeps the REPORTS_KEPT highest ids, going by insertion order and not by createdAt, which the
    // document may set itself.
    ctx.db.run(
        "DELETE FROM reports WHERE player_id = ? AND id NOT IN "
        "(SELECT id FROM reports WHERE player_id = ? ORDER BY id DESC LIMIT ?)",
        player_id, player_id, REPORTS_KEPT);
    return id;
}

Reply list_reports(Ctx& ctx) {
    Json rows = Json::array();
    Stmt s = ctx.db.query("SELECT id, is_read, body FROM reports WHERE player_id = ? ORDER BY id DESC LIMIT ?",
                          ctx.player_id, REPORTS_LISTED);
    while (s.next()) {
        Json doc = json::decode(s.text(2)).value_or(Json::object());
        // The list carries the summary; the rounds come with the report itself.
        if (doc.is_object()) doc.erase("rounds");
        rows.push_back(with_identity(std::move(doc), s.i64(0), s.i64(1) != 0));
    }
    return ok({{"reports", std::move(rows)}});
}

Reply get_report(Ctx& ctx, int64_t id) {
    int64_t owner = owner_of(ctx, id);
    // Owner 0 stands for a missing row, so this test must come before the comparison with the
    // caller.
    if (!owner) return fail(404, "unknown report");
    if (owner != ctx.player_id) return fail(403, "not your report");
    Stmt s = ctx.db.query("SELECT is_read, body FROM reports WHERE id = ?", id);
    s.next();
    return ok(with_identity(json::decode(s.text(1)).value_or(Json::object()), id, s.i64(0) != 0));
}

Reply mark_report_read(Ctx& ctx, int64_t id) {
    int64_t owner = owner_of(ctx, id);
    if (!owner) return fail(404, "unknown report");
    if (owner != ctx.player_id) return fail(403, "not your report");
    ctx.db.run("UPDATE reports SET is_read = 1 WHERE id = ?", id);
    return ok({{"id", std::to_string(id)}, {"read", true}});
}

}  // namespace tw::server
