// The events screen over a scripted server: the four fetches in turn, the
// leaderboard reply forms, the poll that rebuilds only on a new change
// signature, the timers that follow the screen's visibility, the countdown,
// the timeline, rankings of thousands of rows, and what a failure shows.

#include "modules/events/events_screen.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/state.hpp"
#include "main/main_shell.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "modules/alliance/social_ui.hpp"
#include "modules/events/events_cards.hpp"
#include "platform/containers.hpp"
#include "platform/scroll_view.hpp"
#include "tests/support/screen_test.hpp"
#include "ui/components/lazy_list.hpp"

namespace tw {
namespace {

using namespace SocialUI;
using View = EventsScreen::View;

// --- Documents -------------------------------------------------------------------------

Json entries(int n, const std::string& prefix = "Lord ") {
    // Scores fall by 1000 from one entry to the next: five entries run from 5000 down to 1000. The
    // list is already in ranking order and the first score tells how long it is.
    Json list = Json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"name", prefix + std::to_string(i + 1)}, {"score", (n - i) * 1000}});
    return list;
}

Json invasion(int64_t ends_at, int64_t wave = 2, int64_t score = 1234,
              const std::string& id = "invasion-1", Json board = Json::array()) {
    // An events document with a running invasion and nothing next. The end is a time in Unix
    // milliseconds, and the defaults for wave and score are the ones that the text checks below
    // expect.
    return Json{{"active",
                 {{"id", id},
                  {"wave", wave},
                  {"totalWaves", 5},
                  {"endsAt", ends_at},
                  {"allianceScore", score},
                  {"leaderboard", std::move(board)}}},
                {"next", nullptr}};
}

Json next_event(const std::string& kind, int64_t starts_at) {
    // The opposite form: no running event, just the kind and start of the next one.
    return Json{{"active", nullptr}, {"next", {{"kind", kind}, {"startsAt", starts_at}}}};
}

Json season(int64_t week, int64_t number = 3) { return Json{{"week", week}, {"number", number}}; }

// Tests open the screen against the scripted server and answer its requests one by one. A test
// that opens a second screen first queues the old one for freeing and runs a frame, because the
// helpers look controls up by name.
class EventsScreenTest : public test::ScreenTest {
  protected:
    EventsScreen& open() {
        // The shell's tree holds the screen. The member is overwritten here, so a screen opened
        // earlier has to be freed by the test beforehand.
        screen = shell->add<EventsScreen>(&Net::instance(), &GameState::instance());
        frame();
        return *screen;
    }
    int64_t now() const { return Loop::get().unix_ms(); }
    // Opens the screen and answers its four fetches.
    EventsScreen& open_with(const Json& events, const Json& season_doc = season(4),
                            const Json& players = Json{{"players", entries(5)}},
                            const Json& alliances = Json{{"alliances", entries(3, "House ")}}) {
        open();
        // The replies have to follow this order, because each request is sent once the one before
        // it has been answered.
        reply("/events", 200, events);
        reply("/season", 200, season_doc);
        reply("/leaderboard?kind=players", 200, players);
        reply("/leaderboard?kind=alliances", 200, alliances);
        EXPECT_EQ(screen->view(), View::Built);
        return *screen;
    }
    // The controls of the live build (the freed ones of an earlier build are left out).
    template <class T = Control>
    T* live(std::string_view name) const {
        // A control queued for freeing can still be found by name for a while, so it is reported
        // as null. Checks that something is absent, or was rebuilt, depend on this.
        T* c = part<T>(name);
        return c && !c->is_queued_for_free() ? c : nullptr;
    }
    // Counts what was ever sent, answered or not, so comparing two readings shows whether anything
    // was asked in between.
    size_t requests() const { return transport.log.size(); }

    EventsScreen* screen = nullptr;
};

// --- Fetching and reading --------------------------------------------------------------

TEST_F(EventsScreenTest, FetchesTheFourDocumentsOneAfterAnotherThenBuilds) {
    // The extra half second keeps the label at 10:00: 600.5 s is cut to 600, and the few frames
    // spent answering do not bring it below that.
    const int64_t ends = now() + 600'500;
    open();
    EXPECT_EQ(screen->view(), View::Loading);
    EXPECT_EQ(text_of("events_heading"), t("module.events"));
    const char* order[] = {"/events", "/season", "/leaderboard?kind=players",
                           "/leaderboard?kind=alliances"};
    const Json answers[] = {invasion(ends), season(4), Json{{"players", entries(5)}},
                            Json{{"alliances", entries(3, "House ")}}};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(transport.pending.size(), 1u) << order[i];  // the next waits for this one
        EXPECT_TRUE(waiting(order[i]));
        // No part is built early. The screen stays in the loading view until the fourth answer is
        // in.
        EXPECT_EQ(screen->view(), View::Loading);
        reply(order[i], 200, answers[i]);
    }
    EXPECT_EQ(screen->view(), View::Built);
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /events", "GET /season",
                                                "GET /leaderboard?kind=players",
                                                "GET /leaderboard?kind=alliances"}));
    EXPECT_EQ(text_of("season_title"), "Season 3");
    EXPECT_EQ(text_of("season_week"), "Week 4 of 10  \u00b7  Growth & War");
    EXPECT_EQ(text_of("invasion_wave"), "Wave 2 / 5");
    EXPECT_EQ(text_of("countdown"), "Time left  10:00");
    EXPECT_EQ(text_of("alliance_score"), "1,234");
    ASSERT_NE(part<LazyList>("players_board_rows"), nullptr);
    EXPECT_EQ(part<LazyList>("players_board_rows")->count(), 5u);
    EXPECT_EQ(part<LazyList>("alliances_board_rows")->count(), 3u);
    EXPECT_EQ(screen->countdown_target(), ends);
    // Nothing more is fetched on its own before the poll.
    frame(30);
    EXPECT_EQ(requests(), 4u);
}

TEST(EventsDocs, LeaderboardRepliesBareOrInsideAnObject) {
    const Json two = entries(2);
    // A bare list is taken as it is. In an object the key of the wanted kind decides as soon as it
    // is present, even when its value is null or a number, which gives no rows. Without that key
    // "entries" and "leaderboard" are tried. The key of the other kind is not accepted, so players
    // cannot end up on the alliance board.
    struct Case {
        const char* what;
        Json data;
        const char* key;
        size_t rows;
    };
    const Case cases[] = {
        {"bare list", two, "players", 2},
        {"under the kind", Json{{"players", two}}, "players", 2},
        {"under alliances", Json{{"alliances", entries(3)}}, "alliances", 3},
        {"under entries", Json{{"entries", two}}, "players", 2},
        {"under leaderboard", Json{{"leaderboard", two}}, "alliances", 2},
        {"the kind first", Json{{"leaderboard", entries(4)}, {"players", two}}, "players", 2},
        {"the kind not a list", Json{{"players", 5}, {"entries", two}}, "players", 0},
        {"the kind null", Json{{"players", nullptr}, {"entries", two}}, "players", 0},
        {"another kind's key", Json{{"players", two}}, "alliances", 0},
        {"no known key", Json{{"rows", two}}, "players", 0},
        {"text", Json("players"), "players", 0},
        {"null", Json(), "players", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventsDocs::leaderboard_entries(c.data, c.key).size(), c.rows) << c.what;
}

// Weeks count from 1, as the season's timeline does: a week 0 (once let
// through, found by the fuzzer) would mark no week of the timeline current.
TEST(EventsDocs, TheSeasonKeepsToItsWeeks) {
    // Both numbers are held between 1 and their maximum, and a missing one counts as 1. The value
    // 1e300 does not fit an int64, so it has to be limited before it is converted.
    struct Case {
        Json doc;
        int64_t week, number;
    };
    const Case cases[] = {
        {Json{{"week", 7}, {"number", 2}}, 7, 2},
        {Json{{"week", 0}, {"number", 0}}, 1, 1},
        {Json{{"week", -5}}, 1, 1},
        {Json{{"week", 1e300}, {"number", 1e300}}, EventsDocs::MAX_WEEK, EventsDocs::MAX_SEASON},
        {Json::object(), 1, 1},
        {Json("week"), 1, 1},
    };
    // The whole document is printed on failure, since the cases have no names.
    for (const Case& c : cases) {
        const SeasonDocument s = EventsDocs::read_season(c.doc);
        EXPECT_EQ(s.week, c.week) << c.doc.dump();
        EXPECT_EQ(s.number, c.number) << c.doc.dump();
    }
}

TEST_F(EventsScreenTest, LeaderboardFormsFillTheCardsAndAFailureIsNotAnEmptyBoard) {
    open_with(invasion(now() + 60'000), season(4), entries(3),
              Json{{"alliances", "none"}});  // the kind's key with no list
    EXPECT_EQ(part<LazyList>("players_board_rows")->count(), 3u);
    ASSERT_NE(part("alliances_board"), nullptr);
    // An answer whose own key holds no list is still an answer, so this board is shown as empty
    // and not as failed.
    EXPECT_EQ(text_of("empty_title"), t("events.no_ranks"));

    // A reply that never came says so, with a retry; it is never "no rankings".
    screen->queue_free();
    frame();
    // Cleared so that the count of sent requests below covers the second screen alone.
    transport.log.clear();
    open();
    reply("/events", 200, invasion(now() + 60'000));
    reply("/season", 200, season(4));
    reply_text("/leaderboard?kind=players", 500, R"({"error":"boom"})");
    fail("/leaderboard?kind=alliances");
    // Events and season did come, so the screen is built around them, and each missing board gets
    // a failure card of its own.
    ASSERT_EQ(screen->view(), View::Built);
    EXPECT_NE(live("players_board_failed"), nullptr);
    EXPECT_NE(live("alliances_board_failed"), nullptr);
    EXPECT_EQ(live("players_board"), nullptr);
    EXPECT_EQ(live("empty_state"), nullptr);
    // The retry asks again for what did not come, and only that.
    live("players_board_failed")->find_as<BaseButton>("retry_button")->activate();
    frame();
    EXPECT_EQ(screen->view(), View::Loading);
    reply("/leaderboard?kind=players", 200, entries(2));
    reply("/leaderboard?kind=alliances", 200, entries(1));
    // Four requests from opening and two from the retry. Events and season were not asked for
    // again, yet the wave is still shown from the answer held.
    EXPECT_EQ(sent().size(), 6u);
    EXPECT_EQ(live<LazyList>("players_board_rows")->count(), 2u);
    EXPECT_EQ(text_of("invasion_wave"), "Wave 2 / 5");
}

TEST_F(EventsScreenTest, NothingThatCameIsShownAsIfTheServerHadSaidIt) {
    open();
    // A failed fetch does not break the chain: the next document is still asked for, so all four
    // requests have to be failed here.
    fail("/events");
    fail("/season");
    reply_text("/leaderboard?kind=players", 503, "");
    fail("/leaderboard?kind=alliances");
    // No season 1 week 1, no teaser, no empty boards: one failure with a retry,
    // saying what went wrong.
    EXPECT_EQ(screen->view(), View::Failed);
    EXPECT_NE(live("events_failed"), nullptr);
    EXPECT_EQ(text_of("empty_subtitle"), t("net.offline"));
    for (const char* absent : {"season_card", "teaser_card", "invasion_card", "players_board"})
        EXPECT_EQ(live(absent), nullptr) << absent;

    live<BaseButton>("retry_button")->activate();
    frame();
    reply("/events", 200, next_event("barbarian_invasion", now() + 90'000));
    // Status 200 alone does not make a season: a body that is not a document counts as a failure
    // of that part.
    reply_text("/season", 200, "<html>Gateway</html>");  // an answer, but no season
    reply("/leaderboard?kind=players", 200, entries(2));
    reply("/leaderboard?kind=alliances", 200, entries(2));
    EXPECT_EQ(screen->view(), View::Built);
    EXPECT_NE(live("teaser_card"), nullptr);
    EXPECT_NE(live("season_failed"), nullptr);
    EXPECT_EQ(live("season_card"), nullptr);

    // A poll that fails, or brings something that is not a document, changes nothing.
    const int builds = screen->build_count();
    // The steps are half a second, so this takes the poll past its period. The first poll fails
    // outright and the second brings an array instead of an object. Both must leave the build
    // count and the teaser untouched.
    driver.advance(EventsScreen::POLL_SECONDS + 0.1, 0.5);
    fail("/events");
    driver.advance(EventsScreen::POLL_SECONDS, 0.5);
    reply("/events", 200, Json::array());
    EXPECT_EQ(screen->build_count(), builds);
    EXPECT_NE(live("teaser_card"), nullptr);
}

// --- The poll --------------------------------------------------------------------------

TEST(EventsDocs, TheSignatureFollowsWhatTheScreenShows) {
    // Each case changes one thing in a copy of this document and compares signatures, so a field
    // that wrongly joins or leaves the signature is named by its case.
    const Json base = invasion(1000, 2, 50, "inv-1", entries(2));
    const auto sig = [](const Json& doc) { return EventsDocs::read_events(doc).signature(); };
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool differs;
    };
    // While an event is active the signature follows its id, wave and alliance score. The end, the
    // number of waves, the ranking and a next event may change without one, so a poll that brings
    // just those does not rebuild the cards.
    const Case cases[] = {
        {"a later end", [](Json& d) { d["active"]["endsAt"] = 99'000; }, false},
        {"more waves in all", [](Json& d) { d["active"]["totalWaves"] = 9; }, false},
        {"another ranking", [](Json& d) { d["active"]["leaderboard"] = entries(7); }, false},
        {"a next event beside it",
         [](Json& d) {
             d["next"] = {{"kind", "x"}};
         },
         false},
        {"a new wave", [](Json& d) { d["active"]["wave"] = 3; }, true},
        {"a new score", [](Json& d) { d["active"]["allianceScore"] = 51; }, true},
        {"another event", [](Json& d) { d["active"]["id"] = "inv-2"; }, true},
        {"the event ended", [](Json& d) { d = next_event("barbarian_invasion", 5); }, true},
        {"no event at all", [](Json& d) { d = Json::object(); }, true},
    };
    for (const Case& c : cases) {
        Json changed = base;
        c.change(changed);
        EXPECT_EQ(sig(changed) != sig(base), c.differs) << c.what;
    }
    // Between next events: the kind and the start count, nothing else does.
    const Json soon = next_event("barbarian_invasion", 5000);
    Json later = soon, other = soon;
    later["next"]["startsAt"] = 6000;
    other["next"]["kind"] = "dragon_raid";
    EXPECT_NE(sig(later), sig(soon));
    EXPECT_NE(sig(other), sig(soon));
    // Values that are no objects are read as no event at all, the same as an empty document.
    EXPECT_EQ(sig(Json{{"active", 7}, {"next", 8}}), sig(Json::object()));
}

TEST_F(EventsScreenTest, APollRebuildsOnlyWhenTheSignatureChanges) {
    const int64_t ends = now() + 600'000;
    open_with(invasion(ends));
    // The address is kept so that the test can tell an untouched card from one built anew with the
    // same content.
    Control* card = live("invasion_card");
    const int builds = screen->build_count();

    // The same event with a later end: held, not built; the countdown keeps its target.
    driver.advance(EventsScreen::POLL_SECONDS, 0.5);
    ASSERT_TRUE(waiting("/events"));
    reply("/events", 200, invasion(ends + 300'000));
    frame();
    EXPECT_EQ(screen->build_count(), builds);
    EXPECT_EQ(live("invasion_card"), card);
    // The countdown belongs to the built card and keeps the old end, while the document held
    // already has the later one. The two meet again at the next rebuild.
    EXPECT_EQ(screen->countdown_target(), ends);
    EXPECT_EQ(screen->events().active->ends_at, ends + 300'000);

    // A new wave builds again, with the end held last.
    driver.advance(EventsScreen::POLL_SECONDS, 0.5);
    reply("/events", 200, invasion(ends + 300'000, 3));
    frame();
    EXPECT_EQ(screen->build_count(), builds + 1);
    EXPECT_EQ(text_of("invasion_wave"), "Wave 3 / 5");
    EXPECT_EQ(screen->countdown_target(), ends + 300'000);

    // Two polls in flight with the same news: the second finds it held already.
    driver.advance(EventsScreen::POLL_SECONDS, 0.5);
    driver.advance(EventsScreen::POLL_SECONDS, 0.5);
    reply("/events", 200, invasion(ends, 4));
    reply("/events", 200, invasion(ends, 4));
    EXPECT_EQ(screen->build_count(), builds + 2);
    // Only the events document is fetched again.
    for (const std::string& s : sent()) {
        if (s.find("/events") == std::string::npos) {
            EXPECT_TRUE(s == "GET /season" || s.rfind("GET /leaderboard", 0) == 0) << s;
        }
    }
    // Four from opening and four polls: one with the later end, one with wave 3 and the two in
    // flight together.
    EXPECT_EQ(sent().size(), 4u + 4u);
}

// --- Timers ----------------------------------------------------------------------------

TEST_F(EventsScreenTest, TheCountdownAndThePollRunOnlyWhileTheScreenIsShown) {
    open_with(invasion(now() + 600'500));
    EXPECT_TRUE(screen->countdown_timer().running());
    EXPECT_TRUE(screen->poll_timer().running());
    EXPECT_EQ(text_of("countdown"), "Time left  10:00");
    driver.advance(0.9, 0.05);
    // By now 599.6 s are left, which would read 09:59. The label still says 10:00 because it is
    // rewritten by the timer's tick and not by every frame.
    EXPECT_EQ(text_of("countdown"), "Time left  10:00");
    driver.advance(0.15, 0.05);
    EXPECT_EQ(text_of("countdown"), "Time left  09:59");
    // Together with the 1.05 s before, this makes 10.05 s since the build, and the poll has just
    // been sent.
    driver.advance(9.0, 0.25);
    EXPECT_TRUE(waiting("/events"));
    // Answered with the same event, so nothing is rebuilt and no request is left waiting when the
    // screen is hidden.
    reply("/events", 200, invasion(screen->countdown_target()));

    // Another tab: both stop; the countdown text stays, nothing is asked.
    screen->hide();
    // Visibility is taken up by the timers during a frame, so one has to pass before they are
    // checked.
    frame();
    EXPECT_FALSE(screen->countdown_timer().running());
    EXPECT_FALSE(screen->poll_timer().running());
    const std::string frozen = text_of("countdown");
    const size_t asked = requests();
    // Long enough for three polls and many ticks, had the timers kept running.
    driver.advance(35, 0.5);
    EXPECT_EQ(text_of("countdown"), frozen);
    EXPECT_EQ(requests(), asked);

    // Back again: nothing at once, fresh periods from now.
    screen->show();
    frame();
    // Returning neither asks the server nor rewrites the label. Both timers begin a whole new
    // period instead.
    EXPECT_EQ(requests(), asked);
    driver.advance(0.9, 0.05);
    EXPECT_EQ(text_of("countdown"), frozen);
    driver.advance(0.2, 0.05);
    EXPECT_NE(text_of("countdown"), frozen);
    // 0.9 + 0.2 + 8.7 = 9.8 s after the return, still short of a poll. The next 0.3 s bring it to
    // 10.1 s and exactly one request goes out.
    driver.advance(8.7, 0.29);
    EXPECT_EQ(requests(), asked);
    driver.advance(0.3, 0.1);
    EXPECT_EQ(requests(), asked + 1);

    // A minimised window counts as hidden too.
    app.set_window_shown(false);
    frame();
    EXPECT_FALSE(screen->poll_timer().running());
    EXPECT_FALSE(screen->countdown_timer().running());
    app.set_window_shown(true);
    frame();
    EXPECT_TRUE(screen->poll_timer().running());
}

TEST_F(EventsScreenTest, TheCountdownStopsAtZeroAndChangesNothingElse) {
    // 2.5 s are cut to 00:02. After 3 s the end is past, and the label has to stay at zero instead
    // of counting below it.
    open_with(invasion(now() + 2'500));
    EXPECT_EQ(text_of("countdown"), "Time left  00:02");
    const int builds = screen->build_count();
    driver.advance(3.0, 0.1);
    EXPECT_EQ(text_of("countdown"), "Time left  00:00");
    driver.advance(5.0, 0.1);
    EXPECT_EQ(text_of("countdown"), "Time left  00:00");
    EXPECT_EQ(screen->build_count(), builds);
    // Only the four opening requests: reaching zero does not ask the server for the next event.
    // The 8 s that have passed are still within the first poll period.
    EXPECT_EQ(requests(), 4u);

    // An event whose end has passed, or that gives none, shows 00:00 and stays.
    for (const Json& doc : {invasion(now() - 60'000), invasion(0)}) {
        screen->queue_free();
        frame();
        open_with(doc);
        EXPECT_EQ(text_of("countdown"), "Time left  00:00");
        driver.advance(1.5, 0.1);
        EXPECT_EQ(text_of("countdown"), "Time left  00:00");
    }
}

// --- What is shown ---------------------------------------------------------------------

TEST_F(EventsScreenTest, TheTeaserWhenNoEventRuns) {
    struct Case {
        const char* what;
        Json doc;
        const char* line;  // nullptr: check back later, no countdown
    };
    // Anything that is not an object counts as no event. The 90,500 ms give 01:30 after the half
    // second is cut. An unknown kind is shown by its own name once cleaned: the direction override
    // is removed and the line break becomes a space, which leaves "comet " before the full stop.
    const Case cases[] = {
        {"nothing", Json::object(), nullptr},
        {"both null", Json{{"active", nullptr}, {"next", nullptr}}, nullptr},
        {"an active that is no object", Json{{"active", "yes"}}, nullptr},
        {"the next invasion", next_event("barbarian_invasion", now() + 90'500),
         "Next: Barbarian Invasion. Ready your defences!"},
        {"an unknown kind", next_event("comet\u202e\n", now() + 90'500),
         "Next: comet . Ready your defences!"},
    };
    for (const Case& c : cases) {
        // In the first case no screen has been opened yet, so the pointer is still null.
        if (screen) screen->queue_free();
        frame();
        open_with(c.doc);
        EXPECT_NE(live("teaser_card"), nullptr) << c.what;
        EXPECT_EQ(live("invasion_card"), nullptr) << c.what;
        if (!c.line) {
            EXPECT_EQ(text_of("check_back"), t("events.check_back")) << c.what;
            EXPECT_EQ(live("countdown"), nullptr) << c.what;
            // A target of 0 stands for no countdown.
            EXPECT_EQ(screen->countdown_target(), 0) << c.what;
        } else {
            EXPECT_EQ(text_of("teaser_line"), c.line) << c.what;
            EXPECT_EQ(text_of("countdown"), "Time left  01:30") << c.what;
        }
    }
}

TEST_F(EventsScreenTest, TheSeasonTimelineAtWeekNineAndTwelve) {
    struct Case {
        int64_t week;
        const char* line;
    };
    // Week 9 is within the season and week 12 is beyond its ten weeks. The line shows the number
    // as it came, 12 of 10, while the timeline has no current week to mark.
    for (const Case& c : {Case{9, "Week 9 of 10  \u00b7  Central Citadel"},
                          Case{12, "Week 12 of 10  \u00b7  Central Citadel"}}) {
        if (screen) screen->queue_free();
        frame();
        open_with(Json::object(), season(c.week));
        EXPECT_EQ(text_of("season_week"), c.line);
        driver.advance(0.3, 0.05);  // half way into the active cell's pulse
        for (int w = 1; w <= 10; ++w) {
            auto* cell = live<PanelContainer>("week_cell_" + std::to_string(w));
            ASSERT_NE(cell, nullptr);
            // Weeks 9 and 10 are gold and the others have the accent colour, whatever the current
            // week is.
            const Color base = w >= 9 ? GOLD : ACCENT;
            // The current week keeps its full colour, and earlier and later ones are darkened by
            // different amounts. At week 12 all ten cells get the darkening for past weeks.
            const float darkening = w == c.week  ? 0.0f
                                    : w < c.week ? palette::events::WEEK_PAST_DARKEN
                                                 : palette::events::WEEK_FUTURE_DARKEN;
            EXPECT_EQ(cell->style().bg, darken(base, darkening)) << c.week << " " << w;
            // Part of the way through the pulse the current cell is clearly fainter. The others
            // must be at exactly 1, which shows that no pulse was started on them. At week 12 this
            // holds for all ten.
            if (w == c.week)
                EXPECT_LT(cell->opacity, 0.9f) << w;
            else
                EXPECT_EQ(cell->opacity, 1.0f) << c.week << " " << w;
        }
    }
}

TEST_F(EventsScreenTest, TheActiveWeekPulsesAndReturns) {
    open_with(Json::object(), season(9));
    auto* cell = live<PanelContainer>("week_cell_9");
    // One pulse takes 1.2 s: 0.6 s down to the low opacity and 0.6 s back to full.
    driver.advance(0.6, 0.05);
    EXPECT_NEAR(cell->opacity, EventsCards::CELL_LOW, 0.05f);
    driver.advance(0.6, 0.05);
    EXPECT_NEAR(cell->opacity, 1.0f, 0.05f);
}

TEST_F(EventsScreenTest, ARankingOfTenThousandHoldsOnlyWhatIsInView) {
    Json board = entries(10'000);
    // A name with a direction override and a control character. Both are removed before it is
    // shown, which leaves "EvilLord" below.
    board[3]["name"] = "Evil\u202eLord\x01";
    board[5] = 42;  // not an entry: still ranked
    open_with(invasion(now() + 60'000), season(4), board);
    auto* list = live<LazyList>("players_board_rows");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 10'000u);
    // The list knows its 10,000 rows but builds controls just for those near the view, so the cost
    // does not grow with the ranking.
    EXPECT_LT(list->built_count(), 40u);
    // The height is still reserved for all rows, otherwise the scroll view could not reach the
    // last ones.
    EXPECT_GE(list->min_size().y, 10'000 * EventsCards::ROW_HEIGHT);

    // Medals for the first three, in their colours, pulsing; ordinals after.
    auto* scroll = screen->scroll_view();
    // The view has not been scrolled yet, so the distance between the two tops is the offset that
    // brings the first row to the upper edge.
    scroll->set_scroll({0, list->global_rect().y - scroll->global_rect().y});
    frame();
    for (int rank = 1; rank <= 3; ++rank) {
        Control* row = list->row(static_cast<size_t>(rank - 1));
        // row() gives null for a row that is not built, so the first three have to be in view at
        // this point.
        ASSERT_NE(row, nullptr) << rank;
        auto* medal = row->find_as<EmblemRect>("medal");
        ASSERT_NE(medal, nullptr) << rank;
        EXPECT_EQ(medal->color(), EventsLogic::medal_color(rank));
        // The medal takes the place of the rank label. From the fourth row on it is the other way
        // round.
        EXPECT_EQ(row->find("rank"), nullptr);
    }
    driver.advance(0.35, 0.05);
    EXPECT_GT(list->row(0)->find("medal")->scale.x, 1.05f);
    EXPECT_EQ(list->row(3)->find_as<Label>("rank")->text(), "4th");
    EXPECT_EQ(list->row(3)->find_as<Label>("lb_name")->text(), "EvilLord");
    EXPECT_EQ(list->row(5)->find_as<Label>("lb_name")->text(), "?");
    // The first of 10,000 entries has 10,000 x 1000 points.
    EXPECT_EQ(list->row(0)->find_as<Label>("lb_score")->text(), "10,000,000");

    // To the end: the last rows are built, the first are gone.
    scroll->set_scroll(scroll->max_scroll());
    frame(2);
    EXPECT_EQ(list->row(0), nullptr);
    ASSERT_NE(list->row(9'999), nullptr);
    EXPECT_EQ(list->row(9'999)->find_as<Label>("rank")->text(), "10000th");
    EXPECT_LT(list->built_count(), 40u);
    const Rect last = list->row(9'999)->global_rect(), view = scroll->global_rect();
    // The half unit allows for rounding. The last row has to end inside the view, not under its
    // lower edge.
    EXPECT_LE(last.bottom(), view.bottom() + 0.5f);
    EXPECT_GE(last.y, view.y);
}

TEST_F(EventsScreenTest, TheInvasionArtGlowsAndTheSwordsBob) {
    open_with(invasion(now() + 600'000, 1, 0, "inv", entries(4, "House ")));
    auto* glow = live("invasion_glow");
    ASSERT_NE(glow, nullptr);
    // The glow starts at its own opacity, climbs to the high value in the first second and sinks
    // to the low one in the next. After that it swings between those two.
    EXPECT_NEAR(glow->opacity, EventsCards::GLOW_OPACITY, 0.02f);
    driver.advance(1.0, 0.05);
    EXPECT_NEAR(glow->opacity, EventsCards::GLOW_HIGH, 0.02f);
    driver.advance(1.0, 0.05);
    EXPECT_NEAR(glow->opacity, EventsCards::GLOW_LOW, 0.02f);

    // A new screen starts the motion at zero. The sword times below are counted from this build.
    if (screen) screen->queue_free();
    frame();
    open_with(invasion(now() + 600'000));
    Control* swords[3] = {live("sword_0"), live("sword_1"), live("sword_2")};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(swords[i], nullptr);
        EXPECT_EQ(swords[i]->position.x, EventsCards::SWORD_X[i]);
    }
    driver.advance(0.35, 0.02);  // sword 2 still waits; sword 0 has risen most of the way
    EXPECT_EQ(swords[2]->position.y, EventsCards::SWORD_Y);
    // Smaller y is higher up. Sword 0 is ahead of sword 1, so their starts are staggered.
    EXPECT_LT(swords[0]->position.y, swords[1]->position.y);
    // 0.6 s in all: sword 0 is at the top of its bob.
    driver.advance(0.25, 0.02);
    EXPECT_NEAR(swords[0]->position.y, EventsCards::SWORD_TOP, 0.5f);
    // 1.0 s in all: sword 2 waited 0.4 s and then took the same 0.6 s to rise.
    driver.advance(0.4, 0.02);  // the pause makes sword 2 a cycle of 1.6 s
    EXPECT_NEAR(swords[2]->position.y, EventsCards::SWORD_TOP, 0.5f);
    // 1.2 s in all: sword 0, which has no pause, is back at the bottom after a full cycle.
    driver.advance(0.2, 0.02);
    EXPECT_NEAR(swords[0]->position.y, EventsCards::SWORD_Y, 0.5f);
}

TEST_F(EventsScreenTest, MotionScrolledOutOfViewRests) {
    // Four hundred players make the page long enough for the art and the timeline to leave the
    // view when it is scrolled to the end.
    open_with(invasion(now() + 600'000), season(5), entries(400));
    frame();
    auto* sword = live("sword_1");
    auto* glow = live("invasion_glow");
    auto* week = live("week_cell_5");
    for (Node* n :
         {static_cast<Node*>(sword), static_cast<Node*>(glow), static_cast<Node*>(week)}) {
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(n->visible());
    }
    auto* scroll = screen->scroll_view();
    scroll->set_scroll(scroll->max_scroll());
    // The visibility of moving parts is brought up to date during a frame, not by set_scroll()
    // itself.
    frame();
    EXPECT_FALSE(sword->visible());
    EXPECT_FALSE(glow->visible());
    EXPECT_FALSE(week->visible());
    // Of the timeline just the pulsing cell is hidden. The still ones stay, so nothing shifts
    // while the player scrolls.
    EXPECT_TRUE(live("week_cell_4")->visible());  // the timeline keeps its height
    // Built again while out of view: the new art rests from its first frame on.
    driver.advance(EventsScreen::POLL_SECONDS, 0.5);
    reply("/events", 200, invasion(now() + 600'000, 3));
    frame();
    EXPECT_FALSE(live("sword_1")->visible());
    // Back at the top the rebuilt parts have to appear again, otherwise resting would have become
    // permanent.
    scroll->set_scroll({0, 0});
    frame();
    EXPECT_TRUE(live("sword_1")->visible());
    EXPECT_TRUE(live("week_cell_5")->visible());
}

// --- Looks -----------------------------------------------------------------------------

struct Look {
    int w, h;  // the window at full size; without pictures the test uses half
    const char* lang;
};

class EventsLooks : public EventsScreenTest, public ::testing::WithParamInterface<Look> {
  protected:
    void SetUp() override {
        const Look look = GetParam();
        const bool shots = std::getenv("TW_SHOT_DIR");
        // Full size is used when TW_SHOT_DIR is set. Otherwise half the width and height are a
        // quarter of the pixels to draw, which is enough for checking the layout.
        window_w = shots ? look.w : look.w / 2;
        window_h = shots ? look.h : look.h / 2;
        // Size and language go into the tag so that the looks of the different parameters can be
        // told apart.
        shot_tag = "_" + std::to_string(look.w) + "x" + std::to_string(look.h) + "_" + look.lang;
        // The window size has to be set before this call. Theme and language come after it, so
        // that the base set-up cannot replace them.
        EventsScreenTest::SetUp();
        MainShell::apply_theme(app);
        I18n::instance().set_language(look.lang);
    }
};

TEST_P(EventsLooks, EveryStateFitsAndCanBeRead) {
    open();
    // Nothing has been answered yet, so this is the loading view.
    driver.advance(0.3, 0.1);
    check_look("events_loading");
    // Names with Romanian letters test the font, a name of eighty wide letters tests cutting or
    // wrapping, and a score beyond 32 bits tests the width of the number column.
    Json board = entries(30, "Ștefan cel Mare al ");
    board[1]["name"] = std::string(80, 'W');
    board[2]["score"] = 9'876'543'210;
    // The end is two days and 3,723 s away, so the countdown has all of its parts: 2d 01:02:03.
    reply("/events", 200,
          invasion(now() + 2 * 86'400'000 + 3'723'000, 3, 98'765, "i",
                   entries(12, "Ordinul Șoimilor ")));
    reply("/season", 200, season(9, 12));
    reply("/leaderboard?kind=players", 200, board);
    reply("/leaderboard?kind=alliances", 200, entries(100, "Hawks of Ashford "));
    driver.advance(0.5, 0.1);
    check_look("events_invasion");
    // Scrolls down to the boards, which lie below the first screenful.
    screen->scroll_view()->set_scroll({0, 1400});
    driver.advance(0.5, 0.1);
    check_look("events_boards");

    screen->queue_free();
    frame();
    open();
    reply("/events", 200, next_event("barbarian_invasion", now() + 4 * 3'600'000));
    fail("/season");
    // An answered but empty board beside a season and a board that failed, so both kinds of
    // message are looked at on one screen.
    reply("/leaderboard?kind=players", 200, Json::array());
    fail("/leaderboard?kind=alliances");
    driver.advance(0.5, 0.1);
    check_look("events_teaser_failures");

    screen->queue_free();
    frame();
    open();
    // With all four failed the screen shows its single failure message.
    for (const char* path :
         {"/events", "/season", "/leaderboard?kind=players", "/leaderboard?kind=alliances"})
        fail(path);
    driver.advance(0.5, 0.1);
    check_look("events_failed");
}

std::string look_name(const ::testing::TestParamInfo<Look>& info) {
    // GoogleTest accepts only letters, digits and underscores in these names and needs them to be
    // unique. Width, height and language together give for example 1080x1920_en.
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) + "_" +
           info.param.lang;
}

// Two heights at the same width, each in English and Romanian, so long translations are checked on
// the short screen as well as on the tall one.
INSTANTIATE_TEST_SUITE_P(Sizes, EventsLooks,
                         ::testing::Values(Look{1080, 1920, "en"}, Look{1080, 1920, "ro"},
                                           Look{1080, 2340, "en"}, Look{1080, 2340, "ro"}),
                         look_name);

}  // namespace
}  // namespace tw
