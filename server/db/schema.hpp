#pragma once
// The tables of the game and the steps that bring an older file up to date.

#include "server/db/database.hpp"

namespace tw::server {

inline constexpr int SCHEMA_VERSION = 3;

// Creates the schema in a new file or migrates an older one, in one
// transaction. Gives "" on success, else the reason (a file from a newer
// server, for instance).
// `target` stops at an older version (tests of the migration start there).
std::string migrate(Db& db, int target = SCHEMA_VERSION);

// Small key-value facts of the world (season start, world seed, clock).
std::optional<int64_t> meta_int(Db& db, const char* key);
void set_meta_int(Db& db, const char* key, int64_t value);

}  // namespace tw::server
