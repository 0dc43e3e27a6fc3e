// The App: logical canvas and scaling, resizing and safe area, layers and
// inherited opacity in the drawn picture, screenshots, a real-time run, the
// keys no control takes, and the window's size kept from run to run.
#include "platform/app.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/cli.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/text_field.hpp"
#include "platform/theme.hpp"

namespace tw {
namespace {

// Shared starting options: no window, no sound, and a clock the tests step themselves through
// frame(). The real-time test turns manual_clock back off, and the windowed focus test turns
// headless off.
AppOptions headless(int w, int h) {
    AppOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.manual_clock = true;
    o.audio = false;
    return o;
}

// Fills its whole rectangle in local coordinates, from the origin to size(), so the colour read
// back at a pixel tells which control landed there.
struct Filled : Control {
    Color color;
    explicit Filled(Color c) : color(c) {}
    void draw(Canvas& c) override { c.fill_rect({{0, 0}, size()}, color); }
};

// Takes output pixels, not logical units: in a 108 wide App logical x 540 is pixel 54. ARGB8888
// packs alpha in the top byte, then red, green and blue, while SDL_Color lists red first and alpha
// last, hence the shifts. If the read fails, p stays 0 and the result is transparent black.
SDL_Color pixel(App& app, int x, int y) {
    Uint32 p = 0;
    SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(app.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
    return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
            static_cast<Uint8>(p >> 24)};
}

class AppTest : public ::testing::Test {
  protected:
    // The Loop is one object shared by the whole process, so it is reset on both sides of a test
    // to keep tests from affecting each other.
    void SetUp() override { Loop::get().reset(); }
    void TearDown() override { Loop::get().reset(); }
};

TEST_F(AppTest, LogicalCanvasIs1080WideAndFollowsTheAspect) {
    // The scale is w / 1080 and the logical height is h divided by that scale: 720 x 1600 gives
    // 0.667 and 1600 / 0.667 = 2400.
    struct Case {
        int w, h;
        float logical_h, scale;
    };
    for (Case c : {Case{1080, 1920, 1920, 1}, Case{540, 960, 1920, 0.5f},
                   Case{720, 1600, 2400, 720 / 1080.f}, Case{1080, 1080, 1080, 1}}) {
        App app;
        ASSERT_TRUE(app.init(headless(c.w, c.h)));
        EXPECT_FLOAT_EQ(app.logical_size().x, 1080);
        EXPECT_NEAR(app.logical_size().y, c.logical_h, 0.01);
        EXPECT_FLOAT_EQ(app.scale(), c.scale);
        EXPECT_EQ(app.root().size(), app.logical_size());
    }
}

TEST_F(AppTest, ResizeAndSafeArea) {
    App app;
    ASSERT_TRUE(app.init(headless(540, 960)));
    EXPECT_EQ(app.safe_top(), 0);  // desktop and headless: no insets
    EXPECT_EQ(app.safe_bottom(), 0);
    int resized = 0;
    auto c = app.resized.connect([&] { ++resized; });
    app.set_safe_area(88, 34);
    EXPECT_EQ(app.safe_top(), 88);
    EXPECT_EQ(app.safe_bottom(), 34);
    app.set_window_size(540, 1200);  // taller
    EXPECT_NEAR(app.logical_size().y, 2400, 0.01);
    app.set_window_size(270, 480);  // smaller than the surface: drawn into its corner
    EXPECT_NEAR(app.logical_size().y, 1920, 0.01);
    // One signal for set_safe_area and one for each of the two set_window_size calls. The init
    // came before the connection, so it is not counted.
    EXPECT_EQ(resized, 3);
    app.frame(0.016);
    auto* fill = app.root().add<Filled>(Color{1, 0, 0, 1});
    fill->set_full_rect();
    app.frame(0.016);
    // The last pixel of the 270 x 480 picture. Red here shows that a full-rect control reaches the
    // far corner at the new size, not the corner of the first one.
    SDL_Color p = pixel(app, 269, 479);
    EXPECT_EQ(p.r, 255);

    // Insets can also come in through the options; the bottom one, left unset, stays 0.
    AppOptions o = headless(540, 960);
    o.safe_top = 40;
    App inset;
    ASSERT_TRUE(inset.init(o));
    EXPECT_EQ(inset.safe_top(), 40);
    EXPECT_EQ(inset.safe_bottom(), 0);
}

TEST_F(AppTest, LayersDrawInOrderAndOpacityMultipliesDown) {
    App app;
    // At this size the scale is 0.1, so the logical rectangles below shrink tenfold: the
    // half-transparent parent at {540, 0, 540, 960} covers pixels 54 to 107 across and 0 to 95
    // down. Pixel (90, 10) lies inside it and (90, 150) below it.
    ASSERT_TRUE(app.init(headless(108, 192)));
    app.clear_color = BLACK;
    // Created before the red fill yet expected above it: the layer number decides the order, not
    // the time of adding.
    auto* top = app.layer(100).add<Filled>(Color{0, 0, 1, 1});
    top->set_rect({0, 0, 540, 1920});
    auto* bottom = app.root().add<Filled>(Color{1, 0, 0, 1});
    bottom->set_full_rect();
    // A half-transparent parent makes its child half-transparent too.
    auto* parent = app.root().add<Control>();
    parent->set_rect({540, 0, 540, 960});
    parent->opacity = 0.5f;
    auto* child = parent->add<Filled>(Color{0, 1, 0, 1});
    // Relative to the parent, so this rectangle starts at logical x 540 on the canvas.
    child->set_rect({0, 0, 540, 960});
    app.frame(0.016);
    SDL_Color left = pixel(app, 10, 10), right = pixel(app, 90, 10), lower = pixel(app, 90, 150);
    EXPECT_EQ(left.b, 255);  // the higher layer covers the screen
    EXPECT_EQ(left.r, 0);
    // Half of 255 is 127.5, which may round either way, so both channels get a tolerance of 2.
    EXPECT_NEAR(right.g, 128, 2);  // half green over red
    EXPECT_NEAR(right.r, 127, 2);
    EXPECT_EQ(lower.r, 255);

    // A hidden subtree, or a modulate of zero alpha, draws nothing.
    parent->hide();
    top->modulate = {1, 1, 1, 0};
    app.frame(0.016);
    EXPECT_EQ(pixel(app, 90, 10).r, 255);
    EXPECT_EQ(pixel(app, 10, 10).r, 255);
}

TEST_F(AppTest, ThemeDefaultsToThePlainLook) {
    App app;
    ASSERT_TRUE(app.init(headless(108, 192)));
    auto* c = app.root().add<Control>();
    // Addresses are compared, so the control must hand out the very same Theme object, not an
    // equal copy.
    EXPECT_EQ(&c->theme(), &Theme::plain());
    auto own = std::make_shared<Theme>();
    app.set_theme(own);
    // The control was made before set_theme, so its theme has to be looked up when asked for, not
    // fixed at creation.
    EXPECT_EQ(&c->theme(), own.get());
    auto local = std::make_shared<Theme>();
    auto* panel = app.root().add<Control>();
    panel->set_theme(local);
    // The new child has no theme of its own and takes its parent's, which goes before the one set
    // on the App.
    EXPECT_EQ(&panel->add<Control>()->theme(), local.get());
}

TEST_F(AppTest, ScreenshotWritesThePictureAsPng) {
    App app;
    ASSERT_TRUE(app.init(headless(216, 384)));
    app.clear_color = Color::hex("#8db25a");
    auto* box = app.root().add<Filled>(Color{1, 1, 1, 1});
    // At scale 0.2 the box covers pixels 0 to 107 across and 0 to 191 down. So (10, 10) is inside
    // it, and (200, 300) shows the clear colour.
    box->set_rect({0, 0, 540, 960});
    app.frame(0.016);
    std::string path = (std::filesystem::temp_directory_path() / "tw_app_shot.png").string();
    // A file left by an earlier run would let the load below succeed even if nothing was written.
    std::remove(path.c_str());
    ASSERT_TRUE(app.save_screenshot(path));
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 216);
    EXPECT_EQ(s->h, 384);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    auto at = [&](int x, int y) {
        // The pitch is in bytes and may include padding, so a row is pitch / 4 pixels long rather
        // than w. The mask drops alpha, leaving only the colour to compare.
        return static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x] & 0xffffff;
    };
    EXPECT_EQ(at(10, 10), 0xffffffu);
    EXPECT_EQ(at(200, 300), 0x8db25au);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    std::remove(path.c_str());
    EXPECT_FALSE(app.save_screenshot("/nonexistent/dir/shot.png"));
}

TEST_F(AppTest, RealTimeRunEndsAfterRunForAndWritesTheScreenshot) {
    App app;
    AppOptions o = headless(108, 192);
    // The run is to end by elapsed time, so this App needs the real clock.
    o.manual_clock = false;
    ASSERT_TRUE(app.init(o));
    int frames = 0;
    Connection f = Loop::get().on_frame([&](double) { ++frames; });
    CliRun run;
    run.options.headless = true;
    run.options.run_for = 0.1;
    run.options.screenshot = (std::filesystem::temp_directory_path() / "tw_run_shot.png").string();
    std::remove(run.options.screenshot.c_str());
    EXPECT_EQ(run_app(app, run), 0);
    // Only a low bound, since the number of frames in a tenth of a second depends on the machine.
    EXPECT_GE(frames, 2);
    EXPECT_TRUE(std::filesystem::exists(run.options.screenshot));
    std::remove(run.options.screenshot.c_str());
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// A window under SDL's dummy video driver: no accelerated renderer, so the
// App falls back to a software one; sizes and screenshots work as on a desktop.
TEST_F(AppTest, WindowedAppFallsBackToASoftwareRenderer) {
    App app;
    // Built by hand because headless() would ask for no window.
    AppOptions o;
    o.width = 360;
    o.height = 640;
    o.manual_clock = true;
    o.audio = false;
    ASSERT_TRUE(app.init(o));
    EXPECT_FALSE(app.headless());
    EXPECT_NEAR(app.scale(), 1 / 3.f, 1e-6);
    EXPECT_NEAR(app.logical_size().y, 1920, 0.01);
    auto* fill = app.root().add<Filled>(Color{1, 0, 0, 1});
    fill->set_full_rect();
    app.frame(0.016);
    std::string path = (std::filesystem::temp_directory_path() / "tw_window_shot.png").string();
    EXPECT_TRUE(app.save_screenshot(path));
    std::remove(path.c_str());
    app.set_window_size(400, 800);
    // 400 / 1080 is the new scale, and 800 divided by it is 2160.
    EXPECT_NEAR(app.logical_size().y, 2160, 0.01);
    // Queued before run() starts, so the loop finds the quit waiting and returns instead of
    // running on without end.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(app.run(), 0);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// A key press by name, as inject() takes it. With repeat set it stands for the further presses a
// held key produces.
InputEvent key(const char* name, bool repeat = false) {
    InputEvent e;
    e.type = InputType::KeyDown;
    e.key = name;
    e.repeat = repeat;
    return e;
}

TEST_F(AppTest, KeysNoControlTakesGoBackConfirmOnceEach) {
    App app;
    ASSERT_TRUE(app.init(headless(108, 192)));
    int backs = 0, confirms = 0;
    Connection b = app.back_requested.connect([&] { ++backs; });
    Connection c = app.confirm_requested.connect([&] { ++confirms; });
    // Two keys ask to go back and two confirm; F11 and A must raise neither signal, which is why
    // both counts end at 2.
    for (const char* k : {"Escape", "AC Back", "Return", "Keypad Enter", "F11", "A"})
        app.inject(key(k));
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(confirms, 2);
    EXPECT_FALSE(app.fullscreen());  // no window to fill the screen with
    // A key held down acts once.
    app.inject(key("Escape", true));
    app.inject(key("Return", true));
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(confirms, 2);
    // A focused text field takes Enter itself; Escape still goes back.
    auto* field = app.root().add<TextField>();
    int submitted = 0;
    Connection s = field->submitted.connect([&](const std::string&) { ++submitted; });
    app.set_focus(field);
    app.inject(key("Return"));
    app.inject(key("Escape"));
    // The field's own signal fired, so confirms stays at 2 on the next line, while Escape passed
    // through and raised backs to 3.
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(confirms, 2);
    EXPECT_EQ(backs, 3);
}

// Whether the player looks at the game: the window shown and with the focus,
// as the window's events report them.
TEST_F(AppTest, TheGameIsInFrontWhileItsWindowIsShownAndFocused) {
    {
        App app;
        ASSERT_TRUE(app.init(headless(108, 192)));
        EXPECT_TRUE(app.in_front());
        std::vector<bool> told;
        Connection c = app.window_focus_changed.connect([&](bool f) { told.push_back(f); });
        app.set_window_focused(false);
        app.set_window_focused(false);
        EXPECT_FALSE(app.in_front());
        app.set_window_focused(true);
        EXPECT_TRUE(app.in_front());
        app.set_window_shown(false);
        EXPECT_FALSE(app.in_front());
        // The signal tells of changes only: the second false in a row adds no entry, and neither
        // does hiding the window, although in_front() turns false then too.
        EXPECT_EQ(told, (std::vector<bool>{false, true}));
    }

    App windowed;
    AppOptions o = headless(108, 192);
    o.headless = false;
    ASSERT_TRUE(windowed.init(o));
    // Loss comes first, so the gain that follows has a changed state to restore.
    for (auto [event, focused] : {std::pair{SDL_WINDOWEVENT_FOCUS_LOST, false},
                                  std::pair{SDL_WINDOWEVENT_FOCUS_GAINED, true}}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(event);
        // The event carries the ID of this App's own window, reached through its renderer.
        e.window.windowID = SDL_GetWindowID(SDL_RenderGetWindow(windowed.renderer()));
        SDL_PushEvent(&e);
        // The pushed event only waits in SDL's queue; it is the frame that takes it out and
        // updates window_focused().
        windowed.frame();
        EXPECT_EQ(windowed.window_focused(), focused);
    }
}

// The window's size lives in the per-user state folder; these tests give it
// a folder of their own.
class WindowSize : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        saved_data_dir = files::data_dir();
        // The process ID and the test's name keep test processes running side by side out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("tw_window_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        files::set_data_dir(dir.string());
    }
    // The data folder is pointed back before the temporary one is deleted, and the base class runs
    // last, the reverse of SetUp.
    void TearDown() override {
        files::set_data_dir(saved_data_dir);
        std::filesystem::remove_all(dir);
        AppTest::TearDown();
    }
    // Writes the text exactly as given, so broken JSON can be planted too. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void keep(const std::string& text) {
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(files::write_file_atomic((dir / App::WINDOW_FILE).string(), text));
    }
    // Gives {0, 0} when the file cannot be decoded, a pair no test here expects as a kept size.
    std::pair<int, int> kept() const {
        auto doc = json::decode(files::read_file((dir / App::WINDOW_FILE).string()).value_or(""));
        if (!doc) return {0, 0};
        return {int(json::integer(*doc, "width")), int(json::integer(*doc, "height"))};
    }
    // Asks SDL for the real window's size, so it checks the window itself and not the App's own
    // record of it.
    static std::pair<int, int> window_size(App& app) {
        int w = 0, h = 0;
        SDL_GetWindowSize(SDL_RenderGetWindow(app.renderer()), &w, &h);
        return {w, h};
    }
    std::filesystem::path dir;
    std::string saved_data_dir;
};

TEST_F(WindowSize, TheSizeOfOneRunIsWhereTheNextOneOpens) {
    AppOptions o = headless(540, 960);
    o.remember_size = true;
    {
        // The inner scope ends this run before the file is read and before the second App starts.
        App first;
        ASSERT_TRUE(first.init(o));
        EXPECT_FLOAT_EQ(first.scale(), 0.5f);  // nothing kept yet: the size asked for
        first.set_window_size(720, 1440);
    }
    EXPECT_EQ(kept(), std::make_pair(720, 1440));
    {
        App second;
        ASSERT_TRUE(second.init(o));
        EXPECT_FLOAT_EQ(second.scale(), 720 / 1080.f);
        EXPECT_FLOAT_EQ(second.logical_size().y, 2160);
    }
    // What no run could have left opens at the size asked for.
    for (const char* text : {"[720, 1440]", R"({"width": -5, "height": 900})", "{", ""}) {
        keep(text);
        App app;
        ASSERT_TRUE(app.init(o));
        EXPECT_FLOAT_EQ(app.scale(), 0.5f) << text;
    }
    // Without remembering, nothing is read or written.
    keep(R"({"width": 720, "height": 1440})");
    AppOptions plain = headless(540, 960);
    {
        App app;
        ASSERT_TRUE(app.init(plain));
        EXPECT_FLOAT_EQ(app.scale(), 0.5f);
        // Were this size written, the check below would find 300 x 600 in place of what keep()
        // planted.
        app.set_window_size(300, 600);
    }
    EXPECT_EQ(kept(), std::make_pair(720, 1440));
}

// A real window under SDL's dummy video driver, whose screen is 1024 x 768.
TEST_F(WindowSize, AWindowFitsTheScreenKeepsAMinimumAndF11FillsTheScreenAndBack) {
    keep(R"({"width": 5000, "height": 9000})");  // kept on a far larger screen
    AppOptions o;
    o.manual_clock = true;
    o.audio = false;
    o.remember_size = true;
    {
        App app;
        ASSERT_TRUE(app.init(o));
        SDL_Rect usable{};
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        auto [w, h] = window_size(app);
        EXPECT_LE(w, usable.w);
        EXPECT_LT(h, usable.h);
        // Height is the tighter limit: below 768 tall, this shape is less than about 427 wide. The
        // tolerance allows for rounding to whole pixels.
        EXPECT_NEAR(double(w) / h, 5000.0 / 9000, 0.01);  // the same shape
        int min_w = 0, min_h = 0;
        SDL_GetWindowMinimumSize(SDL_RenderGetWindow(app.renderer()), &min_w, &min_h);
        EXPECT_EQ(min_w, App::MIN_WINDOW_W);
        EXPECT_EQ(min_h, App::MIN_WINDOW_H);

        app.set_window_size(400, 700);
        app.inject(key("F11"));
        EXPECT_TRUE(app.fullscreen());
        // F11 toggles, so acting on the repeat would leave full screen again at once.
        app.inject(key("F11", true));  // held: once only
        EXPECT_TRUE(app.fullscreen());
    }
    // Full screen is not the window's own size: the size before it is kept.
    EXPECT_EQ(kept(), std::make_pair(400, 700));
    {
        App app;
        ASSERT_TRUE(app.init(o));
        EXPECT_EQ(window_size(app), std::make_pair(400, 700));
        app.toggle_fullscreen();
        app.toggle_fullscreen();
        EXPECT_FALSE(app.fullscreen());
        EXPECT_EQ(window_size(app), std::make_pair(400, 700));
        // 700 / (400 / 1080) = 1890, so the canvas follows the window back as well.
        EXPECT_NEAR(app.logical_size().y, 1890, 0.01);
    }
}

}  // namespace
}  // namespace tw
