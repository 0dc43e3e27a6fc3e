#include "server/game/game.hpp"


#include "server/app/log.hpp"
#include "server/db/schema.hpp"
#include "server/game/auth.hpp"
#include "server/game/marches.hpp"
#include "server/game/world.hpp"

namespace tw::server {

Reply fail(int status, std::string_view reason) {
    return {status, Json{{"error", std::string(reason)}}, {}};
}

Game::Game(std::unique_ptr<Rules> rules, GameConfig config, Clock& clock)
    : rules_(std::move(rules)), config_(config), clock_(clock) {
    if (config_.seed)
        rng_.seed(config_.seed);
    else
        rng_.seed(std::random_device{}());
}

std::string Game::open(const std::string& db_path) {
    std::lock_guard lock(mu_);
    if (std::string err = db_.open(db_path); !err.empty()) return err;
    if (std::string err = migrate(db_); !err.empty()) return err;
    try {
        Transaction tx(db_);
        // A restarted server carries on from the last instant it recorded.
        if (auto floor = meta_int(db_, "clock_ms")) clock_.set_floor(*floor);
        last_now_ = clock_.now_ms();
        Ctx ctx{db_, *rules_, config_, rng_, last_now_};
        if (!meta_int(db_, "season_start_ms")) set_meta_int(db_, "season_start_ms", last_now_);
        if (!meta_int(db_, "world_made")) {
            make_world(ctx);
            set_meta_int(db_, "world_made", 1);
        }
        set_meta_int(db_, "clock_ms", last_now_);
        tx.commit();
        clock_saved_ = last_now_;
    } catch (const DbError& e) {
        return e.what();
    }
    return {};
}

void Game::close() {
    std::lock_guard lock(mu_);
    db_.close();
}

Reply Game::run(const Handler& fn) { return run_locked({}, nullptr, fn); }

Reply Game::run_as(std::string_view token, const PlayerRequest& how, const Handler& fn) {
    if (token.empty()) return fail(401, "login required");
    return run_locked(token, &how, fn);
}

Reply Game::run_locked(std::string_view token, const PlayerRequest* how, const Handler& fn) {
    std::lock_guard lock(mu_);
    // One monotonic instant for the whole request.
    int64_t now = std::max(clock_.now_ms(), last_now_);
    last_now_ = now;
    try {
        Transaction tx(db_);
        Ctx ctx{db_, *rules_, config_, rng_, now};
        ctx.real_now = clock_.real_ms();
        if (how) {
            ctx.player_id = player_for_token(ctx, token);
            if (!ctx.player_id) return fail(401, "unknown or expired login");
            if (how->admit)
                if (auto refusal = how->admit(ctx.player_id)) return *refusal;
            note_token_use(ctx, token);
        }
        settle_world(ctx);
        Reply r = fn(ctx);
        if (r.status >= 400) return r;  // the transaction rolls back
        if (how && how->command) note_played(ctx);
        // Every answer tells the client the game's time.
        if (r.body.is_object() && !r.body.contains("serverTime")) r.body["serverTime"] = now;
        // The clock's floor for a restart; a second's precision is enough.
        bool save_clock = now - clock_saved_ >= 1000;
        if (save_clock) set_meta_int(db_, "clock_ms", now);
        tx.commit();
        if (save_clock) clock_saved_ = now;
        return r;
    } catch (const DbError& e) {
        log::error(std::string("storage error: ") + e.what());
        return fail(500, "storage error");
    }
}

}  // namespace tw::server
