/*
 * Turns a device id into a player and a login token, and later a presented token back into its
 * player. A login looks up the device's hash, makes a player with a city if there is none, and
 * ends in login_reply, which stores the new token's hash. On later use player_for_token only
 * reads; its result goes to note_token_use, which writes the time of use once it is stale. The
 * last_seen_at and played columns then decide whom reclaim_idle_guests deletes.
 */
#include "server/game/auth.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>

#include "server/game/city.hpp"
#include "server/game/input.hpp"
#include "server/game/player.hpp"
#include "server/game/text.hpp"
#include "server/game/world.hpp"

namespace tw::server {
namespace {

// Each player keeps this many of its latest tokens; older ones stop working.
constexpr int64_t TOKENS_KEPT = 5;
constexpr size_t MIN_DEVICE_ID = 16;
constexpr size_t MAX_DEVICE_ID = 128;

// How often the last use of a token and a player is written: once a minute
// at most, and well within either idle time, so that a poll does not write
// on every request.
int64_t touch_interval(const GameConfig& c) {
    int64_t every = 60'000;
    // A limit of zero or less is switched off and does not shorten the interval. An idle limit of
    // five minutes gives 300,000 / 10 = 30,000 ms.
    if (c.token_idle_ms > 0) every = std::min(every, c.token_idle_ms / 10);
    if (c.reclaim_idle_ms > 0) every = std::min(every, c.reclaim_idle_ms / 10);
    return every;
}

std::string hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

}  // namespace

std::string new_token() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    return hex(bytes.data(), bytes.size());
}

std::string sha256_hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md.data(), &len, EVP_sha256(), nullptr);
    return hex(md.data(), len);
}

std::string device_hash_of(std::string_view device_id) {
    // The prefix keeps a device hash apart from the token hash of the same text. Stored hashes
    // depend on it: with another prefix guest_login would no longer find existing players and
    // would make new ones.
    return sha256_hex(std::string("device:") + std::string(device_id));
}

bool valid_device_id(std::string_view id) {
    if (id.size() < MIN_DEVICE_ID || id.size() > MAX_DEVICE_ID) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

TokenUse player_for_token(Ctx& ctx, std::string_view token) {
    TokenUse use;
    if (token.empty()) return use;
    use.hash = sha256_hex(token);
    Stmt s = ctx.db.query(
        "SELECT t.player_id, t.last_used_at, p.last_seen_at FROM tokens t "
        "JOIN players p ON p.id = t.player_id WHERE t.hash = ?",
        use.hash);
    if (!s.next()) return use;
    int64_t idle = ctx.config.token_idle_ms;
    // A token idle for exactly the limit is already refused. The result then still has player_id
    // 0, though its hash is filled in.
    if (idle > 0 && ctx.now - s.i64(1) >= idle) return use;
    int64_t since = ctx.now - touch_interval(ctx.config);
    use.player_id = s.i64(0);
    use.stale = s.i64(1) < since || s.i64(2) < since;
    return use;
}

void note_token_use(Ctx& ctx, const TokenUse& use) {
    if (!use.stale) return;
    int64_t since = ctx.now - touch_interval(ctx.config);
    // The age is tested again in each statement because stale is set when either time is old, so
    // the row that is still fresh stays unwritten.
    ctx.db.run("UPDATE tokens SET last_used_at = ? WHERE hash = ? AND last_used_at < ?", ctx.now,
               use.hash, since);
    ctx.db.run("UPDATE players SET last_seen_at = ? WHERE id = ? AND last_seen_at < ?", ctx.now,
               use.player_id, since);
}

void note_played(Ctx& ctx) {
    ctx.db.run("UPDATE players SET played = 1 WHERE id = ? AND played = 0", ctx.player_id);
}

int64_t reclaim_idle_guests(Ctx& ctx) {
    if (ctx.config.reclaim_idle_ms <= 0) return 0;
    // Everything of theirs goes with them (cities, buildings, tokens and
    // reports cascade); a march that was on its way to such a city finds
    // its target gone.
    return ctx.db.run("DELETE FROM players WHERE is_bot = 0 AND played = 0 AND last_seen_at <= ?",
                      ctx.now - ctx.config.reclaim_idle_ms);
}

Reply guest_login(Ctx& ctx, const Json& body, const AdmitNewPlayer& admit_new) {
    Input in(body);
    auto device = in.text("deviceId");
    auto name = in.text("name", false);
    if (in.failed()) return in.error();
    std::string_view dev = trim(*device);
    if (!valid_device_id(dev)) return fail(400, DEVICE_ID_REFUSAL);
    std::string chosen;
    if (name)
        if (std::string why = check_player_name(*name, chosen); !why.empty()) return fail(400, why);

    std::string device_hash = device_hash_of(dev);
    // A known device skips the admission check and the search for a tile, so limits on new players
    // never lock out a returning one.
    int64_t player = ctx.db.scalar("SELECT id FROM players WHERE device_hash = ?", 0, device_hash);
    if (player) {
        ctx.db.run("UPDATE players SET last_seen_at = ? WHERE id = ?", ctx.now, player);
    } else {
        if (admit_new)
            if (auto refusal = admit_new()) return *refusal;
        // Room left by guests who never played is given to the newcomer.
        reclaim_idle_guests(ctx);
        // The search comes after the reclaim so that it can use tiles just freed, and before
        // create_player so that a full world leaves no player without a city.
        auto tile = free_city_tile(ctx);
        if (!tile) return fail(503, "the world is full");
        player = create_player(ctx, chosen, device_hash);
        create_city(ctx, player, tile->x, tile->y, ctx.rules.starting_resources, {});
        refresh_power(ctx, player);
    }

    return login_reply(ctx, player);
}

Reply login_reply(Ctx& ctx, int64_t player) {
    std::string token = new_token();
    if (token.empty()) return fail(500, "no secure random source");
    ctx.db.run("INSERT INTO tokens(hash, player_id, created_at, last_used_at) VALUES(?, ?, ?, ?)",
               sha256_hex(token), player, ctx.now, ctx.now);
    // Runs after the insert so that the new token counts among those kept. rowid settles ties
    // between tokens made in the same millisecond; a sixth login drops the oldest.
    ctx.db.run(
        "DELETE FROM tokens WHERE player_id = ? AND hash NOT IN "
        "(SELECT hash FROM tokens WHERE player_id = ? ORDER BY created_at DESC, rowid DESC LIMIT "
        "?)",
        player, player, TOKENS_KEPT);
    return ok({{"token", token}, {"playerId", std::to_string(player)}});
}

}  // namespace tw::server
