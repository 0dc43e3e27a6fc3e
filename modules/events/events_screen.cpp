/*
 * Fetches the events, season and two leaderboard documents one after another, holds them, and
 * builds the whole column from whatever arrived. A refresh or retry sets loading_, and the end of
 * the fetch chain clears it and builds; while it is set, further refreshes, retries and polls do
 * nothing. A poll later fetches the events alone and rebuilds only when their signature changed.
 * Each build clears the column first, so pointers into the old cards are dropped with it. The
 * countdown and poll timers run only while the screen is awake.
 */
#include "modules/events/events_screen.hpp"

#include "core/api_outcome.hpp"
#include "core/i18n.hpp"
#include "core/state.hpp"
#include "modules/alliance/social_ui.hpp"
#include "modules/events/events_cards.hpp"
#include "platform/button.hpp"
#include "platform/color_rect.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"

namespace tw {

namespace {

using namespace SocialUI;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

}  // namespace

// Either service may be absent. Without Net each request ends as "offline"; without GameState the
// time comes from the loop's clock.
EventsScreen::EventsScreen()
    : EventsScreen(Net::has_instance() ? &Net::instance() : nullptr,
                   GameState::has_instance() ? &GameState::instance() : nullptr) {}

EventsScreen::EventsScreen(Net* net, GameState* state) : net_(net), state_(state) { setup(); }

void EventsScreen::setup() {
    name = "EventsScreen";
    set_full_rect();
    clip_contents = true;

    const Page parts = page(*this, BG, "events");
    scroll_ = parts.scroll;
    column_ = parts.column;
    scroll_->scrolled.connect(lifetime(), [this] { rest_out_of_view(); });

    countdown_timer_.timeout.connect(lifetime(), [this] { update_countdown(); });
    poll_timer_.timeout.connect(lifetime(), [this] { poll_events(); });
    // Shown, in the tree and its window on screen: the timers run.
    awake_changed.connect(lifetime(), [this](bool) { apply_timer_rule(); });
    // Texts follow the language at once; the documents held are enough.
    I18n::instance().language_changed.connect(lifetime(), [this](const std::string&) {
        // While loading, the end of the fetch builds anyway and picks up the new language;
        // building now would replace the placeholders with parts not yet fetched.
        if (view_ != View::Loading) build();
    });

    // Needs column_, set above. The placeholders go up before the first request, since its answer
    // ends in a build.
    show_loading();
    refresh();
}

// --- Requests ------------------------------------------------------------------------

void EventsScreen::call(const std::string& path, std::function<void(ApiResult)> done) {
    // The guard ties the answer to the screen's lifetime, so one that comes after the screen is
    // gone does not touch it.
    std::function<void(ApiResult)> resume = guarded(lifetime(), std::move(done));
    if (!net_) {
        // Later, as an answer would come, so callers see one order of events.
        Loop::get().defer([resume] {
            ApiResult r;
            r.error = "offline";
            resume(std::move(r));
        });
        return;
    }
    net_->request("GET", path, std::nullopt, std::move(resume));
}

// Each answer starts the next request, so only one of the plan is under way at a time. The
// callbacks share the plan and keep it alive until the last answer. A failed part is noted by its
// apply step and the chain goes on, so one failure does not hold back the rest.
void EventsScreen::fetch_in_turn(std::shared_ptr<std::vector<Fetch>> plan, size_t index) {
    if (index >= plan->size()) {
        // Cleared before the build, so that a retry pressed on the new cards is accepted.
        loading_ = false;
        build();
        return;
    }
    call((*plan)[index].path, [this, plan, index](ApiResult r) {
        (*plan)[index].apply(r);
        fetch_in_turn(plan, index + 1);
    });
}

// Asks for all four parts again. Parts already held stay in place when their new request fails,
// because the apply steps write only on success.
void EventsScreen::refresh() {
    if (loading_) return;
    loading_ = true;
    auto plan = std::make_shared<std::vector<Fetch>>();
    plan->push_back({"/events", [this](const ApiResult& r) { apply_events(r); }});
    plan->push_back({"/season", [this](const ApiResult& r) { apply_season(r); }});
    plan->push_back({"/leaderboard?kind=players",
                     [this](const ApiResult& r) { apply_board(r, "players", players_); }});
    plan->push_back({"/leaderboard?kind=alliances",
                     [this](const ApiResult& r) { apply_board(r, "alliances", alliances_); }});
    fetch_in_turn(plan, 0);
}

// Asks only for what is not held: if just the season failed, the plan is "/season" alone. If a
// poll has brought the events meanwhile, they are skipped as well.
void EventsScreen::retry() {
    if (loading_) return;
    loading_ = true;
    auto plan = std::make_shared<std::vector<Fetch>>();
    if (!events_loaded_)
        plan->push_back({"/events", [this](const ApiResult& r) { apply_events(r); }});
    if (!season_loaded_)
        plan->push_back({"/season", [this](const ApiResult& r) { apply_season(r); }});
    // A null board means not loaded. A board that loaded with no entries is a non-null empty list
    // and is not asked for again.
    if (!players_)
        plan->push_back({"/leaderboard?kind=players",
                         [this](const ApiResult& r) { apply_board(r, "players", players_); }});
    if (!alliances_)
        plan->push_back({"/leaderboard?kind=alliances",
                         [this](const ApiResult& r) { apply_board(r, "alliances", alliances_); }});
    show_loading();
    fetch_in_turn(plan, 0);
}

// Only the latest failure is kept. It is shown when no part is held at all; the cards for single
// parts have their own texts.
void EventsScreen::note_failure(const ApiResult& r) { last_failure_ = api::failure_text(r); }

void EventsScreen::apply_events(const ApiResult& r) {
    if (!api::succeeded(r, api::Expect::Object)) return note_failure(r);
    events_ = EventsDocs::read_events(r.data);
    events_loaded_ = true;
}

void EventsScreen::apply_season(const ApiResult& r) {
    if (!api::succeeded(r, api::Expect::Object)) return note_failure(r);
    season_ = EventsDocs::read_season(r.data);
    season_loaded_ = true;
}

void EventsScreen::apply_board(const ApiResult& r, const char* key, Rows& into) {
    if (!api::succeeded(r, api::Expect::List)) return note_failure(r);
    // A new list replaces the old one and the old one is never changed, since rows of cards still
    // standing may read from it.
    into = std::make_shared<const std::vector<LeaderboardRow>>(
        EventsDocs::read_leaderboard(EventsDocs::leaderboard_entries(r.data, key)));
}

void EventsScreen::poll_events() {
    // The first fetch (or a retry) is still under way and builds when done.
    if (loading_) return;
    call("/events", [this](ApiResult r) {
        // A retry may have begun while this request was under way; its own answer then counts and
        // this one is dropped. A failed poll leaves the screen as it is.
        if (loading_ || !api::succeeded(r, api::Expect::Object)) return;
        EventsDocument doc = EventsDocs::read_events(r.data);
        // Compared with what is held when the answer comes, not when it was asked.
        const bool rebuild = !events_loaded_ || doc.signature() != events_.signature();
        // Kept even without a rebuild, so that a later build, such as one for a new language, uses
        // the newest ranking and end time.
        events_ = std::move(doc);
        events_loaded_ = true;
        if (rebuild) build();
    });
}

// --- Timers ----------------------------------------------------------------------------

void EventsScreen::apply_timer_rule() {
    const bool on = awake();
    // The signal may come without a real change; starting the timers again would then put off the
    // next poll.
    if (on == shown_) return;
    shown_ = on;
    if (on) {
        // Each showing begins fresh periods; nothing is fetched now.
        countdown_timer_.start();
        poll_timer_.start();
    } else {
        countdown_timer_.stop();
        poll_timer_.stop();
    }
}

int64_t EventsScreen::now_ms() const { return state_ ? state_->now_ms() : Loop::get().unix_ms(); }

std::string EventsScreen::countdown_text(int64_t target) const {
    return tr("events.ends_in") + "  " + EventsLogic::format_countdown(target - now_ms());
}

// The label belongs to its card and can be freed before the watch is dropped, so the plain pointer
// is used only while its lifetime token holds.
Label* EventsScreen::countdown_label() const {
    return countdown_alive_.expired() ? nullptr : countdown_label_;
}

// Sets the three fields together; a null label also clears the target, so no old target can meet a
// new label.
void EventsScreen::watch_countdown(Label* label, int64_t target) {
    countdown_label_ = label;
    countdown_alive_ = label ? label->lifetime().weak() : std::weak_ptr<void>();
    countdown_target_ = label ? target : 0;
}

void EventsScreen::update_countdown() {
    // A target of 0 keeps the text it was built with; at zero it stays at
    // 00:00 until a poll brings the event's next state.
    Label* l = countdown_label();
    if (l && countdown_target_ > 0) l->set_text(countdown_text(countdown_target_));
}

// --- Building --------------------------------------------------------------------------

void EventsScreen::clear_column() {
    // Deferred: the press that asked for this may come from a retry button inside.
    for (auto& child : column_->children()) child->queue_free();
    // The old nodes live on until the deferred free, so their tokens still look valid; the watch
    // and the resting list must be emptied by hand.
    watch_countdown(nullptr, 0);
    resting_.clear();
}

// `area` is what gets measured and `motion` what gets hidden. They are kept apart so the place can
// still be measured while the motion is hidden.
void EventsScreen::rest_when_out_of_view(Control& area, Node& motion) {
    resting_.push_back({&area, &motion, motion.lifetime().weak()});
    rest_check_ = true;  // where it lies is known once laid out
}

void EventsScreen::rest_out_of_view() {
    rest_check_ = false;
    const Rect view = scroll_->global_rect();
    for (const Resting& r : resting_) {
        // Only the motion is checked. Its area is its parent in both uses, and a parent outlives
        // the children it owns.
        if (r.alive.expired()) continue;
        const Rect a = r.area->global_rect();
        // Touching counts as in view: with a view from 100 to 700, an area from 60 to 100 is shown
        // and one from 40 to 99 rests.
        const bool in_view = a.bottom() >= view.y && a.y <= view.bottom();
        if (r.motion->visible() != in_view) r.motion->set_visible(in_view);
    }
}

void EventsScreen::draw(Canvas&) {
    // Before the content is drawn: what was just built finds its place here.
    if (rest_check_) rest_out_of_view();
}

void EventsScreen::show_loading() {
    clear_column();
    view_ = View::Loading;
    heading(*column_, tr("module.events"))->name = "events_heading";
    skeleton_list(*column_, LOADING_PLACEHOLDERS);
}

void EventsScreen::build() {
    // One held part is enough for a normal build, in which each missing part gets its own failure
    // card. Only when nothing is held does a single card replace them all.
    if (!events_loaded_ && !season_loaded_ && !players_ && !alliances_) {
        build_failed();
        return;
    }
    clear_column();
    view_ = View::Built;
    ++builds_;
    heading(*column_, tr("module.events"))->name = "events_heading";

    auto retry_on = [this](Button* b) { b->pressed.connect(lifetime(), [this] { retry(); }); };
    if (!events_loaded_) {
        retry_on(EventsCards::failure(*column_, tr("events.event_failed"), "event_failed"));
    } else if (events_.active) {
        const int64_t target = events_.active->ends_at;
        // The label is built from the same target the timer will use, so it is right before the
        // first tick. With no end time given the target is 0, and the text stays at 00:00.
        Label* clock = EventsCards::invasion(*column_, *events_.active, countdown_text(target));
        watch_countdown(clock, target);
        if (auto* art = clock->parent()->find_as<Control>("invasion_art"))
            for (auto& motion : art->children()) rest_when_out_of_view(*art, *motion);
    } else {
        // Without a next event the teaser gives null, and watch_countdown then clears the watch.
        const int64_t target = events_.next ? events_.next->starts_at : 0;
        watch_countdown(EventsCards::teaser(*column_, events_.next, countdown_text(target)),
                        target);
    }

    if (season_loaded_) {
        // The active cell's neighbours hold the timeline's height while it rests.
        if (Control* week = EventsCards::season(*column_, season_))
            rest_when_out_of_view(*static_cast<Control*>(week->parent()), *week);
    } else {
        retry_on(EventsCards::failure(*column_, tr("events.season_failed"), "season_failed"));
    }

    // Holds references to the members, so no list is copied; it lives only for the loop below.
    struct Board {
        const char* caption;
        const Rows& rows;
        const char* name;
    };
    for (const Board& b : {Board{"events.players_lb", players_, "players_board"},
                           Board{"events.alliances_lb", alliances_, "alliances_board"}}) {
        Label* caption = label(*column_, tr(b.caption), EventsCards::BOARD_CAPTION_SIZE, GOLD,
                               HAlign::Left, true);
        caption->name = std::string(b.name) + "_caption";
        // An empty but loaded board goes to the card with its empty state; only a null one counts
        // as failed. The caption stands above either.
        if (b.rows)
            EventsCards::leaderboard(*column_, b.rows, b.name);
        else
            retry_on(EventsCards::failure(*column_, tr("events.board_failed"),
                                          std::string(b.name) + "_failed"));
    }
}

void EventsScreen::build_failed() {
    clear_column();
    view_ = View::Failed;
    ++builds_;
    heading(*column_, tr("module.events"))->name = "events_heading";
    VBox* col = card(*column_, PANEL);
    col->parent()->name = "events_failed";
    // With nothing held, the last failure says why, for example that the screen is offline.
    empty_state(*col, "flag", tr("events.load_failed"), last_failure_);
    Button* again = button(*col, tr("net.retry"));
    again->name = "retry_button";
    again->h_flag = SizeFlag::Center;
    again->custom_min_size.x = RETRY_WIDTH;
    again->pressed.connect(lifetime(), [this] { retry(); });
}

}  // namespace tw
