#pragma once
// Guest logins. A login token is a long random value given to the client
// once; the server keeps only its SHA-256 hash. The device id is a secret of
// the same kind (whoever knows it can log in as that player), so it too is
// stored only as a hash.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/game/game.hpp"

namespace tw::server {

// 32 random bytes from the system's secure source, as 64 hex digits.
std::string new_token();
std::string sha256_hex(std::string_view data);

// The player holding this token, or 0.
int64_t player_for_token(Ctx& ctx, std::string_view token);

// POST /auth/guest {deviceId, name?}: finds or makes the device's player and
// hands out a fresh token.
Reply guest_login(Ctx& ctx, const Json& body);

}  // namespace tw::server
