// Layout of a long column: 500 rows in a VBox, laid out again after one row
// changed its minimum size (what a list does when one label's text changes),
// and the first layout of a freshly built column.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/app.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"

namespace {

using namespace tw;

// Each benchmark makes its App here, hangs one column under the root and then calls layout_pass()
// itself. No frame() is run, so layout is timed without drawing.
std::unique_ptr<App> make_app() {
    // The last argument 0 keeps a driver already set in the environment; dummy applies only when
    // there is none. It has to be set before init() to have an effect there.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto app = std::make_unique<App>();
    AppOptions o;
    o.headless = true;
    o.width = 540;
    o.height = 960;
    o.manual_clock = true;
    o.audio = false;
    app->init(o);
    return app;
}

VBox* column_of_controls(App& app, int n) {
    auto* col = app.root().add<VBox>(4);
    col->set_full_rect();
    for (int i = 0; i < n; ++i) {
        auto* row = col->add<Control>();
        // Heights cycle through 40, 41 and 42, so neighbouring rows differ and a row's offset is
        // not simply its index times one height.
        row->custom_min_size = {0, 40.f + i % 3};
    }
    return col;
}

VBox* column_of_labels(App& app, int n) {
    auto* col = app.root().add<VBox>(4);
    col->set_full_rect();
    for (int i = 0; i < n; ++i) col->add<Label>("Row " + std::to_string(i) + " of the list");
    return col;
}

void BM_RelayoutColumnOf500Controls(benchmark::State& state) {
    auto app = make_app();
    VBox* col = column_of_controls(*app, 500);
    // The first layout of all 500 rows happens here, outside the timed loop, which leaves only the
    // relayout to measure.
    app->layout_pass();
    auto* first = static_cast<Control*>(col->children()[0].get());
    float h = 40;
    for (auto _ : state) {
        // Row 0 was built 40 high and h starts at 40, so the passes set 41, 40, 41 and so on: the
        // minimum size really changes each time. The field is written directly, hence the
        // queue_layout() call after it.
        first->custom_min_size.y = (h = h == 40 ? 41 : 40);
        first->queue_layout();
        app->layout_pass();
    }
}
BENCHMARK(BM_RelayoutColumnOf500Controls)->Unit(benchmark::kMicrosecond);

void BM_RelayoutColumnOf500Labels(benchmark::State& state) {
    auto app = make_app();
    VBox* col = column_of_labels(*app, 500);
    app->layout_pass();
    auto* first = static_cast<Label*>(col->children()[0].get());
    int k = 0;
    for (auto _ : state) {
        // k is 1 on the first pass, which picks the text the row does not yet have; after that the
        // two texts alternate, so no pass sets the same text twice running.
        first->set_text(++k % 2 ? "Row 0, changed" : "Row 0 of the list");
        app->layout_pass();
    }
}
BENCHMARK(BM_RelayoutColumnOf500Labels)->Unit(benchmark::kMicrosecond);

void BM_FirstLayoutOf500Labels(benchmark::State& state) {
    auto app = make_app();
    for (auto _ : state) {
        // Dropping the old column and building 500 new labels stays off the clock; only the
        // layout_pass() after ResumeTiming() counts.
        state.PauseTiming();
        app->root().clear_children();
        column_of_labels(*app, 500);
        state.ResumeTiming();
        app->layout_pass();
    }
}
BENCHMARK(BM_FirstLayoutOf500Labels)->Unit(benchmark::kMillisecond);

}  // namespace
