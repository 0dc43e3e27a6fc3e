#pragma once
// The player: identity, name, shield, tutorial, dynasty, and the whole state
// document the client polls.

#include <optional>
#include <string>

#include "server/game/game.hpp"

namespace tw::server {

inline constexpr size_t MAX_NAME = 24;

// Puts the name, trimmed, into `out` when it is 1 to 24 characters of one
// plain line; otherwise gives the reason it is refused ("" when accepted).
std::string check_player_name(std::string_view name, std::string& out);

// A new player with a fresh shield. An empty name gives a default one.
int64_t create_player(Ctx& ctx, const std::string& name, const std::string& device_hash);

// The dynasty follows the town hall: its level and the title that goes with it.
Json dynasty_json(int64_t town_hall_level);

// GET /me/state
Reply state_document(Ctx& ctx);
// POST /me/name {name}
Reply set_name(Ctx& ctx, const Json& body);
// POST /tutorial {step}
Reply set_tutorial(Ctx& ctx, const Json& body);
// GET /shop
Reply shop_document(Ctx& ctx);

}  // namespace tw::server
