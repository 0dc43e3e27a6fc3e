// UI: toasts (stacking, timing, kinds, no input) and the back button's modal
// stack, on a headless App with a manual clock.

#include "core/ui.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"

namespace tw {
namespace {

// Runs a real App without a window or sound. Time passes only by what the tests hand to frame(),
// so animations and lifetimes can be checked at exact moments.
class UiTest : public testing::Test {
  protected:
    std::unique_ptr<App> app;
    std::unique_ptr<UI> ui;

    void SetUp() override {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.manual_clock = true;
        o.audio = false;
        app = std::make_unique<App>();
        ASSERT_TRUE(app->init(o));
        ui = std::make_unique<UI>(*app);
        UI::set_instance(ui.get());
        // A frame of zero seconds does the layout without letting time pass.
        app->frame(0);
    }
    void TearDown() override {
        // The controls go first, while the UI and the App still exist, and then the UI before the
        // App it was built on.
        app->root().clear_children();
        ui.reset();
        app.reset();
        Loop::get().reset();
    }
    // Moves time in frames of at most 1/60 s, with a shorter last one so that the total is exact:
    // 0.26 s is fifteen full frames and one of 0.01 s. The 1e-9 keeps rounding from adding a frame
    // of almost no length.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
            app->frame(std::min(1.0 / 60, seconds - t));
    }
    // Where the toasts stand on the window, top first.
    std::vector<float> toast_tops() {
        // Positions are settled by layout, so a frame is run before they are read.
        app->frame(0);
        std::vector<float> out;
        for (Control* t : ui->toasts()) out.push_back(t->global_rect().y);
        return out;
    }
    // A panel on the overlay, as dialogs are placed.
    Control* panel(const std::string& name) {
        auto* c = ui->overlay().add<Control>();
        c->name = name;
        return c;
    }
};

// --- Toasts ------------------------------------------------------------------------

TEST_F(UiTest, ToastSlidesInAndLivesItsSecondsPlusTheFade) {
    ui->toast("Saved", UI::KIND_SUCCESS);
    app->frame(0);
    ASSERT_EQ(ui->toasts().size(), 1u);
    Control* t = ui->toasts()[0];
    // At age zero the toast is at the start of its slide, above its place and fully transparent.
    EXPECT_FLOAT_EQ(t->position.y, -UI::TOAST_SLIDE);
    EXPECT_FLOAT_EQ(t->opacity, 0.f);
    advance(0.26);
    EXPECT_FLOAT_EQ(t->position.y, 0.f);
    EXPECT_FLOAT_EQ(t->opacity, 1.f);
    EXPECT_FLOAT_EQ(t->global_rect().y, UI::TOAST_TOP);
    // Centred on the overlay.
    Rect r = t->global_rect();
    EXPECT_NEAR(r.x + r.w / 2, 540, 1);

    // The toast is now 2.90 s old: 0.30 s into a fade of 0.35 s that began at 2.6 s.
    advance(2.6 - 0.26 + 0.30);  // well into the fade
    ASSERT_EQ(ui->toasts().size(), 1u);
    // Opacity is inherited, so what is seen is the product of the toast's own and its parent's.
    EXPECT_LT(t->parent()->opacity * t->opacity, 0.5f);
    advance(0.1);  // 3.0 s > 2.6 + 0.35
    EXPECT_TRUE(ui->toasts().empty());
}

TEST_F(UiTest, ToastsStackBelowEachOtherAndLeaveOnTheirOwnSchedule) {
    ui->toast("first");
    advance(0.3);
    ui->toast("second", UI::KIND_ERROR);
    advance(0.3);
    ui->toast("third", UI::KIND_INFO, 3.5);
    advance(0.3);
    auto tops = toast_tops();
    ASSERT_EQ(tops.size(), 3u);
    // Each of the three texts is one short word, so one height serves for the whole stack.
    float h = ui->toasts()[0]->size().y;
    EXPECT_FLOAT_EQ(tops[0], UI::TOAST_TOP);
    EXPECT_FLOAT_EQ(tops[1], UI::TOAST_TOP + h + UI::TOAST_GAP);
    EXPECT_FLOAT_EQ(tops[2], UI::TOAST_TOP + 2 * (h + UI::TOAST_GAP));

    // This brings the time to 2.97 s, past the first toast's end at 2.6 + 0.35 = 2.95 s. The
    // second was added at 0.3 s and stays until 3.25 s.
    advance(2.95 - 0.9 + 0.02);  // the first has lived 2.95 s
    tops = toast_tops();
    ASSERT_EQ(tops.size(), 2u);
    // The others close up.
    EXPECT_FLOAT_EQ(tops[0], UI::TOAST_TOP);
    EXPECT_EQ(ui->toasts()[0]->find_as<Label>("toast_text")->text(), "second");
    // Now at 3.27 s, just after the second toast's end.
    advance(0.3);
    ASSERT_EQ(ui->toasts().size(), 1u);
    EXPECT_EQ(ui->toasts()[0]->find_as<Label>("toast_text")->text(), "third");
    // The third stays 3.5 s: it was added at 0.6 and goes at 0.6 + 3.85.
    advance(4.40 - 3.27);
    EXPECT_EQ(ui->toasts().size(), 1u);
    // From 4.40 s to 4.50 s, across the third toast's end at 4.45 s.
    advance(0.1);
    EXPECT_TRUE(ui->toasts().empty());
}

TEST(UiToastKind, UnknownKindsLookLikeInfo) {
    struct Case {
        const char* kind;
        const char* color;
    } cases[] = {{"info", "#2a3450"},    {"success", "#2f7d4f"}, {"error", "#b14646"},
                 {"warning", "#2a3450"}, {"", "#2a3450"},        {"ERROR", "#2a3450"}};
    // Kinds are compared exactly, so "ERROR" in capitals is unknown and gets the info colour.
    for (auto& c : cases) EXPECT_EQ(UI::toast_color(c.kind), Color::hex(c.color)) << c.kind;
}

TEST_F(UiTest, ToastPanelHasTheKindsLookAndWhiteText) {
    ui->toast("No", "warning");
    app->frame(0);
    auto* p = dynamic_cast<PanelContainer*>(ui->toasts()[0]);
    ASSERT_NE(p, nullptr);
    StyleBox box = p->style();
    EXPECT_EQ(box.bg, Color::hex("#2a3450"));
    EXPECT_FLOAT_EQ(box.radius, 14);
    EXPECT_FLOAT_EQ(box.margin_left, 22);
    EXPECT_FLOAT_EQ(box.margin_top, 12);
    EXPECT_FLOAT_EQ(box.shadow.a, 0.35f);
    auto* text = p->find_as<Label>("toast_text");
    EXPECT_EQ(text->color(), WHITE);
    EXPECT_FLOAT_EQ(text->get_font_size(), 30);
}

TEST_F(UiTest, LongToastsWrapInsideTheScreen) {
    // The one space is the only place between words to break, and both words on a single line
    // would be wider than the window.
    ui->toast(std::string(40, 'w') + " " + std::string(40, 'w'));
    app->frame(0);
    Rect r = ui->toasts()[0]->global_rect();
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.right(), 1080);
}

TEST_F(UiTest, ToastsAndTheOverlayLetTouchesThrough) {
    auto* below = app->root().add<Button>("below");
    // The button covers the top of the window, where the toast will stand above it.
    below->set_rect({{0, 0}, {1080, 400}});
    int presses = 0;
    Connection c = below->pressed.connect([&] { ++presses; });
    ui->toast("over the button");
    advance(0.3);
    Vec2 p = ui->toasts()[0]->global_rect().center();
    EXPECT_EQ(app->hit_test(p), below);
    InputEvent e;
    e.type = InputType::TouchDown;
    e.pos = p;
    app->inject(e);
    e.type = InputType::TouchUp;
    app->inject(e);
    EXPECT_EQ(presses, 1);
}

TEST_F(UiTest, OverlayCoversTheVisibleAreaAboveTheScreens) {
    EXPECT_EQ(ui->overlay().global_rect(), Rect({0, 0}, app->logical_size()));
    app->set_window_size(720, 1560);
    app->frame(0);
    EXPECT_EQ(ui->overlay().global_rect(), Rect({0, 0}, app->logical_size()));
    // The logical width stays 1080, so the height is 1560 * 1080 / 720 = 2340. The overlay has to
    // follow this change of size.
    EXPECT_FLOAT_EQ(app->logical_size().y, 2340);
    auto* layer = dynamic_cast<Layer*>(ui->overlay().parent());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->order(), 128);
}

// --- Modal stack ---------------------------------------------------------------------

TEST_F(UiTest, BackClosesTheTopPanelFirstAndAPanelThatStaysOpenKeepsItsPlace) {
    std::vector<std::string> closed;
    Control* a = panel("a");
    Control* b = panel("b");
    // Going back only runs the closer. The entry leaves the stack when the closer unregisters its
    // panel.
    ui->register_modal(a, [&] {
        closed.push_back("a");
        ui->unregister_modal(a);  // a closes
    });
    bool b_closes = false;
    ui->register_modal(b, [&] {
        // The entry is still there while the closer runs.
        EXPECT_TRUE(ui->is_registered(b));
        closed.push_back("b");
        if (b_closes) ui->unregister_modal(b);
    });
    // b refuses twice (an empty name): each press comes back to it, never to a.
    EXPECT_TRUE(ui->handle_back());
    // A press that the panel refuses still counts as handled, so the result is true although
    // nothing closed.
    EXPECT_TRUE(ui->handle_back());
    b_closes = true;
    EXPECT_TRUE(ui->handle_back());
    EXPECT_TRUE(ui->handle_back());
    EXPECT_FALSE(ui->handle_back());
    EXPECT_EQ(closed, (std::vector<std::string>{"b", "b", "b", "a"}));
}

TEST_F(UiTest, RegisteringAgainLeavesOneEntryOnTop) {
    std::vector<std::string> closed;
    Control* a = panel("a");
    Control* b = panel("b");
    ui->register_modal(a, [&] { closed.push_back("a"); });
    ui->register_modal(b, [&] { closed.push_back("b"); });
    // Registering a again replaces its closer and lifts it above b, so neither its first closer
    // nor b's runs on the next press.
    ui->register_modal(a, [&] { closed.push_back("a again"); });
    EXPECT_EQ(ui->modal_count(), 2u);
    ui->handle_back();
    EXPECT_EQ(closed, (std::vector<std::string>{"a again"}));
}

TEST_F(UiTest, HiddenPanelsArePassedOverAndKeepTheirPlace) {
    std::vector<std::string> closed;
    Control* lower = panel("lower");
    Control* upper = panel("upper");
    for (Control* p : {lower, upper})
        ui->register_modal(p, [this, &closed, p] {
            closed.push_back(p->name);
            ui->unregister_modal(p);
        });
    upper->hide();
    EXPECT_TRUE(ui->handle_back());
    EXPECT_EQ(closed, (std::vector<std::string>{"lower"}));
    EXPECT_TRUE(ui->is_registered(upper));
    // The stack is not empty, but nothing in it can be closed, so the press is reported as not
    // handled.
    EXPECT_FALSE(ui->handle_back());  // only the hidden one is left
    upper->show();
    EXPECT_TRUE(ui->handle_back());
    EXPECT_EQ(closed, (std::vector<std::string>{"lower", "upper"}));
}

TEST_F(UiTest, PanelsInAHiddenScreenWaitUntilItIsShown) {
    // A sheet open in the city while the map tab is shown.
    auto* screen = app->root().add<Control>();
    auto* card = screen->add<Control>();
    int closed = 0;
    ui->register_modal(card, [&] {
        ++closed;
        ui->unregister_modal(card);
    });
    // The card itself is not hidden, only its parent. A panel counts as shown only if the controls
    // above it are shown too.
    screen->hide();
    EXPECT_FALSE(ui->handle_back());
    EXPECT_EQ(closed, 0);
    screen->show();
    EXPECT_TRUE(ui->handle_back());
    EXPECT_EQ(closed, 1);
}

TEST_F(UiTest, DestroyedPanelsAreSkippedWithoutTheirCloser) {
    bool ran = false;
    Control* gone = panel("gone");
    Control* freed = panel("freed");
    Control* kept = panel("kept");
    bool kept_closed = false;
    // Registered first and so lowest: going back must get past both dead entries to reach it.
    ui->register_modal(kept, [&] {
        kept_closed = true;
        ui->unregister_modal(kept);
    });
    ui->register_modal(gone, [&] { ran = true; });
    ui->register_modal(freed, [&] { ran = true; });
    // take_child hands over ownership and reset() destroys the panel, while its entry stays on the
    // stack. The stack must notice this without touching the freed object.
    ui->overlay().take_child(gone).reset();  // destroyed at once
    // This object still exists, but a panel waiting to be freed is treated as gone already.
    freed->queue_free();                     // on its way out
    EXPECT_TRUE(ui->handle_back());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(kept_closed);
    // The dead entries were removed, not just passed over.
    EXPECT_EQ(ui->modal_count(), 0u);
}

TEST_F(UiTest, AnEmptyStackChangesNothing) {
    EXPECT_FALSE(ui->handle_back());
    ui->register_modal(nullptr, [] { FAIL() << "no panel"; });
    EXPECT_EQ(ui->modal_count(), 0u);
    EXPECT_FALSE(ui->handle_back());
}

TEST_F(UiTest, WithoutACloserBackDestroysThePanel) {
    Control* p = panel("p");
    ui->register_modal(p, nullptr);
    EXPECT_TRUE(ui->handle_back());
    // The frame lets the panel's removal finish. It is then looked up by name, because p may no
    // longer point to anything.
    app->frame(0);
    EXPECT_EQ(ui->overlay().find("p"), nullptr);
}

TEST_F(UiTest, UnregisterTakesAPanelOutWhereverItStands) {
    std::vector<std::string> closed;
    Control* a = panel("a");
    Control* b = panel("b");
    Control* c = panel("c");
    for (Control* p : {a, b, c})
        ui->register_modal(p, [this, &closed, p] {
            closed.push_back(p->name);
            ui->unregister_modal(p);
        });
    // b is in the middle, and taking it out must leave c above a.
    ui->unregister_modal(b);
    ui->unregister_modal(b);  // twice is harmless
    // This ends only because each closer unregisters its own panel; one that stayed open would be
    // asked again forever.
    while (ui->handle_back()) {
    }
    EXPECT_EQ(closed, (std::vector<std::string>{"c", "a"}));
}

}  // namespace
}  // namespace tw
