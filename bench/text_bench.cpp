// Layout of 500 labels in a scrolling column, as a long list screen builds
// them: once with their texts unchanged (the per-label layout caches hold) and
// once with every text new (each label shapes and wraps again), plus the raw
// wrapping of one paragraph.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/controls.hpp"
#include "platform/loop.hpp"

namespace {

using namespace tw;

constexpr int LABELS = 500;

const char* SAMPLES[] = {
    "Lumber mill level 7",
    "⛨ 1h 12m",
    "Înainte de asediu, cetatea își strânge oștenii și proviziile.",
    "[ABC] Mira the Wise",
    "+1,250/h",
    "A longer line of text that wraps over two or three lines of the column at this width.",
};

// A headless app holding the scrolled column, built before the timed loop starts so that set-up
// costs stay out of the measured time.
struct ListScreen {
    App app;
    ScrollView* view = nullptr;
    std::vector<Label*> labels;

    ListScreen() {
        // The loop is one instance shared by the whole process, and the library may call a
        // benchmark function several times, so each new screen starts from a reset loop.
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.manual_clock = true;
        o.audio = false;
        app.init(o);
        view = app.root().add<ScrollView>(false, true);
        view->set_full_rect();
        auto* col = view->set_content(std::make_unique<VBox>(8));
        for (int i = 0; i < LABELS; ++i) {
            auto* l = col->add<Label>(SAMPLES[i % 6]);
            // Indices 2 and 5 of the six samples wrap, the two long sentences; index 5 also gets
            // the ellipsis set below.
            l->set_wrap(i % 3 == 2);
            if (i % 6 == 5) l->set_overflow(Overflow::Ellipsis);
            labels.push_back(l);
        }
        // A first pass here leaves the initial layout of new labels outside the measurement.
        app.layout_pass();
    }
};

void BM_Layout500LabelsUnchanged(benchmark::State& state) {
    ListScreen s;
    for (auto _ : state) {
        // No text changes in this benchmark, so the column has to be queued by hand before each
        // pass.
        s.view->content()->queue_layout();
        s.app.layout_pass();
    }
}
BENCHMARK(BM_Layout500LabelsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_Layout500LabelsNewTexts(benchmark::State& state) {
    ListScreen s;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < s.labels.size(); ++i) {
            // The number makes every text new in each round: label 7 ends in 1007, then 2007. With
            // 500 labels the ranges of two rounds never meet.
            s.labels[i]->set_text(std::string(SAMPLES[i % 6]) + " " + std::to_string(round * 1000 + int(i)));
        }
        s.app.layout_pass();
    }
}
BENCHMARK(BM_Layout500LabelsNewTexts)->Unit(benchmark::kMillisecond);

void BM_WrapParagraph(benchmark::State& state) {
    TextStyle st;
    st.font = "ui/fonts/Quillon Future Narrow.ttf";
    st.size = 30;
    st.wrap = true;
    std::string text;
    for (int i = 0; i < 8; ++i) text += std::string(SAMPLES[2]) + " " + SAMPLES[5] + " ";
    // Keeps the compiler from dropping a layout whose result is not used.
    for (auto _ : state) benchmark::DoNotOptimize(layout_text(text, st, 700, 0, 1));
}
BENCHMARK(BM_WrapParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
