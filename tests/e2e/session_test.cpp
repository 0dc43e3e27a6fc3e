// The login against the real server when it is no longer what the client
// holds: a token the server has forgotten (its database reset, the token
// revoked or expired), and a player who points the game at another server
// and back.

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

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Loop::get().reset();
        ASSERT_TRUE(home.ok()) << home.error();
        ASSERT_TRUE(away.ok()) << away.error();
        data = home.dir() / "client";
        std::filesystem::create_directories(data);
    }
    void TearDown() override {
        state.reset();
        net.reset();
        Loop::get().reset();
    }
    void make_client() {
        state.reset();
        net = std::make_unique<Net>(transport, data.string());
        state = std::make_unique<GameState>(*net);
    }
    bool refresh() {
        bool done = false, ok = false;
        state->refresh([&](bool r) {
            ok = r;
            done = true;
        });
        EXPECT_TRUE(test::drive(
            transport, [&] { return done; }, 10.0))
            << "no answer in time";
        return ok;
    }

    test::LocalGameServer home, away;
    std::filesystem::path data;
    CurlTransport transport;
    std::unique_ptr<Net> net;
    std::unique_ptr<GameState> state;
};

TEST_F(SessionTest, ATokenTheServerForgotIsReplacedByALoginOfTheSameDevice) {
    make_client();
    net->set_server_url(home.base_url());
    ASSERT_TRUE(refresh());
    const std::string player = net->player_id();
    const std::string device = net->device_id();

    // The stored token is one the server does not know (any more).
    ASSERT_TRUE(files::write_file_atomic(
        (data / "auth.json").string(),
        json::encode(
            Json{{"token", "revoked-token"}, {"playerId", player}, {"server", home.base_url()}})));
    make_client();
    ASSERT_TRUE(net->has_auth());
    ASSERT_TRUE(refresh());
    EXPECT_EQ(net->device_id(), device);
    EXPECT_EQ(net->player_id(), player);
    EXPECT_EQ(state->town_hall_level(), 1);
    auto stored = json::decode(files::read_file((data / "auth.json").string()).value_or(""));
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(json::str(*stored, "token"), "revoked-token");
}

TEST_F(SessionTest, AnotherServerGetsItsOwnLoginAndTheFirstOneKnowsThePlayerAgain) {
    make_client();
    net->set_server_url(home.base_url());
    ASSERT_TRUE(refresh());
    const std::string at_home = net->player_id();

    // The settings point the game at another server: it logs in there.
    net->set_server_url(away.base_url());
    EXPECT_FALSE(net->has_auth());
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(net->has_auth());
    EXPECT_EQ(state->town_hall_level(), 1);

    // Back home, in a new run: the same device is the same player there.
    make_client();
    net->set_server_url(home.base_url());
    ASSERT_TRUE(refresh());
    EXPECT_EQ(net->player_id(), at_home);
}

}  // namespace
}  // namespace tw
