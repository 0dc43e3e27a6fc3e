// The city tutorial on the UI overlay of a headless portrait window, with the
// services over a scripted transport: the conditions of the steps, one step
// per evaluation, the map tab, the stored step at start, skipping versus
// finishing, the dialog's place and the pointer's motion.

#include "modules/city/tutorial.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "city_services_fixture.hpp"
#include "modules/city/bottom_sheet.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/controls.hpp"

namespace tw {
namespace {

using test::CityServicesTest;

// Every test starts from a tutorial that is in the overlay but not yet started. A test applies a
// state document and then calls start(), usually both through start_at().
class CityTutorialTest : public CityServicesTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the app and the services. The overlay and
        // the transport used here depend on them.
        CityServicesTest::SetUp();
        // The overlay's tree holds the node and this pointer merely refers to it. A test that
        // needs an unstarted tutorial adds a new one and calls queue_free() on the old one.
        tutorial = UI::instance().overlay().add<CityTutorial>();
    }
    // The steps posted so far, and forgets them.
    std::vector<int64_t> posted() {
        // Each waiting request is taken off the transport in the order it was sent, and its step
        // number is collected. Any request other than POST /tutorial fails the test, so requests
        // of other kinds have to be answered before calling this. A body without a step shows up
        // as -1 in the list, which matches no expected step.
        std::vector<int64_t> out;
        while (!transport.pending.empty()) {
            auto p = transport.take();
            EXPECT_EQ(p.request.method + " " + p.path(), "POST /tutorial");
            out.push_back(json::integer(p.body(), "step", -1));
        }
        return out;
    }
    // A state with these building levels and extra city and player fields.
    static Json state(std::vector<std::pair<const char*, int64_t>> levels, Json city = Json::object(),
                      Json player = Json::object()) {
        // Turns the pairs into the building list of a full document. With city set to {"troops":
        // ...} or player set to {"allianceId": "a1"}, doc() merges those fields over its defaults,
        // so a case names just what matters to it.
        Json list = Json::array();
        for (auto& [type, level] : levels) list.push_back(building(type, level));
        return doc(list, city, player);
    }
    // Writes the stored step over whatever the document held, applies the document and then
    // starts. The order matters: start() takes its first step from the applied state, so a
    // document applied later would not decide where the tutorial begins.
    void start_at(int64_t stored, Json st = Json()) {
        // A default Json is null and means that no state was given. The lone town hall at level 1
        // completes no step: there is no lumber mill, quarry, barracks, troop or alliance, and
        // step 2 wants the town hall at 3. The tutorial therefore stays where it was started.
        if (st.is_null()) st = state({{"townHall", 1}});
        st["player"]["tutorialStep"] = stored;
        apply(st);
        tutorial->start();
    }

    // Not owned here. It has to be pointed at the new node whenever a test replaces the tutorial.
    CityTutorial* tutorial = nullptr;
};

TEST_F(CityTutorialTest, EachStepIsDoneByItsCondition) {
    // A row gives the state to apply, the step to ask about and the expected answer. Steps 0, 1
    // and 3 need their building at level 1 or more, while step 2 needs the town hall at 3, so
    // level 2 is still open. Step 4 accepts troops at home as well as troops still in training.
    // Numbers outside 0 to 6 count as done.
    struct Case {
        const char* what;
        int step;
        Json state;
        // The row with armies beyond counting guards the sum of the troops: 9e18 + 9e18 = 1.8e19
        // is past the int64 limit of about 9.22e18, so plain adding would overflow. The answer
        // must still be true, even with a negative count beside the large ones.
        bool done;
    } cases[] = {
        {"no lumber mill", 0, state({{"townHall", 1}}), false},
        {"lumber mill built", 0, state({{"lumberMill", 1}}), true},
        {"quarry at 0", 1, state({{"quarry", 0}}), false},
        {"quarry built", 1, state({{"quarry", 2}}), true},
        {"town hall at 2", 2, state({{"townHall", 2}}), false},
        {"town hall at 3", 2, state({{"townHall", 3}}), true},
        {"no barracks", 3, state({{"townHall", 3}}), false},
        {"barracks built", 3, state({{"barracks", 1}}), true},
        {"no troops", 4, state({{"barracks", 1}}, {{"troops", {{"spearmen", 0}, {"cavalry", 0}, {"archers", 0}}}}),
         false},
        {"five spearmen", 4, state({{"barracks", 1}}, {{"troops", {{"spearmen", 5}}}}), true},
        {"armies beyond counting", 4,
         state({{"barracks", 1}}, {{"troops", {{"spearmen", 9e18}, {"cavalry", 9e18}, {"archers", -9e18}}}}), true},
        {"troops in training", 4,
         state({{"barracks", 1}}, {{"trainingQueue", Json::array({{{"troop", "archers"}, {"count", 3}}})}}), true},
        {"the map step ignores the state", 5,
         state({{"townHall", 9}, {"barracks", 3}}, {{"troops", {{"cavalry", 40}}}}, {{"allianceId", "a1"}}), false},
        {"in an alliance", 6, state({}, {}, {{"allianceId", "a1"}}), true},
        {"alliance id null", 6, state({}, {}, {{"allianceId", nullptr}}), false},
        {"alliance id empty", 6, state({}, {}, {{"allianceId", ""}}), false},
        {"past the last step", 7, state({}), true},
        {"before the first step", -1, state({}), true},
    };
    // step_done() is static and reads the applied game state, so the tutorial made by the set-up
    // need not be started. Each case replaces the state of the one before.
    for (const Case& c : cases) {
        apply(c.state);
        EXPECT_EQ(CityTutorial::step_done(c.step), c.done) << c.what;
    }
}

TEST_F(CityTutorialTest, OneStepPerEvaluation) {
    // The lumber mill finished while the quarry was built already: the quarry's
    // text shows until the next state change.
    start_at(0, state({{"townHall", 1}, {"lumberMill", 1}, {"quarry", 1}}));
    EXPECT_TRUE(tutorial->active());
    // start() has already evaluated once. Step 0 was done by the lumber mill, and although the
    // quarry would complete step 1 too, the tutorial stops there.
    EXPECT_EQ(tutorial->step(), 1);
    // The number posted is the step now reached, not the one just completed.
    EXPECT_EQ(posted(), std::vector<int64_t>{1});
    EXPECT_EQ(tutorial->text_label().text(), t("tutorial.quarry"));
    // One sound for the one step gained, even though two conditions were met.
    EXPECT_EQ(count_sound("confirm"), 1);

    // The second evaluation uses the same state and completes the quarry step. The third finds the
    // town hall at 1, below the 3 it needs, and stays at step 2.
    tutorial->evaluate();
    EXPECT_EQ(tutorial->step(), 2);
    EXPECT_EQ(posted(), std::vector<int64_t>{2});
    EXPECT_EQ(tutorial->text_label().text(), t("tutorial.townHall"));
    // The target is plain data, a kind and an id, so the pointer can look up a building and a tab
    // in different ways.
    EXPECT_EQ(tutorial->current_target(), (Json{{"kind", "plot"}, {"id", "townHall"}}));

    // Not done: nothing moves.
    tutorial->evaluate();
    EXPECT_EQ(tutorial->step(), 2);
    EXPECT_TRUE(posted().empty());
}

TEST_F(CityTutorialTest, OnlyTheMapTabAtTheMapStepAdvances) {
    // Step 2 waits for the town hall, so the map tab opened early neither completes it nor skips
    // ahead to the map step.
    start_at(2);
    tutorial->notify_tab_opened("map");
    EXPECT_EQ(tutorial->step(), 2);

    apply(state({{"townHall", 1}}, {}, {{"tutorialStep", 5}}));
    // The replacement is added before the old node is queued for freeing, and the pointer is
    // switched at once, so the rest of the test talks to the new one.
    auto* fresh = UI::instance().overlay().add<CityTutorial>();
    tutorial->queue_free();
    tutorial = fresh;
    tutorial->start();
    // Drops whatever is waiting, so that the check further down sees just the post caused by the
    // map tab.
    posted();
    EXPECT_EQ(tutorial->current_target(), (Json{{"kind", "tab"}, {"id", "map"}}));
    // Evaluating cannot complete step 5, because its condition is false for every state. It takes
    // notify_tab_opened("map") to move on.
    tutorial->evaluate();
    tutorial->notify_tab_opened("alliance");
    tutorial->notify_tab_opened("city");
    EXPECT_EQ(tutorial->step(), 5);
    tutorial->notify_tab_opened("map");
    EXPECT_EQ(tutorial->step(), 6);
    EXPECT_EQ(posted(), std::vector<int64_t>{6});
    // The alliance step waits for membership, not for its tab.
    tutorial->notify_tab_opened("alliance");
    EXPECT_EQ(tutorial->step(), 6);
}

TEST_F(CityTutorialTest, StoredStepDecidesWhereItStarts) {
    // Stored numbers are held to the range 0 to 7: -3 starts at 0 and 12 is taken as 7. Step 7
    // means finished, so the tutorial is inactive from the start and must not celebrate or post
    // again.
    struct Case {
        int64_t stored;
        int step;
        bool active;
    } cases[] = {{-3, 0, true}, {3, 3, true}, {7, 7, false}, {12, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto* fresh = UI::instance().overlay().add<CityTutorial>();
        tutorial->queue_free();
        tutorial = fresh;
        // Compared with a count taken before the start, so a toast that was already up would not
        // be blamed on this case.
        int toasts_before = static_cast<int>(toasts().size());
        start_at(c.stored);
        // Long enough for the dialog to slide in and for the pointer to be placed.
        run(0.4);
        EXPECT_EQ(tutorial->step(), c.step);
        EXPECT_EQ(tutorial->active(), c.active);
        EXPECT_EQ(tutorial->dialog().is_visible_in_tree(), c.active);
        EXPECT_EQ(tutorial->pointer().is_visible_in_tree(), c.active);
        EXPECT_TRUE(posted().empty());
        EXPECT_EQ(static_cast<int>(toasts().size()), toasts_before);
        if (!c.active) {
            // A finished tutorial has no target, which is given as an empty object rather than
            // null.
            EXPECT_EQ(tutorial->current_target(), Json::object());
        }
    }
}

TEST_F(CityTutorialTest, SkipAsksFirstAndBackKeepsTheTutorial) {
    start_at(1);
    // The skip button is pressed where it is drawn, so the dialog is given time to reach its
    // resting place first.
    run(0.4);
    ASSERT_TRUE(driver.press("tutorial_skip"));
    ConfirmDialog* q = tutorial->skip_dialog();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->title_label()->text(), t("tutorial.skipTitle"));
    EXPECT_TRUE(tutorial->active());
    // Pressing the button merely opens the question. Nothing is sent until it is confirmed.
    EXPECT_TRUE(posted().empty());
    // The question takes every touch: the skip button under it is out of reach.
    driver.frame();
    Rect skip = tutorial->skip_button().global_rect();
    // The touch may land on a part of the question or on its own background. Both count as the
    // question having taken it.
    EXPECT_TRUE(q->is_ancestor_of(app.hit_test(skip.center())) || app.hit_test(skip.center()) == q);
    EXPECT_TRUE(UI::instance().handle_back());  // back means "no"
    // Gives the closing question time to go, after which skip_dialog() must be null rather than
    // point at a freed node.
    run(0.1);
    EXPECT_EQ(tutorial->skip_dialog(), nullptr);
    EXPECT_TRUE(tutorial->active());
    EXPECT_EQ(count_sound("switch"), 0);

    ASSERT_TRUE(driver.press("tutorial_skip"));
    ASSERT_NE(tutorial->skip_dialog(), nullptr);
    // The second round answers yes, which also shows that the question can be opened again after a
    // "no".
    tutorial->skip_dialog()->confirm();
    EXPECT_FALSE(tutorial->active());
    EXPECT_EQ(posted(), std::vector<int64_t>{7});
}

TEST_F(CityTutorialTest, SkippingPostsSevenQuietly) {
    start_at(1);
    run(0.4);
    ASSERT_TRUE(driver.press("tutorial_skip"));
    ASSERT_NE(tutorial->skip_dialog(), nullptr);
    tutorial->skip_dialog()->confirm();
    EXPECT_FALSE(tutorial->active());
    // Skipping from step 1 jumps straight to 7, the same number that finishing posts. What differs
    // is the feedback: one "switch" sound, with no "confirm" and no toast.
    EXPECT_EQ(tutorial->step(), 7);
    EXPECT_EQ(posted(), std::vector<int64_t>{7});
    EXPECT_EQ(count_sound("switch"), 1);
    EXPECT_EQ(count_sound("confirm"), 0);
    EXPECT_TRUE(toasts().empty());
    // The pointer goes at once, while the dialog stays visible until its slide has ended.
    EXPECT_FALSE(tutorial->pointer().visible());
    // The dialog slides away and then hides.
    EXPECT_TRUE(tutorial->dialog().visible());
    run(0.3);
    EXPECT_FALSE(tutorial->dialog().visible());
    // Larger y is further down, so the dialog has left by the bottom.
    EXPECT_GT(tutorial->dialog().position.y, 100.f);
    // Finished stays finished.
    tutorial->evaluate();
    tutorial->notify_tab_opened("map");
    // The applied state still holds tutorialStep 1, so a start() that read it again would bring
    // the tutorial back. Having ended must win over the stored number.
    tutorial->start();
    EXPECT_TRUE(posted().empty());
    EXPECT_FALSE(tutorial->active());
}

TEST_F(CityTutorialTest, FinishingCelebratesWithThePlayersName) {
    start_at(6, state({{"townHall", 1}}, {}, {{"name", "Aldric"}}));
    EXPECT_TRUE(tutorial->active());
    run(1.0);
    // This document carries tutorialStep 0, the default of doc(). The running tutorial goes by its
    // own step 6, so completing it posts 7.
    apply(state({{"townHall", 1}}, {}, {{"name", "Aldric"}, {"allianceId", "a1"}}));
    tutorial->evaluate();
    EXPECT_FALSE(tutorial->active());
    EXPECT_EQ(posted(), std::vector<int64_t>{7});
    // The last step has the toast in place of the "confirm" sound of the earlier steps.
    EXPECT_EQ(count_sound("confirm"), 0);
    const std::string done = I18n::instance().tf("tutorial.done", "name", "Aldric");
    // Guards the comparison below: if the translated text had lost its place for the name, both
    // sides would still be equal.
    EXPECT_NE(done.find("Aldric"), std::string::npos);
    ASSERT_EQ(toasts(), std::vector<std::string>{done});
    auto* toast = dynamic_cast<PanelContainer*>(UI::instance().toasts().front());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->style().bg, UI::toast_color(UI::KIND_SUCCESS));
    // Shown for 3.5 s, then it fades for 0.35 s.
    run(3.4);
    EXPECT_EQ(toasts().size(), 1u);
    // That makes 4.0 s since the toast appeared, past the 3.5 + 0.35 = 3.85 s of showing and
    // fading.
    run(0.6);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(CityTutorialTest, DialogSitsAboveTheTabBarAndLetsTouchesThrough) {
    // The case is the height of the safe inset at the bottom of the screen. It is set before the
    // new tutorial is made and started.
    struct Case {
        float safe_bottom;
    } cases[] = {{0}, {48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.safe_bottom);
        app.set_safe_area(0, c.safe_bottom);
        auto* fresh = UI::instance().overlay().add<CityTutorial>();
        tutorial->queue_free();
        tutorial = fresh;
        start_at(0);
        run(0.4);
        Vec2 screen = app.logical_size();
        Rect d = tutorial->dialog().global_rect();
        EXPECT_FLOAT_EQ(d.x, CityTutorial::DIALOG_SIDE);
        EXPECT_FLOAT_EQ(d.w, screen.x - 2 * CityTutorial::DIALOG_SIDE);
        EXPECT_FLOAT_EQ(d.h, CityTutorial::DIALOG_HEIGHT);
        // The tab bar's 150 units, the inset and a gap of 16 lie under the dialog. On a screen
        // 1920 high its lower edge is at 1754 without an inset and at 1706 with 48.
        EXPECT_FLOAT_EQ(d.y + d.h, screen.y - (150 + c.safe_bottom + 16));
        EXPECT_GE(tutorial->text_label().size().y, CityTutorial::TEXT_MIN_HEIGHT);
        // Outside the dialog the overlay takes nothing.
        Control* above = app.hit_test({540, 600});
        // Hitting nothing at all is fine here. What must not happen is that the full-screen
        // overlay node swallows the touch.
        EXPECT_FALSE(above && (above == tutorial || tutorial->is_ancestor_of(above)));
        Control* on = app.hit_test({d.x + 40, d.y + d.h - 40});
        EXPECT_TRUE(on && (on == &tutorial->dialog() || tutorial->dialog().is_ancestor_of(on)));
    }
}

TEST_F(CityTutorialTest, NeverAboveADialogOpenedBeforeIt) {
    // The name prompt was open before the city made its tutorial.
    auto* prompt = UI::instance().overlay().add<ConfirmDialog>("Name", "Choose a name");
    tutorial->queue_free();
    tutorial = UI::instance().overlay().add<CityTutorial>();
    start_at(0);
    // Puts the arrow's tip at y 1000, so the last point tested below, at 990, lies where the arrow
    // is drawn.
    tutorial->point_at({540, 1000});
    run(0.4);
    Rect d = tutorial->dialog().global_rect();
    for (Vec2 p : {d.center(), tutorial->skip_button().global_rect().center(), Vec2{540, 990}}) {
        Control* hit = app.hit_test(p);
        EXPECT_TRUE(hit == prompt || prompt->is_ancestor_of(hit)) << p.x << "," << p.y;
    }
    std::vector<Node*> order;
    UI::instance().overlay().draw_order(order);
    // A position in the drawing order, where a smaller number is drawn earlier and so lies
    // underneath. A node that is not in the list gets order.size().
    auto at = [&](Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at(tutorial), at(prompt));
    EXPECT_LT(at(tutorial), at(&UI::instance().toast_list()));
}

TEST_F(CityTutorialTest, StepsAsideWhileABuildingSheetIsShown) {
    // The city's content area between the shell's bands, with its sheet.
    auto* city = app.root().add<Control>();
    // Fills the window less 170 units at the top and 150 at the bottom, where the shell's bands
    // would be.
    city->set_anchors(0, 0, 1, 1, 0, 170, 0, -150);
    city->clip_contents = true;
    auto* sheet = city->add<BuildingSheet>();
    tutorial->set_plot_locator([](std::string_view) {
        return std::optional<Vec2>(Vec2{470, 700});
    });
    start_at(0);
    run(0.4);
    // Kept so that the end of the test can show that the dialog returns to exactly the same
    // height.
    Rect rest = tutorial->dialog().global_rect();
    EXPECT_TRUE(tutorial->dialog().is_visible_in_tree());
    EXPECT_TRUE(tutorial->pointer().is_visible_in_tree());

    // From the first frame of the slide-in, nothing of the tutorial covers
    // the sheet or takes its taps (its close button, its Build button).
    sheet->open_for("lumberMill");
    // A single frame, because the tutorial has to be out of the way before the sheet has finished
    // sliding in.
    driver.frame();
    EXPECT_FALSE(tutorial->dialog().is_visible_in_tree());
    EXPECT_FALSE(tutorial->pointer().is_visible_in_tree());
    // With its arrow hidden it has nothing to move, so it stops asking for frames as well.
    EXPECT_FALSE(tutorial->processing());
    run(0.4);
    for (const char* name : {"sheet_close", "sheet_action"}) {
        auto* b = sheet->find_as<Control>(name);
        ASSERT_NE(b, nullptr) << name;
        Control* hit = app.hit_test(b->global_rect().center());
        EXPECT_TRUE(hit == b || b->is_ancestor_of(hit)) << name;
    }
    ASSERT_TRUE(driver.press("sheet_action"));
    // Exactly one request, the build order. The tutorial stepping aside must not post a step.
    ASSERT_EQ(transport.pending.size(), 1u);
    EXPECT_EQ(transport.pending.front().path(), "/city/build");
    transport.answer(500, "");

    sheet->close();
    run(0.8);
    EXPECT_TRUE(tutorial->dialog().is_visible_in_tree());
    EXPECT_TRUE(tutorial->pointer().is_visible_in_tree());
    EXPECT_TRUE(tutorial->processing());
    EXPECT_EQ(tutorial->dialog().global_rect().y, rest.y);
}

TEST_F(CityTutorialTest, OverOtherTabsOnlyAnArrowToAnotherTabStays) {
    // At step 0 the target is a building, which exists only on the city tab, so both parts go
    // elsewhere. At steps 5 and 6 the target is a tab, and the arrow is useful from any screen
    // except the one it leads to. Step 5 with "map" is left out because opening that tab completes
    // the step.
    struct Case {
        int64_t step;
        const char* tab;
        bool dialog, pointer;
    } cases[] = {
        {0, "city", true, true},       {0, "map", false, false}, {0, "shop", false, false},
        {5, "events", false, true},    {5, "city", true, true},  {6, "map", false, true},
        {6, "alliance", false, false},  // the arrow would point at the tab shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " on " + c.tab);
        auto* fresh = UI::instance().overlay().add<CityTutorial>();
        tutorial->queue_free();
        tutorial = fresh;
        start_at(c.step);
        tutorial->notify_tab_opened(c.tab);
        driver.frame();
        EXPECT_EQ(tutorial->dialog().is_visible_in_tree(), c.dialog);
        EXPECT_EQ(tutorial->pointer().is_visible_in_tree(), c.pointer);
        // Without an arrow to move it asks the loop for no frames.
        EXPECT_EQ(tutorial->processing(), c.pointer);
        if (!c.dialog) {
            // Nothing of it takes a tap meant for the screen shown.
            Control* hit = app.hit_test({540, tutorial->dialog_rest_top() + 100});
            EXPECT_FALSE(hit && tutorial->is_ancestor_of(hit));
        }
    }
}

TEST_F(CityTutorialTest, PointerFollowsItsTargetEveryFrame) {
    start_at(0);
    // Not drawn until first placed.
    EXPECT_EQ(tutorial->pointer().opacity, 0.f);
    // A building the host finds moving (a pan): the arrow is at it each frame.
    Vec2 building{500, 800};
    bool in_view = true;
    // The locator answers in overlay coordinates, or with nullopt when the building is out of
    // view. The check inside makes sure that it is asked for the building of the current step.
    tutorial->set_plot_locator([&](std::string_view type) -> std::optional<Vec2> {
        EXPECT_EQ(type, "lumberMill");
        return in_view ? std::optional<Vec2>(building) : std::nullopt;
    });
    for (int i = 0; i < 20; ++i) {
        // Moved before the frame, so an arrow that lagged by one frame would be 7 units off.
        building.x += 7;
        driver.frame();
        const double t = tutorial->running_time();
        EXPECT_EQ(tutorial->pointer().opacity, 1.f);
        EXPECT_FLOAT_EQ(tutorial->pointer().position.x, building.x);
        // The tip bobs above the target by 10 + 12 sin(4t), so with the building at 800 it swings
        // between 778 and 802.
        EXPECT_NEAR(tutorial->pointer().position.y, 800 - (10 + 12 * std::sin(4 * t)), 1e-3);
    }
    in_view = false;  // panned away: no arrow at the screen's edge
    driver.frame();
    EXPECT_EQ(tutorial->pointer().opacity, 0.f);

    // A tab target stands over the middle of its tab, above the tab bar and
    // its safe inset.
    for (float inset : {0.f, 48.f}) {
        SCOPED_TRACE(inset);
        app.set_safe_area(0, inset);
        auto* fresh = UI::instance().overlay().add<CityTutorial>();
        tutorial->queue_free();
        tutorial = fresh;
        start_at(5);
        for (int i = 0; i < 5; ++i) {
            driver.frame();
            const double t = tutorial->running_time();
            Vec2 q = tutorial->pointer().position;
            // The bar has five tabs of 1080 / 5 = 216 units and the map is the second, so its
            // middle is at 1.5 x 216 = 324.
            EXPECT_NEAR(q.x, 1.5f / 5 * 1080, 1e-3);
            // Without an inset the bar's upper edge is at 1770, with 48 it is at 1722. The same
            // bobbing is taken off from there.
            EXPECT_NEAR(q.y, 1920 - 150 - inset - (10 + 12 * std::sin(4 * t)), 1e-3);
        }
    }
    // Once ended, the pointer stays hidden and put.
    tutorial->skip_tutorial();
    Vec2 before = tutorial->pointer().position;
    tutorial->point_at({10, 10});
    EXPECT_EQ(tutorial->pointer().position, before);
}

// --- Picture -------------------------------------------------------------------------

class CityTutorialPictureTest : public CityTutorialTest {
protected:
    // The constructor runs before SetUp(), which reads these sizes when it opens the window. At
    // 1080 x 1920 one pixel is one layout unit, so positions can be used as pixel coordinates
    // below.
    CityTutorialPictureTest() { window_w = 1080, window_h = 1920; }
};

TEST_F(CityTutorialPictureTest, RendersTheAdvisorAndTheArrow) {
    // A stand-in for the shell's tab bar under the overlay.
    auto* bar = app.root().add<ColorRect>(Color::hex("#6b4a2b"));
    bar->set_anchors(0, 1, 1, 1, 0, -150, 0, 0);
    struct Shot {
        const char* file;
        int64_t step;
        Vec2 point;  // where the host points for a building
    } shots[] = {{"tutorial_plot.png", 0, {620, 760}}, {"tutorial_tab.png", 5, {}}};
    auto out = std::filesystem::temp_directory_path() / "tw_shots";
    std::filesystem::create_directories(out);
    for (const Shot& s : shots) {
        auto* fresh = UI::instance().overlay().add<CityTutorial>();
        tutorial->queue_free();
        tutorial = fresh;
        start_at(s.step);
        run(0.5);
        // No locator is set in this test, so the building's place is given by hand. The tab case
        // needs none, as the tutorial works out the tab's place itself.
        if (s.step == 0) tutorial->point_at(s.point);
        driver.frame();
        std::string path = (out / s.file).string();
        ASSERT_TRUE(app.save_screenshot(path));
        std::printf("[ picture  ] %s\n", path.c_str());
        // The arrow's gold just above its tip.
        Vec2 tip = tutorial->pointer().position;
        Uint32 px = 0;
        SDL_Rect r{static_cast<int>(tip.x), static_cast<int>(tip.y - 20), 1, 1};
        // Reads a single pixel, hence a pitch of 4 bytes. In ARGB8888 red sits in bits 16 to 23
        // and blue in the lowest 8, so gold shows as red above 0xc0 together with blue below 0x80.
        ASSERT_EQ(SDL_RenderReadPixels(app.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0);
        EXPECT_GT((px >> 16) & 0xff, 0xc0u);
        EXPECT_LT(px & 0xff, 0x80u);
    }
}

}  // namespace
}  // namespace tw
