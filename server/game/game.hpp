#pragma once
// The game behind the routes: one database, the rules and the clock. A
// command runs as one write transaction under the game's lock: first the
// world is brought up to the present (battles, returns), then the command
// itself, so that every decision is taken on settled, current values. A read
// runs the same code on a connection of its own, in a snapshot and without
// the lock, as long as nothing is due that would have to be written; when
// something is (a construction that finished, a march that arrived, a token
// whose last use is to be recorded), it runs again as a command does.

#include <cstdint>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/json.hpp"
#include "server/app/clock.hpp"
#include "server/db/database.hpp"
#include "server/game/rules.hpp"

namespace tw::server {

// What a route answers: a status, a JSON body and any headers of its own
// (Retry-After on a refusal to go faster).
struct Reply {
    int status = 200;
    Json body = Json::object();
    std::vector<std::pair<std::string, std::string>> headers;
};

inline Reply ok(Json body = Json::object()) { return {200, std::move(body), {}}; }
Reply fail(int status, std::string_view reason);

inline constexpr int64_t DAY_MS = 24 * 3600 * 1000;

struct GameConfig {
    int64_t week_seconds = 7 * 24 * 3600;
    uint64_t seed = 0;  // 0: a fresh random world
    // A login token unused this long (game time) stops working; 0: never.
    int64_t token_idle_ms = 30 * DAY_MS;
    // A guest who never sent a command and was not seen this long (game
    // time) gives the city back to the world; 0: never.
    int64_t reclaim_idle_ms = 7 * DAY_MS;
};

struct Ctx {
    Db& db;
    const Rules& rules;
    const GameConfig& config;
    std::mt19937_64& rng;
    int64_t now;
    int64_t player_id = 0;  // 0 until authenticated
    int64_t real_now = 0;   // the clock's real time (Clock::real_ms)
};

class Game {
  public:
    Game(std::unique_ptr<Rules> rules, GameConfig config, Clock& clock);
    ~Game();

    // Opens or creates the database, migrates it and makes the world on first
    // start. "" on success.
    std::string open(const std::string& db_path);
    void close();

    using Handler = std::function<Reply(Ctx&)>;
    // Runs a handler in one write transaction; kept only when it succeeds.
    Reply run(const Handler& fn);

    // What a player's request asks of the game besides its handler.
    struct PlayerRequest {
        // A command (not a read): once one succeeds, the player counts as one
        // who plays and is never reclaimed.
        bool command = false;
        // The answer shows only the player's own city and marches (the state
        // poll): work due elsewhere in the world is left to the world's
        // timer or the next command instead of being settled first.
        bool own_view = false;
        // Asked once the player is known, before anything runs; a reply
        // refuses the request (the rate limit of the player).
        std::function<std::optional<Reply>(int64_t player_id)> admit;
    };
    // The same for a player's request: a token that is missing, unknown or
    // expired gives 401 and runs nothing. Using a token keeps it, and its
    // player, from going idle. A read (not a command) runs in a snapshot
    // beside other requests unless it finds something to write.
    Reply run_as(std::string_view token, const PlayerRequest& how, const Handler& fn);

    // Settles the world's due work (battles, returns, respawns) this often
    // in the background, so that it happens on time when no command comes
    // by and polls rarely find any. Stopped by close().
    void start_world_timer(std::chrono::milliseconds every);

    const Rules& rules() const { return *rules_; }
    Clock& clock() { return clock_; }

  private:
    // The request in a snapshot on a reading connection; nothing when it
    // would have to write. `admitted`: the player's admission was asked.
    std::optional<Reply> try_read(std::string_view token, const PlayerRequest& how,
                                  const Handler& fn, bool& admitted);
    Reply run_locked(std::string_view token, const PlayerRequest* how, const Handler& fn,
                     bool admitted);
    Reply write_once(std::string_view token, const PlayerRequest* how, const Handler& fn,
                     bool admitted);
    // One monotonic instant for a request.
    int64_t next_now();
    std::unique_ptr<Db> take_reader(std::string& error);
    void give_back(std::unique_ptr<Db> reader);

    std::unique_ptr<Rules> rules_;
    GameConfig config_;
    Clock& clock_;
    std::string path_;
    // One writer at a time, on its own connection.
    std::mutex mu_;
    Db db_;
    std::mt19937_64 rng_;
    // Reading connections, one per request in flight, kept for the next.
    std::mutex readers_mu_;
    std::vector<std::unique_ptr<Db>> readers_;
    std::atomic<int64_t> last_now_{0};
    std::atomic<int64_t> clock_saved_{0};

    void settle_world_if_due();
    std::mutex timer_mu_;
    std::condition_variable timer_cv_;
    bool timer_stop_ = false;
    std::thread timer_;
};

}  // namespace tw::server
