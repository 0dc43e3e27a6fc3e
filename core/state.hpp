#pragma once
// GameState: the player's state as the server last sent it. The whole state
// document is fetched every five seconds once polling has started, kept whole
// (replaced, never merged) and announced; four times a second the resource
// balances are extrapolated from the stored amounts, the production rates and
// the elapsed server time, so that displays count up between fetches. Screens
// read the document only through these accessors and never change it.
//
// The accessors are the one place where the document's numbers are read, and
// each is kept to the range the rules allow (levels to a building's top
// level, rates and storage to what the top levels give, times to the longest
// construction or shield after the document's own time), so a hostile or
// broken answer shows as the nearest possible value, never as an overflow.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/formulas.hpp"
#include "core/net.hpp"
#include "platform/json.hpp"
#include "platform/lifetime.hpp"
#include "platform/loop.hpp"
#include "platform/signal.hpp"

namespace tw {

class GameData;

class GameState {
  public:
    static constexpr double POLL_SECONDS = 5.0;
    static constexpr double TICK_SECONDS = 0.25;
    // Bounds for what the rules leave open. A time is Unix milliseconds up to
    // the end of the year 9999; an amount (wood, a rate, a capacity) stays where
    // a double still counts whole units; a count (troops, reports) is below a
    // billion; a level without a rule below GameData::LEVEL_CEILING.
    static constexpr int64_t MAX_TIME_MS = 253'402'300'799'999;
    static constexpr double MAX_AMOUNT = 1e15;
    static constexpr int64_t MAX_COUNT = 999'999'999;

    explicit GameState(Net& net);
    ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // The application's instance, set by the application at start-up.
    static void set_instance(GameState* s);
    static GameState& instance();
    static bool has_instance();

    // --- Notifications ------------------------------------------------------
    Signal<const Json&> state_changed;                // a document was just applied
    Signal<const ResourceAmounts&> resources_ticked;  // live balances, every 0.25 s
    Signal<const std::string&> refresh_failed;        // a refresh ended without a document

    // --- Operations ---------------------------------------------------------
    // Starts the poll (first refresh 5 s later) and the tick, unless already polling.
    void start_polling();
    void stop_polling();
    bool polling() const { return poll_timer_.running() || paused_; }
    // While the window is hidden nobody looks: the poll and the tick pause.
    // On resume one refresh and one tick bring everything up to date at once
    // (the balances come from the clock, so nothing is replayed) and both
    // timers start afresh. Nothing happens unless polling.
    void pause_polling();
    void resume_polling();
    bool polling_paused() const { return paused_; }
    // Fetches and applies the document; `done` (optional) gets whether a new
    // document was applied. Logs in first when there is no login, and once
    // more when the server rejects the one held (401, 403). Asked while a
    // refresh is under way, it queues one more refresh, started when the
    // running one ends: every caller gets a document fetched after it asked,
    // and however many ask meanwhile, one more GET is sent.
    void refresh(std::function<void(bool)> done = {});
    bool refresh_in_progress() const { return refreshing_; }
    // The answer of the last refresh that failed (the guest login's when that
    // failed), to tell the player why.
    const ApiResult& last_failure() const { return last_failure_; }
    // The current server time: the local clock plus the offset.
    int64_t now_ms() const;

    // Applies a document as if it had just been fetched (tests and tools).
    void apply(const Json& doc);
    // The rules whose limits the accessors keep to; by default those of the
    // running application's services (none: only the fixed bounds above).
    void set_rules(const GameData* rules) { rules_ = rules; }

    // --- Readable fields -----------------------------------------------------
    const Json& state() const { return state_; }
    bool has_state() const { return has_state_; }
    int64_t server_time_offset_ms() const { return offset_ms_; }

    // --- Accessors ---------------------------------------------------------
    Json player() const;
    Json city() const;
    std::string player_name() const;
    std::string alliance_id() const;
    std::string alliance_tag() const;
    bool in_alliance() const { return !alliance_id().empty(); }
    int64_t shield_until() const;
    int64_t tutorial_step() const;
    int64_t unread_reports() const;
    Json buildings() const;
    Json building_map() const;
    Json building_entry(std::string_view type) const;
    int64_t building_level(std::string_view type) const;
    // "upgradeEndsAt" of that building when it is a time; nullopt when absent or null.
    std::optional<int64_t> construction_end_ms(std::string_view type) const;
    Json building_level_map() const;
    int64_t town_hall_level() const { return building_level("townHall"); }
    ResourceAmounts production() const;
    double capacity() const;
    Json troops() const;
    Json training_queue() const;
    Json marches() const;
    Json current_construction() const;
    bool is_building(std::string_view type) const;
    ResourceAmounts stored_resources() const;
    int64_t resources_at_ms() const;
    // "serverTime" of the document; the current now_ms when absent.
    int64_t document_time_ms() const;
    ResourceAmounts live_resources() const;
    bool can_afford(const Json& cost) const;
    bool can_afford(const ResourceAmounts& cost) const { return can_afford(cost.to_json()); }
    Json missing_resources(const Json& cost) const;

  private:
    void run_refresh(std::function<void(bool)> done);
    void fetch(std::function<void(bool)> done, bool may_log_in_again);
    void finish_refresh(ApiResult r, const std::string& failure, std::function<void(bool)> done);
    void tick();
    // By reference into the document, for the accessors the tick and the
    // sheets call many times a second.
    const Json& player_ref() const;
    const Json& city_ref() const;
    const Json* entry_ref(std::string_view type) const;  // the last entry of that type
    const GameData* rules() const;
    int64_t level_of(const Json& entry, std::string_view type) const;
    std::optional<int64_t> end_of(const Json& entry, std::string_view type) const;

    Net& net_;
    const GameData* rules_ = nullptr;
    Json state_ = Json::object();
    bool has_state_ = false;
    int64_t offset_ms_ = 0;
    bool refreshing_ = false;
    bool paused_ = false;
    bool again_ = false;                             // one more refresh is asked for
    std::vector<std::function<void(bool)>> queued_;  // its callers
    ApiResult last_failure_;
    Timer poll_timer_{POLL_SECONDS, true};
    Timer tick_timer_{TICK_SECONDS, true};
    Connections conns_;
    Lifetime lifetime_;
};

}  // namespace tw
