// One frame of the kit gallery at 1080 x 1920 in the software renderer: every
// kind of control, text with fallback faces, shapes, textures, particles and
// moving easing dots, drawn and presented headless.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/app.hpp"
#include "platform/controls.hpp"
#include "platform/gallery.hpp"
#include "platform/loop.hpp"

namespace {

using namespace tw;

void gallery_frames(benchmark::State& state, bool themed) {
    Loop::get().reset();
    App app;
    AppOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.manual_clock = true;
    o.audio = false;
    if (!app.init(o)) {
        state.SkipWithError("no headless window");
        return;
    }
    if (themed) {
        if (auto t = Theme::load_resource("ui/theme/tarnwick_theme")) app.set_theme(std::make_shared<Theme>(*t));
    }
    app.root().add_child(make_gallery());
    for (int i = 0; i < 10; ++i) app.frame(1.0 / 60);  // text and textures cached, particles running
    for (auto _ : state) {
        Loop::get().request_redraw();  // a drawn frame each time
        app.frame(1.0 / 60);
    }
    state.counters["triangles"] = static_cast<double>(app.last_triangle_count());
}

void BM_GalleryFramePlain(benchmark::State& state) { gallery_frames(state, false); }
void BM_GalleryFrameThemed(benchmark::State& state) { gallery_frames(state, true); }
BENCHMARK(BM_GalleryFramePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFrameThemed)->Unit(benchmark::kMillisecond);

}  // namespace
