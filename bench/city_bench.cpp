// The city view at 1080 x 1920 in the software renderer: one whole frame with
// all ambient life running (clouds, workers, birds, smoke, dust, pennants,
// production numbers), at the starting zoom and at the smallest, with the
// ground drawn from its kept picture and (for comparison) drawn directly; and
// a state change, which renders all seven plots again; and one second of the
// loop (60 display frames) with the city on screen and with it hidden, with
// the frames drawn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "core/services.hpp"
#include "core/state.hpp"
#include "modules/city/city_camera.hpp"
#include "modules/city/city_ground.hpp"
#include "modules/city/city_screen.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/loop.hpp"
#include "platform/theme.hpp"

namespace {

using namespace tw;

// Leaves every request unanswered: the city needs no reply to draw.
class SilentTransport : public HttpTransport {
  public:
    void send(HttpRequest, std::function<void(HttpResponse)>) override {}
};

Json building(const char* type, int64_t level, std::optional<int64_t> ends_at = {}) {
    Json b{{"type", type}, {"level", level}};
    b["upgradeEndsAt"] = ends_at ? Json(*ends_at) : Json(nullptr);
    return b;
}

// A city in the middle of a game: six buildings, the barracks being built.
Json mid_game(int64_t lumber_level) {
    const int64_t now = Loop::get().unix_ms();
    Json list = Json::array({building("townHall", 3), building("lumberMill", lumber_level),
                             building("quarry", 2), building("warehouse", 1),
                             building("goldMine", 1), building("barracks", 1, now + 600'000)});
    return Json{{"serverTime", now},
                {"player", {{"name", "Ana"}, {"tutorialStep", 7}}},
                {"city",
                 {{"resources", {{"wood", 500}, {"stone", 500}, {"gold", 100}}},
                  {"resourcesAt", now},
                  {"production", {{"wood", 420}, {"stone", 300}, {"gold", 80}}},
                  {"capacity", 5000},
                  {"buildings", list}}}};
}

struct City {
    App app;
    SilentTransport transport;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tw_city_bench";
    std::unique_ptr<Services> services;
    CityScreen* screen = nullptr;

    bool open() {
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
        services->state().apply(mid_game(3));
        services->state().start_polling();
        screen = app.root().add<CityScreen>();
        // 40 s in: clouds over the city, a flock under way, numbers rising.
        for (int i = 0; i < 40 * 60; ++i) app.frame(1.0 / 60);
        return true;
    }
    ~City() {
        if (app.renderer()) {
            app.root().clear_children();
            Node::apply_tree_changes();
        }
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }
};

void city_frames(benchmark::State& state, float zoom, bool ground_cache) {
    City city;
    if (!city.open()) {
        state.SkipWithError("no headless window");
        return;
    }
    city.screen->ground().set_cache_enabled(ground_cache);
    city.screen->zoom_by(zoom / city.screen->camera().zoom);
    city.app.frame(1.0 / 60);
    city.app.frame(1.0 / 60);
    for (auto _ : state) {
        Loop::get().request_redraw();  // a drawn frame each time
        city.app.frame(1.0 / 60);
    }
    state.counters["triangles"] = static_cast<double>(city.app.last_triangle_count());
}

void BM_CityFrameStartZoom(benchmark::State& s) { city_frames(s, CityCamera::ZOOM_START, true); }
// Asked below the floor, the camera stops at the smallest zoom the view allows.
void BM_CityFrameSmallestZoom(benchmark::State& s) { city_frames(s, CityCamera::ZOOM_MIN, true); }
void BM_CityFrameLargestZoom(benchmark::State& s) { city_frames(s, CityCamera::ZOOM_MAX, true); }
void BM_CityFrameStartZoomGroundDrawnDirectly(benchmark::State& s) {
    city_frames(s, CityCamera::ZOOM_START, false);
}
void BM_CityFrameSmallestZoomGroundDrawnDirectly(benchmark::State& s) {
    city_frames(s, CityCamera::ZOOM_MIN, false);
}
BENCHMARK(BM_CityFrameStartZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityFrameSmallestZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityFrameLargestZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityFrameStartZoomGroundDrawnDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityFrameSmallestZoomGroundDrawnDirectly)->Unit(benchmark::kMillisecond);

// A frame during a pinch: the zoom changes every frame, so the ground's
// picture is painted again each time.
void BM_CityFramePinching(benchmark::State& state) {
    City city;
    if (!city.open()) {
        state.SkipWithError("no headless window");
        return;
    }
    float f = 1.01f;
    for (auto _ : state) {
        const float z = city.screen->camera().zoom;
        if (z * f > CityCamera::ZOOM_MAX || z * f < city.screen->camera().min_zoom()) f = 1 / f;
        city.screen->zoom_by(f);
        city.app.frame(1.0 / 60);
    }
}
BENCHMARK(BM_CityFramePinching)->Unit(benchmark::kMillisecond);

// One second of display frames as the loop runs them: the city with its
// ambient life, and the city hidden behind another tab (nothing to draw).
void one_second(benchmark::State& state, bool city_shown) {
    City city;
    if (!city.open()) {
        state.SkipWithError("no headless window");
        return;
    }
    if (!city_shown) city.screen->hide();
    city.app.frame(1.0 / 60);
    const long before = city.app.frames_drawn();
    long seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) city.app.frame(1.0 / 60);
        ++seconds;
    }
    state.counters["frames_drawn_per_s"] =
        static_cast<double>(city.app.frames_drawn() - before) / static_cast<double>(seconds);
}
void BM_CityAmbientSecond(benchmark::State& s) { one_second(s, true); }
void BM_CityHiddenSecond(benchmark::State& s) { one_second(s, false); }
BENCHMARK(BM_CityAmbientSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityHiddenSecond)->Unit(benchmark::kMillisecond);

// A new state document: every plot rendered again (levels alternate, so each
// one really changes something; nothing finishes, so nothing celebrates).
void BM_CityStateChange(benchmark::State& state) {
    City city;
    if (!city.open()) {
        state.SkipWithError("no headless window");
        return;
    }
    const Json a = mid_game(3), b = mid_game(4);
    bool flip = false;
    for (auto _ : state) {
        city.services->state().apply(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_CityStateChange)->Unit(benchmark::kMicrosecond);

}  // namespace
