// Moving a city between two installations against the real server: in data
// folder A the player names the city and starts a construction, then shows a
// recovery code in the settings; in folder B (a fresh installation with a
// city of its own) the code is entered in the settings, and B's game reloads
// with A's city. A, started again, finds its login gone and begins afresh.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "main/main_shell.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/text_field.hpp"
#include "tests/e2e/local_game_server.hpp"
#include "ui/components/recovery_panel.hpp"
#include "ui/components/settings_panel.hpp"

namespace tw {
namespace {

class RecoveryFlowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }
    void TearDown() override { stop(); }

    // The game of one installation, its files in `folder`.
    void start(const std::string& folder) {
        stop();
        Loop::get().reset();
        app = std::make_unique<App>();
        AppOptions o;
        o.headless = true;
        o.width = 540;
        o.height = 960;
        o.manual_clock = true;
        o.audio = false;
        ASSERT_TRUE(app->init(o));
        Loop::get().use_manual_clock(test::LocalGameServer::START_MS);
        auto data = server.dir() / folder;
        std::filesystem::create_directories(data);
        files::write_file_atomic((data / "onboarded.json").string(), R"({"done":true})");
        ServicesOptions so;
        so.data_dir = data.string();
        so.server_url = server.base_url();
        services = std::make_unique<Services>(*app, so);
        I18n::instance().set_language("en");
        shell = MainShell::create(*app);
        ASSERT_TRUE(pump([&] { return shell->booted() && GameState::instance().has_state(); }));
    }
    void stop() {
        if (!app) return;
        app->root().clear_children();
        Node::apply_tree_changes();
        services.reset();
        app.reset();
        Loop::get().reset();
    }
    template <class Done>
    bool pump(Done done, double timeout_s = 10.0) {
        return test::pump_frames(*app, done, timeout_s);
    }
    bool command(const char* path, const Json& body) {
        bool done = false, ok = false;
        Net::instance().request("POST", path, body, [&](ApiResult r) {
            ok = r.ok;
            done = true;
        });
        return pump([&] { return done; }) && ok;
    }
    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) app->frame(0.05);
    }
    // Opens the settings from the heads-up display and one of its recovery dialogs.
    RecoveryPanel* open_recovery(bool show) {
        shell->settings_button().activate();
        settle(0.3);
        auto* settings =
            dynamic_cast<SettingsPanel*>(UI::instance().overlay().find("SettingsPanel"));
        if (!settings) return nullptr;
        (show ? settings->show_recovery_button() : settings->enter_recovery_button()).activate();
        settle(0.3);
        return dynamic_cast<RecoveryPanel*>(
            UI::instance().overlay().find(show ? "RecoveryShow" : "RecoveryEnter"));
    }

    test::LocalGameServer server;
    std::unique_ptr<App> app;
    std::unique_ptr<Services> services;
    MainShell* shell = nullptr;
};

TEST_F(RecoveryFlowTest, ACityMovesToAnotherInstallationWithItsCode) {
    start("device-a");
    const std::string player = Net::instance().player_id();
    ASSERT_TRUE(command("/me/name", Json{{"name", "Isolde the Fair"}}));
    ASSERT_TRUE(command("/city/build", Json{{"building", "lumberMill"}}));
    RecoveryPanel* shown = open_recovery(true);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(pump([&] { return !shown->busy(); }));
    const std::string code = shown->code_label().text();
    ASSERT_EQ(code.size(), 19u) << shown->message_label().text();

    start("device-b");
    const std::string own = Net::instance().player_id();
    ASSERT_NE(own, player);
    shell->select_tab("map");  // a screen made for B's own player
    settle(0.3);
    RecoveryPanel* entry = open_recovery(false);
    ASSERT_NE(entry, nullptr);
    entry->code_field().set_text(code);
    entry->code_field().text_changed.emit(code);
    entry->confirm_button().activate();
    ASSERT_TRUE(pump([&] {
        return Net::instance().player_id() == player && shell->current_tab() == "city" &&
               GameState::instance().player_name() == "Isolde the Fair";
    }));
    EXPECT_TRUE(GameState::instance().construction_end_ms("lumberMill").has_value());
    EXPECT_EQ(shell->screen("map"), nullptr);  // made anew when next opened
    settle(0.5);
    EXPECT_EQ(shell->name_label().text(), "Isolde the Fair");
    EXPECT_EQ(UI::instance().overlay().find("SettingsPanel"), nullptr);

    // B keeps the login: started again, it is the same player.
    start("device-b");
    EXPECT_EQ(Net::instance().player_id(), player);
    EXPECT_EQ(GameState::instance().player_name(), "Isolde the Fair");
    // A's login was ended; it logs in again as a new guest with a city of its own.
    start("device-a");
    EXPECT_NE(Net::instance().player_id(), player);
    EXPECT_NE(GameState::instance().player_name(), "Isolde the Fair");
}

}  // namespace
}  // namespace tw
