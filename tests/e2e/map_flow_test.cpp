// The map against the real server: a player with a few spearmen opens the
// map, taps a camp near the city, sends the spearmen against it, sees the
// march in the state and on the map, and once it is over finds the battle's
// report in the list and watches it in the replay.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "modules/map/map_icon.hpp"
#include "modules/map/map_screen.hpp"
#include "modules/map/march_sprite.hpp"
#include "modules/map/reports_panel.hpp"
#include "modules/map/tile_info_card.hpp"
#include "modules/map/troop_picker.hpp"
#include "modules/map/world_view.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/slider.hpp"
#include "tests/e2e/local_game_server.hpp"

namespace tw {
namespace {

class MapFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        Loop::get().reset();
        Loop::get().use_manual_clock(test::LocalGameServer::START_MS);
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
        ServicesOptions so;
        so.data_dir = data.string();
        so.server_url = server.base_url();
        services = std::make_unique<Services>(app, so);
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
    ApiResult post(const std::string& path, const Json& body) {
        bool done = false;
        ApiResult result;
        services->net().request("POST", path, body, [&](ApiResult r) {
            result = std::move(r);
            done = true;
        });
        EXPECT_TRUE(pump([&] { return done; }));
        return result;
    }
    // Moves both clocks: the server's and the client's own.
    void pass(double seconds) {
        server.clock().advance_s(seconds);
        Loop::get().advance(seconds, 0.5);
    }
    // A town hall at level 2, barracks, and five spearmen at home.
    void raise_an_army() {
        ASSERT_TRUE(refresh());
        ASSERT_TRUE(post("/city/build", Json{{"building", "townHall"}}).ok);
        pass(20);
        ASSERT_TRUE(post("/city/build", Json{{"building", "barracks"}}).ok);
        pass(35);
        ASSERT_TRUE(post("/city/train", Json{{"troop", "spearmen"}, {"count", 5}}).ok);
        pass(40);
        ASSERT_TRUE(refresh());
        ASSERT_EQ(json::integer(services->state().troops(), "spearmen"), 5);
    }

    test::LocalGameServer server;
    std::filesystem::path data;
    App app;
    std::unique_ptr<Services> services;
};

TEST_F(MapFlowTest, AttackACampWatchTheMarchAndReadTheReport) {
    raise_an_army();
    auto* screen = app.root().add<MapScreen>();
    // The screen fetches the state and the world around the city.
    ASSERT_TRUE(pump([&] { return !screen->map_stale() && !screen->fetch_in_flight(); }));
    const MapMath::Tile city = screen->state_view().city;
    const MapEntity* camp = nullptr;
    for (const MapEntity* e : screen->entities().in_order())
        if (e->kind == "camp" &&
            (!camp || MapMath::tile_distance(city.x, city.y, e->x, e->y) <
                          MapMath::tile_distance(city.x, city.y, camp->x, camp->y)))
            camp = e;
    ASSERT_NE(camp, nullptr) << "no camp around the city";
    ASSERT_NE(screen->icon_at(city.x, city.y), nullptr);
    EXPECT_TRUE(screen->icon_at(city.x, city.y)->is_own());
    const std::string camp_id = camp->id;

    // Tap it, choose the spearmen, march.
    screen->world_view().center_on_tile(camp->x, camp->y);
    screen->tap_at(screen->world_view().tile_to_screen(camp->x, camp->y));
    ASSERT_TRUE(screen->card().is_open());
    ASSERT_TRUE(screen->card().attack_button().visible());
    screen->card().attack_button().activate();
    Loop::get().advance(0.3);
    TroopPicker* picker = screen->picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->visible());
    picker->slider(0).set_value(5);
    picker->confirm_button().activate();
    Loop::get().advance(0.2);
    ASSERT_TRUE(pump([&] { return !picker->visible(); })) << picker->error_label().text();

    // The march comes with the state, and its marker with it.
    ASSERT_TRUE(pump([&] { return screen->marker_count() == 1; }));
    const Json marches = services->state().marches();
    ASSERT_EQ(marches.size(), 1u);
    EXPECT_EQ(json::str(marches[0], "targetId"), camp_id);
    const std::string march_id = json::str(marches[0], "id");
    ASSERT_NE(screen->marker(march_id), nullptr);
    const int64_t returns = json::integer(marches[0], "returnsAt");
    EXPECT_GT(returns, services->state().now_ms());

    // Once it is over the state no longer lists it, and the marker goes.
    pass(static_cast<double>(returns - services->state().now_ms()) / 1000.0 + 1);
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(services->state().marches().empty());
    EXPECT_EQ(screen->marker_count(), 0u);
    EXPECT_GE(services->state().unread_reports(), 1);
    EXPECT_TRUE(screen->badge().visible());

    // The report is listed; opening it plays the battle and lowers the badge.
    screen->reports_button().activate();
    ReportsPanel* panel = screen->reports_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(pump([&] { return panel->row_count() > 0; }));
    EXPECT_NE(panel->row(0).text().find(I18n::instance().t("report.camp")), std::string::npos);
    panel->row(0).activate();
    ASSERT_TRUE(pump([&] { return screen->find("BattleReplay") != nullptr; }));
    EXPECT_FALSE(screen->badge().visible());
    // The read mark is not waited for: the server has it within a few fetches.
    for (int i = 0; i < 20 && services->state().unread_reports() != 0; ++i) ASSERT_TRUE(refresh());
    EXPECT_EQ(services->state().unread_reports(), 0);
}

}  // namespace
}  // namespace tw
