#include "server/game/recovery.hpp"

#include <openssl/rand.h>

#include <array>

#include "server/game/auth.hpp"
#include "server/game/input.hpp"
#include "server/game/text.hpp"

namespace tw::server {
namespace {

// One answer for a code that was never issued, is spent, voided by a newer
// one or expired: which of these it is would only help someone guessing.
constexpr const char* UNKNOWN_CODE = "unknown or expired recovery code";

std::string code_hash(const std::string& canonical) { return sha256_hex("recovery:" + canonical); }

}  // namespace

std::string new_recovery_code() {
    constexpr size_t N = RECOVERY_ALPHABET.size();
    // Bytes at or above the largest multiple of the alphabet's size are
    // drawn again, so that every letter is equally likely.
    constexpr unsigned LIMIT = 256 - 256 % N;
    std::string letters;
    std::array<unsigned char, 32> bytes{};
    while (letters.size() < RECOVERY_CODE_LETTERS) {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
        for (unsigned char b : bytes)
            if (b < LIMIT && letters.size() < RECOVERY_CODE_LETTERS)
                letters.push_back(RECOVERY_ALPHABET[b % N]);
    }
    std::string out;
    for (size_t i = 0; i < letters.size(); ++i) {
        if (i > 0 && i % RECOVERY_GROUP == 0) out.push_back('-');
        out.push_back(letters[i]);
    }
    return out;
}

std::string canonical_recovery_code(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (RECOVERY_ALPHABET.find(c) == std::string_view::npos) return {};
        out.push_back(c);
        if (out.size() > RECOVERY_CODE_LETTERS) return {};
    }
    return out.size() == RECOVERY_CODE_LETTERS ? out : std::string();
}

Reply issue_recovery_code(Ctx& ctx) {
    std::string code = new_recovery_code();
    if (code.empty()) return fail(500, "no secure random source");
    // Expired codes of anyone go here, so the table holds about one row per
    // player who is moving.
    ctx.db.run("DELETE FROM recovery_codes WHERE expires_at <= ?", ctx.real_now);
    ctx.db.run("DELETE FROM recovery_codes WHERE player_id = ?", ctx.player_id);
    ctx.db.run(
        "INSERT INTO recovery_codes(player_id, code_hash, created_at, expires_at) VALUES(?, ?, ?, "
        "?)",
        ctx.player_id, code_hash(canonical_recovery_code(code)), ctx.real_now,
        ctx.real_now + RECOVERY_CODE_TTL_MS);
    return ok({{"code", code}, {"expiresInSeconds", RECOVERY_CODE_TTL_MS / 1000}});
}

Reply redeem_recovery_code(Ctx& ctx, const Json& body, const AdmitRecovery& admit) {
    // Every attempt counts, however malformed, before anything is looked at.
    if (admit)
        if (auto refusal = admit()) return *refusal;
    Input in(body);
    auto code = in.text("code");
    auto device = in.text("deviceId");
    if (in.failed()) return in.error();
    std::string_view dev = trim(*device);
    if (!valid_device_id(dev)) return fail(400, DEVICE_ID_REFUSAL);
    std::string canonical = canonical_recovery_code(*code);
    if (canonical.empty()) return fail(400, "a recovery code is 16 letters");

    Stmt s = ctx.db.query("SELECT player_id, expires_at FROM recovery_codes WHERE code_hash = ?",
                          code_hash(canonical));
    if (!s.next() || s.i64(1) <= ctx.real_now) return fail(401, UNKNOWN_CODE);
    const int64_t player = s.i64(0);
    ctx.db.run("DELETE FROM recovery_codes WHERE player_id = ?", player);

    // The device leaves whichever player it had: that city stays in the
    // world (a guest who never played is reclaimed as usual), reachable no
    // more, and its logins and codes end with the link.
    const std::string device_hash = device_hash_of(dev);
    int64_t before = ctx.db.scalar("SELECT id FROM players WHERE device_hash = ?", 0, device_hash);
    if (before && before != player) {
        ctx.db.run("UPDATE players SET device_hash = NULL WHERE id = ?", before);
        ctx.db.run("DELETE FROM tokens WHERE player_id = ?", before);
        ctx.db.run("DELETE FROM recovery_codes WHERE player_id = ?", before);
    }
    ctx.db.run("UPDATE players SET device_hash = ?, last_seen_at = ? WHERE id = ?", device_hash,
               ctx.now, player);
    // The device the code came from is logged out: whoever holds it now is
    // not necessarily the one who moved.
    ctx.db.run("DELETE FROM tokens WHERE player_id = ?", player);
    return login_reply(ctx, player);
}

}  // namespace tw::server
