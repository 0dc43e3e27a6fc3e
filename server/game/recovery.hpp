#pragma once
// Moving a guest's login to another device. A player asks for a recovery
// code on the device that holds the city and types it on the other one,
// which gets a login for the same player; the old device's logins end. A
// code is a secret like a login token: the server keeps only its SHA-256
// hash, it works once, for a day of real time (not game time: a person
// carries it from one device to another), and asking for a new one voids
// the last. Its 16 letters from an alphabet without look-alikes (no I, L,
// O) hold 72 bits, so guessing one at the rate the redemption limit allows
// is hopeless, while nothing about a player (no lockout, no per-player
// count) can be disturbed by wrong codes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/game/game.hpp"

namespace tw::server {

inline constexpr std::string_view RECOVERY_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr size_t RECOVERY_CODE_LETTERS = 16;
inline constexpr size_t RECOVERY_GROUP = 4;              // shown as ABCD-EFGH-JKMN-PQRS
inline constexpr int64_t RECOVERY_CODE_TTL_MS = DAY_MS;  // real time

// A fresh code from the system's secure source, in groups of four joined by
// '-'; "" when the source fails.
std::string new_recovery_code();
// The code as typed, made canonical: letters upper-cased, spaces and '-'
// dropped. "" unless that leaves 16 letters of the alphabet.
std::string canonical_recovery_code(std::string_view typed);

// POST /me/recovery-code: a new code for the logged-in player, replacing
// any earlier one: {code, expiresInSeconds}.
Reply issue_recovery_code(Ctx& ctx);

// Asked before a code is looked at; a reply refuses the attempt (the limits
// on redemption).
using AdmitRecovery = std::function<std::optional<Reply>()>;

// POST /auth/recover {code, deviceId}: spends the code and gives the device
// a login for the code's player, {token, playerId}, as a guest login would.
// The player's other logins end, and the device is the player's from now on
// (a guest login from it finds this player). A player the device had before
// keeps its city but is no longer reachable from it.
Reply redeem_recovery_code(Ctx& ctx, const Json& body, const AdmitRecovery& admit = {});

}  // namespace tw::server
