// The game, headless, against the real game server running in this process:
// onboarding with a new name, the live heads-up display, a construction, and
// the server going away and coming back (banner, retry, "net.online").

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/net.hpp"
#include "main/main_shell.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/text_field.hpp"
#include "server/app/server_app.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/name_prompt.hpp"
#include "ui/components/num_fmt.hpp"

namespace tw {
namespace {

// The game server on a loopback port, on threads of its own.
class GameServer {
  public:
    explicit GameServer(std::string db) : clock_(1.0) {
        options_.host = "127.0.0.1";
        options_.port = 0;
        options_.db_path = std::move(db);
        options_.rate_limit = 0;
        options_.threads = 2;
    }
    ~GameServer() { stop(); }
    bool start(uint16_t port = 0) {
        options_.port = port;
        std::string error;
        app_ = server::ServerApp::start(options_, clock_, error);
        if (!app_) {
            ADD_FAILURE() << error;
            return false;
        }
        thread_ = std::thread([this] { app_->run(); });
        return true;
    }
    void stop() {
        if (!app_) return;
        app_->stop();
        if (thread_.joinable()) thread_.join();
        app_.reset();
    }
    uint16_t port() const { return app_ ? app_->port() : 0; }
    std::string api() const { return app_->address() + "/api"; }

  private:
    server::ScaledClock clock_;
    server::ServerOptions options_;
    std::unique_ptr<server::ServerApp> app_;
    std::thread thread_;
};

TEST(GameServerPlay, OnboardingCountingAndAnOutage) {
    test::ShellEnv env;
    GameServer server(env.dir + "/server.db");
    ASSERT_TRUE(server.start());
    env.start(1080, 1920, server.api());
    MainShell* shell = MainShell::create(*env.app);

    // A fresh installation: a guest login, then the name prompt.
    ASSERT_TRUE(env.pump([&] { return env.find<NamePrompt>("NamePrompt") != nullptr; }));
    auto* prompt = env.find<NamePrompt>("NamePrompt");
    prompt->field().set_text("Cedric Stormwind");
    env.tap(prompt->confirm_button());
    ASSERT_TRUE(env.pump([&] { return shell->current_tab() == "city"; }));
    EXPECT_EQ(shell->name_label().text(), "Cedric Stormwind");
    EXPECT_TRUE(GameState::instance().polling());
    EXPECT_TRUE(env.exists("onboarded.json"));

    // The amounts are the live balances; a construction shows up after a refresh.
    env.advance(0.3);
    EXPECT_EQ(shell->amount_label("wood").text(),
              NumFmt::compact(GameState::instance().live_resources().wood));
    bool built = false;
    Net::instance().request("POST", "/city/build", Json{{"building", "lumberMill"}},
                            [&](ApiResult r) { built = r.ok; });
    ASSERT_TRUE(env.pump([&] { return built; }));
    GameState::instance().refresh();
    ASSERT_TRUE(env.pump([&] { return GameState::instance().is_building("lumberMill"); }));

    // The server goes away: the next poll shows the banner.
    uint16_t port = server.port();
    server.stop();
    env.advance(GameState::POLL_SECONDS + 0.2, 0.1);
    ASSERT_TRUE(env.pump([&] { return shell->offline_banner().visible(); }));
    EXPECT_FALSE(Net::instance().online());

    // It comes back on the same address: the retry brings the game back.
    ASSERT_TRUE(server.start(port));
    env.tap(shell->retry_button());
    ASSERT_TRUE(env.pump([&] { return !shell->offline_banner().visible(); }));
    auto toasts = UI::instance().toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->find_as<Label>("toast_text")->text(), "Connection restored");
    EXPECT_TRUE(Net::instance().online());
    EXPECT_EQ(shell->name_label().text(), "Cedric Stormwind");
    env.stop();
}

}  // namespace
}  // namespace tw
