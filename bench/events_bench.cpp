// The events screen in the software renderer at 1080 x 1920: one frame with
// the invasion card animating (glow, swords, the pulsing week and medals)
// over its ranking of 100 alliances; one frame scrolling a ranking of 10,000
// players (rows made and freed as they come and go); and a poll that brings a
// new wave, rebuilding the screen from the new document and drawing it. The
// game server is an in-process transport that answers on the next frame, so
// no network time is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net.hpp"
#include "main/main_shell.hpp"
#include "modules/events/events_screen.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/loop.hpp"
#include "platform/scroll_view.hpp"
#include "ui/components/lazy_list.hpp"

namespace {

using namespace tw;

// A name with a number (GCC 12 warns falsely on "text" + to_string).
std::string numbered(const char* prefix, int64_t n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

Json board(int n, const char* prefix) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"name", numbered(prefix, i + 1)}, {"score", int64_t{n - i} * 1234}});
    return list;
}

// Answers on the next frame with the documents the benchmark sets.
class InstantServer : public HttpTransport {
  public:
    int wave = 2;
    int players = 100;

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
    HttpResponse answer(const HttpRequest& req) {
        HttpResponse r;
        r.status = 200;
        Json doc;
        if (req.url.ends_with("/events")) {
            doc = {{"active",
                    {{"id", "invasion-1"},
                     {"wave", wave},
                     {"totalWaves", 5},
                     {"endsAt", Loop::get().unix_ms() + 1'800'000},
                     {"allianceScore", 4321},
                     {"leaderboard", board(100, "Ordinul Soimilor ")}}}};
        } else if (req.url.ends_with("/season")) {
            doc = {{"week", 9}, {"number", 2}};
        } else if (req.url.ends_with("kind=players")) {
            doc = {{"players", board(players, "Lord ")}};
        } else {
            doc = {{"alliances", board(100, "House ")}};
        }
        r.body = json::encode(doc);
        return r;
    }
    std::vector<std::pair<HttpRequest, std::function<void(HttpResponse)>>> pending_;
    Connection hook_;
};

struct EventsScene {
    App app;
    InstantServer server;
    std::string dir;
    std::unique_ptr<Net> net;
    EventsScreen* screen = nullptr;

    explicit EventsScene(int players) {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.manual_clock = true;
        o.audio = false;
        app.init(o);
        MainShell::apply_theme(app);
        dir = (std::filesystem::temp_directory_path() /
               ("tw_events_bench_" + std::to_string(::getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        files::write_file_atomic(dir + "/auth.json", R"({"token":"bench","playerId":"p1"})");
        net = std::make_unique<Net>(server, dir);
        net->use_server_url_for_run("http://127.0.0.1:1/api");
        server.players = players;
        screen = app.root().add<EventsScreen>(net.get(), nullptr);
        for (int i = 0; i < 12; ++i) app.frame(1.0 / 60);
    }
    ~EventsScene() {
        app.root().clear_children();
        net.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }
    size_t rows_built() const {
        size_t n = 0;
        for (const char* list : {"event_rows", "players_board_rows", "alliances_board_rows"})
            if (auto* l = screen->find_as<LazyList>(list)) n += l->built_count();
        return n;
    }
};

void BM_EventsFrameInvasion(benchmark::State& state) {
    EventsScene scene(100);
    for (auto _ : state) {
        Loop::get().request_redraw();  // a drawn frame each time
        scene.app.frame(1.0 / 60);
    }
    state.counters["rows_built"] = static_cast<double>(scene.rows_built());
    state.counters["triangles"] = static_cast<double>(scene.app.last_triangle_count());
}
BENCHMARK(BM_EventsFrameInvasion)->Unit(benchmark::kMillisecond);

void BM_EventsFrameScrolling10000(benchmark::State& state) {
    EventsScene scene(10'000);
    ScrollView* view = scene.screen->scroll_view();
    const float max = view->max_scroll().y;
    // From the top of the players' ranking on, through its rows.
    auto* list = scene.screen->find_as<LazyList>("players_board_rows");
    float y = list->global_rect().y - view->global_rect().y, step = 37;
    for (auto _ : state) {
        y += step;
        if (y < 0 || y > max) {
            step = -step;
            y += 2 * step;
        }
        view->set_scroll({0, y});
        Loop::get().request_redraw();
        scene.app.frame(1.0 / 60);
    }
    state.counters["rows_built"] = static_cast<double>(scene.rows_built());
    state.counters["triangles"] = static_cast<double>(scene.app.last_triangle_count());
}
BENCHMARK(BM_EventsFrameScrolling10000)->Unit(benchmark::kMillisecond);

// One second of reading the players' ranking below its medals: the
// invasion's art and the active week rest out of view, nothing moves, and
// nothing is drawn after the first frame.
void BM_EventsSecondReadingTheRanking(benchmark::State& state) {
    EventsScene scene(10'000);
    ScrollView* view = scene.screen->scroll_view();
    auto* list = scene.screen->find_as<LazyList>("players_board_rows");
    view->set_scroll({0, list->global_rect().y - view->global_rect().y + 40 * 62});
    for (int i = 0; i < 3; ++i) scene.app.frame(1.0 / 60);
    long drawn = 0;
    for (auto _ : state) {
        const long before = scene.app.frames_drawn();
        for (int i = 0; i < 60; ++i) scene.app.frame(1.0 / 60);
        drawn += scene.app.frames_drawn() - before;
    }
    state.counters["frames_drawn"] =
        static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventsSecondReadingTheRanking)->Unit(benchmark::kMillisecond);

// A poll with a new wave: the request, then the answer read, the screen
// built again, laid out and drawn.
void BM_EventsRebuildOnNewWave(benchmark::State& state) {
    EventsScene scene(100);
    for (auto _ : state) {
        ++scene.server.wave;
        scene.screen->poll_events();
        scene.app.frame(1.0 / 60);
        scene.app.frame(1.0 / 60);
    }
    state.counters["builds"] = static_cast<double>(scene.screen->build_count());
}
BENCHMARK(BM_EventsRebuildOnNewWave)->Unit(benchmark::kMillisecond);

}  // namespace
