// The main shell driven headless against a recording server: boot and
// onboarding, the heads-up display, tabs, the offline banner, the back chain
// and the safe-area layout.

#include "main/main_shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/net.hpp"
#include "main/screen_registry.hpp"
#include "main/status_banner.hpp"
#include "platform/button.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/text_field.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/icon.hpp"
#include "ui/components/name_prompt.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/components/settings_panel.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

using test::ShellEnv;
using test::state_doc;

// Checks how the main shell reacts to server answers, taps, back presses and clock steps, reading
// the results from its labels, the overlay and the requests the server recorded. A test first sets
// the replies, then a boot helper starts the app and creates the shell, and pump() runs the game
// until a condition holds. Game time moves through advance(), so expected balances and countdowns
// can be worked out exactly. Replies and screen makers have to be in place before the boot,
// because the shell fetches and builds from them as it starts. TearDown empties the static screen
// registry, whose makers may capture a test's local variables by reference.
class ShellTest : public testing::Test {
  protected:
    ShellEnv env;
    MainShell* shell = nullptr;

    void TearDown() override { ScreenRegistry::clear(); }

    // Starts the game and waits until the shell has selected its first tab
    // (or, on a fresh installation, shows the name prompt).
    void boot() {
        // The app has to run before the shell is created on it. After env.stop() a second call
        // assigns a new shell, so pointers taken from the earlier run must not be used again.
        env.start();
        shell = MainShell::create(*env.app);
        ASSERT_TRUE(
            env.pump([&] { return shell->booted() || env.find<NamePrompt>("NamePrompt"); }));
    }
    // Skips the name prompt: the installation is marked as onboarded before the start, so the boot
    // ends on the city. The document has to be served before boot(), which already fetches it.
    void boot_onboarded(const Json& doc = state_doc()) {
        env.onboarded();
        env.serve_state(doc);
        boot();
        ASSERT_EQ(shell->current_tab(), "city");
    }
    // Counts the open questions in the overlay. A dismissed dialog can remain a child until its
    // deferred deletion, so those queued for freeing are left out; otherwise a closed question
    // would still count.
    size_t dialogs() const {
        size_t n = 0;
        for (auto& c : UI::instance().overlay().children())
            if (dynamic_cast<ConfirmDialog*>(c.get()) && !c->is_queued_for_free()) ++n;
        return n;
    }
};

// --- Boot and onboarding ----------------------------------------------------------

TEST_F(ShellTest, FreshInstallationAsksTheNameBeforeTheCityAndRemembersIt) {
    env.serve_state(state_doc(""));
    boot();
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    // Nothing is selected while the prompt is open.
    EXPECT_EQ(shell->current_tab(), "");
    // Screens are built when their tab is first selected, so there is no city screen at all yet,
    // not merely a hidden one.
    EXPECT_EQ(shell->screen("city"), nullptr);
    EXPECT_FALSE(shell->tab_button("city").is_pressed());
    // Without a name of the player's own, the suggestion is a random one.
    EXPECT_FALSE(prompt->field().text().empty());

    // The two leading spaces and the trailing one must be gone from the request body checked
    // below.
    prompt->field().set_text("  Osric the Bold ");
    env.tap(prompt->confirm_button());
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    ASSERT_EQ(env.count("POST", "/api/me/name"), 1u);
    // The count above guarantees one matching request, so this loop cannot pass by finding nothing
    // to compare.
    for (auto& r : env.server.requests()) {
        if (r.path == "/api/me/name") {
            EXPECT_EQ(json::decode(r.body).value(), (Json{{"name", "Osric the Bold"}}));
        }
    }
    // The name went out before the refresh that followed it.
    EXPECT_EQ(env.count("GET", "/api/me/state"), 2u);
    // The marker is written once the name is accepted; it is what lets a later start skip the
    // prompt.
    ASSERT_TRUE(env.exists("onboarded.json"));
    EXPECT_EQ(json::decode(files::read_file(env.dir + "/onboarded.json").value()).value(),
              (Json{{"done", true}}));

    // The next start goes straight to the city.
    env.stop();
    // The same data folder is used again, so the marker from the first run decides this boot.
    boot();
    EXPECT_EQ(shell->current_tab(), "city");
    EXPECT_EQ(env.find<NamePrompt>("NamePrompt"), nullptr);
}

// A name the server already has is offered in the field. Confirming it unchanged needs no request,
// yet still completes the onboarding and writes the marker.
TEST_F(ShellTest, ConfirmingTheCurrentNameSendsNothing) {
    env.serve_state(state_doc("Mira the Wise"));
    boot();
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->field().text(), "Mira the Wise");
    env.tap(prompt->confirm_button());
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    // Settling before the count gives a late request the chance to show up; a zero read right
    // after the tab change would prove less.
    env.settle();
    EXPECT_EQ(env.count("POST", "/api/me/name"), 0u);
    EXPECT_TRUE(env.exists("onboarded.json"));
}

// Follows one prompt through a refusal and then a success, to show that a refusal leaves no trace:
// no marker, no tab, no changed name in the display.
TEST_F(ShellTest, ARefusedNameKeepsThePromptOpenWithTheServersReason) {
    env.serve_state(state_doc("Mira the Wise"));
    env.server.on("POST", "/api/me/name",
                  test::Reply::json(409, R"({"error":"that name is taken"})"));
    boot();
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    prompt->field().set_text("Lysa Ironhand");
    prompt->confirm();
    ASSERT_TRUE(env.pump([&] { return !prompt->waiting(); }));
    // A second of game time is enough for a closing prompt to disappear, so finding the same
    // object afterwards shows that it never began to close.
    env.advance(1.0);
    EXPECT_EQ(env.find<NamePrompt>("NamePrompt"), prompt);
    EXPECT_EQ(prompt->error_label().text(), "that name is taken");
    EXPECT_EQ(prompt->field().text(), "Lysa Ironhand");
    EXPECT_FALSE(env.exists("onboarded.json"));
    EXPECT_EQ(shell->current_tab(), "");
    // The display takes its name from the state document, not from the field, so a refused name
    // does not appear there.
    EXPECT_EQ(shell->name_label().text(), "Mira the Wise");

    // Another name is taken: only now is the onboarding done.
    env.server.on("POST", "/api/me/name", test::Reply::json(200, R"({"name":"Lysa the Fair"})"));
    // The document has to change along with the name reply: the refresh after the rename supplies
    // what the name label shows.
    env.serve_state(state_doc("Lysa the Fair"));
    prompt->field().set_text("Lysa the Fair");
    env.tap(prompt->confirm_button());
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    EXPECT_TRUE(env.exists("onboarded.json"));
    EXPECT_EQ(shell->name_label().text(), "Lysa the Fair");
    // The closing prompt stays in the tree for a moment after the city is selected, so its removal
    // is checked a little later.
    env.advance(0.3);
    EXPECT_EQ(env.find<NamePrompt>("NamePrompt"), nullptr);
}

// With no HTTP answer there is no reason from the server to show, so the prompt uses its own
// offline text. The typed name stays in the field, and the same prompt can send it once the server
// is back.
TEST_F(ShellTest, ANameChosenOfflineIsKeptForTheNextTry) {
    env.serve_state(state_doc("Mira the Wise"));
    boot();
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    // The server goes away while the player thinks of a name.
    const std::string home = Net::instance().base_url();
    // Nothing listens on this port, so the request fails at the connection instead of getting an
    // error status.
    Net::instance().use_server_url_for_run(
        "http://127.0.0.1:" + std::to_string(test::unused_port()) + "/api");
    prompt->field().set_text("Osric of Greymoor");
    prompt->confirm();
    ASSERT_TRUE(env.pump([&] { return !prompt->waiting(); }));
    EXPECT_EQ(prompt->error_label().text(), I18n::instance().t("net.offline"));
    EXPECT_EQ(prompt->field().text(), "Osric of Greymoor");
    EXPECT_FALSE(env.exists("onboarded.json"));

    // The old address is restored before the second confirm(), which sends the kept name without
    // it being typed again.
    Net::instance().use_server_url_for_run(home);
    env.serve_state(state_doc("Osric of Greymoor"));
    prompt->confirm();
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    EXPECT_TRUE(env.exists("onboarded.json"));
    EXPECT_EQ(shell->name_label().text(), "Osric of Greymoor");
}

TEST_F(ShellTest, BeforeAFirstDocumentTheDisplayShowsItIsLoadingNotZeros) {
    env.onboarded();
    test::Reply slow = test::Reply::json(200, json::encode(state_doc()));
    // Holding the answer back leaves time to look at the display before the boot has a document.
    slow.delay_s = 1.0;
    env.server.on("GET", "/api/me/state", slow);
    env.start();
    shell = MainShell::create(*env.app);
    // A frame of zero length lays out and draws the shell without moving the clock, so the
    // slow-answer limit has not been reached.
    env.app->frame(0);
    for (const char* res : {"wood", "stone", "gold"}) {
        EXPECT_EQ(shell->amount_label(res).text(), MainShell::LOADING_TEXT) << res;
        EXPECT_EQ(shell->production_label(res).text(), MainShell::LOADING_TEXT) << res;
    }
    EXPECT_TRUE(shell->loading_label().is_visible_in_tree());
    EXPECT_EQ(shell->loading_label().text(), I18n::instance().t("net.loading"));
    EXPECT_FALSE(shell->offline_banner().visible());
    // A slow answer is said to be slow.
    env.advance(MainShell::SLOW_ANSWER_S + 0.1, 0.1);
    EXPECT_EQ(shell->loading_label().text(), I18n::instance().t("net.slow"));
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    EXPECT_FALSE(shell->loading_label().is_visible_in_tree());
    // The document's amounts at once (the manual clock moved on meanwhile).
    EXPECT_EQ(shell->amount_label("wood").text(),
              NumFmt::compact(GameState::instance().live_resources().wood));
    // The document's 3600 wood an hour is shortened to thousands with one decimal: 3600 / 1000
    // gives 3.6k.
    EXPECT_EQ(shell->production_label("wood").text(), "+3.6k/h");
}

// A failed first refresh still ends the boot: the city opens and the banner explains, but the
// regular poll does not start. The boot's own retry timer runs instead until a document arrives.
TEST_F(ShellTest, AFailedFirstRefreshSaysWhyAndIsRetriedWithBackOff) {
    env.onboarded();
    env.server.on("GET", "/api/me/state", test::Reply::json(503, R"({"error":"maintenance"})"));
    // A small window: minutes of game time are drawn here.
    env.start(540, 960);
    shell = MainShell::create(*env.app);
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    EXPECT_EQ(shell->current_tab(), "city");
    EXPECT_FALSE(GameState::instance().polling());
    EXPECT_EQ(shell->amount_label("wood").text(), MainShell::LOADING_TEXT);
    // An HTTP answer says why too, in the banner.
    EXPECT_TRUE(shell->offline_banner().visible());
    EXPECT_EQ(shell->status_banner().text().text(), "maintenance");

    // 5 s, then twice as long each time, up to a minute.
    const double waits[] = {5, 10, 20, 40, 60, 60};
    size_t fetched = 1;
    // Each round checks both sides of the due time. For the first wait of 5 s, nothing may be sent
    // by 4.8 s, and the request must be out by 5.1 s. Doubling 40 would give 80, which the limit
    // cuts to 60.
    for (double wait : waits) {
        SCOPED_TRACE(wait);
        EXPECT_NEAR(shell->boot_retry_in(), wait, 0.05);
        env.advance(wait - 0.2, 1.0);
        EXPECT_EQ(env.count("GET", "/api/me/state"), fetched);
        env.advance(0.3, 0.1);
        // The count starts at 1 for the boot's own fetch and is raised before comparing, so the
        // first round waits for request 2 and the sixth for request 7.
        ASSERT_TRUE(env.pump_requests("GET", "/api/me/state", ++fetched));
        env.app->frame(0);
    }
    // The season is fetched only after a state document has arrived, so none of the failed
    // attempts asked for it.
    EXPECT_EQ(env.count("GET", "/api/season"), 0u);

    // The server comes back: the next retry joins it without a tap.
    env.serve_state(state_doc("Rowan the Fair"));
    // The last failure left a retry pending 60 s away; this steps just past it.
    env.advance(60.1, 1.0);
    ASSERT_TRUE(env.pump([&] { return GameState::instance().has_state(); }));
    EXPECT_TRUE(GameState::instance().polling());
    EXPECT_FALSE(shell->offline_banner().visible());
    // Zero means that no retry is pending; from here the regular poll takes over.
    EXPECT_EQ(shell->boot_retry_in(), 0);
    EXPECT_EQ(shell->name_label().text(), "Rowan the Fair");
    EXPECT_EQ(shell->amount_label("wood").text(),
              NumFmt::compact(GameState::instance().live_resources().wood));
    ASSERT_TRUE(env.pump([&] { return shell->season().has_value(); }));
}

TEST_F(ShellTest, RetryRunsTheBootAgainAndStartsPolling) {
    env.onboarded();
    // The body is not JSON and carries no error text, so the banner falls back to the general
    // message with the status number.
    env.server.on("GET", "/api/me/state", test::Reply::json(500, "<html>oops</html>"));
    boot();
    EXPECT_EQ(shell->status_banner().text().text(),
              I18n::instance().tf("net.serverError", "n", 500));
    env.serve_state(state_doc());
    env.tap(shell->retry_button());
    ASSERT_TRUE(env.pump([&] { return GameState::instance().has_state(); }));
    EXPECT_TRUE(GameState::instance().polling());
    EXPECT_FALSE(shell->offline_banner().visible());
    env.advance(0.3);
    EXPECT_EQ(shell->amount_label("wood").text(), "100");
    // No retry of the boot is left over: after the retry, only the poll.
    env.advance(5.1, 0.25);
    env.settle();
    // The three are the failed boot, the tapped retry and one poll. A boot retry left pending from
    // the failure would have come due within these five seconds and made a fourth.
    EXPECT_EQ(env.count("GET", "/api/me/state"), 3u);
}

TEST_F(ShellTest, AnUnwritableDataFolderIsToldOnce) {
    // A file where the data folder should be: nothing of this run is kept
    // (a full disk or a read-only folder fail alike).
    std::filesystem::remove_all(env.dir);
    // The folder has to be removed first, since a file cannot take the place of an existing
    // directory. Writes to paths below it then fail.
    ASSERT_TRUE(files::write_file_atomic(env.dir, "not a folder"));
    env.serve_state(state_doc("Mira the Wise"));
    boot();
    // Compares the text, so that other toasts on screen do not count.
    auto warnings = [&] {
        size_t n = 0;
        for (Control* t : UI::instance().toasts())
            if (t->find_as<Label>("toast_text")->text() == I18n::instance().t("net.cannotSave"))
                ++n;
        return n;
    };
    EXPECT_EQ(warnings(), 1u);
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    // Finishing the onboarding would write its marker, which fails here too. That must neither
    // keep the player out of the city nor add a second warning.
    prompt->confirm();
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    EXPECT_EQ(warnings(), 1u);
    // One device for the whole run: the guest login went out once.
    EXPECT_EQ(env.count("POST", "/api/auth/guest"), 1u);
}

// Covers the normal course after a boot: balances count up between polls, the state is fetched
// repeatedly and the season once.
TEST_F(ShellTest, ASuccessfulBootPollsCountsAndFetchesTheSeasonOnce) {
    boot_onboarded();
    EXPECT_TRUE(GameState::instance().polling());
    ASSERT_TRUE(env.pump([&] { return shell->season().has_value(); }));
    EXPECT_EQ(shell->name_label().text(), "Mira the Wise");
    EXPECT_EQ(shell->production_label("wood").text(), "+3.6k/h");
    EXPECT_EQ(shell->production_label("gold").text(), "+0/h");
    env.advance(0.3);
    EXPECT_EQ(shell->amount_label("wood").text(), "100");
    // 3600 wood an hour is one a second.
    env.advance(2);
    // 2.3 s have passed since the boot at one wood a second, so the balance is about 102.3 and the
    // chip shows the whole part.
    EXPECT_EQ(shell->amount_label("wood").text(), "102");
    EXPECT_EQ(shell->timer_label().text(), "Week 3");
    env.advance(5.5);
    env.settle();
    // A lower bound, since the test is about polling going on; the season count below is exact
    // because a second fetch would be wrong.
    EXPECT_GE(env.count("GET", "/api/me/state"), 2u);
    EXPECT_EQ(env.count("GET", "/api/season"), 1u);
}

// --- Frames and a hidden window -------------------------------------------------------

TEST_F(ShellTest, AStillScreenNeedsNoFramesAndTheTimerLabelTicksOnATimer) {
    Json doc = state_doc();
    // Without production the amounts stand still, leaving the countdown as the one thing that
    // changes on screen.
    doc["city"]["production"] = {{"wood", 0.0}, {"stone", 0.0}, {"gold", 0.0}};
    doc["player"]["shieldUntil"] = Loop::get().unix_ms() + 90'000;
    boot_onboarded(doc);
    env.settle();
    shell->select_tab("shop");
    // Lets the shop's fade-in finish, because a running fade would itself ask for frames.
    env.advance(1.0);
    // The placeholder is still, the city hidden: nothing asks for frames.
    EXPECT_EQ(Loop::get().motion(), Motion::None);
    EXPECT_FALSE(Loop::get().wants_frames());
    const long drawn = env.app->frames_drawn();
    const std::string before = shell->timer_label().text();
    env.advance(3.0, 0.25);
    // The countdown changed three times, a frame for each and no more.
    EXPECT_NE(shell->timer_label().text(), before);
    // The shield began at 90 s; one second went by after the tab change and three here, leaving 86
    // s, or 1m 26s.
    EXPECT_EQ(shell->timer_label().text(), "⛨ 1m 26s");
    EXPECT_GE(env.app->frames_drawn() - drawn, 3);
    // Twelve steps of 0.25 s were taken, so drawing on each step would give 12 frames. One frame
    // above the three label changes is tolerated.
    EXPECT_LE(env.app->frames_drawn() - drawn, 4);
}

TEST_F(ShellTest, AHiddenWindowPausesThePollAndAsksOnceWhenItReturns) {
    boot_onboarded();
    env.settle();
    env.advance(0.3);
    // Counts are compared with this starting value, so requests made during the boot do not
    // matter.
    const size_t asked = env.count("GET", "/api/me/state");
    env.app->set_window_shown(false);
    EXPECT_TRUE(GameState::instance().polling_paused());
    // Long enough for about a dozen polls if the pause did not hold.
    env.advance(60, 0.25);
    env.settle();
    EXPECT_EQ(env.count("GET", "/api/me/state"), asked);
    EXPECT_EQ(shell->amount_label("wood").text(), "100");  // no ticks either

    // Back: one refresh at once and balances from the clock, no backlog.
    env.app->set_window_shown(true);
    EXPECT_FALSE(GameState::instance().polling_paused());
    // Read before a frame runs: showing the window must itself update the chip. The balance
    // follows from elapsed time, so 60 hidden seconds at one wood a second turn 100 into 160.
    EXPECT_EQ(shell->amount_label("wood").text(), "160");
    ASSERT_TRUE(env.pump_requests("GET", "/api/me/state", asked + 1));
    // The poll interval starts afresh with the refresh on return: nothing more is sent by 4.5 s,
    // and the next request is out by 5.5 s.
    env.advance(4.5, 0.25);
    env.settle();
    EXPECT_EQ(env.count("GET", "/api/me/state"), asked + 1);
    env.advance(1.0, 0.25);
    ASSERT_TRUE(env.pump_requests("GET", "/api/me/state", asked + 2));
}

// --- Heads-up display ---------------------------------------------------------------

TEST_F(ShellTest, TimerShowsTheShieldBeforeTheSeasonWeek) {
    Json doc = state_doc();
    // An absolute end time in milliseconds, 90 s ahead. Polls that deliver the same document again
    // therefore do not prolong the shield.
    doc["player"]["shieldUntil"] = Loop::get().unix_ms() + 90'000;
    boot_onboarded(doc);
    // The season has to be known before the label is read; otherwise the shield would show merely
    // for lack of a week.
    ASSERT_TRUE(env.pump([&] { return shell->season().has_value(); }));
    EXPECT_EQ(shell->timer_label().text(), "⛨ 1m 30s");
    EXPECT_EQ(shell->timer_label().color(), palette::shell::SHIELD_TIMER);
    // Once the shield has ended, the next update shows the week.
    env.advance(90.5, 0.25);
    env.settle();
    env.advance(1.1);
    EXPECT_EQ(shell->timer_label().text(), "Week 3");
    EXPECT_EQ(shell->timer_label().color(), palette::shell::SEASON_TIMER);
}

TEST_F(ShellTest, TimerIsEmptyWithoutShieldAndSeason) {
    // Must be set before the boot, which fetches the season once the state is there.
    env.server.on("GET", "/api/season", test::Reply::json(503, "{}"));
    boot_onboarded();
    env.settle();
    env.advance(1.1);
    EXPECT_EQ(shell->timer_label().text(), "");
    EXPECT_FALSE(shell->season().has_value());
}

TEST_F(ShellTest, SeasonWithoutWeekCountsAsWeekOne) {
    // The answer gives the season's length but no current week, and still counts as a season.
    env.server.on("GET", "/api/season", test::Reply::json(200, R"({"weeks":10})"));
    boot_onboarded();
    ASSERT_TRUE(env.pump([&] { return shell->season().has_value(); }));
    EXPECT_EQ(shell->timer_label().text(), "Week 1");
}

TEST(MainShellRules, AmountTurnsRedWhenTheStoreIsFull) {
    // Red starts half a unit below the capacity, where the rounded amount looks full: 999.5 of
    // 1000 is red, 999.4 is not, and 0.5 of 1 is. A capacity of 0 never turns red, not even with
    // 5000 in store.
    struct Case {
        double amount, capacity;
        bool red;
    } cases[] = {{999.6, 1000, true}, {999.5, 1000, true}, {999.4, 1000, false}, {1200, 1000, true},
                 {5000, 0, false},    {0, 0, false},       {0.5, 1, true}};
    for (auto& c : cases) {
        Color want = c.red ? palette::shell::AMOUNT_FULL : palette::shell::AMOUNT;
        EXPECT_EQ(MainShell::amount_color(c.amount, c.capacity), want)
            << c.amount << " of " << c.capacity;
    }
}

TEST(MainShellRules, NameShowsTheAllianceTagBeforeIt) {
    EXPECT_EQ(MainShell::display_name("Mira the Wise", "ABC"), "[ABC] Mira the Wise");
    EXPECT_EQ(MainShell::display_name("Mira the Wise", ""), "Mira the Wise");
}

TEST_F(ShellTest, ChipsFollowTheLiveBalancesAndTheCapacity) {
    Json doc = state_doc("Mira the Wise", "ABC");
    doc["city"]["resources"] = {{"wood", 999.6}, {"stone", 999.4}, {"gold", 10.0}};
    // Production is stopped so that the 0.3 s below cannot carry the stone from 999.4 over the
    // 999.5 where it would turn red.
    doc["city"]["production"] = {{"wood", 0.0}, {"stone", 0.0}, {"gold", 0.0}};
    boot_onboarded(doc);
    EXPECT_EQ(shell->name_label().text(), "[ABC] Mira the Wise");
    env.advance(0.3);
    // 999.6 is rounded to 1000 before it is shortened, hence 1.0k and not 999.
    EXPECT_EQ(shell->amount_label("wood").text(), "1.0k");
    EXPECT_EQ(shell->amount_label("wood").color(), palette::shell::AMOUNT_FULL);
    EXPECT_EQ(shell->amount_label("stone").color(), palette::shell::AMOUNT);
}

// The chips show each resource's drawn icon, the city's sheet and plots
// theirs: every icon the game names has its picture.
TEST_F(ShellTest, EveryIconTheGameNamesHasItsPicture) {
    boot_onboarded();
    for (const char* res : {"wood", "stone", "gold"}) {
        auto* icon = env.find<Icon>(std::string("icon_") + res);
        ASSERT_NE(icon, nullptr) << res;
        EXPECT_TRUE(icon->loaded()) << res;
    }
    // These are looked up by name directly, since not all of them need to be on screen after a
    // boot.
    for (const char* name : {"troops", "lock", "timer", "help", "city", "map", "alliance",
                             "events", "shop"})
        EXPECT_NE(Icon::texture(name), nullptr) << name;
}

// --- Tabs -------------------------------------------------------------------------

TEST_F(ShellTest, TabsMakeTheirScreenOnceAndAnnounceEverySelection) {
    int made = 0;
    // The maker writes to a local variable of this test, so it must not outlive it; TearDown
    // clears the registry.
    ScreenRegistry::add("map", [&made] {
        ++made;
        auto c = std::make_unique<Control>();
        c->name = "map_screen";
        return std::unique_ptr<Node>(std::move(c));
    });
    // A maker whose root is no control leaves the tab to the placeholder.
    ScreenRegistry::add("shop", [] { return std::make_unique<Node>(); });
    boot_onboarded();
    std::vector<std::string> opened;
    // Connected after the boot, so the first selection of the city is not in the list.
    Connection c = shell->tab_opened.connect([&](const std::string& id) { opened.push_back(id); });

    env.tap(shell->tab_button("map"));
    EXPECT_EQ(shell->current_tab(), "map");
    Control* map = shell->screen("map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name, "map_screen");
    // The screen left behind is hidden and not destroyed, which is what lets a tab return to the
    // same object.
    EXPECT_FALSE(shell->screen("city")->visible());
    EXPECT_TRUE(shell->tab_button("map").is_pressed());
    EXPECT_FALSE(shell->tab_button("city").is_pressed());

    // Again: the same screen fades in again and the tab is announced again.
    env.advance(0.5);
    EXPECT_FLOAT_EQ(map->opacity, 1.f);
    env.tap(shell->tab_button("map"));
    // A second tap must not release the button, as it would with an ordinary toggle.
    EXPECT_TRUE(shell->tab_button("map").is_pressed());
    EXPECT_LT(map->opacity, 1.f);
    EXPECT_EQ(shell->screen("map"), map);
    EXPECT_EQ(made, 1);

    // An unknown id is ignored: the list below holds no entry for it, and the selection goes from
    // map straight to shop.
    shell->select_tab("battle");  // not a tab
    shell->select_tab("shop");
    EXPECT_EQ(shell->current_tab(), "shop");
    EXPECT_NE(shell->screen("shop")->find("placeholder_title"), nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"map", "map", "shop"}));
    EXPECT_FALSE(map->visible());
}

TEST_F(ShellTest, PlaceholderShowsTheTabTitleOverComingSoon) {
    boot_onboarded();
    Control* city = shell->screen("city");
    ASSERT_NE(city, nullptr);
    auto* title = dynamic_cast<Label*>(city->find("placeholder_title"));
    auto* subtitle = dynamic_cast<Label*>(city->find("placeholder_subtitle"));
    // A failed dynamic_cast gives null, so this covers both a missing node and one that is no
    // label.
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(title->text(), "City");
    EXPECT_EQ(subtitle->text(), "Coming soon");
}

TEST_F(ShellTest, LanguageChangeRelabelsTheTabsOnly) {
    boot_onboarded();
    I18n::instance().set_language("ro");
    EXPECT_EQ(shell->tab_button("city").text(), "Oraș");
    EXPECT_EQ(shell->tab_button("events").text(), "Evenimente");
    auto* title = dynamic_cast<Label*>(shell->screen("city")->find("placeholder_title"));
    // The placeholder took its title when it was built and keeps it; the tab buttons are
    // relabelled at once.
    EXPECT_EQ(title->text(), "City");
}

TEST_F(ShellTest, TabButtonPlaysTheSwitchSound) {
    boot_onboarded();
    std::vector<std::string> sounds;
    Connection c =
        Sfx::instance().played.connect([&](int, const std::string& s) { sounds.push_back(s); });
    env.tap(shell->tab_button("events"));
    env.tap(shell->settings_button());
    // The exact list also shows that a tab button plays its own sound in place of the usual click,
    // not in addition to it.
    EXPECT_EQ(sounds, (std::vector<std::string>{"switch", "click"}));
    EXPECT_NE(env.find<SettingsPanel>("SettingsPanel"), nullptr);
}

// --- Offline banner ------------------------------------------------------------------

TEST_F(ShellTest, LostConnectionShowsTheBannerAndRetryBringsItBack) {
    env.onboarded();
    env.serve_state(state_doc());
    env.start(1080, 1920, "http://127.0.0.1:" + std::to_string(test::unused_port()) + "/api");
    shell = MainShell::create(*env.app);
    // The boot counts as done even with no server to reach, so the shell is usable and the retry
    // button can be tapped.
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    EXPECT_TRUE(shell->offline_banner().visible());
    EXPECT_FALSE(Net::instance().online());
    EXPECT_FALSE(GameState::instance().polling());

    Net::instance().set_server_url(env.server.url() + "/api");
    env.tap(shell->retry_button());
    ASSERT_TRUE(env.pump([&] { return GameState::instance().has_state(); }));
    EXPECT_FALSE(shell->offline_banner().visible());
    auto toasts = UI::instance().toasts();
    // Exactly one toast: the return of the connection is announced once, although the retry makes
    // several requests.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->find_as<Label>("toast_text")->text(), "Connection restored");
    EXPECT_EQ(shell->name_label().text(), "Mira the Wise");
}

// --- Back chain and exit ---------------------------------------------------------------

TEST_F(ShellTest, BackClosesThePanelThenReturnsToTheCityThenAsksAndBackDismissesTheQuestion) {
    boot_onboarded();
    env.tap(shell->tab_button("map"));
    env.tap(shell->settings_button());
    ASSERT_NE(env.find<SettingsPanel>("SettingsPanel"), nullptr);

    env.back();  // the panel
    // The panel is still in the tree while it closes; it is gone only after the 0.3 s below. The
    // press was used up by the panel, so the tab stays.
    EXPECT_TRUE(env.find<SettingsPanel>("SettingsPanel")->closing());
    EXPECT_EQ(shell->current_tab(), "map");
    env.advance(0.3);
    EXPECT_EQ(env.find<SettingsPanel>("SettingsPanel"), nullptr);

    env.back();  // the city
    EXPECT_EQ(shell->current_tab(), "city");
    EXPECT_EQ(dialogs(), 0u);

    env.back();  // the question
    EXPECT_EQ(dialogs(), 1u);
    env.back();  // back again means "stay": the question goes, and no second one comes
    EXPECT_EQ(dialogs(), 0u);
    // The shell has to drop its pointer together with the dialog, or the next back press would
    // find a question that is no longer there.
    EXPECT_EQ(shell->exit_dialog(), nullptr);
    EXPECT_FALSE(env.app->quitting());
    env.back();
    EXPECT_EQ(dialogs(), 1u);

    // Cancelling removes it, so a later back press asks again.
    ConfirmDialog* dialog = shell->exit_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title_label()->text(), "Leave the realm?");
    env.tap(*dialog->cancel_button());
    env.app->frame(0);
    EXPECT_EQ(dialogs(), 0u);
    EXPECT_EQ(shell->exit_dialog(), nullptr);
    env.back();
    ASSERT_EQ(dialogs(), 1u);
    env.tap(*shell->exit_dialog()->confirm_button());
    EXPECT_TRUE(env.app->quitting());
}

TEST_F(ShellTest, BackDuringTheNamePromptNeverGoesPastIt) {
    env.serve_state(state_doc());
    boot();
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    ASSERT_NE(prompt, nullptr);
    // Spaces alone do not count as a name. Back acts as a confirm here, so the prompt refuses and
    // stays open.
    prompt->find_as<TextField>("name_field")->set_text("   ");
    // Each press asks the prompt again (it shakes); none reaches the tabs or
    // the exit question under it.
    for (int i = 0; i < 3; ++i) {
        env.back();
        EXPECT_EQ(env.find<NamePrompt>("NamePrompt"), prompt);
        EXPECT_EQ(shell->current_tab(), "");
        EXPECT_EQ(shell->screen("city"), nullptr);
        EXPECT_EQ(dialogs(), 0u);
    }
    prompt->find_as<TextField>("name_field")->set_text("Osric the Bold");
    env.back();  // a name: back confirms it
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    EXPECT_EQ(shell->current_tab(), "city");
}

TEST_F(ShellTest, BackBeforeAnyTabSelectsTheCity) {
    env.serve_state(state_doc());
    // The prompt has its own back handling; with the first refresh held back
    // the shell has no tab yet.
    env.server.on("GET", "/api/me/state", [] {
        test::Reply r = test::Reply::json(200, json::encode(state_doc()));
        r.delay_s = 1.0;
        return r;
    }());
    env.onboarded();
    env.start();
    shell = MainShell::create(*env.app);
    env.app->frame(0);
    EXPECT_EQ(shell->current_tab(), "");
    env.back();
    EXPECT_EQ(shell->current_tab(), "city");
    EXPECT_EQ(dialogs(), 0u);
    // Lets the held-back answer arrive while the app and the shell still exist.
    env.settle();
}

// --- Safe area ----------------------------------------------------------------------

TEST_F(ShellTest, BandsMakeRoomForTheSafeArea) {
    boot_onboarded();
    // The second case adds a notch of 44 and a bottom inset of 34: the display grows to 214, the
    // tab bar to 184, and the content fills what lies between them.
    struct Case {
        float top, bottom;
    } cases[] = {{0, 0}, {44, 34}};
    for (auto& c : cases) {
        env.app->set_safe_area(c.top, c.bottom);
        // The new insets are laid out on the next frame. Both cases run on one shell, so this also
        // covers a change while the game is running.
        env.app->frame(0);
        float h = env.app->logical_size().y;
        EXPECT_FLOAT_EQ(shell->hud().global_rect().y, 0);
        EXPECT_FLOAT_EQ(shell->hud().global_rect().h, 170 + c.top);
        Rect content = shell->content_area().global_rect();
        EXPECT_FLOAT_EQ(content.y, 170 + c.top);
        EXPECT_FLOAT_EQ(content.bottom(), h - 150 - c.bottom);
        Rect bar = shell->tab_bar().global_rect();
        EXPECT_FLOAT_EQ(bar.h, 150 + c.bottom);
        EXPECT_FLOAT_EQ(bar.bottom(), h);
        Rect banner = shell->offline_banner().global_rect();
        // The banner lies over the top of the content area and takes no room from it, hence the
        // same y as the content above.
        EXPECT_FLOAT_EQ(banner.y, 170 + c.top);
        EXPECT_FLOAT_EQ(banner.h, 60);
        // The name row stays below the notch.
        EXPECT_GE(shell->name_label().global_rect().y, c.top + 18);
        // A toast, even a long one, leaves the bands' buttons in sight.
        shell->offline_banner().show();
        UI::instance().toast(
            "A message long enough to wrap onto a second line of the toast, "
            "as a server's refusal may be",
            UI::KIND_ERROR);
        env.advance(0.3);
        // The newest toast is the last one; the first case's toast may still be showing during the
        // second.
        Rect toast = UI::instance().toasts().back()->global_rect();
        // The casts give both elements one type, which the braced list needs in order to be
        // deduced.
        for (const Control* c : {static_cast<const Control*>(&shell->settings_button()),
                                 static_cast<const Control*>(&shell->retry_button())}) {
            Rect b = c->global_rect();
            EXPECT_GE(toast.y, b.bottom()) << c->name;
        }
        // Hidden again so that the next case starts from the same layout.
        shell->offline_banner().hide();
    }
}

}  // namespace
}  // namespace tw
