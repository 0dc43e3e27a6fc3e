// A player opens the events tab against the real server, three weeks and a
// bit into the season: the screen shows the week and the season that the
// server reports, the event it runs or announces, and the player among the
// mightiest lords.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "modules/events/events_screen.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "tests/e2e/local_game_server.hpp"
#include "tests/support/headless_app.hpp"
#include "ui/components/lazy_list.hpp"

namespace tw {
namespace {

class EventsFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        ASSERT_TRUE(test::open_headless_app(app));
        auto dir = server.dir() / "player";
        std::filesystem::create_directories(dir);
        // The player's texts in English, their per-user files in this test's folder.
        saved_data_dir = files::data_dir();
        files::set_data_dir(dir.string());
        I18n::instance().start();
        I18n::instance().set_language("en");
        net = std::make_unique<Net>(transport, dir.string());
        net->use_server_url_for_run(server.base_url());
        bool done = false;
        net->ensure_auth("Mira", [&](bool) { done = true; });
        ASSERT_TRUE(pump([&] { return done; }));
        ASSERT_TRUE(net->has_auth());
    }
    void TearDown() override {
        for (Layer* l : app.layers()) l->clear_children();
        net.reset();
        files::set_data_dir(saved_data_dir);
        Loop::get().reset();
    }

    template <class Cond>
    bool pump(Cond cond, double timeout_s = 10.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        while (!cond()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            transport.wait(0.005);
            transport.poll();
            app.frame(0.05);
        }
        return true;
    }
    std::string text(std::string_view name) const {
        auto* l = screen ? screen->find_as<Label>(name) : nullptr;
        return l ? l->text() : std::string();
    }

    test::LocalGameServer server;
    App app;
    CurlTransport transport;
    std::unique_ptr<Net> net;
    std::string saved_data_dir;
    EventsScreen* screen = nullptr;
};

TEST_F(EventsFlowTest, TheScreenShowsTheSeasonWeekTheServerReports) {
    // Into the fourth week of the first season (a week is 7 days by default).
    server.clock().advance_ms(3 * 7 * 86'400'000LL + 3'600'000);
    screen = app.root().add<EventsScreen>(net.get(), nullptr);
    screen->set_full_rect();
    ASSERT_TRUE(pump([&] { return screen->view() == EventsScreen::View::Built; }));

    EXPECT_TRUE(screen->season_loaded());
    EXPECT_EQ(screen->season().week, 4);
    EXPECT_EQ(text("season_title"), "Season 1");
    EXPECT_EQ(text("season_week"), "Week 4 of 10  \u00b7  Growth & War");
    EXPECT_TRUE(screen->events_loaded());
    EXPECT_TRUE(screen->find("invasion_card") || screen->find("teaser_card"));
    // The new player is ranked among the lords.
    ASSERT_TRUE(screen->players());
    bool found = false;
    for (const LeaderboardRow& row : *screen->players()) found = found || row.name == "Mira";
    EXPECT_TRUE(found);
    EXPECT_NE(screen->find("players_board_rows"), nullptr);
}

}  // namespace
}  // namespace tw
