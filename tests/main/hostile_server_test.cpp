// The game against a server that misbehaves from the first answer on: error
// statuses, bodies that are no document, rejected or unusable logins, server
// addresses that cannot work. In every case the player sees why, never a
// number that is not the server's (no zeros for unknown amounts, no building
// drawn as built), and the game joins the server once it behaves, without a
// tap (or, for a bad address, once it is changed where the banner points).

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/api_outcome.hpp"
#include "core/net.hpp"
#include "main/builtin_screens.hpp"
#include "main/main_shell.hpp"
#include "main/screen_registry.hpp"
#include "main/status_banner.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "modules/city/building_plot.hpp"
#include "modules/city/city_screen.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/text_field.hpp"
#include "platform/utf8.hpp"
#include "tests/main/shell_env.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/components/settings_panel.hpp"
#include "ui/components/world_sprite.hpp"
#include "ui/components/world_text.hpp"

namespace tw {
namespace {

using test::Reply;
using test::ShellEnv;

const char* const LOGIN_OK = R"({"token":"tok-1","playerId":"p1"})";

struct Hostile {
    const char* name;
    // Sets the misbehaving answers (the login and the season answer well by default).
    std::function<void(test::RecordingServer&)> serve;
    // The text the banner must show; "" to check only its length.
    std::function<std::string()> says;
    // A base address of its own ("" for the recording server's).
    std::string address;
    size_t logins = 1, fetches = 1;  // what the first boot sends
};

std::string t(const char* key) { return I18n::instance().t(key); }
std::string tf(const char* key, int n) { return I18n::instance().tf(key, "n", n); }

Reply state_reply(int status, std::string body) { return Reply::json(status, std::move(body)); }

const Hostile CASES[] = {
    {"maintenance",
     [](auto& s) { s.on("GET", "/api/me/state", state_reply(503, R"({"error":"maintenance"})")); },
     [] { return std::string("maintenance"); }, "", 1, 1},
    {"html_error",
     [](auto& s) { s.on("GET", "/api/me/state", Reply::text(500, "<html><h1>oops</h1></html>")); },
     [] { return tf("net.serverError", 500); }, "", 1, 1},
    {"too_many", [](auto& s) { s.on("GET", "/api/me/state", state_reply(429, "{}")); },
     [] { return t("net.busy"); }, "", 1, 1},
    // A login the server rejects: dropped, one more login with the same device, then given up.
    {"login_rejected", [](auto& s) { s.on("GET", "/api/me/state", state_reply(401, "{}")); },
     [] { return t("net.loginRefused"); }, "", 2, 2},
    {"not_utf8",
     [](auto& s) {
         s.on("GET", "/api/me/state", state_reply(200, "{\"player\":{\"name\":\"\xff\"}}"));
     },
     [] { return t("net.badAnswer"); }, "", 1, 1},
    {"html_200",
     [](auto& s) { s.on("GET", "/api/me/state", Reply::text(200, "<html>Welcome</html>")); },
     [] { return t("net.badAnswer"); }, "", 1, 1},
    {"error_200",
     [](auto& s) { s.on("GET", "/api/me/state", state_reply(200, R"({"error":"no city"})")); },
     [] { return std::string("no city"); }, "", 1, 1},
    {"redirect",
     [](auto& s) {
         Reply r = Reply::text(302, "");
         r.headers.emplace_back("Location", "http://127.0.0.1:9/elsewhere");
         s.on("GET", "/api/me/state", r);
     },
     [] { return t("net.badAnswer"); }, "", 1, 1},
    {"flood",
     [](auto& s) {
         s.on("GET", "/api/me/state",
              state_reply(500, json::encode(Json{{"error", std::string(20'000, 'x')}})));
     },
     [] { return std::string(); }, "", 1, 1},
    {"login_without_token",
     [](auto& s) { s.on("POST", "/api/auth/guest", state_reply(200, R"({"playerId":"p1"})")); },
     [] { return t("net.badAnswer"); }, "", 1, 0},
    {"login_token_breaks_headers",
     [](auto& s) {
         s.on("POST", "/api/auth/guest",
              state_reply(200, R"({"token":"a\r\nX-Evil: 1","playerId":"p1"})"));
     },
     [] { return t("net.badAnswer"); }, "", 1, 0},
    {"file_address", [](auto&) {}, [] { return t("net.badAddress"); }, "file:///etc/passwd", 0, 0},
    {"plain_http_elsewhere", [](auto&) {}, [] { return t("net.plainHttp"); },
     "http://192.0.2.10/api", 0, 0},
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileServer : public testing::TestWithParam<Hostile> {
  protected:
    ShellEnv env;
    MainShell* shell = nullptr;

    void TearDown() override { ScreenRegistry::clear(); }

    Json good_doc() const {
        Json doc = test::state_doc("Elowen the Bold");
        doc["city"]["buildings"] = Json::array({{{"type", "townHall"}, {"level", 1}}});
        return doc;
    }
    BuildingPlot& plot(const char* type) const {
        auto* p =
            dynamic_cast<BuildingPlot*>(shell->screen("city")->find(std::string("plot_") + type));
        EXPECT_NE(p, nullptr) << type;
        return *p;
    }
    // Nothing on screen claims to know the city.
    void expect_nothing_pretended() {
        for (const char* res : {"wood", "stone", "gold"}) {
            EXPECT_EQ(shell->amount_label(res).text(), MainShell::LOADING_TEXT) << res;
            EXPECT_EQ(shell->production_label(res).text(), MainShell::LOADING_TEXT) << res;
        }
        for (const char* type : {"townHall", "lumberMill", "walls"}) {
            BuildingPlot& p = plot(type);
            EXPECT_FALSE(p.level_badge().visible()) << type;
            EXPECT_FALSE(p.plus_sign().visible()) << type;
            EXPECT_FALSE(p.lock_label().visible()) << type;
            EXPECT_FLOAT_EQ(p.sprite().tint.a, BuildingPlot::UNKNOWN_OPACITY) << type;
        }
        EXPECT_FALSE(GameState::instance().polling());
        // Nor does a tap offer levels and costs it cannot know.
        auto* city = dynamic_cast<CityScreen*>(shell->screen("city"));
        ASSERT_NE(city, nullptr);
        plot("quarry").on_tapped();
        env.app->frame(0);
        EXPECT_FALSE(city->sheet().is_open());
    }
};

TEST_P(HostileServer, ThePlayerSeesWhyAndTheGameJoinsOnceItCan) {
    const Hostile& c = GetParam();
    register_builtin_screens();
    env.onboarded();
    env.server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    env.serve_state(good_doc());
    c.serve(env.server);
    env.start(540, 960, c.address);
    shell = MainShell::create(*env.app);
    ASSERT_TRUE(env.pump([&] { return shell->booted() && !Loop::get().has_work_in_flight(); }));
    env.advance(0.5, 0.05);

    StatusBanner& banner = shell->status_banner();
    ASSERT_TRUE(banner.visible());
    const std::string said = banner.text().text();
    if (std::string want = c.says(); !want.empty()) {
        EXPECT_EQ(said, want);
    }
    EXPECT_FALSE(said.empty());
    EXPECT_LE(utf8::length(said), api::MAX_SERVER_TEXT_CHARS);
    for (const char* raw : {"http_", "network:", "request_failed", "{", "<html"})
        EXPECT_EQ(said.find(raw), std::string::npos) << raw;
    EXPECT_EQ(env.count("POST", "/api/auth/guest"), c.logins);
    EXPECT_EQ(env.count("GET", "/api/me/state"), c.fetches);
    expect_nothing_pretended();
    // No header of the server's invention ever went out.
    for (const auto& r : env.server.requests()) EXPECT_FALSE(r.header("X-Evil").has_value());

    // The server behaves again.
    env.server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    env.serve_state(good_doc());
    if (c.address.empty()) {
        EXPECT_TRUE(banner.retry_button().visible());
        EXPECT_FALSE(banner.offers_settings());
        env.advance(MainShell::BOOT_RETRY_FIRST_S + 0.1, 0.1);
    } else {
        // Retrying could never help: the banner leads to where the address is changed.
        EXPECT_TRUE(banner.offers_settings());
        EXPECT_FALSE(banner.retry_button().visible());
        env.tap(banner.settings_button());
        auto* settings = env.find<SettingsPanel>("SettingsPanel");
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->server_section_shown());
        settings->url_field().set_text(env.server.url() + "/api");
        settings->apply_button().activate();
        settings->close();
        env.advance(0.3, 0.05);
    }
    ASSERT_TRUE(env.pump([&] { return GameState::instance().has_state(); }));
    env.advance(0.3, 0.05);
    EXPECT_FALSE(banner.visible());
    EXPECT_TRUE(GameState::instance().polling());
    EXPECT_EQ(shell->amount_label("wood").text(),
              NumFmt::compact(GameState::instance().live_resources().wood));
    EXPECT_EQ(shell->name_label().text(), "Elowen the Bold");
    EXPECT_TRUE(plot("townHall").level_badge().visible());
    EXPECT_FLOAT_EQ(plot("townHall").sprite().tint.a, 1.f);
}

INSTANTIATE_TEST_SUITE_P(FirstAnswers, HostileServer, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Hostile>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace tw
