#pragma once
// A headless portrait window (1080 x 1920 layout units) on a manual clock with the
// application's services over a scripted transport: every request waits in
// `transport.pending` until the test answers it. Helpers build state
// documents, apply them, read toasts and record the sounds played.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "platform/app.hpp"
#include "platform/driver.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/theme.hpp"
#include "tests/support/scripted_transport.hpp"
#include "ui/theme/palette.hpp"

namespace tw::test {

constexpr int64_t T0 = 1'800'000'000'000;

class CityServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = window_w;
        o.height = window_h;
        o.manual_clock = true;
        o.audio = false;
        ASSERT_TRUE(app.init(o));
        app.clear_color = palette::shell::BACKDROP;  // the shell's backdrop behind the screen
        Loop::get().use_manual_clock(T0);
        // The game's look, as the shell applies it to the whole window.
        if (auto theme = Theme::load_resource("ui/theme/tarnwick_theme"))
            app.set_theme(std::make_shared<Theme>(*theme));

        dir = std::filesystem::temp_directory_path() /
              ("tw_city_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        files::write_file_atomic((dir / "auth.json").string(), R"({"token":"t","playerId":"p1"})");

        ServicesOptions so;
        so.data_dir = dir.string();
        so.server_url = "https://game.test/api";
        so.transport = &transport;
        services = std::make_unique<Services>(app, so);
        I18n::instance().set_language("en");
        sounds_conn = Sfx::instance().played.connect([this](int, const std::string& s) { sounds.push_back(s); });
    }

    void TearDown() override {
        app.root().clear_children();
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    // --- Documents -----------------------------------------------------------
    static Json building(const std::string& type, int64_t level, std::optional<int64_t> ends_in_ms = {}) {
        Json b{{"type", type}, {"level", level}, {"upgradeEndsAt", nullptr}};
        if (ends_in_ms) b["upgradeEndsAt"] = Loop::get().unix_ms() + *ends_in_ms;
        return b;
    }
    // A state at the manual clock's now; `city` and `player` fields are merged in.
    static Json doc(Json buildings, Json city = Json::object(), Json player = Json::object()) {
        Json c{{"resources", {{"wood", 100000}, {"stone", 100000}, {"gold", 100000}}},
               {"resourcesAt", Loop::get().unix_ms()},
               {"production", {{"wood", 0}, {"stone", 0}, {"gold", 0}}},
               {"capacity", 0},
               {"buildings", std::move(buildings)}};
        if (city.is_object()) c.update(city);
        Json p{{"name", "Aldric"}, {"allianceId", nullptr}, {"tutorialStep", 0}};
        if (player.is_object()) p.update(player);
        return Json{{"serverTime", Loop::get().unix_ms()}, {"player", p}, {"city", c}};
    }
    static Json resources(double wood, double stone, double gold) {
        return Json{{"wood", wood}, {"stone", stone}, {"gold", gold}};
    }
    static void apply(const Json& d) { GameState::instance().apply(d); }

    // --- Time and looking ------------------------------------------------------
    void run(double seconds) { driver.advance(seconds); }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (Control* t : UI::instance().toasts())
            if (auto* l = t->find_as<Label>("toast_text")) out.push_back(l->text());
        return out;
    }
    int count_sound(const std::string& name) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }
    static std::string t(std::string_view key) { return I18n::instance().t(key); }

    // The window in pixels; the layout is 1080 x 1920 units either way.
    // Pictures are taken at full size; behaviour runs at a quarter of the pixels.
    int window_w = 540, window_h = 960;
    App app;
    Driver driver{app};
    ScriptedTransport transport;
    std::filesystem::path dir;
    std::unique_ptr<Services> services;
    std::vector<std::string> sounds;
    Connection sounds_conn;
};

}  // namespace tw::test
