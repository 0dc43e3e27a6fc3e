// The kit gallery rendered headless, in the plain look and in the application
// theme, at the top and scrolled down: the picture must show something.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/app.hpp"
#include "platform/controls.hpp"
#include "platform/gallery.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

// Judges a rendered gallery by its saved pixels: each test run saves screenshots as PNG files, and
// look_at reads them back into one of these summaries for the thresholds to check. The theme, if
// wanted, goes on the app before the gallery is built, and frames run after each scroll and before
// its screenshot. The zero defaults matter, since an image that can't be loaded then fails every
// minimum.
struct Picture {
    size_t colours = 0;     // distinct colours (of a sample)
    double bright = 0;      // share of pixels far from the background
};

Picture look_at(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    std::set<uint32_t> seen;
    size_t far = 0, n = 0;
    auto* px = static_cast<uint8_t*>(s->pixels);
    // Every third pixel of every third row is enough, about one in nine.
    for (int y = 0; y < s->h; y += 3) {
        for (int x = 0; x < s->w; x += 3) {
            // Rows are stepped by pitch, as a surface may pad them beyond four bytes a pixel.
            uint8_t* q = px + y * s->pitch + x * 4;
            seen.insert(uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]);
            // The gallery's background is a dark blue-grey (#161b24).
            if (std::abs(q[0] - 0x16) + std::abs(q[1] - 0x1b) + std::abs(q[2] - 0x24) > 60) ++far;
            ++n;
        }
    }
    SDL_FreeSurface(s);
    p.colours = seen.size();
    p.bright = n ? double(far) / double(n) : 0;
    return p;
}

// A variable that is set but empty counts as unset and gives the system's temporary folder.
std::string shot_dir() {
    if (const char* d = std::getenv("TW_GALLERY_SHOT_DIR"); d && *d) return d;
    return std::filesystem::temp_directory_path().string();
}

class GalleryTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 1080, 1920));
    }
    // The loop is shared by the whole process, so it is reset before the next test opens its own
    // app.
    void TearDown() override { Loop::get().reset(); }
    App app;
};

TEST_P(GalleryTest, RendersAPictureAtTheTopAndScrolled) {
    const bool themed = GetParam();
    if (themed) {
        auto t = Theme::load_resource("ui/theme/tarnwick_theme");
        ASSERT_TRUE(t.has_value());
        app.set_theme(std::make_shared<Theme>(*t));
    }
    Control* g = static_cast<Control*>(app.root().add_child(make_gallery()));
    for (int i = 0; i < 5; ++i) app.frame(1.0 / 30);

    auto* scroll = g->find_as<ScrollView>("GalleryScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->max_scroll().y, 1920.f) << "the gallery is longer than a screen";

    const std::string base = shot_dir() + "/tw_gallery_" + (themed ? "themed" : "plain");
    ASSERT_TRUE(app.save_screenshot(base + "_top.png"));
    Picture top = look_at(base + "_top.png");
    EXPECT_GT(top.colours, 200u);
    EXPECT_GT(top.bright, 0.08);

    for (int i = 0; i < 2; ++i) {
        // Asks for offsets 1700 and then 3400, saved as _page2 and _page3.
        scroll->set_scroll({0, scroll->scroll().y + 1700});
        for (int k = 0; k < 3; ++k) app.frame(1.0 / 30);
        std::string path = base + "_page" + std::to_string(i + 2) + ".png";
        ASSERT_TRUE(app.save_screenshot(path));
        Picture p = look_at(path);
        EXPECT_GT(p.colours, 100u) << path;
        EXPECT_GT(p.bright, 0.05) << path;
    }
    scroll->set_scroll(scroll->max_scroll());
    for (int k = 0; k < 3; ++k) app.frame(1.0 / 30);
    // The end picture only has to save; its content isn't measured.
    ASSERT_TRUE(app.save_screenshot(base + "_end.png"));
}

INSTANTIATE_TEST_SUITE_P(Looks, GalleryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Themed" : "Plain"; });

}  // namespace
}  // namespace tw
