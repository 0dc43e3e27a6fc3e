#pragma once
// The player's choice to see a battle's outcome at once rather than watch its
// replay (for players who would rather not watch, or want less motion). It
// survives restarts in replay.json in the per-user data directory, read each
// time it is asked for: a missing or malformed file means the replay plays.

namespace tw::ReplaySetting {

inline constexpr const char* FILE = "replay.json";

bool skip_to_result();
// Stores {"skipToResult": on}; a file that cannot be written is not stored.
void set_skip_to_result(bool on);

}  // namespace tw::ReplaySetting
