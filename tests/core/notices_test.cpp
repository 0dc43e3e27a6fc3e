// The notices service on a manual clock: one notice per event, only while the
// game is not in front and the switch is on, from the documents as they come.

#include "core/notices.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/state.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"
#include "tests/support/recording_sink.hpp"
#include "tests/support/scripted_transport.hpp"

namespace tw {
namespace {

using Strings = std::vector<std::string>;

class NoticesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app));
        t0 = Loop::get().unix_ms();
        dir = std::filesystem::temp_directory_path() /
              ("tw_notices_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        saved_data_dir = files::data_dir();
        files::set_data_dir(dir.string());
        files::write_user_file("auth.json", R"({"token":"t","playerId":"p"})");
        I18n::instance().start();
        I18n::instance().set_language("en");
        net = std::make_unique<Net>(transport, dir.string());
        state = std::make_unique<GameState>(*net);
        make_notices();
    }
    void TearDown() override {
        notices.reset();
        state.reset();
        net.reset();
        files::set_data_dir(saved_data_dir);
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    void make_notices() {
        notices.reset();
        notices = std::make_unique<Notices>(app, *state, *net, &sink);
        notices->start();
    }
    // The player looks elsewhere: the window hidden, or shown without the focus.
    void look_away() { app.set_window_focused(false); }
    // A document of this moment with the lumber mill at `level`, and its next
    // level ending `ends_in_s` from now (none when 0).
    Json mill(int level, double ends_in_s) const {
        const int64_t now = Loop::get().unix_ms();
        Json end = ends_in_s > 0 ? Json(now + static_cast<int64_t>(ends_in_s * 1000)) : Json();
        return Json{{"serverTime", now},
                    {"city",
                     {{"buildings",
                       {{{"type", "lumberMill"}, {"level", level}, {"upgradeEndsAt", end}}}}}}};
    }
    // A march of this moment arriving and returning that many seconds from now.
    Json march(double arrives_in_s, double returns_in_s) const {
        const int64_t now = Loop::get().unix_ms();
        return Json{{"serverTime", now},
                    {"marches",
                     {{{"id", "m1"},
                       {"targetName", "Barbarian Camp"},
                       {"arrivesAt", now + static_cast<int64_t>(arrives_in_s * 1000)},
                       {"returnsAt", now + static_cast<int64_t>(returns_in_s * 1000)}}}}};
    }
    static void advance(double seconds) { Loop::get().advance(seconds, 0.5); }

    App app;
    int64_t t0 = 0;
    std::filesystem::path dir;
    std::string saved_data_dir;
    test::ScriptedTransport transport;
    std::unique_ptr<Net> net;
    std::unique_ptr<GameState> state;
    test::RecordingSink sink;
    std::unique_ptr<Notices> notices;
};

TEST_F(NoticesTest, EachEventIsToldOnceAtItsTimeHoweverOftenItIsListed) {
    look_away();
    state->apply(mill(2, 60));
    advance(59);
    // A poll lists it again meanwhile.
    state->apply(mill(2, 1));
    EXPECT_TRUE(sink.shown.empty());
    advance(1.5);
    EXPECT_EQ(sink.shown, Strings{"The Lumber Mill reached level 3"});
    state->apply(mill(2, 5));  // a server behind: the same construction, later still
    advance(10);
    state->apply(mill(3, 0));
    advance(60);
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(notices->handled("build:lumberMill:3"));

    // The next level is another event; the timer sleeps until it is due.
    state->apply(mill(3, 7200));
    ASSERT_EQ(notices->pending().size(), 1u);
    EXPECT_EQ(Loop::get().motion(), Motion::None);
    EXPECT_NEAR(Loop::get().seconds_to_next_timer(), Notices::MAX_WAIT_S, 0.01);
    Loop::get().advance(7199, 1.0);
    EXPECT_EQ(sink.shown.size(), 1u);
    advance(1.5);
    EXPECT_EQ(sink.shown.back(), "The Lumber Mill reached level 4");
}

TEST_F(NoticesTest, NothingIsToldWhileTheGameIsInFrontNorAfterwards) {
    struct Case {
        bool shown, focused, told;
    };
    for (Case c : {Case{true, true, false}, Case{true, false, true}, Case{false, true, true},
                   Case{false, false, true}}) {
        SCOPED_TRACE(std::to_string(c.shown) + std::to_string(c.focused));
        sink.shown.clear();
        app.set_window_shown(c.shown);
        app.set_window_focused(c.focused);
        state->apply(march(10, 20));
        advance(11);
        EXPECT_EQ(sink.shown.size(), c.told ? 1u : 0u);
        // Looking away afterwards brings no late notice of what passed.
        look_away();
        advance(10);
        EXPECT_EQ(sink.shown.size(), c.told ? 2u : 1u);
        if (c.told) {
            EXPECT_EQ(sink.shown[0], "Your army has reached Barbarian Camp");
        }
        EXPECT_EQ(sink.shown.back(), "Your army has returned");
        state->apply(Json{{"serverTime", Loop::get().unix_ms()}});
        make_notices();  // a new run, which knows no march yet
    }
}

TEST_F(NoticesTest, SwitchedOffNothingIsToldAndTheChoiceIsKept) {
    look_away();
    EXPECT_TRUE(notices->enabled());
    notices->set_enabled(false);
    state->apply(mill(2, 10));
    advance(11);
    EXPECT_TRUE(sink.shown.empty());
    // Switched on again, what passed meanwhile stays untold.
    notices->set_enabled(true);
    advance(60);
    EXPECT_TRUE(sink.shown.empty());

    struct Case {
        const char* file;
        bool enabled;
    };
    for (Case c : {Case{R"({"enabled":false})", false}, Case{R"({"enabled":true})", true},
                   Case{"{broken", true}, Case{"[]", true}}) {
        files::write_user_file(Notices::SETTINGS_FILE, c.file);
        make_notices();
        EXPECT_EQ(notices->enabled(), c.enabled) << c.file;
    }
    notices->set_enabled(false);
    EXPECT_EQ(json::decode(files::read_user_file(Notices::SETTINGS_FILE).value_or("")),
              (Json{{"enabled", false}}));
    EXPECT_EQ(files::user_dir_of(Notices::SETTINGS_FILE), files::UserDir::Config);
}

TEST_F(NoticesTest, AnEventTheDocumentDropsIsToldWhenItCameTrueAndForgottenWhenCalledOff) {
    look_away();
    // Help from the alliance finished the construction ten minutes early.
    state->apply(mill(2, 600));
    advance(5);
    state->apply(mill(3, 0));
    EXPECT_EQ(sink.shown, Strings{"The Lumber Mill reached level 3"});

    // The server's clock a little ahead: the march is home by its document
    // while this clock still has a few seconds to go.
    state->apply(march(20, 40));
    advance(21);
    EXPECT_EQ(sink.shown.back(), "Your army has reached Barbarian Camp");
    advance(15);
    state->apply(Json{{"serverTime", Loop::get().unix_ms()}});
    EXPECT_EQ(sink.shown.back(), "Your army has returned");
    EXPECT_EQ(sink.shown.size(), 3u);

    // A march with no survivors ends at its battle: no return is told.
    make_notices();
    Json lost = march(20, 600);
    lost["marches"][0]["id"] = "m2";
    state->apply(lost);
    advance(21);
    state->apply(Json{{"serverTime", Loop::get().unix_ms()}});
    advance(600);
    EXPECT_EQ(sink.shown.size(), 4u);
    EXPECT_TRUE(notices->pending().empty());
}

TEST_F(NoticesTest, TheNextSeasonWeekIsToldAndTheWeekAfterIsFetched) {
    look_away();
    state->apply(Json{{"serverTime", Loop::get().unix_ms()}});
    const int64_t week_ends = Loop::get().unix_ms() + 3'600'000;
    notices->set_season(Json{{"number", 1}, {"week", 3}, {"weeks", 10}, {"weekEndsAt", week_ends}});
    EXPECT_EQ(transport.pending.size(), 0u);
    Loop::get().advance(3601, 1.0);
    EXPECT_EQ(sink.shown, Strings{"Week 4 of the season has begun"});
    // The season is asked for once; a failure is tried again a minute later.
    ASSERT_EQ(transport.pending.size(), 1u);
    EXPECT_EQ(transport.pending.front().path(), "/season");
    transport.answer(503, "{}");
    state->apply(Json{{"serverTime", Loop::get().unix_ms()}});
    EXPECT_EQ(transport.pending.size(), 0u);
    Loop::get().advance(Notices::SEASON_RETRY_S, 1.0);
    state->apply(Json{{"serverTime", Loop::get().unix_ms()}});
    ASSERT_EQ(transport.pending.size(), 1u);
    const int64_t next_ends = week_ends + 7 * 86'400'000LL;
    transport.answer(
        200,
        json::encode(Json{{"number", 1}, {"week", 4}, {"weeks", 10}, {"weekEndsAt", next_ends}}));
    ASSERT_EQ(notices->pending().size(), 1u);
    EXPECT_EQ(notices->pending()[0].id, "season:1:5");
}

TEST_F(NoticesTest, EachKindHasItsTextInBothLanguages) {
    struct Case {
        Notice notice;
        const char* en;
        const char* ro;
    };
    const Case cases[] = {
        {{"", NoticeKind::Construction, 0, "barracks", 1},
         "Construction complete: Barracks",
         "Construcție încheiată: Cazarma"},
        {{"", NoticeKind::Construction, 0, "lumberMill", 3},
         "The Lumber Mill reached level 3",
         "Joagărul a ajuns la nivelul 3"},
        {{"", NoticeKind::Training, 0, "archers", 20},
         "Training complete: Archers × 20",
         "Antrenament încheiat: Arcași × 20"},
        {{"", NoticeKind::MarchArrival, 0, "Greymoor", 0},
         "Your army has reached Greymoor",
         "Armata ta a ajuns la Greymoor"},
        {{"", NoticeKind::MarchArrival, 0, "", 0},
         "Your army has reached its target",
         "Armata ta a ajuns la țintă"},
        {{"", NoticeKind::MarchReturn, 0, "", 0},
         "Your army has returned",
         "Armata ta s-a întors acasă"},
        {{"", NoticeKind::ShieldEnd, 0, "", 0},
         "Your protection shield has ended",
         "Scutul tău de protecție a expirat"},
        {{"", NoticeKind::SeasonWeek, 0, "", 4},
         "Week 4 of the season has begun",
         "A început săptămâna 4 a sezonului"},
        {{"", NoticeKind::CitadelWeek, 0, "", 9},
         "Week 9 has begun: the Central Citadel can be attacked",
         "A început săptămâna 9: Citadela centrală poate fi atacată"},
        {{"", NoticeKind::SeasonStart, 0, "", 2}, "Season 2 has begun", "A început sezonul 2"},
    };
    for (const char* lang : {"en", "ro"}) {
        I18n::instance().set_language(lang);
        for (const Case& c : cases)
            EXPECT_EQ(Notices::text(c.notice), std::string(lang) == "en" ? c.en : c.ro);
    }
}

}  // namespace
}  // namespace tw
