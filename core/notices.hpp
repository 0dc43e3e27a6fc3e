#pragma once
// Notices: tells the player, through the desktop's notifications, that work
// they set going is done — a construction, a training batch, a march's
// arrival and return, the shield's end, a new season week — while the game
// is not in front (its window hidden, minimised or without the focus). At
// most one notice goes out per event, and none at all while the player's
// switch (notices.json, in the configuration folder; on unless switched off)
// is off.
//
// What is due when comes from NoticeSchedule, planned anew from every state
// document and season document; one one-shot Timer waits for the earliest
// event, so nothing runs between events. An event that comes due while the
// game is in front is not told (the game shows it), and is not told later
// either. An event is known by its id, so a later document that lists it
// again, even with another time, never brings a second notice; one that a
// document stops listing is told at once when it came true meanwhile (its
// time has about come, or its building reached the level), and otherwise
// forgotten, as called off.
//
// The season document is handed over by whoever fetches it (the shell);
// once its new week has begun, the service fetches the next one itself.

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/notice_schedule.hpp"
#include "platform/json.hpp"
#include "platform/lifetime.hpp"
#include "platform/loop.hpp"
#include "platform/signal.hpp"

namespace tw {

class App;
class GameState;
class Net;
class NotificationSink;

class Notices {
  public:
    static constexpr const char* SETTINGS_FILE = "notices.json";
    // A document may stop listing an event a little before the time this
    // clock gives it (the server's clock runs ahead, the answer came late):
    // an event this close to its time when it disappears came true.
    static constexpr int64_t LATE_GRACE_MS = 10'000;
    // The timer waits at most this long before it looks at the wall clock
    // again: the loop's clock stands still while the machine sleeps.
    static constexpr double MAX_WAIT_S = 300;
    // A season fetch that failed is tried again after this long.
    static constexpr double SEASON_RETRY_S = 60;
    // How many events told are remembered (far more than a run brings).
    static constexpr size_t MEMORY = 512;

    // `sink` may be nullptr: events are then followed but nothing is shown.
    Notices(App& app, GameState& state, Net& net, NotificationSink* sink);
    ~Notices();
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    // The application's instance, set by the services while they live.
    static void set_instance(Notices* n);
    static Notices& instance();
    static bool has_instance();

    // Reads the switch (a missing or malformed file leaves it on) and starts
    // following the state's documents.
    void start();

    bool enabled() const { return enabled_; }
    // Switches notices on or off and stores the choice. Events that come due
    // while off are not told when notices are switched on again.
    void set_enabled(bool on);

    // The season document, for the start of the next week.
    void set_season(const Json& season);
    const std::optional<Json>& season() const { return season_; }

    // Events planned and not yet due, earliest first.
    const std::vector<Notice>& pending() const { return pending_; }
    // Whether the event has been dealt with (told, or passed unseen).
    bool handled(std::string_view id) const;
    // The notice's text in the current language.
    static std::string text(const Notice& notice);

  private:
    void replan();
    void deliver(const Notice& notice);
    void deliver_due();
    void arm();
    void remember(const std::string& id);
    void refresh_season_when_over();

    App& app_;
    GameState& state_;
    Net& net_;
    NotificationSink* sink_;
    bool enabled_ = true;
    std::optional<Json> season_;
    std::vector<Notice> pending_;
    std::set<std::string, std::less<>> handled_;
    std::deque<std::string> handled_order_;  // oldest first, to forget beyond MEMORY
    bool season_in_flight_ = false;
    double season_tried_at_ = -1e9;  // loop seconds
    Timer timer_{1.0, false};
    Lifetime lifetime_;
};

}  // namespace tw
