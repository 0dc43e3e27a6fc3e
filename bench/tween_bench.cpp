// Stepping 1,000 running tweens one frame: the worst a busy screen asks of the
// tween registry (every icon, label and emblem bobbing, pulsing or sliding).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "anim/tweens.hpp"
#include "platform/control.hpp"
#include "platform/loop.hpp"
#include "platform/node.hpp"
#include "platform/tween.hpp"

namespace {

using namespace tw;

constexpr double FRAME = 1.0 / 60;

// A mix of the shapes the screens use, all endless so they stay running:
// bounces (two eased moves in a loop), pulses (a parallel scale and fade in a
// loop) and pauses in every cycle (a wait then two moves).
std::vector<std::unique_ptr<Node>> start_tweens(int count) {
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto n = std::make_unique<Control>();
        n->set_size({100, 40});
        switch (i % 3) {
            case 0:
                Tweens::idle_bounce(*n, 8, 0.9);
                break;
            case 1:
                Tween::on(*n)
                    ->then(Step::parallel(Step::scale_to(1.18f, 0.7, ease::sine_in_out),
                                          Step::fade_to(0.45f, 0.7, ease::sine_in_out)))
                    .then(Step::parallel(Step::scale_to(1.f, 0.7, ease::sine_in_out),
                                         Step::fade_to(0.15f, 0.7, ease::sine_in_out)))
                    .loops();
                break;
            default:
                Tween::on(*n)
                    ->then(Step::wait(0.2 * (i % 5)))
                    .then(Step::move_y_to(12, 0.6, ease::sine_in_out))
                    .then(Step::move_y_to(30, 0.6, ease::sine_in_out))
                    .loops();
                break;
        }
        nodes.push_back(std::move(n));
    }
    return nodes;
}

void BM_Step1000RunningTweens(benchmark::State& state) {
    Loop::get().use_manual_clock();
    auto nodes = start_tweens(1000);
    Loop::get().step(FRAME);  // all started
    for (auto _ : state) {
        Loop::get().step(FRAME);
    }
    benchmark::DoNotOptimize(nodes.front()->position);
    state.counters["tweens"] = static_cast<double>(Tween::active_count());
    nodes.clear();
    Loop::get().step(FRAME);
}
BENCHMARK(BM_Step1000RunningTweens)->Unit(benchmark::kMicrosecond);

// Building and finishing 1,000 pops: the cost of starting effects.
void BM_Start1000Pops(benchmark::State& state) {
    Loop::get().use_manual_clock();
    std::vector<std::unique_ptr<Control>> nodes;
    for (int i = 0; i < 1000; ++i) nodes.push_back(std::make_unique<Control>());
    for (auto _ : state) {
        for (auto& n : nodes) Tweens::pop(*n);
        Loop::get().step(0.2);  // all run to their end in one frame
    }
}
BENCHMARK(BM_Start1000Pops)->Unit(benchmark::kMicrosecond);

}  // namespace
