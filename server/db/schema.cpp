/*
 * Creates the game's tables and carries an existing database forward by numbered steps, on SQLite
 * and PostgreSQL alike. migrate is the way in: it opens one write transaction, reads the stored
 * version, runs the steps above it in ascending order, records the version reached and commits. On
 * PostgreSQL it hands over to migrate_postgres, which works the same way with its own scripts and
 * keeps the number in a table. A refusal or a storage error comes back as text, and leaving before
 * the commit rolls everything back. The meta functions use a table these scripts create, so they
 * need a migrated database.
 */
#include "server/db/schema.hpp"

#include <algorithm>
#include <string>

namespace tw::server {
namespace {

// Version 1: the whole game. Later versions append their own step below and
// never change an earlier one.
const char* const SCHEMA_V1 = R"SQL(
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
CREATE TABLE alliances (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  tag TEXT NOT NULL UNIQUE,
  banner_color TEXT NOT NULL,
  emblem TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  device_hash TEXT UNIQUE,
  name TEXT NOT NULL,
  is_bot INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  shield_until INTEGER NOT NULL DEFAULT 0,
  tutorial_step INTEGER NOT NULL DEFAULT 0,
  alliance_id INTEGER REFERENCES alliances(id) ON DELETE SET NULL,
  alliance_role TEXT,
  joined_at INTEGER,
  power INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX players_power ON players(is_bot, power DESC, id);
CREATE INDEX players_alliance ON players(alliance_id);
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE INDEX tokens_player ON tokens(player_id, created_at);
CREATE TABLE cities (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL UNIQUE REFERENCES players(id) ON DELETE CASCADE,
  x INTEGER NOT NULL,
  y INTEGER NOT NULL,
  wood REAL NOT NULL,
  stone REAL NOT NULL,
  gold REAL NOT NULL,
  resources_at INTEGER NOT NULL,
  spearmen INTEGER NOT NULL DEFAULT 0,
  cavalry INTEGER NOT NULL DEFAULT 0,
  archers INTEGER NOT NULL DEFAULT 0,
  garrison INTEGER NOT NULL DEFAULT 0,
  garrison_at INTEGER,
  UNIQUE (x, y)
);
CREATE TABLE buildings (
  city_id INTEGER NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  level INTEGER NOT NULL,
  upgrade_ends_at INTEGER,
  upgrade_seconds INTEGER,
  PRIMARY KEY (city_id, type)
);
CREATE INDEX buildings_upgrading ON buildings(city_id, upgrade_ends_at);
CREATE TABLE training (
  id INTEGER PRIMARY KEY,
  city_id INTEGER NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  troop TEXT NOT NULL,
  count INTEGER NOT NULL,
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL
);
CREATE INDEX training_city ON training(city_id, ends_at);
CREATE TABLE camps (
  id INTEGER PRIMARY KEY,
  x INTEGER NOT NULL,
  y INTEGER NOT NULL,
  level INTEGER NOT NULL,
  spearmen INTEGER NOT NULL,
  cavalry INTEGER NOT NULL,
  archers INTEGER NOT NULL,
  respawn_at INTEGER,
  UNIQUE (x, y)
);
CREATE TABLE citadel (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  x INTEGER NOT NULL,
  y INTEGER NOT NULL,
  spearmen INTEGER NOT NULL,
  cavalry INTEGER NOT NULL,
  archers INTEGER NOT NULL,
  respawn_at INTEGER,
  holder_alliance_id INTEGER REFERENCES alliances(id) ON DELETE SET NULL
);
CREATE TABLE marches (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  target_type TEXT NOT NULL,
  target_id INTEGER NOT NULL,
  target_x INTEGER NOT NULL,
  target_y INTEGER NOT NULL,
  target_name TEXT NOT NULL,
  spearmen INTEGER NOT NULL,
  cavalry INTEGER NOT NULL,
  archers INTEGER NOT NULL,
  departs_at INTEGER NOT NULL,
  arrives_at INTEGER NOT NULL,
  returns_at INTEGER NOT NULL,
  fought INTEGER NOT NULL DEFAULT 0,
  loot_wood REAL NOT NULL DEFAULT 0,
  loot_stone REAL NOT NULL DEFAULT 0,
  loot_gold REAL NOT NULL DEFAULT 0
);
CREATE INDEX marches_player ON marches(player_id);
CREATE INDEX marches_arrival ON marches(fought, arrives_at);
CREATE INDEX marches_return ON marches(fought, returns_at);
CREATE TABLE reports (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0,
  body TEXT NOT NULL
);
CREATE INDEX reports_player ON reports(player_id, id DESC);
CREATE TABLE help_requests (
  id INTEGER PRIMARY KEY,
  alliance_id INTEGER NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  city_id INTEGER NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  building TEXT NOT NULL,
  level INTEGER NOT NULL,
  helps_received INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE (city_id, building, level)
);
CREATE INDEX help_alliance ON help_requests(alliance_id, id);
CREATE TABLE helps (
  request_id INTEGER NOT NULL REFERENCES help_requests(id) ON DELETE CASCADE,
  helper_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  PRIMARY KEY (request_id, helper_id)
);
CREATE TABLE chat (
  id INTEGER PRIMARY KEY,
  alliance_id INTEGER NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  ts INTEGER NOT NULL,
  text TEXT NOT NULL
);
CREATE INDEX chat_alliance ON chat(alliance_id, ts);
CREATE TABLE event_scores (
  event_id INTEGER NOT NULL,
  alliance_id INTEGER NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  score INTEGER NOT NULL,
  PRIMARY KEY (event_id, alliance_id)
);
CREATE INDEX event_scores_rank ON event_scores(event_id, score DESC);
)SQL";

// Version 2: what guards the world against abuse.
// - Players know when they were last seen and whether they ever sent a
//   command, so that guests who never played can be reclaimed; those of an
//   older file are all taken to have played.
// - Tokens know when they were last used, so that an idle one expires; those
//   of an older file count as used when the file was last served.
// - Help is counted per construction and helper, no longer per request, so
//   that asking again (after leaving and rejoining an alliance) starts no new
//   count; and request ids are never handed out twice (AUTOINCREMENT), so a
//   client never mistakes a new request for one it already helped.
const char* const SCHEMA_V2 = R"SQL(
ALTER TABLE players ADD COLUMN last_seen_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN played INTEGER NOT NULL DEFAULT 0;
UPDATE players SET played = 1,
  last_seen_at = COALESCE((SELECT value FROM meta WHERE key = 'clock_ms'), created_at);
CREATE INDEX players_idle_guests ON players(last_seen_at) WHERE is_bot = 0 AND played = 0;
ALTER TABLE tokens ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;
UPDATE tokens SET last_used_at = COALESCE((SELECT value FROM meta WHERE key = 'clock_ms'), created_at);

CREATE TABLE construction_helps (
  city_id INTEGER NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  building TEXT NOT NULL,
  level INTEGER NOT NULL,
  helper_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  PRIMARY KEY (city_id, building, level, helper_id)
);
INSERT OR IGNORE INTO construction_helps(city_id, building, level, helper_id)
  SELECT r.city_id, r.building, r.level, h.helper_id FROM helps h JOIN help_requests r ON r.id = h.request_id;
CREATE TABLE help_requests_v2 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  alliance_id INTEGER NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  city_id INTEGER NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  building TEXT NOT NULL,
  level INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (city_id, building, level)
);
INSERT INTO help_requests_v2(id, alliance_id, player_id, city_id, building, level, created_at)
  SELECT id, alliance_id, player_id, city_id, building, level, created_at FROM help_requests;
DROP TABLE helps;
DROP TABLE help_requests;
ALTER TABLE help_requests_v2 RENAME TO help_requests;
CREATE INDEX help_alliance ON help_requests(alliance_id, id);
)SQL";

// Version 3: recovery codes, which move a guest's login to another device.
// One live code per player, kept only as a hash; times are real Unix
// milliseconds (not game time).
const char* const SCHEMA_V3 = R"SQL(
CREATE TABLE recovery_codes (
  player_id INTEGER PRIMARY KEY REFERENCES players(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX recovery_codes_expiry ON recovery_codes(expires_at);
)SQL";

// PostgreSQL starts at version 2: the same tables as a SQLite file of that
// version, in PostgreSQL's types (64-bit integers, sequences for ids). Later
// versions add a step for each engine.
const char* const PG_SCHEMA_V2 = R"SQL(
CREATE FUNCTION instr(haystack text, needle text) RETURNS integer
  AS $$ SELECT strpos(haystack, needle) $$ LANGUAGE SQL IMMUTABLE;
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value BIGINT NOT NULL
);
CREATE TABLE alliances (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  tag TEXT NOT NULL UNIQUE,
  banner_color TEXT NOT NULL,
  emblem TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE players (
  id BIGSERIAL PRIMARY KEY,
  device_hash TEXT UNIQUE,
  name TEXT NOT NULL,
  is_bot BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  shield_until BIGINT NOT NULL DEFAULT 0,
  tutorial_step BIGINT NOT NULL DEFAULT 0,
  alliance_id BIGINT REFERENCES alliances(id) ON DELETE SET NULL,
  alliance_role TEXT,
  joined_at BIGINT,
  power BIGINT NOT NULL DEFAULT 0,
  last_seen_at BIGINT NOT NULL DEFAULT 0,
  played BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX players_power ON players(is_bot, power DESC, id);
CREATE INDEX players_alliance ON players(alliance_id);
CREATE INDEX players_idle_guests ON players(last_seen_at) WHERE is_bot = 0 AND played = 0;
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  created_at BIGINT NOT NULL,
  last_used_at BIGINT NOT NULL DEFAULT 0,
  rowid BIGSERIAL
);
CREATE INDEX tokens_player ON tokens(player_id, created_at);
CREATE TABLE cities (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL UNIQUE REFERENCES players(id) ON DELETE CASCADE,
  x BIGINT NOT NULL,
  y BIGINT NOT NULL,
  wood DOUBLE PRECISION NOT NULL,
  stone DOUBLE PRECISION NOT NULL,
  gold DOUBLE PRECISION NOT NULL,
  resources_at BIGINT NOT NULL,
  spearmen BIGINT NOT NULL DEFAULT 0,
  cavalry BIGINT NOT NULL DEFAULT 0,
  archers BIGINT NOT NULL DEFAULT 0,
  garrison BIGINT NOT NULL DEFAULT 0,
  garrison_at BIGINT,
  UNIQUE (x, y)
);
CREATE TABLE buildings (
  city_id BIGINT NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  level BIGINT NOT NULL,
  upgrade_ends_at BIGINT,
  upgrade_seconds BIGINT,
  PRIMARY KEY (city_id, type)
);
CREATE INDEX buildings_upgrading ON buildings(city_id, upgrade_ends_at);
CREATE TABLE training (
  id BIGSERIAL PRIMARY KEY,
  city_id BIGINT NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  troop TEXT NOT NULL,
  count BIGINT NOT NULL,
  starts_at BIGINT NOT NULL,
  ends_at BIGINT NOT NULL
);
CREATE INDEX training_city ON training(city_id, ends_at);
CREATE TABLE camps (
  id BIGSERIAL PRIMARY KEY,
  x BIGINT NOT NULL,
  y BIGINT NOT NULL,
  level BIGINT NOT NULL,
  spearmen BIGINT NOT NULL,
  cavalry BIGINT NOT NULL,
  archers BIGINT NOT NULL,
  respawn_at BIGINT,
  UNIQUE (x, y)
);
CREATE TABLE citadel (
  id BIGINT PRIMARY KEY CHECK (id = 1),
  x BIGINT NOT NULL,
  y BIGINT NOT NULL,
  spearmen BIGINT NOT NULL,
  cavalry BIGINT NOT NULL,
  archers BIGINT NOT NULL,
  respawn_at BIGINT,
  holder_alliance_id BIGINT REFERENCES alliances(id) ON DELETE SET NULL
);
CREATE TABLE marches (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  target_type TEXT NOT NULL,
  target_id BIGINT NOT NULL,
  target_x BIGINT NOT NULL,
  target_y BIGINT NOT NULL,
  target_name TEXT NOT NULL,
  spearmen BIGINT NOT NULL,
  cavalry BIGINT NOT NULL,
  archers BIGINT NOT NULL,
  departs_at BIGINT NOT NULL,
  arrives_at BIGINT NOT NULL,
  returns_at BIGINT NOT NULL,
  fought BIGINT NOT NULL DEFAULT 0,
  loot_wood DOUBLE PRECISION NOT NULL DEFAULT 0,
  loot_stone DOUBLE PRECISION NOT NULL DEFAULT 0,
  loot_gold DOUBLE PRECISION NOT NULL DEFAULT 0
);
CREATE INDEX marches_player ON marches(player_id);
CREATE INDEX marches_arrival ON marches(fought, arrives_at);
CREATE INDEX marches_return ON marches(fought, returns_at);
CREATE TABLE reports (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  created_at BIGINT NOT NULL,
  is_read BIGINT NOT NULL DEFAULT 0,
  body TEXT NOT NULL
);
CREATE INDEX reports_player ON reports(player_id, id DESC);
CREATE TABLE construction_helps (
  city_id BIGINT NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  building TEXT NOT NULL,
  level BIGINT NOT NULL,
  helper_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  PRIMARY KEY (city_id, building, level, helper_id)
);
CREATE TABLE help_requests (
  id BIGSERIAL PRIMARY KEY,
  alliance_id BIGINT NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  city_id BIGINT NOT NULL REFERENCES cities(id) ON DELETE CASCADE,
  building TEXT NOT NULL,
  level BIGINT NOT NULL,
  created_at BIGINT NOT NULL,
  UNIQUE (city_id, building, level)
);
CREATE INDEX help_alliance ON help_requests(alliance_id, id);
CREATE TABLE chat (
  id BIGSERIAL PRIMARY KEY,
  alliance_id BIGINT NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  ts BIGINT NOT NULL,
  text TEXT NOT NULL
);
CREATE INDEX chat_alliance ON chat(alliance_id, ts);
CREATE TABLE event_scores (
  event_id BIGINT NOT NULL,
  alliance_id BIGINT NOT NULL REFERENCES alliances(id) ON DELETE CASCADE,
  score BIGINT NOT NULL,
  PRIMARY KEY (event_id, alliance_id)
);
CREATE INDEX event_scores_rank ON event_scores(event_id, score DESC);
)SQL";

// Version 3 on PostgreSQL, as in SQLite.
const char* const PG_SCHEMA_V3 = R"SQL(
CREATE TABLE recovery_codes (
  player_id BIGINT PRIMARY KEY REFERENCES players(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX recovery_codes_expiry ON recovery_codes(expires_at);
)SQL";

int user_version(Db& db) { return static_cast<int>(db.scalar("PRAGMA user_version", 0)); }

// PostgreSQL keeps its version in a table; the first server to start
// creates it, under the writers' lock, so that two starting at once do not
// both migrate.
std::string migrate_postgres(Db& db) {
    // There is no target here: a PostgreSQL database goes up to SCHEMA_VERSION whatever target
    // migrate was given. The Transaction lives inside the try block, so on a DbError it is
    // destroyed, and rolled back, before the handler runs. PostgreSQL undoes CREATE TABLE on
    // rollback too, so no half-built schema stays behind.
    try {
        Transaction tx(db);
        // This has to come before the SELECT below, which would fail on a database without the
        // table. IF NOT EXISTS makes it do nothing on later starts.
        db.exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        // MAX over an empty table still returns one row, holding NULL, and scalar treats that NULL
        // like a missing row. So a database whose table was just created counts as version 0,
        // while one that holds the row 2 gives 2.
        int version = static_cast<int>(db.scalar("SELECT MAX(version) FROM schema_version", 0));
        // A higher number means tables this program does not know, so no step may run on them. The
        // return skips the commit and the destructor of tx rolls back. A stored 4 against a
        // SCHEMA_VERSION of 3, for instance, is refused.
        if (version > SCHEMA_VERSION)
            return "database was written by a newer server (schema " + std::to_string(version) +
                   ")";
        // The test is below 2, not below 1, because this script builds the version 2 tables in one
        // go. It also defines instr, which PostgreSQL lacks and the alliance search calls, and
        // gives tokens an explicit rowid column, which SQLite tables of this kind have by
        // themselves. An empty database at 0 runs this script and then the next one; a database at
        // 2 runs only the next.
        if (version < 2) db.exec(PG_SCHEMA_V2);
        if (version < 3) db.exec(PG_SCHEMA_V3);
        // Skipped when the database is current, so an ordinary restart leaves the row alone.
        // Otherwise the delete before the insert leaves exactly one row, whether the table was
        // empty or held an older number. The version is committed together with the tables, so
        // neither is stored without the other.
        if (version != SCHEMA_VERSION) {
            db.run("DELETE FROM schema_version");
            db.run("INSERT INTO schema_version(version) VALUES(?)", SCHEMA_VERSION);
        }
        tx.commit();
    } catch (const DbError& e) {
        // DbRetry derives from DbError, so a deadlock or serialisation failure is also reported as
        // text here, and this function does not run the steps again. WriteNeeded is no DbError and
        // would pass through to the caller.
        return e.what();
    }
    return {};
}

}  // namespace

// Brings the database up to target and never lowers it: a step runs only if the stored version is
// below it and target reaches it. With a file at version 1, target 2 runs only the second script,
// and a later call with the default target runs only the third. A new step needs its script, a
// line in the ladder below, its counterpart in migrate_postgres and a higher SCHEMA_VERSION, all
// in the same change.
std::string migrate(Db& db, int target) {
    if (db.postgres()) return migrate_postgres(db);
    try {
        // The version is read only once the write lock is held. Were it read before, two processes
        // opening the same file could both see an old version, and the second would repeat steps
        // the first had already applied and fail on tables that exist.
        Transaction tx(db);
        int version = user_version(db);
        // Compared with SCHEMA_VERSION and not with target, so a file at 3 opened with target 1 is
        // accepted and left as it is.
        if (version > SCHEMA_VERSION)
            return "database was written by a newer server (schema " + std::to_string(version) +
                   ")";
        if (version < 1 && target >= 1) db.exec(SCHEMA_V1);
        // The script copies before it drops: past helps are joined with help_requests to fill
        // construction_helps, and the requests move with their ids into a new table that then
        // takes the old name. helps goes before help_requests because its rows reference that
        // table. The index on help_requests is created again at the end, since dropping a table
        // drops its indexes.
        if (version < 2 && target >= 2) db.exec(SCHEMA_V2);
        if (version < 3 && target >= 3) db.exec(SCHEMA_V3);
        // target is capped at the newest known step, and the result never falls below what the
        // file already had. From 0 with target 2 it is max(0, min(2, 3)) = 2; from 3 with target 1
        // it stays 3; from 2 with target 9 it is 3.
        int reached = std::max(version, std::min(target, SCHEMA_VERSION));
        if (version != reached) {
            // PRAGMA takes no bound parameters; the value is our own number.
            db.exec(("PRAGMA user_version = " + std::to_string(reached)).c_str());
        }
        tx.commit();
    } catch (const DbError& e) {
        return e.what();
    }
    return {};
}

// An absent key gives nullopt, which keeps it apart from a stored 0. The key is the table's
// primary key, so at most one row matches and one call of next is enough; value is declared NOT
// NULL, so it is read without a NULL test.
std::optional<int64_t> meta_int(Db& db, const char* key) {
    Stmt s = db.query("SELECT value FROM meta WHERE key = ?", key);
    if (!s.next()) return std::nullopt;
    return s.i64(0);
}

// One statement inserts a new key or replaces the value of an existing one, with no read first.
// The conflict clause rests on key being the primary key, and excluded names the row that was
// about to be inserted. With 5 stored, setting 9 leaves a single row holding 9.
void set_meta_int(Db& db, const char* key, int64_t value) {
    db.run(
        "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value",
        key, value);
}

}  // namespace tw::server
