#pragma once
// The events tab: the running invasion (or a teaser of the next event), the
// season with its ten-week timeline, and the leaderboards of players and of
// alliances, in one scrolling column. The screen owns the four documents it
// fetches (events, season, the two leaderboards), each kept as last read.
//
// At its start the four are fetched one after another, then the screen is
// built. Only the events document is fetched again: every 10 s while the
// screen is shown, and a new one rebuilds the screen only when its change
// signature differs from the held one's (an event started, ended or was
// replaced, a new wave, a new alliance score, another next event). The
// countdown label is recomputed every second while shown. Both timers stop
// while the screen is hidden, and each showing starts both periods afresh.
//
// A failed fetch keeps what was held: a part that never came shows that it
// could not be loaded, with a retry (never an empty board or a season 1
// week 1 as if the server had said so); when nothing came at all the whole
// screen says so. A failed or malformed poll changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net.hpp"
#include "modules/events/events_documents.hpp"
#include "platform/control.hpp"
#include "platform/loop.hpp"

namespace tw {

class GameState;
class Label;
class ScrollView;
class VBox;

class EventsScreen : public Control {
  public:
    static constexpr double COUNTDOWN_SECONDS = 1.0;
    static constexpr double POLL_SECONDS = 10.0;
    static constexpr int LOADING_PLACEHOLDERS = 4;
    static constexpr float RETRY_WIDTH = 360;

    enum class View { Loading, Built, Failed };
    using Rows = std::shared_ptr<const std::vector<LeaderboardRow>>;

    // With the application's services (none in a bare test: every request
    // then fails as "offline").
    EventsScreen();
    // Talking through `net` (nullptr: offline), with the clock of `state`
    // (nullptr: the local clock).
    EventsScreen(Net* net, GameState* state);

    // --- What the screen holds ---------------------------------------------
    View view() const { return view_; }
    const EventsDocument& events() const { return events_; }
    bool events_loaded() const { return events_loaded_; }
    const SeasonDocument& season() const { return season_; }
    bool season_loaded() const { return season_loaded_; }
    const Rows& players() const { return players_; }  // nullptr until loaded
    const Rows& alliances() const { return alliances_; }
    int64_t countdown_target() const { return countdown_target_; }
    Label* countdown_label() const;
    bool loading() const { return loading_; }
    // How many times the screen was built (tests: a poll that rebuilds nothing).
    int build_count() const { return builds_; }
    const Timer& countdown_timer() const { return countdown_timer_; }
    const Timer& poll_timer() const { return poll_timer_; }
    ScrollView* scroll_view() const { return scroll_; }

    // --- What drives it --------------------------------------------------------
    // Fetches the four documents one after another, then builds.
    void refresh();
    // Fetches what has not come yet, then builds (the retry buttons).
    void retry();
    void poll_events();
    void update_countdown();
    // events.ends_in, two spaces, and the time left until `target`.
    std::string countdown_text(int64_t target) const;

  private:
    struct Fetch {
        std::string path;
        std::function<void(const ApiResult&)> apply;
    };
    void setup();
    // The one way out: every request resumes only while the screen lives.
    void call(const std::string& path, std::function<void(ApiResult)> done);
    void fetch_in_turn(std::shared_ptr<std::vector<Fetch>> plan, size_t index);
    void note_failure(const ApiResult& r);
    void apply_events(const ApiResult& r);
    void apply_season(const ApiResult& r);
    void apply_board(const ApiResult& r, const char* key, Rows& into);
    void apply_timer_rule();
    void clear_column();
    void show_loading();
    void build();
    void build_failed();
    void watch_countdown(Label* label, int64_t target);
    // Looping motion rests (is hidden, so it sleeps) while the part it
    // decorates is scrolled out of view: the invasion's art and the active week.
    void rest_when_out_of_view(Control& area, Node& motion);
    void rest_out_of_view();
    void draw(Canvas& canvas) override;
    int64_t now_ms() const;

    Net* net_ = nullptr;
    GameState* state_ = nullptr;
    ScrollView* scroll_ = nullptr;
    VBox* column_ = nullptr;
    View view_ = View::Loading;
    bool loading_ = false;
    bool shown_ = false;        // the timers run
    std::string last_failure_;  // what went wrong last, for the player
    EventsDocument events_;
    bool events_loaded_ = false;
    SeasonDocument season_;
    bool season_loaded_ = false;
    Rows players_, alliances_;
    int64_t countdown_target_ = 0;
    Label* countdown_label_ = nullptr;
    std::weak_ptr<void> countdown_alive_;
    struct Resting {
        Control* area;
        Node* motion;
        std::weak_ptr<void> alive;  // of the motion, which dies with its area
    };
    std::vector<Resting> resting_;
    bool rest_check_ = false;  // after the next layout
    int builds_ = 0;
    Timer countdown_timer_{COUNTDOWN_SECONDS, true};
    Timer poll_timer_{POLL_SECONDS, true};
};

}  // namespace tw
