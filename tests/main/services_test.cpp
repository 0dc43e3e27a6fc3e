// The services as the game makes them: instances set while they live and
// cleared after, the rules document loaded, and a server address given for
// one run that leaves the stored one alone.

#include "core/services.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/game_data.hpp"
#include "core/net.hpp"
#include "core/notices.hpp"
#include "tests/main/shell_env.hpp"

namespace tw {
namespace {

TEST(Services, SetTheirInstancesAndClearThemWhenTheyGo) {
    test::ShellEnv env;
    env.start();
    EXPECT_EQ(Services::current(), env.services.get());
    EXPECT_EQ(&Net::instance(), &env.services->net());
    EXPECT_EQ(&GameState::instance(), &env.services->state());
    EXPECT_EQ(&UI::instance(), &env.services->ui());
    EXPECT_EQ(&Notices::instance(), &env.services->notices());
    EXPECT_EQ(&game_data(), &env.services->game_data());
    EXPECT_TRUE(game_data().is_ready());
    EXPECT_FALSE(game_data().buildings().empty());
    env.stop();
    EXPECT_EQ(Services::current(), nullptr);
    EXPECT_FALSE(Net::has_instance());
    EXPECT_FALSE(GameState::has_instance());
    EXPECT_FALSE(UI::has_instance());
    EXPECT_FALSE(Notices::has_instance());
}

TEST(Services, AnAddressForTheRunLeavesTheStoredOneAsItWas) {
    struct Case {
        std::optional<std::string> stored;
    } cases[] = {{std::nullopt}, {"https://mine.example/api\n"}};
    for (auto& c : cases) {
        test::ShellEnv env;
        if (c.stored) env.write("server_url.txt", *c.stored);
        env.start(1080, 1920, "http://127.0.0.1:9/api/");
        EXPECT_EQ(Net::instance().base_url(), "http://127.0.0.1:9/api");
        if (c.stored) {
            EXPECT_EQ(files::read_file(env.dir + "/server_url.txt").value_or(""), *c.stored);
        } else {
            EXPECT_FALSE(env.exists("server_url.txt"));
        }
        env.stop();
    }
}

}  // namespace
}  // namespace tw
