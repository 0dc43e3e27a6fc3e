#pragma once
// The alliance screen headless on a manual clock, with the application's
// services over a scripted transport: every request waits until the test
// answers it by path, in any order. A stand-in shell announces tab openings.
// Helpers build the server's documents and read the social toasts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "modules/alliance/alliance_browser.hpp"
#include "modules/alliance/alliance_chat_view.hpp"
#include "modules/alliance/alliance_home.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/alliance/chat_list.hpp"
#include "modules/alliance/social_ui.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/driver.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/text_field.hpp"
#include "tests/support/headless_app.hpp"
#include "tests/support/screen_test.hpp"
#include "tests/support/scripted_transport.hpp"
#include "ui/components/tab_host.hpp"

namespace tw::test {

// The shared stand-ins: a shell that announces tab openings, and a
// transport that keeps every request sent.
using FakeShell = StandInShell;
using LoggingTransport = RequestLog;

class AllianceScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_app(app, window_w, window_h));
        Loop::get().use_manual_clock(1'800'000'000'000);
        dir = std::filesystem::temp_directory_path() /
              ("tw_alliance_" + std::to_string(::getpid()) + "_" +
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
        shell = app.root().add<FakeShell>();
        shell->set_full_rect();
    }

    void TearDown() override {
        // The overlay (order 128) belongs to the services and goes with them.
        for (int order : {0, AllianceScreen::FLY_LAYER, SocialUI::TOAST_LAYER})
            app.layer(order).clear_children();
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    // The screen inside the stand-in shell; `store` lets it ask the state
    // store for a refresh after the alliance changed.
    AllianceScreen& open(bool store = false) {
        screen =
            shell->add<AllianceScreen>(&Net::instance(), store ? &GameState::instance() : nullptr);
        frame();
        return *screen;
    }

    // --- Requests ------------------------------------------------------------
    static std::string path_of(const HttpRequest& r) {
        auto at = r.url.find("/api");
        return at == std::string::npos ? r.url : r.url.substr(at + 4);
    }
    // Whether a request's path (with its query) is meant by `prefix`: the
    // path itself, that path with any query, or any path under a prefix that
    // ends in "/", "?" or "=" ("/alliance" is not "/alliances" nor "/alliance/chat").
    static bool matches(const std::string& path, const std::string& prefix) {
        if (path.rfind(prefix, 0) != 0) return false;
        if (path.size() == prefix.size()) return true;
        const char last = prefix.back();
        return last == '/' || last == '?' || last == '=' || path[prefix.size()] == '?';
    }
    // Requests sent so far that `prefix` means.
    int sent(const std::string& method, const std::string& prefix) const {
        int n = 0;
        for (const auto& r : transport.log)
            if (r.method == method && matches(path_of(r), prefix)) ++n;
        return n;
    }
    // Requests sent so far to exactly `path` (the query left out).
    int sent_path(const std::string& method, const std::string& path) const {
        int n = 0;
        for (const auto& r : transport.log) {
            std::string p = path_of(r);
            if (r.method == method && p.substr(0, p.find('?')) == path) ++n;
        }
        return n;
    }
    bool waiting(const std::string& prefix) const {
        for (const auto& p : transport.pending)
            if (matches(p.path(), prefix)) return true;
        return false;
    }
    // The body of the last request of that path.
    Json body_of(const std::string& prefix) const {
        for (auto it = transport.log.rbegin(); it != transport.log.rend(); ++it)
            if (matches(path_of(*it), prefix) && it->body)
                return json::decode(*it->body).value_or(Json());
        return Json();
    }
    // Answers the oldest waiting request that `prefix` means.
    void reply(const std::string& prefix, int status, const Json& body) {
        reply_text(prefix, status, json::encode(body));
    }
    void reply_text(const std::string& prefix, int status, const std::string& body) {
        for (auto it = transport.pending.begin(); it != transport.pending.end(); ++it) {
            if (!matches(it->path(), prefix)) continue;
            auto done = std::move(it->done);
            transport.pending.erase(it);
            HttpResponse r;
            r.status = status;
            r.body = body;
            done(r);
            frame();
            return;
        }
        ADD_FAILURE() << "nothing waits for " << prefix;
    }
    void fail(const std::string& prefix) {
        for (auto it = transport.pending.begin(); it != transport.pending.end(); ++it) {
            if (!matches(it->path(), prefix)) continue;
            auto done = std::move(it->done);
            transport.pending.erase(it);
            HttpResponse r;
            r.failure = HttpFailure::Connect;
            done(r);
            frame();
            return;
        }
        ADD_FAILURE() << "nothing waits for " << prefix;
    }

    // --- Documents -------------------------------------------------------------
    static Json state(Json alliance_id = nullptr, const std::string& name = "Mira") {
        return Json{{"player", {{"id", "p1"}, {"name", name}, {"allianceId", alliance_id}}}};
    }
    static Json member(const std::string& name, int64_t power, const std::string& role = "member") {
        return Json{{"name", name}, {"power", power}, {"role", role}};
    }
    static Json request(const std::string& id, const std::string& player, int64_t received,
                        int64_t max = 5, bool helped = false) {
        return Json{{"id", id},
                    {"playerId", player},
                    {"playerName", "P " + player},
                    {"building", "quarry"},
                    {"level", 3},
                    {"helpsReceived", received},
                    {"helpsMax", max},
                    {"helpedByMe", helped}};
    }
    static Json alliance(Json members = Json::array(), Json requests = Json::array()) {
        return Json{{"id", "a1"},
                    {"name", "Hawks"},
                    {"tag", "ABC"},
                    {"bannerColor", "#2980b9"},
                    {"emblem", "star"},
                    {"members", std::move(members)},
                    {"helpRequests", std::move(requests)}};
    }
    static Json message(const std::string& id, int64_t ts, const std::string& player,
                        const std::string& text, const std::string& name = "") {
        return Json{{"id", id},
                    {"ts", ts},
                    {"playerId", player},
                    {"playerName", name.empty() ? "P " + player : name},
                    {"text", text}};
    }

    // Opens the screen and answers its first refresh: the browser (its list
    // of alliances still waiting), or the home of alliance().
    AllianceBrowser& open_browser() {
        open();
        reply("/me/state", 200, state());
        EXPECT_NE(screen->browser(), nullptr);
        return *screen->browser();
    }
    AllianceHome& open_home(const Json& doc = alliance()) {
        open();
        reply("/me/state", 200, state("a1"));
        reply("/alliance", 200, doc);
        EXPECT_NE(screen->home(), nullptr);
        return *screen->home();
    }

    // --- Looking and acting ---------------------------------------------------
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) driver.frame();
    }
    std::vector<std::string> social_toasts() {
        std::vector<std::string> out;
        for (auto& holder : app.layer(SocialUI::TOAST_LAYER).children()) {
            if (holder->is_queued_for_free()) continue;
            if (auto* l = holder->find_as<Label>("social_toast_text")) out.push_back(l->text());
        }
        return out;
    }
    bool error_toast_shown() { return app.layer(SocialUI::TOAST_LAYER).find("social_toast_error"); }
    template <class T = Control>
    T* in_screen(std::string_view name) const {
        return screen ? screen->find_as<T>(name) : nullptr;
    }
    void press(std::string_view name) {
        auto* b = in_screen<BaseButton>(name);
        ASSERT_NE(b, nullptr) << name;
        b->activate();
        frame();
    }
    static std::string t(std::string_view key) { return I18n::instance().t(key); }

    int window_w = 540, window_h = 960;
    App app;
    Driver driver{app};
    LoggingTransport transport;
    std::filesystem::path dir;
    std::unique_ptr<Services> services;
    FakeShell* shell = nullptr;
    AllianceScreen* screen = nullptr;
};

}  // namespace tw::test
