// The main shell in the software renderer at 1080 x 1920: one frame while the
// heads-up display counts (a resource tick every 0.25 s and a production that
// changes the amounts every frame), and the start-up from making the window to
// the first drawn frame (services, fonts, theme, bands, boot). The game server
// is an in-process transport that answers on the next frame, so no network
// time is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services.hpp"
#include "core/state.hpp"
#include "main/main_shell.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"

namespace {

using namespace tw;

// Answers the shell's requests on the next frame, as a fast server would.
class InstantServer : public HttpTransport {
  public:
    InstantServer() {
        hook_ = Loop::get().add_poll_hook([this] {
            auto ready = std::move(pending_);
            pending_.clear();
            for (auto& [req, done] : ready) done(answer(req));
            return !pending_.empty();
        });
    }
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        pending_.push_back({std::move(request), std::move(done)});
    }

  private:
    HttpResponse answer(const HttpRequest& req) const {
        HttpResponse r;
        r.status = 200;
        int64_t now = Loop::get().unix_ms();
        if (req.url.ends_with("/auth/guest")) {
            r.body = R"({"token":"bench","playerId":"p1"})";
        } else if (req.url.ends_with("/season")) {
            r.body = R"({"week":4})";
        } else {
            Json doc{{"serverTime", now},
                     {"player",
                      {{"name", "Aldric the Bold"},
                       {"allianceTag", "ABC"},
                       {"shieldUntil", now + 7'200'000}}},
                     {"city",
                      {{"resources", {{"wood", 1200.0}, {"stone", 800.0}, {"gold", 90.0}}},
                       {"resourcesAt", now},
                       // About a unit a frame, so the amounts' texts change all the time.
                       {"production", {{"wood", 216000.0}, {"stone", 144000.0}, {"gold", 36000.0}}},
                       {"capacity", 1'000'000.0}}}};
            r.body = json::encode(doc);
        }
        return r;
    }
    std::vector<std::pair<HttpRequest, std::function<void(HttpResponse)>>> pending_;
    Connection hook_;
};

std::string bench_dir() {
    auto dir =
        std::filesystem::temp_directory_path() / ("tw_shell_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    files::write_file_atomic((dir / "onboarded.json").string(), R"({"done":true})");
    return dir.string();
}

AppOptions headless_options() {
    AppOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.manual_clock = true;
    o.audio = false;
    return o;
}

void BM_ShellFrameCounting(benchmark::State& state) {
    Loop::get().reset();
    std::string dir = bench_dir();
    InstantServer server;
    App app;
    if (!app.init(headless_options())) {
        state.SkipWithError("no headless window");
        return;
    }
    ServicesOptions so;
    so.data_dir = dir;
    so.transport = &server;
    auto services = std::make_unique<Services>(app, so);
    MainShell* shell = MainShell::create(app);
    for (int i = 0; i < 120; ++i) app.frame(1.0 / 60);  // booted, texts cached, the city faded in
    if (shell->current_tab() != "city" || !GameState::instance().polling()) {
        state.SkipWithError("the shell did not boot");
        return;
    }
    for (auto _ : state) {
        Loop::get().request_redraw();  // a drawn frame each time
        app.frame(1.0 / 60);
    }
    state.counters["triangles"] = static_cast<double>(app.last_triangle_count());
    app.root().clear_children();
    services.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ShellFrameCounting)->Unit(benchmark::kMillisecond);

// From nothing to the first drawn frame of the shell: the App, the services
// (rules document, translation tables, sounds), fonts, theme and bands.
void BM_StartupToFirstFrame(benchmark::State& state) {
    std::string dir = bench_dir();
    for (auto _ : state) {
        Loop::get().reset();
        InstantServer server;
        auto app = std::make_unique<App>();
        if (!app->init(headless_options())) {
            state.SkipWithError("no headless window");
            return;
        }
        ServicesOptions so;
        so.data_dir = dir;
        so.transport = &server;
        auto services = std::make_unique<Services>(*app, so);
        MainShell::create(*app);
        app->frame(0);
        state.PauseTiming();
        app->root().clear_children();
        services.reset();
        app.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
