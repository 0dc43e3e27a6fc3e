// The battle replay at 1080 x 1920 in the software renderer: one whole frame
// mid-clash with both armies at their fourteen figures, a round just landed
// (figures falling, the flash growing, the dust burst and five arrows in the
// air, the field shaking); and the finished replay with its banner.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "core/services.hpp"
#include "modules/battle/battle_replay.hpp"
#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/loop.hpp"
#include "platform/random.hpp"
#include "platform/theme.hpp"

namespace {

using namespace tw;

class SilentTransport : public HttpTransport {
  public:
    void send(HttpRequest, std::function<void(HttpResponse)>) override {}
};

Json report() {
    Json rounds = Json::array();
    for (int i = 1; i <= 4; ++i)
        rounds.push_back({{"attackerLosses", 12},
                          {"defenderLosses", 15},
                          {"attackerRemaining", 100 - 12 * i},
                          {"defenderRemaining", 100 - 15 * i}});
    return {
        {"attacker",
         {{"name", "Ana"}, {"troops", {{"spearmen", 40}, {"cavalry", 30}, {"archers", 30}}}}},
        {"defender", {{"name", "Barbarian Camp"}, {"troops", {{"spearmen", 60}, {"archers", 40}}}}},
        {"rounds", rounds},
        {"win", true},
        {"loot", {{"wood", 400}, {"stone", 300}, {"gold", 160}}}};
}

struct Replay {
    App app;
    SilentTransport transport;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tw_replay_bench";
    std::unique_ptr<Services> services;
    BattleReplay* replay = nullptr;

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
        ServicesOptions so;
        so.data_dir = dir.string();
        so.transport = &transport;
        services = std::make_unique<Services>(app, so);
        random::seed(5);
        replay = BattleReplay::open(app.root(), report());
        return true;
    }
    ~Replay() {
        if (app.renderer()) {
            app.root().clear_children();
            Node::apply_tree_changes();
        }
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }
};

// Frames of no length keep everything where it is: the same mid-clash frame
// drawn again and again, with the figures' scuffle drawn afresh each time.
void BM_ReplayFrameMidClash(benchmark::State& state) {
    Replay r;
    if (!r.open()) {
        state.SkipWithError("no headless window");
        return;
    }
    const double landing = r.replay->schedule().round_times[0];
    while (r.replay->time() < landing + 0.08) r.app.frame(1.0 / 60);
    for (auto _ : state) r.app.frame(0);
    state.counters["triangles"] = static_cast<double>(r.app.last_triangle_count());
    state.counters["effects"] = static_cast<double>(r.replay->effects().children().size());
}
BENCHMARK(BM_ReplayFrameMidClash)->Unit(benchmark::kMillisecond);

// The finished replay: the banner and the counted loot, nothing moving.
void BM_ReplayFrameFinished(benchmark::State& state) {
    Replay r;
    if (!r.open()) {
        state.SkipWithError("no headless window");
        return;
    }
    r.replay->skip();
    for (int i = 0; i < 150; ++i) r.app.frame(1.0 / 60);
    for (auto _ : state) r.app.frame(0);
    state.counters["triangles"] = static_cast<double>(r.app.last_triangle_count());
}
BENCHMARK(BM_ReplayFrameFinished)->Unit(benchmark::kMillisecond);

}  // namespace
