#include "server/game/auth.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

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
constexpr size_t MAX_DEVICE_ID = 128;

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

int64_t player_for_token(Ctx& ctx, std::string_view token) {
    if (token.empty()) return 0;
    return ctx.db.scalar("SELECT player_id FROM tokens WHERE hash = ?", 0, sha256_hex(token));
}

Reply guest_login(Ctx& ctx, const Json& body) {
    Input in(body);
    auto device = in.text("deviceId");
    auto name = in.text("name", false);
    if (in.failed()) return in.error();
    std::string_view dev = trim(*device);
    if (dev.empty() || dev.size() > MAX_DEVICE_ID) return fail(400, "deviceId must be 1 to 128 characters");
    std::string chosen;
    if (name) {
        auto checked = valid_player_name(*name);
        if (!checked) return fail(400, "name must be 1 to 24 characters");
        chosen = *checked;
    }

    std::string device_hash = sha256_hex(std::string("device:") + std::string(dev));
    int64_t player = ctx.db.scalar("SELECT id FROM players WHERE device_hash = ?", 0, device_hash);
    if (!player) {
        auto tile = free_city_tile(ctx);
        if (!tile) return fail(503, "the world is full");
        player = create_player(ctx, chosen, device_hash);
        create_city(ctx, player, tile->x, tile->y, ctx.rules.starting_resources, {});
        refresh_power(ctx, player);
    }

    std::string token = new_token();
    if (token.empty()) return fail(500, "no secure random source");
    ctx.db.run("INSERT INTO tokens(hash, player_id, created_at) VALUES(?, ?, ?)", sha256_hex(token), player,
               ctx.now);
    ctx.db.run(
        "DELETE FROM tokens WHERE player_id = ? AND hash NOT IN "
        "(SELECT hash FROM tokens WHERE player_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?)",
        player, player, TOKENS_KEPT);
    return ok({{"token", token}, {"playerId", std::to_string(player)}});
}

}  // namespace tw::server
