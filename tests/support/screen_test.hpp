#pragma once
// A screen of the game headless on a manual clock, with the application's
// services over a scripted transport: every request waits until the test
// answers it by path, in any order, or fails it. A stand-in shell announces
// tab openings and holds the screen. Each test gets a data folder of its own
// with a stored login.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/ui.hpp"
#include "platform/app.hpp"
#include "platform/base_button.hpp"
#include "platform/button.hpp"
#include "platform/driver.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"
#include "tests/support/scripted_transport.hpp"
#include "ui/components/tab_host.hpp"
#include "ui/theme/palette.hpp"

namespace tw::test {

// Announces tab openings the way the shell does.
class StandInShell : public Control, public TabHost {
  public:
    StandInShell() { add_to_group(GROUP); }
    ~StandInShell() override { remove_from_group(GROUP); }
};

// Keeps every request sent, answered or not.
class RequestLog : public ScriptedTransport {
  public:
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        log.push_back(request);
        ScriptedTransport::send(std::move(request), std::move(done));
    }
    std::vector<HttpRequest> log;
};

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_app(app, window_w, window_h));
        Loop::get().use_manual_clock(START_MS);
        dir = std::filesystem::temp_directory_path() /
              ("tw_screen_" + std::to_string(::getpid()) + "_" +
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
        shell = app.root().add<StandInShell>();
        shell->set_full_rect();
    }

    void TearDown() override {
        // The overlay belongs to the services and goes with them.
        for (Layer* l : app.layers())
            if (l->order() != UI::OVERLAY_ORDER) l->clear_children();
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    static constexpr int64_t START_MS = 1'800'000'000'000;

    // --- Requests -----------------------------------------------------------
    static std::string path_of(const HttpRequest& r) {
        auto at = r.url.find("/api");
        return at == std::string::npos ? r.url : r.url.substr(at + 4);
    }
    // Requests sent so far, by method and path with its query.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& r : transport.log) out.push_back(r.method + " " + path_of(r));
        return out;
    }
    // Whether a request of exactly this path (with its query) waits.
    bool waiting(std::string_view path) const {
        for (const auto& p : transport.pending)
            if (p.path() == path) return true;
        return false;
    }
    // Answers the oldest waiting request of exactly this path.
    void reply(std::string_view path, int status, const Json& body) {
        reply_text(path, status, json::encode(body));
    }
    void reply_text(std::string_view path, int status, const std::string& body) {
        HttpResponse r;
        r.status = status;
        r.body = body;
        answer(path, r);
    }
    // Ends the oldest waiting request of this path without an answer.
    void fail(std::string_view path) {
        HttpResponse r;
        r.failure = HttpFailure::Connect;
        answer(path, r);
    }
    void answer(std::string_view path, const HttpResponse& r) {
        for (auto it = transport.pending.begin(); it != transport.pending.end(); ++it) {
            if (it->path() != path) continue;
            auto done = std::move(it->done);
            transport.pending.erase(it);
            done(r);
            frame();
            return;
        }
        ADD_FAILURE() << "nothing waits for " << path;
    }

    // --- Looking and acting -------------------------------------------------
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) driver.frame();
    }
    template <class T = Control>
    T* part(std::string_view name) const {
        return shell ? shell->find_as<T>(name) : nullptr;
    }
    std::string text_of(std::string_view name) const {
        auto* l = part<Label>(name);
        return l ? l->text() : std::string("<no " + std::string(name) + ">");
    }
    static std::string t(std::string_view key) { return I18n::instance().t(key); }

    // Every shown label and button lies within the window's width and is
    // large enough to read; with TW_SHOT_DIR set, the window is written there.
    void check_look(const std::string& what) {
        const float width = app.logical_size().x;
        std::function<void(const Node&)> walk = [&](const Node& n) {
            if (!n.visible() || n.is_queued_for_free()) return;
            const auto* label = dynamic_cast<const Label*>(&n);
            const auto* button = dynamic_cast<const Button*>(&n);
            if (label || button) {
                const auto& c = static_cast<const Control&>(n);
                Rect r = c.global_rect();
                EXPECT_GE(r.x, -0.5f) << what << ": " << c.name;
                EXPECT_LE(r.right(), width + 0.5f) << what << ": " << c.name;
                float size = label ? label->style().size : button->get_font_size();
                if (label ? !label->text().empty() : !button->text().empty()) {
                    EXPECT_GE(size, palette::MIN_TEXT_SIZE) << what << ": " << c.name;
                }
            }
            for (auto& k : n.children()) walk(*k);
        };
        for (Layer* l : app.layers()) walk(*l);
        if (const char* shots = std::getenv("TW_SHOT_DIR")) {
            EXPECT_TRUE(app.save_screenshot(std::string(shots) + "/" + what + shot_tag + ".png"));
        }
    }

    int window_w = 540, window_h = 960;
    std::string shot_tag;  // ends the names of the pictures check_look writes
    App app;
    Driver driver{app};
    RequestLog transport;
    std::filesystem::path dir;
    std::unique_ptr<Services> services;
    StandInShell* shell = nullptr;
};

}  // namespace tw::test
