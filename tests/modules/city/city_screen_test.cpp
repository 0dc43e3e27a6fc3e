// The city screen headless, on a manual clock, with the application's
// services over a transport that never answers: state documents are applied
// directly. Input goes in through the window as the platform delivers it.

#include "modules/city/city_screen.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/services.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "main/builtin_screens.hpp"
#include "main/main_shell.hpp"
#include "main/screen_registry.hpp"
#include "modules/city/ambient_life.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "modules/city/building_defs.hpp"
#include "modules/city/building_plot.hpp"
#include "modules/city/city_camera.hpp"
#include "modules/city/city_ground.hpp"
#include "modules/city/tutorial.hpp"
#include "ui/components/world_text.hpp"
#include "ui/theme/palette.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/particles.hpp"
#include "platform/progress_bar.hpp"
#include "platform/random.hpp"
#include "tests/main/shell_env.hpp"
#include "tests/support/scripted_transport.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/components/zoom_buttons.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;
constexpr int64_t T0 = 1'800'000'000'000;

Json building(std::string_view type, int64_t level, std::optional<int64_t> ends_at = {}) {
    Json b{{"type", type}, {"level", level}};
    b["upgradeEndsAt"] = ends_at ? Json(*ends_at) : Json(nullptr);
    return b;
}

struct DocOptions {
    std::vector<Json> buildings;
    ResourceAmounts production;
    int64_t tutorial_step = 7;  // finished: the tutorial stays out of the way
};

Json state_doc(const DocOptions& o) {
    Json list = Json::array();
    for (const Json& b : o.buildings) list.push_back(b);
    return Json{{"serverTime", Loop::get().unix_ms()},
                {"player", {{"name", "Ana"}, {"tutorialStep", o.tutorial_step}}},
                {"city",
                 {{"resources", {{"wood", 500}, {"stone", 500}, {"gold", 100}}},
                  {"resourcesAt", Loop::get().unix_ms()},
                  {"production", o.production.to_json()},
                  {"capacity", 5000},
                  {"buildings", list}}}};
}

class CityScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { start(540, 960); }
    void TearDown() override {
        screen = nullptr;
        app.root().clear_children();
        Node::apply_tree_changes();
        services.reset();
        std::filesystem::remove_all(dir);
        Loop::get().reset();
    }

    void start(int w, int h) {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        o.manual_clock = true;
        o.audio = false;
        ASSERT_TRUE(app.init(o));
        app.clear_color = palette::shell::BACKDROP;  // the shell's backdrop behind the screen
        Loop::get().use_manual_clock(T0);
        random::seed(7);
        // The process id too: other checkouts on the machine run the same tests.
        dir = std::filesystem::temp_directory_path() /
              ("tw_city_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        files::write_file_atomic((dir / "auth.json").string(), R"({"token":"t","playerId":"p"})");
        files::write_file_atomic((dir / "lang.txt").string(), "en");
        files::write_file_atomic((dir / "sfx.json").string(), R"({"enabled":false})");
        ServicesOptions so;
        so.data_dir = dir.string();
        so.transport = &transport;
        services = std::make_unique<Services>(app, so);
    }

    CityScreen& make_screen() {
        screen = app.root().add<CityScreen>();
        app.frame(0);  // the first layout gives the screen its size
        return *screen;
    }
    GameState& state() { return services->state(); }
    void apply(const DocOptions& o) { state().apply(state_doc(o)); }
    void run(double seconds) { Loop::get().advance(seconds, FRAME); }

    // --- Input ---------------------------------------------------------------
    void send(InputType t, Vec2 p, int index = 0, float wheel = 0) {
        InputEvent e;
        e.type = t;
        e.pos = p;
        e.index = index;
        e.wheel = wheel;
        e.button = 1;  // the left button; for motion, held
        app.inject(e);
    }
    void wheel(float steps, int times) {
        for (int i = 0; i < times; ++i) send(InputType::Wheel, {540, 800}, 0, steps);
    }
    Vec2 on_screen(std::string_view type) {
        return screen->camera().to_screen(screen->plot(type)->position);
    }

    std::vector<std::string> toast_texts() {
        std::vector<std::string> out;
        for (Control* t : services->ui().toasts())
            if (auto* l = t->find_as<Label>("toast_text")) out.push_back(l->text());
        return out;
    }
    size_t toast_count() { return services->ui().toasts().size(); }

    static size_t sparks_count(const BuildingPlot& p) {
        size_t n = 0;
        for (auto& c : p.children()) n += c->name == "sparks" && !c->is_queued_for_free() ? 1 : 0;
        return n;
    }
    // Floating texts on a plot: the labels on its floaters' holders.
    static std::vector<Label*> floater_labels(const BuildingPlot& p) {
        std::vector<Label*> out;
        for (auto& h : p.children())
            if (h->name == "floater" && !h->is_queued_for_free())
                for (auto& c : h->children())
                    if (auto* l = dynamic_cast<Label*>(c.get()); l && !l->is_queued_for_free())
                        out.push_back(l);
        return out;
    }
    static std::vector<std::string> floaters(const BuildingPlot& p) {
        std::vector<std::string> out;
        for (Label* l : floater_labels(p)) out.push_back(l->text());
        return out;
    }

    App app;
    // Never answered: the screen needs no reply here.
    test::ScriptedTransport transport;
    std::filesystem::path dir;
    std::unique_ptr<Services> services;
    CityScreen* screen = nullptr;
};

// --- Camera ---------------------------------------------------------------------------------

TEST_F(CityScreenTest, WheelZoomStopsAtItsLimits) {
    CityScreen& s = make_screen();
    EXPECT_FLOAT_EQ(s.camera().zoom, 0.72f);
    EXPECT_EQ(s.camera().centre, (Vec2{800, 760}));
    wheel(1, 7);
    EXPECT_LT(s.camera().zoom, 1.5f);
    wheel(1, 1);
    EXPECT_FLOAT_EQ(s.camera().zoom, 1.5f);
    wheel(1, 3);
    EXPECT_FLOAT_EQ(s.camera().zoom, 1.5f);
    EXPECT_FLOAT_EQ(s.world().scale.x, 1.5f);
    // Down, the zoom stops where the land still covers the 1080 x 1920 screen.
    wheel(-1, 20);
    EXPECT_FLOAT_EQ(s.camera().zoom, CityCamera::zoom_floor(s.size()));
    EXPECT_GE(s.camera().zoom * CityDefs::LAND.y, s.size().y);
}

// Every text on the world (level badges, locks, countdowns, the rising
// numbers) reads at the theme's smallest size or more on the screen, at the
// start zoom and at the smallest one, and stands on a plate or an outline.
TEST_F(CityScreenTest, WorldTextsAreReadableAtEveryZoom) {
    CityScreen& s = make_screen();
    const int64_t now = Loop::get().unix_ms();
    DocOptions o;
    o.buildings = {building("townHall", 2), building("lumberMill", 1),
                   building("quarry", 1, now + 30'000)};
    o.production.set("wood", 3600);
    apply(o);
    for (bool smallest : {false, true}) {
        if (smallest) wheel(-1, 20);
        SCOPED_TRACE(s.camera().zoom);
        s.show_production();
        s.plot("townHall")->celebrate();
        app.frame(FRAME);
        std::vector<const Label*> seen;
        for (std::string_view type : CityDefs::ORDER) {
            const BuildingPlot& p = *s.plot(type);
            for (const WorldText* w : {&p.level_badge(), &p.lock_label(), &p.countdown()})
                if (w->visible()) seen.push_back(&w->label());
            for (const Label* l : floater_labels(p)) seen.push_back(l);
        }
        // Two built, one locked, one under construction, a rising number and a level-up.
        EXPECT_GE(seen.size(), 6u);
        for (const Label* l : seen) {
            const float on_screen = l->style().size * l->global_transform().a;
            EXPECT_GE(on_screen + 1e-3f, palette::MIN_TEXT_SIZE) << l->text();
            EXPECT_GT(l->style().outline_width, 0.f) << l->text();
        }
    }
}

// The smallest zoom covers the view with land at every size the game runs
// at (portrait phones of several shapes, a landscape window), and the start
// frames every building with the ground reaching all four edges.
TEST(CityCameraTest, TheLandCoversTheViewAtEverySize) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{720, 1280}, Case{1080, 1920}, Case{1080, 2340}, Case{1440, 3200},
                   Case{360, 640}, Case{1280, 720}}) {
        // The canvas is 1080 wide; the shell's bands take 170 above and 150 below.
        const float logical_h = 1080.f * static_cast<float>(c.h) / static_cast<float>(c.w);
        const Vec2 view{1080, std::max(1.f, logical_h - 320)};
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CityCamera cam;
        cam.set_view_size(view);
        const Rect land = CityCamera::land();
        auto covered = [&] {
            const Rect v = cam.visible();
            return v.x >= land.x - 1e-2f && v.y >= land.y - 1e-2f &&
                   v.right() <= land.right() + 1e-2f && v.bottom() <= land.bottom() + 1e-2f;
        };
        // At the start every building is in view, and the view is all land.
        EXPECT_GE(cam.zoom, CityCamera::ZOOM_START);
        EXPECT_TRUE(covered());
        if (view.y > 1000) {
            for (const auto& d : CityDefs::DEFS)
                EXPECT_TRUE(cam.visible().contains({d.pos.x, d.pos.y})) << d.type;
        }
        // Zoomed out as far as it goes, then panned to each corner.
        for (int i = 0; i < 30; ++i) cam.zoom_by(1 / 1.1f);
        EXPECT_FLOAT_EQ(cam.zoom, cam.min_zoom());
        EXPECT_TRUE(covered());
        for (Vec2 step : {Vec2{5000, 5000}, Vec2{-9000, 0}, Vec2{0, -9000}, Vec2{9000, 0}}) {
            cam.pan_by(step);
            EXPECT_TRUE(covered()) << step.x << "," << step.y;
        }
        // A shape change at the floor keeps it covered.
        cam.set_view_size({view.x, view.y * 1.3f});
        EXPECT_TRUE(covered());
    }
}

TEST_F(CityScreenTest, CameraIsClampedToTheLand) {
    CityScreen& s = make_screen();
    const Vec2 size = s.size();
    wheel(1, 8);  // 1.5: the view is smaller than the land on both axes
    for (int i = 0; i < 80; ++i) {
        send(i == 0 ? InputType::TouchDown : InputType::TouchMove,
             {100 + 20.f * (i % 40), 300 + 20.f * (i % 40)});
        if (i == 39) send(InputType::TouchUp, {880, 1080});
        if (i == 39) send(InputType::TouchDown, {100, 300});
    }
    send(InputType::TouchUp, {880, 1080});
    // Dragged right and down: the world follows, the camera stops at the land's top-left edge.
    const Rect land = CityCamera::land();
    EXPECT_FLOAT_EQ(s.camera().centre.x, land.x + size.x / 2 / 1.5f);
    EXPECT_FLOAT_EQ(s.camera().centre.y, land.y + size.y / 2 / 1.5f);
    EXPECT_NEAR(s.camera().to_screen(land.pos()).x, 0, 1e-3);
    EXPECT_NEAR(s.camera().to_screen(land.pos()).y, 0, 1e-3);
}

TEST_F(CityScreenTest, ZoomKeepsTheCentreAndResizeClamps) {
    CityScreen& s = make_screen();
    wheel(1, 8);
    send(InputType::TouchDown, {540, 800});
    send(InputType::TouchMove, {640, 800});
    send(InputType::TouchUp, {640, 800});
    const Vec2 c = s.camera().centre;
    EXPECT_FLOAT_EQ(c.x, 800 - 100 / 1.5f);
    wheel(-1, 1);
    EXPECT_EQ(s.camera().centre, c);  // about the screen centre, not the pointer
    // A much taller screen raises the zoom to what covers it.
    app.set_window_size(540, 1400);
    app.frame(0);
    EXPECT_GE(s.camera().zoom * CityDefs::LAND.y, s.size().y);
    EXPECT_LE(s.camera().centre.y + s.size().y / 2 / s.camera().zoom,
              CityCamera::land().bottom() + 0.01f);
}

// --- Gestures -------------------------------------------------------------------------------

TEST_F(CityScreenTest, TapDragAndLongPress) {
    CityScreen& s = make_screen();
    apply({});
    const Vec2 hall = on_screen("townHall");
    struct Case {
        const char* name;
        Vec2 step;
        double hold_s;
        bool opens;
    };
    const Case cases[] = {
        {"still and quick: a tap", {0, 0}, 0.1, true},
        {"5 px in one step: still a tap", {5, 0}, 0.3, true},
        {"7 px in one step: a drag", {7, 0}, 0.1, false},
        {"held too long", {0, 0}, 0.7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.sheet().close();
        run(0.5);
        ASSERT_FALSE(s.sheet().is_open());
        send(InputType::TouchDown, hall);
        if (c.step.x != 0) send(InputType::TouchMove, hall + c.step);
        run(c.hold_s);
        send(InputType::TouchUp, hall + c.step);
        EXPECT_EQ(s.sheet().is_open(), c.opens);
        if (c.opens) {
            EXPECT_EQ(s.sheet().building_type(), "townHall");
        }
    }
}

TEST_F(CityScreenTest, MouseClickOpensAndMouseDragDoesNot) {
    CityScreen& s = make_screen();
    apply({});
    const Vec2 mill = on_screen("lumberMill");
    send(InputType::MouseDown, mill);
    send(InputType::MouseMove, mill + Vec2{0, 12});
    send(InputType::MouseUp, mill + Vec2{0, 12});
    EXPECT_FALSE(s.sheet().is_open());
    send(InputType::MouseDown, mill);
    send(InputType::MouseUp, mill);
    EXPECT_TRUE(s.sheet().is_open());
    EXPECT_EQ(s.sheet().building_type(), "lumberMill");
}

TEST_F(CityScreenTest, APinchNeverTapsWhicheverFingerIsLiftedLast) {
    CityScreen& s = make_screen();
    apply({});
    const Vec2 hall = on_screen("townHall");
    for (int last : {0, 1}) {
        SCOPED_TRACE(last);
        const float z = s.camera().zoom;
        send(InputType::TouchDown, hall, 0);
        send(InputType::TouchDown, hall + Vec2{40, 0}, 1);
        send(InputType::TouchMove, hall + Vec2{60, 0}, 1);  // spread: zoom in
        send(InputType::TouchUp, hall + Vec2{60, 0}, 1 - last);
        send(InputType::TouchUp, hall, last);
        EXPECT_GT(s.camera().zoom, z);
        EXPECT_FALSE(s.sheet().is_open());
    }
    // Pinch factor: distance 40 -> 60 multiplies the zoom by 1.5.
    CityScreen& again = s;
    again.camera().zoom = 0.6f;
    send(InputType::TouchDown, {300, 800}, 0);
    send(InputType::TouchDown, {340, 800}, 1);
    send(InputType::TouchMove, {360, 800}, 1);
    send(InputType::TouchUp, {360, 800}, 1);
    send(InputType::TouchUp, {300, 800}, 0);
    EXPECT_NEAR(again.camera().zoom, 0.9f, 1e-4);
}

TEST_F(CityScreenTest, TapOnOverlappingPlotsGoesToTheLaterOne) {
    CityScreen& s = make_screen();
    apply({});
    // The quarry comes after the lumber mill: stood on the same spot, it wins.
    s.plot("quarry")->position = s.plot("lumberMill")->position + Vec2{30, 0};
    const Vec2 at = on_screen("lumberMill");
    send(InputType::TouchDown, at);
    send(InputType::TouchUp, at);
    EXPECT_EQ(s.sheet().building_type(), "quarry");
    // A tap on another building while the sheet is open moves the sheet to it.
    const Vec2 walls = on_screen("walls");
    send(InputType::TouchDown, walls);
    send(InputType::TouchUp, walls);
    EXPECT_TRUE(s.sheet().is_open());
    EXPECT_EQ(s.sheet().building_type(), "walls");
}

// --- State ----------------------------------------------------------------------------------

TEST_F(CityScreenTest, StateBecomesEachPlotsView) {
    CityScreen& s = make_screen();
    const int64_t now = Loop::get().unix_ms();
    apply(
        {{building("townHall", 2), building("lumberMill", 3, now + 20'000), building("quarry", 1)},
         {}});
    const GameData& rules = services->game_data();

    const PlotViewState& mill = s.plot("lumberMill")->view();
    EXPECT_EQ(mill.level, 3);
    EXPECT_TRUE(mill.building);
    EXPECT_EQ(mill.ends_at, now + 20'000);
    EXPECT_EQ(mill.duration_s, Formulas::build_time_seconds(rules.building("lumberMill"), 4));

    const PlotViewState& walls = s.plot("walls")->view();  // needs town hall 3 and barracks
    EXPECT_FALSE(walls.unlocked);
    EXPECT_EQ(walls.unlock_th, 3);
    EXPECT_FALSE(walls.building);
    EXPECT_EQ(walls.ends_at, 0);
    EXPECT_TRUE(s.plot("warehouse")->view().unlocked);   // town hall 2 suffices
    EXPECT_EQ(s.plot("townHall")->view().unlock_th, 1);  // no unlock record

    // A construction that has already ended by the local clock is no construction.
    apply({{building("townHall", 2), building("lumberMill", 3, now - 1)}, {}});
    EXPECT_FALSE(s.plot("lumberMill")->view().building);
}

TEST_F(CityScreenTest, ResourceTicksMoveProgressOnly) {
    CityScreen& s = make_screen();
    const int64_t now = Loop::get().unix_ms();
    const int64_t dur = Formulas::build_time_seconds(services->game_data().building("quarry"), 2);
    apply({{building("townHall", 1), building("quarry", 1, now + dur * 1000)}, {}});
    BuildingPlot& q = *s.plot("quarry");
    EXPECT_NEAR(q.progress_bar().value(), 0, 1e-9);
    run(dur / 2.0);
    state().resources_ticked.emit(state().live_resources());
    EXPECT_NEAR(q.progress_bar().value(), 0.5, 0.01);
    EXPECT_TRUE(q.view().building);  // no new render
}

TEST_F(CityScreenTest, AFinishedConstructionCelebratesOnceAndNeverOnTheFirstState) {
    CityScreen& s = make_screen();
    const int64_t now = Loop::get().unix_ms();
    BuildingPlot& q = *s.plot("quarry");

    // First state: the quarry has just finished, but there was no earlier state to compare.
    apply({{building("townHall", 1), building("quarry", 1)}, {}});
    EXPECT_EQ(sparks_count(q), 0u);
    EXPECT_EQ(toast_count(), 0u);

    apply({{building("townHall", 1), building("quarry", 1, now + 30'000)}, {}});
    EXPECT_EQ(sparks_count(q), 0u);
    apply({{building("townHall", 1), building("quarry", 2)}, {}});
    EXPECT_EQ(sparks_count(q), 1u);
    EXPECT_EQ(toast_texts(),
              std::vector<std::string>{I18n::instance().tf(
                  "city.completed", {{"b", I18n::instance().t("building.quarry")}, {"n", 2}})});
    EXPECT_EQ(floaters(q),
              std::vector<std::string>{I18n::instance().tf("city.levelShort", "n", 2)});

    apply({{building("townHall", 1), building("quarry", 2)}, {}});
    EXPECT_EQ(sparks_count(q), 1u);
    EXPECT_EQ(toast_count(), 1u);
    // Others did not celebrate.
    EXPECT_EQ(sparks_count(*s.plot("townHall")), 0u);
}

TEST_F(CityScreenTest, ALanguageChangeRebuildsTheTexts) {
    CityScreen& s = make_screen();
    apply({{building("townHall", 2)}, {}});
    ASSERT_TRUE(I18n::instance().has_language("ro"));
    const std::string en = s.plot("townHall")->level_badge().text();
    I18n::instance().set_language("ro");
    EXPECT_EQ(s.plot("townHall")->level_badge().text(),
              I18n::instance().tf("city.levelShort", "n", 2));
    EXPECT_EQ(s.plot("walls")->lock_label().text(),
              I18n::instance().tf("city.lockedShort", "n", 3));
    I18n::instance().set_language("en");
    EXPECT_EQ(s.plot("townHall")->level_badge().text(), en);
}

TEST_F(CityScreenTest, ALanguageChangeOnlyRelabelsWhatIsShown) {
    CityScreen& s = make_screen();
    const int64_t now = Loop::get().unix_ms();
    apply({{building("townHall", 1), building("quarry", 1, now + 30'000)}, {}});
    // The construction ends by the clock, but no document has said so yet:
    // handling the old one again would celebrate level 1 instead of 2.
    run(31);
    I18n::instance().set_language("ro");
    EXPECT_EQ(sparks_count(*s.plot("quarry")), 0u);
    EXPECT_EQ(toast_count(), 0u);
    EXPECT_EQ(s.plot("townHall")->level_badge().text(),
              I18n::instance().tf("city.levelShort", "n", 1));
    apply({{building("townHall", 1), building("quarry", 2)}, {}});
    EXPECT_EQ(sparks_count(*s.plot("quarry")), 1u);
    EXPECT_EQ(floaters(*s.plot("quarry")),
              std::vector<std::string>{I18n::instance().tf("city.levelShort", "n", 2)});
}

TEST_F(CityScreenTest, TheLockNamesTheFirstRequirementNotMet) {
    CityScreen& s = make_screen();
    const I18n& i18n = I18n::instance();
    struct Case {
        int64_t town_hall, barracks;
        std::string plot_text;
    } cases[] = {
        {2, 0, i18n.tf("city.lockedShort", "n", 3)},
        {2, 1, i18n.tf("city.lockedShort", "n", 3)},
        {3, 0, i18n.tf("city.lockedShortBy", {{"b", i18n.t("building.barracks")}, {"n", 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot_text);
        apply({{building("townHall", c.town_hall), building("barracks", c.barracks)}, {}});
        EXPECT_EQ(s.plot("walls")->lock_label().text(), c.plot_text);
        EXPECT_TRUE(s.plot("walls")->lock_label().visible());
    }
    apply({{building("townHall", 3), building("barracks", 1)}, {}});
    EXPECT_TRUE(s.plot("walls")->view().unlocked);
    EXPECT_FALSE(s.plot("walls")->lock_label().visible());
}

TEST_F(CityScreenTest, NumbersBeyondTheRulesShowAsTheNearestPossibleOnes) {
    CityScreen& s = make_screen();
    const GameData& rules = services->game_data();
    const Json hall = rules.building("townHall");
    const int64_t top = json::integer(hall, "maxLevel");
    ASSERT_LT(top, 80);
    // A town hall at level 80 under construction until the end of all time,
    // and a mill producing more wood than a double can count.
    Json doc = state_doc({{building("townHall", 80), building("lumberMill", 1)}, {1e308, 0, 0}});
    doc["city"]["buildings"][0]["upgradeEndsAt"] = 1e300;
    state().apply(doc);

    const PlotViewState& v = s.plot("townHall")->view();
    EXPECT_EQ(v.level, top);
    EXPECT_TRUE(v.building);
    const int64_t longest = Formulas::build_time_seconds(hall, top);
    EXPECT_EQ(v.ends_at, Loop::get().unix_ms() + longest * 1000);
    EXPECT_EQ(s.plot("townHall")->countdown().text(),
              NumFmt::countdown(*v.ends_at, Loop::get().unix_ms()));
    EXPECT_NE(s.plot("townHall")->countdown().text(), NumFmt::duration(0));

    // The rising number is what the mill makes at its top level in three seconds.
    const Json mill = rules.building("lumberMill");
    const double per_hour = Formulas::production_per_hour(mill, json::integer(mill, "maxLevel"));
    s.show_production();
    EXPECT_EQ(floaters(*s.plot("lumberMill")),
              std::vector<std::string>{
                  "+" + std::to_string(static_cast<int64_t>(std::round(per_hour * 3 / 3600)))});
}

TEST_F(CityScreenTest, ASheetActionPopsItsPlot) {
    CityScreen& s = make_screen();
    apply({});
    s.sheet().action_done.emit("warehouse");
    run(0.09);
    EXPECT_GT(s.plot("warehouse")->scale.x, 1.03f);
    run(0.2);
    EXPECT_FLOAT_EQ(s.plot("warehouse")->scale.x, 1);
}

// --- Production numbers ---------------------------------------------------------------------

TEST_F(CityScreenTest, ProductionNumbersEveryThreeSeconds) {
    CityScreen& s = make_screen();
    struct Case {
        const char* name;
        std::vector<Json> buildings;
        ResourceAmounts production;
        std::vector<std::string> mill, quarry, mine;
    };
    const Case cases[] = {
        {"140 wood an hour rounds to 0 and shows 1",
         {building("lumberMill", 1)},
         {140, 0, 0},
         {"+1"},
         {},
         {}},
        {"3600 an hour shows 3",
         {building("lumberMill", 2), building("quarry", 1)},
         {3600, 3600, 0},
         {"+3"},
         {"+3"},
         {}},
        {"a gold mine at level 0 shows nothing",
         {building("goldMine", 0)},
         {0, 0, 500},
         {},
         {},
         {}},
        {"1800 an hour is 1.5 in 3 s: halves round away from zero",
         {building("goldMine", 1)},
         {0, 0, 1800},
         {},
         {},
         {"+2"}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply({c.buildings, c.production});
        // Just past the next firing of the 3-second timer.
        run(first ? 3.05 : 0.55);
        first = false;
        EXPECT_EQ(floaters(*s.plot("lumberMill")), c.mill);
        EXPECT_EQ(floaters(*s.plot("quarry")), c.quarry);
        EXPECT_EQ(floaters(*s.plot("goldMine")), c.mine);
        run(2.45);  // the numbers are gone before the next
        EXPECT_TRUE(floaters(*s.plot("lumberMill")).empty());
    }
}

TEST_F(CityScreenTest, NoProductionNumbersWhileHidden) {
    CityScreen& s = make_screen();
    apply({{building("lumberMill", 1)}, {3600, 0, 0}});
    s.hide();
    run(3.1);
    EXPECT_TRUE(floaters(*s.plot("lumberMill")).empty());
    s.show();
    run(3.0);
    EXPECT_EQ(floaters(*s.plot("lumberMill")).size(), 1u);
}

// --- Tutorial -------------------------------------------------------------------------------

TEST_F(CityScreenTest, TutorialStartsWithTheFirstStateAndIsPointedAtItsBuilding) {
    CityScreen& s = make_screen();
    ASSERT_NE(s.tutorial(), nullptr);
    EXPECT_EQ(s.tutorial()->parent(), &services->ui().overlay());
    EXPECT_FALSE(s.tutorial()->active());
    apply({{building("townHall", 1)}, {}, 0});
    ASSERT_TRUE(s.tutorial()->active());
    EXPECT_EQ(json::str(s.tutorial()->current_target(), "id"), "lumberMill");

    // Every frame, with no resource tick in between, the arrow stands over
    // the building wherever the camera has moved it.
    for (int i = 0; i < 3; ++i) {
        s.camera().pan_by({-20, 12});
        app.frame(FRAME);
        const Vec2 above = s.camera().to_screen(s.plot("lumberMill")->position - Vec2{0, 90});
        // The pointer's origin: the point, raised by the bob (10 + 12 sin 4t).
        const Vec2 p = s.tutorial()->pointer().position;
        const float t = static_cast<float>(s.tutorial()->running_time());
        EXPECT_NEAR(p.x, s.to_global(above).x, 1e-3);
        EXPECT_NEAR(p.y, s.to_global(above).y - (10 + 12 * std::sin(4 * t)), 1e-3);
        EXPECT_EQ(s.tutorial()->pointer().opacity, 1.f);
    }

    // Each state change re-evaluates: the lumber mill built moves on to the quarry.
    apply({{building("townHall", 1), building("lumberMill", 1)}, {}, 0});
    EXPECT_EQ(s.tutorial()->step(), 1);
}

TEST_F(CityScreenTest, TutorialStartsAtOnceWhenAStateIsAlreadyHeld) {
    apply({{building("townHall", 1), building("lumberMill", 1)}, {}, 0});
    CityScreen& s = make_screen();
    ASSERT_NE(s.tutorial(), nullptr);
    EXPECT_TRUE(s.tutorial()->active());
    EXPECT_EQ(s.tutorial()->step(), 1);  // started (step 0) and evaluated once
}

// --- Ambient life ---------------------------------------------------------------------------

TEST_F(CityScreenTest, CloudsWorkersAndBirdsMove) {
    CityScreen& s = make_screen();
    AmbientLife& life = s.ambient();
    ASSERT_EQ(life.clouds().size(), 3u);
    EXPECT_FLOAT_EQ(life.clouds()[2]->speed(), 32);
    for (auto* c : life.clouds()) {
        EXPECT_EQ(c->position.x, -150);
        EXPECT_GE(c->position.y, 80);
        EXPECT_LE(c->position.y, 520);
    }
    ASSERT_EQ(life.workers().size(), 3u);
    auto* w1 = life.workers()[0];
    EXPECT_EQ(w1->position, (Vec2{560, 680}));
    EXPECT_EQ(life.bird_count(), 3u);  // one flock at once

    run(1.0);
    EXPECT_NEAR(life.clouds()[0]->position.x, -130, 0.1);
    EXPECT_NEAR(w1->position.distance_to({560, 680}), 42, 0.5);
    EXPECT_FALSE(w1->mirrored());
    // Half a bob after a whole number of them: at its lowest.
    EXPECT_NEAR(w1->scale.y, 1.4f, 0.01f);

    // The first leg (560,680)->(780,560) is 250.6 long: about 6 s. The second
    // goes right too; at the end (980,640) it turns back, mirrored.
    run(11.5);
    EXPECT_EQ(w1->next_point(), 1u);
    EXPECT_TRUE(w1->mirrored());
    EXPECT_EQ(life.bird_count(), 3u);  // the first flock gone, the second under way
    run(1.6);
    EXPECT_EQ(life.bird_count(), 6u);  // the third came at 14 s
    run(3.5);
    EXPECT_EQ(life.bird_count(), 3u);  // at 17.6 s the second is across (7 to 10 s)

    // A cloud starts again from the left once across (95 s for the first).
    run(96 - 17.6);
    EXPECT_NEAR(life.clouds()[0]->position.x, -150 + 20, 0.5);
}

TEST_F(CityScreenTest, TheRiverSheenDriftsToAndFro) {
    CityScreen& s = make_screen();
    auto* sheen = s.world().find_as<RiverSheen>("river_sheen");
    ASSERT_NE(sheen, nullptr);
    EXPECT_FLOAT_EQ(sheen->offset(), -6);
    run(1.1);
    EXPECT_NEAR(sheen->offset(), 0, 0.05);  // half way, sine in-out
    run(1.1);
    EXPECT_NEAR(sheen->offset(), 6, 1e-3);
    run(2.2);
    EXPECT_NEAR(sheen->offset(), -6, 1e-3);
}

// --- Pictures -------------------------------------------------------------------------------

// The colour of the window pixel at a logical point of the last frame.
struct Picture {
    SDL_Surface* s = nullptr;
    explicit Picture(const std::string& png) : s(IMG_Load(png.c_str())) {}
    ~Picture() {
        if (s) SDL_FreeSurface(s);
    }
    SDL_Color at(int x, int y) const {
        SDL_Color c{};
        Uint32 px = 0;
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        std::memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_GetRGBA(px, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

// Renders the city and keeps the picture where TW_CITY_SHOTS points (to look
// at them); checks a few colours either way.
class CityPictureTest : public CityScreenTest {
  protected:
    void SetUp() override { start(1080, 1920); }
    std::string shot(const std::string& name) {
        const char* keep = std::getenv("TW_CITY_SHOTS");
        std::string path = (keep ? std::string(keep) : dir.string()) + "/" + name;
        app.frame(FRAME);
        EXPECT_TRUE(app.save_screenshot(path));
        return path;
    }
};

TEST_F(CityPictureTest, NewGameAndMidGame) {
    CityScreen& s = make_screen();
    apply({{building("townHall", 1)}, {150, 0, 0}, 0});
    run(2.0);
    {
        Picture p(shot("city_new_game.png"));
        ASSERT_NE(p.s, nullptr);
        // The river on the right, blue; grass left of the town hall, green.
        Vec2 river = s.camera().to_screen({1530, 760});
        SDL_Color water = p.at(static_cast<int>(river.x), static_cast<int>(river.y));
        EXPECT_GT(water.b, water.r);
        Vec2 grass = s.camera().to_screen({120, 560});
        SDL_Color g = p.at(static_cast<int>(grass.x), static_cast<int>(grass.y));
        EXPECT_GT(g.g, g.b);
        EXPECT_GT(g.g, g.r);
    }
    EXPECT_EQ(s.ground().cache_paints(), 1);

    s.tutorial()->skip_tutorial();
    const int64_t now = Loop::get().unix_ms();
    apply({{building("townHall", 3), building("lumberMill", 3), building("quarry", 2),
            building("warehouse", 1), building("barracks", 1, now + 40'000)},
           {420, 300, 0}});
    state().start_polling();  // the resource ticks move the countdown
    run(20);                  // the clouds are well in by now
    shot("city_mid_game.png");
    // Panning moves the copy of the ground; it is not painted again.
    send(InputType::TouchDown, {500, 900});
    send(InputType::TouchMove, {520, 880});
    send(InputType::TouchUp, {520, 880});
    app.frame(FRAME);
    EXPECT_EQ(s.ground().cache_paints(), 1);

    s.sheet().open_for("barracks");
    run(0.5);
    shot("city_sheet_open.png");
    s.sheet().open_for("lumberMill");
    wheel(1, 8);
    // A new zoom is drawn directly at first, and painted once it holds.
    app.frame(FRAME);
    EXPECT_FALSE(s.ground().drawn_from_cache());
    EXPECT_EQ(s.ground().cache_paints(), 1);
    app.frame(FRAME);
    EXPECT_TRUE(s.ground().drawn_from_cache());
    EXPECT_EQ(s.ground().cache_paints(), 2);
    run(0.5);
    shot("city_zoomed_in_sheet.png");
    EXPECT_EQ(s.ground().cache_paints(), 2);
    s.sheet().close();
    wheel(-1, 10);
    run(0.5);
    shot("city_zoomed_out.png");
}

// The ground's kept picture looks like the ground drawn directly, also when
// it was painted while the screen faded in.
TEST_F(CityPictureTest, TheKeptGroundMatchesTheDrawnOne) {
    CityScreen& s = make_screen();
    s.opacity = 0.3f;
    s.ground().set_cache_enabled(false);
    s.ground().set_cache_enabled(true);
    app.frame(FRAME);  // painted now, at 30 % opacity
    s.opacity = 1;
    s.queue_redraw();  // set by hand
    const int paints = s.ground().cache_paints();
    Picture kept(shot("ground_kept.png"));
    EXPECT_EQ(s.ground().cache_paints(), paints);
    EXPECT_TRUE(s.ground().drawn_from_cache());
    s.ground().set_cache_enabled(false);
    Picture drawn(shot("ground_drawn.png"));
    ASSERT_TRUE(kept.s && drawn.s);
    // Flat colours: the river away from its banks, the middle of the road, the grass's base.
    for (Vec2 w : {Vec2{1545, 900}, Vec2{680, 580}, Vec2{980, 1120}}) {
        Vec2 p = s.camera().to_screen(w);
        SDL_Color a = kept.at(static_cast<int>(p.x), static_cast<int>(p.y));
        SDL_Color b = drawn.at(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(a.r, b.r, 3) << w.x << "," << w.y;
        EXPECT_NEAR(a.g, b.g, 3) << w.x << "," << w.y;
        EXPECT_NEAR(a.b, b.b, 3) << w.x << "," << w.y;
    }
}

// --- In the game ----------------------------------------------------------------------------

// The city as the shell makes it, against a recording server: the shell's tab
// changes reach the tutorial, and a tap on a building opens its sheet.
TEST(CityInTheGame, TheShellsTabChangesReachTheTutorial) {
    test::ShellEnv env;
    env.onboarded();
    Json doc = test::state_doc();
    doc["player"]["tutorialStep"] = 5;
    doc["city"]["buildings"] = Json::array({building("townHall", 3), building("lumberMill", 2)});
    env.serve_state(doc);
    env.server.on("POST", "/api/tutorial", test::Reply::json(200, R"({"ok":true})"));
    env.start();
    register_builtin_screens();
    MainShell* shell = MainShell::create(*env.app);
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    auto* city = dynamic_cast<CityScreen*>(shell->screen("city"));
    ASSERT_NE(city, nullptr);
    ASSERT_NE(city->tutorial(), nullptr);
    EXPECT_TRUE(city->tutorial()->active());
    EXPECT_EQ(city->tutorial()->step(), 5);
    env.advance(1.0);
    if (const char* keep = std::getenv("TW_CITY_SHOTS")) {
        EXPECT_TRUE(env.app->save_screenshot(std::string(keep) + "/city_in_the_shell.png"));
    }

    shell->select_tab("map");
    EXPECT_EQ(city->tutorial()->step(), 6);
    ASSERT_TRUE(env.pump_requests("POST", "/api/tutorial", 1));
    for (auto& r : env.server.requests()) {
        if (r.path == "/api/tutorial") {
            EXPECT_EQ(json::decode(r.body).value(), (Json{{"step", 6}}));
        }
    }

    // Back in the city, a tap at the lumber mill opens its sheet.
    shell->select_tab("city");
    env.app->frame(0);
    const Vec2 mill = city->to_global(city->camera().to_screen(city->plot("lumberMill")->position));
    env.tap_at(mill);
    EXPECT_TRUE(city->sheet().is_open());
    EXPECT_EQ(city->sheet().building_type(), "lumberMill");
    ScreenRegistry::clear();
}

TEST(CityInTheGame, BackClosesTheSheetLeftOpenUnderAnotherTab) {
    test::ShellEnv env;
    env.onboarded();
    Json doc = test::state_doc();
    doc["player"]["tutorialStep"] = 7;
    doc["city"]["buildings"] = Json::array({building("townHall", 1)});
    env.serve_state(doc);
    env.start();
    register_builtin_screens();
    MainShell* shell = MainShell::create(*env.app);
    ASSERT_TRUE(env.pump([&] { return shell->booted(); }));
    auto* city = dynamic_cast<CityScreen*>(shell->screen("city"));
    ASSERT_NE(city, nullptr);
    env.app->frame(0);
    env.tap_at(city->to_global(city->camera().to_screen(city->plot("lumberMill")->position)));
    ASSERT_TRUE(city->sheet().is_open());

    shell->select_tab("map");
    env.back();  // the sheet is out of sight: back returns to the city first
    EXPECT_EQ(shell->current_tab(), "city");
    EXPECT_TRUE(city->sheet().is_open());
    env.back();  // then closes the sheet
    EXPECT_FALSE(city->sheet().is_open());
    EXPECT_EQ(shell->exit_dialog(), nullptr);
    env.advance(0.3);
    env.back();  // only then the question
    EXPECT_NE(shell->exit_dialog(), nullptr);
    EXPECT_FALSE(env.app->quitting());
    ScreenRegistry::clear();
}

TEST_F(CityScreenTest, ZoomButtonsAndAKeptCameraAcrossTabs) {
    CityScreen& s = make_screen();
    s.zoom_buttons().in_button().activate();
    EXPECT_FLOAT_EQ(s.camera().zoom, CityCamera::ZOOM_START * ZoomButtons::STEP);
    for (int i = 0; i < 10; ++i) s.zoom_buttons().out_button().activate();
    EXPECT_FLOAT_EQ(s.camera().zoom, s.camera().min_zoom());
    s.zoom_buttons().in_button().activate();
    send(InputType::TouchDown, {500, 900});
    send(InputType::TouchMove, {450, 860});
    send(InputType::TouchUp, {450, 860});
    const Vec2 centre = s.camera().centre;
    const float zoom = s.camera().zoom;
    s.hide();
    run(2.0);
    s.show();
    app.frame(0);
    EXPECT_EQ(s.camera().centre, centre);
    EXPECT_FLOAT_EQ(s.camera().zoom, zoom);
}

}  // namespace
}  // namespace tw
