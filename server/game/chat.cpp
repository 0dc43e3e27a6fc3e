// Alliance chat. Message times are strictly rising within an alliance, so
// that a client asking for everything after the newest time it holds never
// misses a message written in the same millisecond.

#include "server/game/alliance.hpp"
#include "server/game/input.hpp"
#include "server/game/text.hpp"

namespace tw::server {

Reply post_chat(Ctx& ctx, const Json& body) {
    Input in(body);
    auto text_in = in.text("text");
    if (in.failed()) return in.error();
    int64_t alliance = alliance_of_player(ctx, ctx.player_id);
    if (!alliance) return not_in_alliance();
    std::string text(trim(*text_in));
    // Counts characters, not bytes, so accented letters do not use up the limit faster. Text of
    // blanks alone is empty after the trim and is refused.
    size_t n = code_points(text);
    if (n < 1 || n > CHAT_MAX_CHARS) return fail(400, "text must be 1 to 200 characters");
    if (!is_plain_line(text)) return fail(400, PLAIN_LINE_REFUSAL);
    int64_t last = ctx.db.scalar("SELECT MAX(ts) FROM chat WHERE alliance_id = ?", 0, alliance);
    // If the newest message has time 5000 and the clock also says 5000, or has stepped back to
    // 4000, this one gets 5001.
    int64_t ts = std::max(ctx.now, last + 1);
    ctx.db.run("INSERT INTO chat(alliance_id, player_id, ts, text) VALUES(?, ?, ?, ?)", alliance,
               ctx.player_id, ts, text);
    int64_t id = ctx.db.last_id();
    // The new message has the highest time, so trimming after the insert cannot remove it.
    ctx.db.run(
        "DELETE FROM chat WHERE alliance_id = ? AND id NOT IN "
        "(SELECT id FROM chat WHERE alliance_id = ? ORDER BY ts DESC LIMIT ?)",
        alliance, alliance, CHAT_KEPT);
    return ok({{"id", std::to_string(id)}, {"ts", ts}});
}

Reply read_chat(Ctx& ctx, int64_t after) {
    int64_t alliance = alliance_of_player(ctx, ctx.player_id);
    if (!alliance) return not_in_alliance();
    Json out = Json::array();
    auto add = [&](Stmt& s) {
        while (s.next())
            out.push_back({{"id", std::to_string(s.i64(0))},
                           {"ts", s.i64(1)},
                           {"playerId", std::to_string(s.i64(2))},
                           {"playerName", s.text(3)},
                           {"text", s.text(4)}});
    };
    if (after <= 0) {
        // A first look shows the latest page, oldest first.
        Stmt s = ctx.db.query(
            "SELECT * FROM (SELECT c.id, c.ts, c.player_id, p.name, c.text FROM chat c JOIN "
            "players p ON "
            "p.id = c.player_id WHERE c.alliance_id = ? ORDER BY c.ts DESC LIMIT ?) AS page ORDER BY ts",
            alliance, CHAT_PAGE);
        add(s);
    } else {
        // Reads forward from the client's position, oldest first. A client 120 messages behind
        // gets 50, 50 and 20 by passing the last ts it received each time; taking the newest first
        // would skip the ones between.
        Stmt s = ctx.db.query(
            "SELECT c.id, c.ts, c.player_id, p.name, c.text FROM chat c JOIN players p ON p.id = "
            "c.player_id "
            "WHERE c.alliance_id = ? AND c.ts > ? ORDER BY c.ts LIMIT ?",
            alliance, after, CHAT_PAGE);
        add(s);
    }
    // A message's ts can be ahead of serverTime when post_chat had to raise it, so the next after
    // must come from the messages, not from serverTime.
    return ok({{"messages", std::move(out)}, {"serverTime", ctx.now}});
}

}  // namespace tw::server
