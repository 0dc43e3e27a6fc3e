#pragma once
// A headless game for tests: an App on the software renderer with a manual
// clock, the services with a data folder of the test's own, and a recording
// server standing in for the game server (guest login, state document and
// season answered by default; a test changes any route while it runs).
//
// Time: network answers come in real time, so pump() runs frames of zero
// length until a condition holds; advance() moves the manual clock, which
// drives timers, tweens and the shell's one-second timer.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/i18n.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "platform/app.hpp"
#include "platform/base_button.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/node.hpp"
#include "tests/support/recording_server.hpp"

namespace tw::test {

// A state document as the server sends it, exact as of the manual clock's
// "now". It carries no "serverTime", so the server's clock is the local one
// however long a test runs.
inline Json state_doc(const std::string& name = "Mira the Wise", const std::string& tag = "") {
    int64_t now = Loop::get().unix_ms();
    return Json{{"player",
                 {{"name", name},
                  {"allianceTag", tag.empty() ? Json(nullptr) : Json(tag)},
                  {"shieldUntil", nullptr},
                  {"tutorialStep", 0}}},
                {"city",
                 {{"resources", {{"wood", 100.0}, {"stone", 50.0}, {"gold", 10.0}}},
                  {"resourcesAt", now},
                  {"production", {{"wood", 3600.0}, {"stone", 1800.0}, {"gold", 0.0}}},
                  {"capacity", 1000.0},
                  {"buildings", Json::array()},
                  {"troops", {{"spearmen", 0}, {"cavalry", 0}, {"archers", 0}}}}},
                {"marches", Json::array()},
                {"unreadReports", 0}};
}

class ShellEnv {
  public:
    RecordingServer server;
    std::string dir;
    std::unique_ptr<App> app;
    std::unique_ptr<Services> services;

    ShellEnv() {
        // The shell looks system faces up through fontconfig, whose
        // configuration stays allocated until FcFini; released at exit so the
        // leak checker sees a clean end.
        static const bool fini_at_exit = [] { return std::atexit([] { FcFini(); }) == 0; }();
        (void)fini_at_exit;
        // The manual clock from the start, so documents made before start()
        // are exact as of the game's "now".
        Loop::get().reset();
        Loop::get().use_manual_clock();
        static int counter = 0;
        dir = (std::filesystem::temp_directory_path() /
               ("tw_shell_" + std::to_string(::getpid()) + "_" + std::to_string(++counter)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        server.on("POST", "/api/auth/guest",
                  Reply::json(200, R"({"token":"tok-1","playerId":"p1"})"));
        server.on("GET", "/api/season", Reply::json(200, R"({"week":3})"));
        server.on("POST", "/api/me/name", Reply::json(200, R"({"ok":true})"));
    }
    ~ShellEnv() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Serves `doc` at GET /me/state from now on.
    void serve_state(const Json& doc) {
        server.on("GET", "/api/me/state", Reply::json(200, json::encode(doc)));
    }
    // Marks the installation as onboarded, so the shell goes straight to the city.
    void onboarded() { write("onboarded.json", R"({"done":true})"); }
    void write(const std::string& name, const std::string& text) {
        files::write_file_atomic(dir + "/" + name, text);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir + "/" + name); }

    // Opens the app and makes the services (before the shell).
    void start(int w = 1080, int h = 1920, std::string server_url = "") {
        AppOptions opts;
        opts.headless = true;
        opts.width = w;
        opts.height = h;
        opts.manual_clock = true;
        opts.audio = false;
        app = std::make_unique<App>();
        ASSERT_TRUE(app->init(opts));
        ServicesOptions so;
        so.data_dir = dir;
        so.server_url = server_url.empty() ? server.url() + "/api" : server_url;
        services = std::make_unique<Services>(*app, so);
        I18n::instance().set_language("en");
        Sfx::instance().set_enabled(true);
    }

    void stop() {
        // The tree first (it listens to the services), then the services.
        if (app) app->root().clear_children();
        services.reset();
        app.reset();
        Loop::get().reset();
        Loop::get().use_manual_clock();
    }

    // Frames of zero length until `done()` holds (network answers come in real time).
    template <class Done>
    bool pump(Done done, double timeout_s = 10.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            app->frame(0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Waits for the server to have recorded `n` requests to `path`, then
    // lets the answers come in.
    bool pump_requests(const std::string& method, const std::string& path, size_t n) {
        return pump([&] { return count(method, path) >= n && !Loop::get().has_work_in_flight(); });
    }
    // Lets every exchange under way end.
    void settle() {
        pump([] { return !Loop::get().has_work_in_flight(); });
        app->frame(0);
    }
    // Moves the manual clock in frames of `frame` seconds.
    void advance(double seconds, double frame = 1.0 / 60) {
        for (double t = 0; t < seconds - 1e-9; t += frame) app->frame(std::min(frame, seconds - t));
    }

    size_t count(const std::string& method, const std::string& path) const {
        size_t n = 0;
        for (auto& r : server.requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }

    // A real tap (press and release) at the centre of a control.
    void tap(const Control& c) {
        app->frame(0);
        Rect r = c.global_rect();
        tap_at(r.center());
    }
    void tap_at(Vec2 p) {
        InputEvent down;
        down.type = InputType::TouchDown;
        down.pos = p;
        app->inject(down);
        InputEvent up = down;
        up.type = InputType::TouchUp;
        app->inject(up);
        app->frame(0);
    }
    void back() {
        InputEvent key;
        key.type = InputType::KeyDown;
        key.key = "AC Back";
        app->inject(key);
        app->frame(0);
    }

    template <class T>
    T* find(std::string_view name) const {
        for (int order : {UI::OVERLAY_ORDER, 0})
            if (auto* n = app->layer(order).find(name)) return dynamic_cast<T*>(n);
        return nullptr;
    }
};

}  // namespace tw::test
