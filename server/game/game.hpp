#pragma once
// The game behind the routes: one database, the rules and the clock. Every
// request runs as one transaction under the game's lock: first the world is
// brought up to the present (battles, returns), then the command itself, so
// that every decision is taken on settled, current values.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "server/app/clock.hpp"
#include "server/db/database.hpp"
#include "server/game/rules.hpp"

namespace tw::server {

// What a route answers: a status and a JSON body.
struct Reply {
    int status = 200;
    Json body = Json::object();
};

inline Reply ok(Json body = Json::object()) { return {200, std::move(body)}; }
Reply fail(int status, std::string_view reason);

struct GameConfig {
    int64_t week_seconds = 7 * 24 * 3600;
    uint64_t seed = 0;  // 0: a fresh random world
};

struct Ctx {
    Db& db;
    const Rules& rules;
    const GameConfig& config;
    std::mt19937_64& rng;
    int64_t now;
    int64_t player_id = 0;  // 0 until authenticated
};

class Game {
public:
    Game(std::unique_ptr<Rules> rules, GameConfig config, Clock& clock);

    // Opens or creates the database, migrates it and makes the world on first
    // start. "" on success.
    std::string open(const std::string& db_path);
    void close();

    using Handler = std::function<Reply(Ctx&)>;
    // Runs a handler in one write transaction; kept only when it succeeds.
    Reply run(const Handler& fn);
    // The same for a player's request: a token that is missing or unknown
    // gives 401 and runs nothing.
    Reply run_as(std::string_view token, const Handler& fn);

    const Rules& rules() const { return *rules_; }
    Clock& clock() { return clock_; }

private:
    Reply run_locked(std::string_view token, bool need_player, const Handler& fn);

    std::unique_ptr<Rules> rules_;
    GameConfig config_;
    Clock& clock_;
    std::mutex mu_;
    Db db_;
    std::mt19937_64 rng_;
    int64_t last_now_ = 0;
    int64_t clock_saved_ = 0;
};

}  // namespace tw::server
