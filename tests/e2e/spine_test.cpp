// The client's spine against the real server: a fresh installation logs in as
// a guest, fetches its state, orders a construction and sees it running.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/net.hpp"
#include "core/state.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/loop.hpp"
#include "tests/e2e/local_game_server.hpp"
#include "tests/support/recording_server.hpp"

namespace tw {
namespace {

class SpineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Loop::get().reset();
        ASSERT_TRUE(server.ok()) << server.error();
        data = server.dir() / "client";
        std::filesystem::create_directories(data);
        net = std::make_unique<Net>(transport, data.string());
        net->use_server_url_for_run(server.base_url());
        state = std::make_unique<GameState>(*net);
    }
    void TearDown() override {
        state.reset();
        net.reset();
        Loop::get().reset();
    }

    // Runs the client's exchanges until `done` is set.
    void wait_for(const bool& done) {
        ASSERT_TRUE(test::drive(
            transport, [&] { return done; }, 10.0))
            << "no answer in time";
    }
    bool refresh() {
        bool done = false, ok = false;
        state->refresh([&](bool r) {
            ok = r;
            done = true;
        });
        wait_for(done);
        return ok;
    }
    ApiResult post(const std::string& path, const Json& body) {
        bool done = false;
        ApiResult result;
        net->request("POST", path, body, [&](ApiResult r) {
            result = std::move(r);
            done = true;
        });
        wait_for(done);
        return result;
    }

    test::LocalGameServer server;
    std::filesystem::path data;
    CurlTransport transport;
    std::unique_ptr<Net> net;
    std::unique_ptr<GameState> state;
};

TEST_F(SpineTest, AFreshInstallationLogsInBuildsAndSeesTheConstruction) {
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(net->has_auth());
    EXPECT_FALSE(net->player_id().empty());
    EXPECT_TRUE(files::read_file((data / "auth.json").string()).has_value());
    EXPECT_EQ(state->town_hall_level(), 1);
    EXPECT_EQ(state->building_level("lumberMill"), 0);
    EXPECT_TRUE(state->current_construction().empty());
    // The server's clock is the truth: the store's offset follows it.
    EXPECT_NEAR(static_cast<double>(state->now_ms()),
                static_cast<double>(test::LocalGameServer::START_MS), 5000);

    ApiResult build = post("/city/build", Json{{"building", "lumberMill"}});
    ASSERT_TRUE(build.ok) << build.error;

    ASSERT_TRUE(refresh());
    EXPECT_TRUE(state->is_building("lumberMill"));
    EXPECT_EQ(json::str(state->current_construction(), "type"), "lumberMill");

    // A second construction is refused while the first runs, with the server's reason.
    ApiResult second = post("/city/build", Json{{"building", "quarry"}});
    EXPECT_FALSE(second.ok);
    EXPECT_GE(second.status, 400);
    EXPECT_FALSE(second.error.empty());
    EXPECT_EQ(second.error.rfind("http_", 0), std::string::npos);  // a reason of its own
}

TEST_F(SpineTest, TheSameDeviceComesBackAsTheSamePlayer) {
    ASSERT_TRUE(refresh());
    const std::string first = net->player_id();
    net->logout();
    ASSERT_TRUE(refresh());
    EXPECT_EQ(net->player_id(), first);
}

}  // namespace
}  // namespace tw
