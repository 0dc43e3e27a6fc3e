/*
 * Runs each request against the database, either on a pooled reading connection or as a write
 * transaction under mu_. A player's read goes through try_read first; when that finds something to
 * write it gives no reply, and the request runs again through run_locked and write_once, where
 * commands go directly. A background thread looks for due world work with a reader and takes the
 * write path only when there is some. Both paths take their instant from next_now, so game time
 * does not step back between requests. open must succeed before requests are served.
 */
#include "server/game/game.hpp"

#include <mutex>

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
    // A seed other than 0 makes the sequence of random numbers repeatable; 0 draws a fresh seed
    // from the system.
    if (config_.seed)
        rng_.seed(config_.seed);
    else
        rng_.seed(std::random_device{}());
}

std::string Game::open(const std::string& db_path) {
    std::lock_guard lock(mu_);
    path_ = db_path;
    if (std::string err = db_.open(db_path); !err.empty()) return err;
    if (std::string err = migrate(db_); !err.empty()) return err;
    try {
        // The world and its world_made mark are committed together. If making the world fails
        // halfway, neither is kept and the next start tries again.
        Transaction tx(db_);
        // A restarted server carries on from the last instant it recorded.
        if (auto floor = meta_int(db_, "clock_ms")) clock_.set_floor(*floor);
        int64_t now = clock_.now_ms();
        last_now_ = now;
        Ctx ctx{db_, *rules_, config_, rng_, now};
        // Written on the first start only, so a restart does not begin the season anew.
        if (!meta_int(db_, "season_start_ms")) set_meta_int(db_, "season_start_ms", last_now_);
        if (!meta_int(db_, "world_made")) {
            make_world(ctx);
            set_meta_int(db_, "world_made", 1);
        }
        set_meta_int(db_, "clock_ms", now);
        tx.commit();
        clock_saved_ = now;
    } catch (const DbError& e) {
        return e.what();
    }
    return {};
}

Game::~Game() { close(); }

void Game::start_world_timer(std::chrono::milliseconds every) {
    // A second call while the thread runs changes nothing, not even the interval.
    if (timer_.joinable()) return;
    timer_stop_ = false;
    timer_ = std::thread([this, every] {
        std::unique_lock lock(timer_mu_);
        // wait_for gives false when the interval passes without a stop, which is one tick of the
        // timer, and true once timer_stop_ is set, which ends the thread.
        while (!timer_cv_.wait_for(lock, every, [this] { return timer_stop_; })) {
            // The lock is let go while the world is settled, so close can set the stop flag
            // meanwhile; its join then waits for this tick to finish.
            lock.unlock();
            settle_world_if_due();
            lock.lock();
        }
    });
}

void Game::settle_world_if_due() {
    std::string error;
    std::unique_ptr<Db> reader = take_reader(error);
    // Without a reader this tick is skipped and the next one tries again.
    if (!reader) return;
    bool due = false;
    try {
        Transaction tx(*reader, Transaction::Read);
        // Ctx needs a generator, but rng_ belongs to the holder of mu_, which this thread does not
        // hold here.
        thread_local std::mt19937_64 unused_rng;
        Ctx ctx{*reader, *rules_, config_, unused_rng, next_now()};
        due = world_due(ctx);
    } catch (const DbError& e) {
        log::error(std::string("storage error: ") + e.what());
    }
    give_back(std::move(reader));
    // The writers' transaction settles the world before anything else.
    if (due) run([](Ctx&) { return ok(); });
}

// The thread is joined before mu_ and readers_mu_ are taken, because its last tick may need both;
// joining while holding them would deadlock.
void Game::close() {
    {
        // Setting the flag under the timer's mutex keeps the notification from falling between the
        // thread's test of the flag and its sleep, where it would be lost until the next interval.
        std::lock_guard lock(timer_mu_);
        timer_stop_ = true;
    }
    timer_cv_.notify_all();
    if (timer_.joinable()) timer_.join();
    std::scoped_lock lock(mu_, readers_mu_);
    readers_.clear();
    db_.close();
}

// Raises last_now_ to the clock's time unless another thread has already gone further; a failed
// exchange reloads last and tests again. If the clock says 4990 after 5000 was handed out, the
// answer is 5000. Two requests may get the same instant.
int64_t Game::next_now() {
    int64_t now = clock_.now_ms();
    int64_t last = last_now_.load();
    while (last < now && !last_now_.compare_exchange_weak(last, now)) {
    }
    return std::max(now, last);
}

std::unique_ptr<Db> Game::take_reader(std::string& error) {
    {
        // The lock covers only the pool, so opening a new connection does not hold up other
        // readers. The pool grows to the largest number of readers in use at once.
        std::lock_guard lock(readers_mu_);
        if (!readers_.empty()) {
            std::unique_ptr<Db> r = std::move(readers_.back());
            readers_.pop_back();
            return r;
        }
    }
    auto r = std::make_unique<Db>();
    error = r->open(path_);
    if (!error.empty()) return nullptr;
    r->set_read_only(true);
    return r;
}

void Game::give_back(std::unique_ptr<Db> reader) {
    std::lock_guard lock(readers_mu_);
    readers_.push_back(std::move(reader));
}

Reply Game::run(const Handler& fn) { return run_locked({}, nullptr, fn, false); }

// Commands skip the snapshot. An empty result from try_read means the request must run again as a
// write, and admitted goes along so that the player's admission is not asked twice.
Reply Game::run_as(std::string_view token, const PlayerRequest& how, const Handler& fn) {
    if (token.empty()) return fail(401, "login required");
    bool admitted = false;
    if (!how.command)
        if (auto r = try_read(token, how, fn, admitted)) return *r;
    return run_locked(token, &how, fn, admitted);
}

std::optional<Reply> Game::try_read(std::string_view token, const PlayerRequest& how,
                                    const Handler& fn, bool& admitted) {
    std::string error;
    std::unique_ptr<Db> reader = take_reader(error);
    if (!reader) {
        log::error("storage error: " + error);
        return std::nullopt;  // the writing connection still serves
    }
    // Nothing random happens without a write, and a write ends this attempt;
    // the game's own generator stays the writers'.
    thread_local std::mt19937_64 unused_rng;
    int64_t now = next_now();
    std::optional<Reply> out;
    try {
        // Everything the handler reads comes from one snapshot, even while a writer commits beside
        // it.
        Transaction tx(*reader, Transaction::Read);
        Ctx ctx{*reader, *rules_, config_, unused_rng, now};
        ctx.real_now = clock_.real_ms();
        TokenUse use = player_for_token(ctx, token);
        ctx.player_id = use.player_id;
        if (!ctx.player_id) {
            out = fail(401, "unknown or expired login");
        } else {
            // Set before admit is asked, so a rerun on the write path does not count the same
            // request twice against the player.
            admitted = true;
            if (how.admit) out = how.admit(ctx.player_id);
            if (!out) {
                // Recording the token's use is a write, so a stale token sends the request to
                // write_once, which calls note_token_use.
                if (use.stale) throw WriteNeeded{};
                // Anything due that this answer shows ends the attempt: it is
                // settled, with everything before it, as a command.
                if (!how.own_view)
                    settle_world(ctx);
                else if (marches_due_for(ctx, ctx.player_id))
                    throw WriteNeeded{};
                Reply r = fn(ctx);
                if (r.status < 400 && r.body.is_object() && !r.body.contains("serverTime"))
                    r.body["serverTime"] = now;
                out = std::move(r);
            }
        }
    } catch (const WriteNeeded&) {
        // Any reply built so far is dropped; the empty result makes run_as start over with a write
        // transaction.
        out.reset();
    } catch (const DbRetry&) {
        out.reset();
    } catch (const DbError& e) {
        log::error(std::string("storage error: ") + e.what());
        out = fail(500, "storage error");
        reader->recover();
    }
    give_back(std::move(reader));
    // A restart carries on from the last instant recorded; reads keep it
    // fresh too when no command comes by, without waiting for the writer.
    if (out && now - clock_saved_.load() >= 1000 && mu_.try_lock()) {
        // try_lock has already taken the mutex; the guard only takes over its release.
        std::lock_guard lock(mu_, std::adopt_lock);
        try {
            Transaction tx(db_);
            set_meta_int(db_, "clock_ms", now);
            tx.commit();
            clock_saved_ = std::max(clock_saved_.load(), now);
        } catch (const DbError& e) {
            log::error(std::string("storage error: ") + e.what());
        }
    }
    return out;
}

// Holds mu_ through all attempts, so no other writer of this process comes in between. Each
// attempt is a new transaction with a new instant, and the fifth loss answers 500.
Reply Game::run_locked(std::string_view token, const PlayerRequest* how, const Handler& fn,
                       bool admitted) {
    std::lock_guard lock(mu_);
    // A transaction that lost against another process's runs again.
    for (int attempt = 1;; ++attempt) {
        try {
            return write_once(token, how, fn, admitted);
        } catch (const DbRetry& e) {
            if (attempt == 5) {
                log::error(std::string("storage error: ") + e.what());
                return fail(500, "storage error");
            }
            // The rerun must not ask admit a second time for one request.
            admitted = true;
        }
    }
}

Reply Game::write_once(std::string_view token, const PlayerRequest* how, const Handler& fn,
                       bool admitted) {
    // Taken with mu_ held, so write transactions run in the order of their instants.
    int64_t now = next_now();
    try {
        Transaction tx(db_);
        Ctx ctx{db_, *rules_, config_, rng_, now};
        ctx.real_now = clock_.real_ms();
        if (how) {
            TokenUse use = player_for_token(ctx, token);
            ctx.player_id = use.player_id;
            if (!ctx.player_id) return fail(401, "unknown or expired login");
            if (how->admit && !admitted)
                if (auto refusal = how->admit(ctx.player_id)) return *refusal;
            note_token_use(ctx, use);
        }
        // A poll that writes (its token's last use, a construction that
        // finished) settles the world only when a march of its own is due.
        if (!how || !how->own_view || marches_due_for(ctx, ctx.player_id)) settle_world(ctx);
        Reply r = fn(ctx);
        // Returning before the commit also undoes the settling and the token's use, not just the
        // handler's own writes.
        if (r.status >= 400) return r;  // the transaction rolls back
        if (how && how->command) note_played(ctx);
        // Every answer tells the client the game's time.
        if (r.body.is_object() && !r.body.contains("serverTime")) r.body["serverTime"] = now;
        // The clock's floor for a restart; a second's precision is enough.
        bool save_clock = now - clock_saved_.load() >= 1000;
        // The floor is part of the transaction, and clock_saved_ moves only after the commit; a
        // rollback therefore does not count as a saved clock.
        if (save_clock) set_meta_int(db_, "clock_ms", now);
        tx.commit();
        if (save_clock) clock_saved_ = std::max(clock_saved_.load(), now);
        return r;
    } catch (const DbRetry&) {
        throw;
    } catch (const DbError& e) {
        log::error(std::string("storage error: ") + e.what());
        db_.recover();
        return fail(500, "storage error");
    }
}

}  // namespace tw::server
