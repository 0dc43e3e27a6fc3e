// Notices against the real server: a player starts a construction and puts
// the game away; when the construction ends the desktop is told once, while
// the game's own poll rests. Back in the game, the next construction ends
// without a notice, and the season's next week is on the schedule.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/notices.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "main/main_shell.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/loop.hpp"
#include "tests/e2e/local_game_server.hpp"
#include "tests/support/recording_sink.hpp"

namespace tw {
namespace {

class NoticesFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 540;
        o.height = 960;
        o.manual_clock = true;
        o.audio = false;
        ASSERT_TRUE(app.init(o));
        Loop::get().use_manual_clock(test::LocalGameServer::START_MS);
        data = server.dir() / "client";
        std::filesystem::create_directories(data);
        files::write_file_atomic((data / "onboarded.json").string(), R"({"done":true})");
        ServicesOptions so;
        so.data_dir = data.string();
        so.server_url = server.base_url();
        so.notification_sink = &sink;
        services = std::make_unique<Services>(app, so);
        I18n::instance().set_language("en");
    }
    void TearDown() override {
        app.root().clear_children();
        Node::apply_tree_changes();
        services.reset();
        Loop::get().reset();
    }

    // Frames of no length until `done()` holds: the server answers in real time.
    template <class Done>
    bool pump(Done done, double timeout_s = 10.0) {
        return test::pump_frames(app, done, timeout_s);
    }
    bool refresh() {
        bool done = false, ok = false;
        services->state().refresh([&](bool r) {
            ok = r;
            done = true;
        });
        return pump([&] { return done; }) && ok;
    }
    bool build(const char* building) {
        bool done = false, ok = false;
        services->net().request("POST", "/city/build", Json{{"building", building}},
                                [&](ApiResult r) {
                                    ok = r.ok;
                                    done = true;
                                });
        return pump([&] { return done; }) && ok && refresh();
    }
    // Moves both clocks: the server's and the client's own.
    void pass(double seconds) {
        server.clock().advance_s(seconds);
        Loop::get().advance(seconds, 0.25);
    }
    double seconds_left(const char* building) {
        auto end = services->state().construction_end_ms(building);
        return end ? static_cast<double>(*end - services->state().now_ms()) / 1000.0 : 0;
    }

    test::LocalGameServer server;
    std::filesystem::path data;
    App app;
    test::RecordingSink sink;
    std::unique_ptr<Services> services;
};

TEST_F(NoticesFlowTest, AConstructionEndingWhileTheGameIsAwayIsToldOnce) {
    MainShell* shell = MainShell::create(app);
    ASSERT_TRUE(pump([&] { return shell->booted() && shell->season().has_value(); }));
    Notices& notices = services->notices();
    // The shell's season tells when the next week begins.
    ASSERT_FALSE(notices.pending().empty());
    EXPECT_EQ(notices.pending().back().id, "season:1:2");

    ASSERT_TRUE(build("lumberMill"));
    const double build_s = seconds_left("lumberMill");
    ASSERT_GT(build_s, 0);
    EXPECT_EQ(notices.pending().front().id, "build:lumberMill:1");

    // The player puts the game away; its poll rests, the notice does not.
    app.set_window_shown(false);
    EXPECT_TRUE(services->state().polling_paused());
    pass(build_s + 1);
    EXPECT_EQ(sink.shown, std::vector<std::string>{"Construction complete: Lumber Mill"});

    // Back in the game: the documents that follow bring no second notice.
    app.set_window_shown(true);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(services->state().building_level("lumberMill"), 1);
    ASSERT_TRUE(build("quarry"));
    pass(seconds_left("quarry") + 1);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(services->state().building_level("quarry"), 1);
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(notices.handled("build:quarry:1"));
}

}  // namespace
}  // namespace tw
