// A battle report from the real server plays as a replay: a fresh player
// raises a barracks, trains spearmen and raids the nearest camp; once the
// march has arrived the report is listed, fetched and opened in the replay,
// which plays to its banner with the report's own numbers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/net.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "modules/battle/battle_replay.hpp"
#include "modules/map/map_math.hpp"
#include "platform/app.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "tests/e2e/local_game_server.hpp"

namespace tw {
namespace {

// Requests go straight through Net, and the replay is fed the report's JSON by hand, so no map
// screen takes part. The server is declared first and therefore destroyed last, after the client
// that talks to it.
class ReplayFlowTest : public ::testing::Test {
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
        std::filesystem::create_directories(server.dir() / "client");
        ServicesOptions so;
        so.data_dir = (server.dir() / "client").string();
        so.server_url = server.base_url();
        services = std::make_unique<Services>(app, so);
    }
    void TearDown() override {
        app.root().clear_children();
        services.reset();
        Loop::get().reset();
    }

    // Frames of no length until `done` is set (answers come in real time).
    bool pump(const bool& done) {
        // The lambda refers to the caller's flag, so the check after each frame sees what the
        // response callback wrote.
        return test::pump_frames(app, [&] { return done; });
    }
    // False both when the login is refused and when no answer comes within the ten seconds
    // pump_frames allows.
    bool login() {
        bool done = false, ok = false;
        services->net().ensure_auth([&](bool r) {
            ok = r;
            done = true;
        });
        return pump(done) && ok;
    }
    // Makes an asynchronous request look blocking: the callback fills the locals while frames are
    // pumped. A timeout records a failure but still returns, with the result as it was
    // default-constructed.
    ApiResult call(const std::string& method, const std::string& path,
                   std::optional<Json> body = std::nullopt) {
        bool done = false;
        ApiResult result;
        services->net().request(method, path, std::move(body), [&](ApiResult r) {
            result = std::move(r);
            done = true;
        });
        EXPECT_TRUE(pump(done)) << method << " " << path << ": no answer in time";
        return result;
    }
    // A refused request is recorded without ending the test, since gtest's ASSERT macros need a
    // void function. The ASSERTs on the returned data stop the test instead.
    ApiResult must(const std::string& method, const std::string& path,
                   std::optional<Json> body = std::nullopt) {
        ApiResult r = call(method, path, std::move(body));
        EXPECT_TRUE(r.ok) << method << " " << path << ": " << r.error;
        return r;
    }
    // Moves the server's clock alone; the client learns of the outcome from its next request.
    void wait_on_server(double seconds) { server.clock().advance_s(seconds); }

    test::LocalGameServer server;
    App app;
    std::unique_ptr<Services> services;
};

TEST_F(ReplayFlowTest, ACampRaidsReportPlaysToItsBanner) {
    ASSERT_TRUE(login());
    must("POST", "/city/build", Json{{"building", "townHall"}});
    // The server refuses a second construction while one runs, so the town hall must be finished
    // before the barracks is ordered.
    wait_on_server(600);
    must("POST", "/city/build", Json{{"building", "barracks"}});
    wait_on_server(600);
    must("POST", "/city/train", Json{{"troop", "spearmen"}, {"count", 5}});
    wait_on_server(600);

    Json state = must("GET", "/me/state").data;
    Json city = json::object(state, "city");
    ASSERT_EQ(json::integer(json::object(city, "troops"), "spearmen"), 5);
    const int x = static_cast<int>(json::integer(city, "x")),
              y = static_cast<int>(json::integer(city, "y"));
    Json camp;
    // Starts above the distances expected within r=25, so the first camp replaces it. The strict
    // comparison keeps the earlier of equals: with camps at 7, 4 and 4, the second is chosen.
    // Without a camp, the value stays null and the check below fails.
    int64_t best = 1 << 30;
    for (const Json& e : json::list(
             must("GET", "/map?x=" + std::to_string(x) + "&y=" + std::to_string(y) + "&r=25").data,
             "tiles")) {
        if (json::str(e, "kind") != "camp") continue;
        int64_t d = MapMath::tile_distance(x, y, static_cast<int>(json::integer(e, "x")),
                                           static_cast<int>(json::integer(e, "y")));
        if (d < best) best = d, camp = e;
    }
    ASSERT_FALSE(camp.is_null()) << "no camp near the city";
    must("POST", "/attack",
         Json{{"targetType", "camp"},
              {"targetId", json::str(camp, "id")},
              {"troops", {{"spearmen", 5}, {"cavalry", 0}, {"archers", 0}}}});
    wait_on_server(1900);  // longer than any march

    ApiResult list = must("GET", "/reports");
    Json rows = json::list(list.data, "reports");
    ASSERT_FALSE(rows.empty());
    const std::string id = json::str(rows[0], "id");
    Json report = must("GET", "/reports/" + id).data;
    ASSERT_FALSE(json::list(report, "rounds").empty());

    BattleReplay* replay = BattleReplay::open(app.root(), report);
    // A frame of no length leaves the replay at its start, so the label and figures must still
    // show the five spearmen sent.
    app.frame(0);
    const std::string name = json::str(json::object(report, "attacker"), "name");
    EXPECT_EQ(replay->count_label(true).text(), name + ": 5");
    EXPECT_EQ(replay->figures(true).size(), 5u);
    // At most 600 frames of 1/30 s, or 20 s of replay. The cap is looser than the 15 s limit
    // checked below, so a replay of 16 s finishes here and fails there; the extra 1/30 allows for
    // the frame that crosses the end.
    for (int i = 0; i < 20 * 30 && !replay->finished(); ++i) app.frame(1.0 / 30);
    ASSERT_TRUE(replay->finished());
    EXPECT_LE(replay->time(), 15.0 + 1.0 / 30);
    app.frame(0);
    EXPECT_TRUE(replay->banner_plate().visible());
    // The outcome is read from the report, so the test holds whether the raid is won or lost.
    const bool win = json::boolean(report, "win");
    EXPECT_EQ(replay->banner().text(), win ? "Victory" : "Defeat");
    // The labels must end on the last round's numbers: with attackerRemaining at 3, the attacker's
    // reads its name and ": 3".
    const Json last = json::list(report, "rounds").back();
    EXPECT_EQ(replay->count_label(true).text(),
              name + ": " + std::to_string(json::integer(last, "attackerRemaining")));
    EXPECT_EQ(replay->count_label(false).text(),
              json::str(json::object(report, "defender"), "name") + ": " +
                  std::to_string(json::integer(last, "defenderRemaining")));
}

}  // namespace
}  // namespace tw
