// The map screen at 1080 x 1920 in the software renderer: one whole frame at
// the smallest zoom with 60 icons (camps with their fire and smoke, cities
// with their pennants, the citadel) and 5 marches under way, with the terrain
// copied from its picture and (for comparison) drawn every frame; and the
// answer to a map fetch of 200 entities (decoded, read, cached, icons made).
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <memory>

#include "core/services.hpp"
#include "core/state.hpp"
#include "modules/map/map_screen.hpp"
#include "modules/map/world_view.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/theme.hpp"

namespace {

using namespace tw;

constexpr int CITY_X = 24, CITY_Y = 30;

// Holds every request until flush() answers it: the state and the season with
// the documents below, a map fetch with `map_doc`.
class BenchTransport : public HttpTransport {
  public:
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        pending.push_back({std::move(request), std::move(done)});
    }
    void flush() {
        auto now = std::move(pending);
        pending.clear();
        for (auto& [request, done] : now) {
            HttpResponse r;
            r.status = 200;
            if (request.url.find("/map?") != std::string::npos)
                r.body = map_doc;
            else if (request.url.find("/me/state") != std::string::npos)
                r.body = state_doc;
            else
                r.body = "{}";
            done(r);
        }
    }
    std::deque<std::pair<HttpRequest, std::function<void(HttpResponse)>>> pending;
    std::string map_doc = R"({"tiles":[]})";
    std::string state_doc = "{}";
};

// `n` entities spread over the tiles around the city: camps, computer cities,
// and the citadel; another `level_shift` gives the camps other levels and the
// cities other powers.
std::string entities(int n, int level_shift = 0) {
    Json tiles = Json::array();
    tiles.push_back({{"x", CITY_X},
                     {"y", CITY_Y},
                     {"kind", "city"},
                     {"id", "city-0"},
                     {"name", "Mira the Wise"},
                     {"owner", "Mira the Wise"},
                     {"level", 3}});
    tiles.push_back({{"x", 25},
                     {"y", 25},
                     {"kind", "citadel"},
                     {"id", "citadel"},
                     {"name", "Central Citadel"},
                     {"locked", true}});
    for (int i = 0; tiles.size() < static_cast<size_t>(n); ++i) {
        // Every other tile of every other row of a 26 x 40 block around the city.
        const int x = CITY_X - 13 + (i % 13) * 2, y = CITY_Y - 20 + (i / 13) * 2 % 40;
        if ((x == CITY_X && y == CITY_Y) || (x == 25 && y == 25)) continue;
        if (i % 4 == 0)
            tiles.push_back({{"x", x},
                             {"y", y},
                             {"kind", "city"},
                             {"id", "city-" + std::to_string(i)},
                             {"name", "Baron Grell"},
                             {"bot", true},
                             {"power", 12000 + level_shift},
                             {"level", 5}});
        else
            tiles.push_back({{"x", x},
                             {"y", y},
                             {"kind", "camp"},
                             {"id", "camp-" + std::to_string(i)},
                             {"name", "Barbarian Camp"},
                             {"level", 1 + (i + level_shift) % 10}});
    }
    return json::encode(Json{{"tiles", tiles}});
}

std::string state(int64_t now) {
    Json marches = Json::array();
    for (int i = 0; i < 5; ++i)
        marches.push_back({{"id", "m" + std::to_string(i)},
                           {"targetId", "camp-" + std::to_string(1 + i * 7)},
                           {"arrivesAt", now + 60'000 + i * 20'000},
                           {"returnsAt", now + 180'000 + i * 20'000}});
    return json::encode(Json{{"serverTime", now},
                             {"player", {{"name", "Mira the Wise"}, {"tutorialStep", 7}}},
                             {"city",
                              {{"x", CITY_X},
                               {"y", CITY_Y},
                               {"troops", {{"spearmen", 40}, {"cavalry", 10}, {"archers", 5}}}}},
                             {"marches", marches},
                             {"unreadReports", 2}});
}

struct Map {
    App app;
    BenchTransport transport;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tw_map_bench";
    std::unique_ptr<Services> services;
    MapScreen* screen = nullptr;

    bool open(int icons) {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.manual_clock = true;
        o.audio = false;
        if (!app.init(o)) return false;
        if (auto t = Theme::load_resource("ui/theme/tarnwick_theme"))
            app.set_theme(std::make_shared<Theme>(*t));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        files::write_file_atomic((dir / "auth.json").string(), R"({"token":"t","playerId":"p"})");
        files::write_file_atomic((dir / "sfx.json").string(), R"({"enabled":false})");
        ServicesOptions so;
        so.data_dir = dir.string();
        so.transport = &transport;
        services = std::make_unique<Services>(app, so);
        transport.state_doc = state(Loop::get().unix_ms());
        transport.map_doc = entities(icons);
        // The content area between the heads-up display and the tab bar.
        auto* host = app.root().add<Control>();
        host->set_rect({0, 170, 1080, 1600});
        screen = host->add<MapScreen>();
        for (int i = 0; i < 4; ++i) {
            transport.flush();
            app.frame(1.0 / 60);
        }
        // A few seconds in: smoke in the air, marches on their way.
        for (int i = 0; i < 3 * 60; ++i) app.frame(1.0 / 60);
        return true;
    }
    ~Map() {
        if (app.renderer()) {
            app.root().clear_children();
            Node::apply_tree_changes();
        }
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }
};

void map_frames(benchmark::State& state, bool cached) {
    Map map;
    if (!map.open(60)) {
        state.SkipWithError("no headless window");
        return;
    }
    WorldView& view = map.screen->world_view();
    view.zoom_at(WorldView::MIN_ZOOM / view.zoom(), view.viewport_size() / 2);
    view.set_terrain_cached(cached);
    map.app.frame(1.0 / 60);
    map.app.frame(1.0 / 60);
    for (auto _ : state) {
        Loop::get().request_redraw();  // a drawn frame each time
        map.app.frame(1.0 / 60);
    }
    state.counters["icons"] = static_cast<double>(map.screen->icon_count());
    state.counters["marches"] = static_cast<double>(map.screen->marker_count());
    state.counters["triangles"] = static_cast<double>(map.app.last_triangle_count());
}

void BM_MapFrameSmallestZoomTerrainCached(benchmark::State& s) { map_frames(s, true); }

void BM_MapFrameSmallestZoomTerrainDrawn(benchmark::State& s) { map_frames(s, false); }
BENCHMARK(BM_MapFrameSmallestZoomTerrainCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrameSmallestZoomTerrainDrawn)->Unit(benchmark::kMillisecond);

// One second of display frames as the loop runs them: the map at the start
// zoom with its camps, pennants and marches, and the map hidden behind
// another tab (nothing to draw).
void one_second(benchmark::State& state, bool shown) {
    Map map;
    if (!map.open(60)) {
        state.SkipWithError("no headless window");
        return;
    }
    if (!shown) map.screen->hide();
    map.app.frame(1.0 / 60);
    const long before = map.app.frames_drawn();
    long seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) map.app.frame(1.0 / 60);
        ++seconds;
    }
    state.counters["frames_drawn_per_s"] =
        static_cast<double>(map.app.frames_drawn() - before) / static_cast<double>(seconds);
}
void BM_MapAmbientSecond(benchmark::State& s) { one_second(s, true); }
void BM_MapHiddenSecond(benchmark::State& s) { one_second(s, false); }
BENCHMARK(BM_MapAmbientSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapHiddenSecond)->Unit(benchmark::kMillisecond);

// The answer to one map fetch of 200 entities: decoded, read and put in the
// cache; then every icon made anew (each entity changed since the last
// fetch), or every icon kept (nothing changed, the usual case of a pan).
void apply_document(benchmark::State& state, bool changing) {
    Map map;
    if (!map.open(60)) {
        state.SkipWithError("no headless window");
        return;
    }
    const std::string a = entities(200, 0), b = entities(200, changing ? 1 : 0);
    bool flip = false;
    for (auto _ : state) {
        map.transport.map_doc = flip ? a : b;
        flip = !flip;
        map.screen->fetch_around({CITY_X, CITY_Y});
        map.transport.flush();
    }
    state.counters["icons"] = static_cast<double>(map.screen->icon_count());
}
void BM_MapApplyDocumentOf200AllChanged(benchmark::State& s) { apply_document(s, true); }
void BM_MapApplyDocumentOf200Unchanged(benchmark::State& s) { apply_document(s, false); }
BENCHMARK(BM_MapApplyDocumentOf200AllChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapApplyDocumentOf200Unchanged)->Unit(benchmark::kMillisecond);

}  // namespace
