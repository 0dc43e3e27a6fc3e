#pragma once
// Guest logins. A login token is a long random value given to the client
// once; the server keeps only its SHA-256 hash. The device id is a secret of
// the same kind (whoever knows it can log in as that player), so it too is
// stored only as a hash. Tokens expire when left unused, and guests who never
// played give their city back to the world after a while.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/game/game.hpp"

namespace tw::server {

// 32 random bytes from the system's secure source, as 64 hex digits.
std::string new_token();
std::string sha256_hex(std::string_view data);

// 16 to 128 ASCII letters, digits, '-' or '_': room for the client's 32 hex
// digits, a UUID or a base64url value, and too long to be guessed.
bool valid_device_id(std::string_view id);
// What the players table keeps of a device id.
std::string device_hash_of(std::string_view device_id);
// The refusal of a device id that is not valid.
inline constexpr const char* DEVICE_ID_REFUSAL =
    "deviceId must be 16 to 128 letters, digits, '-' or '_'";

// Who holds a token, and whether its last use is old enough to be written
// again.
struct TokenUse {
    int64_t player_id = 0;  // 0: unknown, or unused for longer than the idle time
    bool stale = false;
    std::string hash;
};
TokenUse player_for_token(Ctx& ctx, std::string_view token);
// The token and its player were used now. Writes only when the last use is
// stale, so that most reads write nothing.
void note_token_use(Ctx& ctx, const TokenUse& use);
// The player sent a command: from now on never reclaimed as idle.
void note_played(Ctx& ctx);

// Asked before a login makes a new player; a reply refuses it (the limits on
// new players).
using AdmitNewPlayer = std::function<std::optional<Reply>()>;

// POST /auth/guest {deviceId, name?}: finds or makes the device's player and
// hands out a fresh token. A device that has a player always gets it back.
Reply guest_login(Ctx& ctx, const Json& body, const AdmitNewPlayer& admit_new = {});
// A fresh token for the player, kept with its latest ones: the answer of a
// login, {token, playerId}.
Reply login_reply(Ctx& ctx, int64_t player);

// Removes the guests who never sent a command and were not seen for the
// configured time, with their cities. Gives how many went.
int64_t reclaim_idle_guests(Ctx& ctx);

}  // namespace tw::server
