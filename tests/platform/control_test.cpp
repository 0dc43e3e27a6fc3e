// Controls: anchors, the layout pass and minimum sizes, hit testing with mouse
// filters, press capture, take-over by an ancestor, hover, focus, disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/camera_view.hpp"
#include "platform/loop.hpp"

namespace tw {
namespace {

// Drives a headless app the way a window would and checks which control each event reaches and
// where the layout puts things. Tests hang controls on the app's root or a layer, inject events at
// logical positions and compare the log that the `Recorder` controls share, whose order is the
// order of delivery. Layout and freeing wait for `layout_pass` or `frame`, so these must run
// before their results are read. The loop is shared between tests and is reset before and after
// each one.
class ControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 540;  // logical 1080 x 1920
        o.height = 960;
        o.manual_clock = true;
        o.audio = false;
        ASSERT_TRUE(app.init(o));
    }
    void TearDown() override { Loop::get().reset(); }

    // The index tells fingers apart; events that leave it out all belong to finger 0.
    InputEvent ev(InputType t, Vec2 p, int index = 0) {
        InputEvent e;
        e.type = t;
        e.pos = p;
        e.index = index;
        return e;
    }
    App app;
};

// Records what reaches it; takes presses when `accept` is set.
struct Recorder : Control {
    // Borrowed from the test body. The app outlives that vector, so no event may be delivered to a
    // recorder once the body has ended.
    std::vector<std::string>* log;
    bool accept = true;
    // Makes the recorder claim moves meant for a control inside it, as a scrolling area does when
    // a drag begins on a button.
    bool intercept_moves = false;
    Recorder(std::vector<std::string>* l, std::string n, Rect r) : log(l) {
        name = std::move(n);
        set_rect(r);
    }
    // The entry is written before the answer is given, so a refused event shows in the log too. A
    // cancelled release is logged apart from a normal one, and whatever is not a press, release,
    // motion or wheel counts as "key".
    bool gui_input(const InputEvent& e) override {
        std::string kind = e.is_press()                 ? "down"
                           : e.is_release()             ? (e.cancelled ? "cancel" : "up")
                           : e.is_motion()              ? "move"
                           : e.type == InputType::Wheel ? "wheel"
                                                        : "key";
        log->push_back(name + ":" + kind);
        return accept;
    }
    // Only motion is claimed, so the press still reaches the child first. Nothing is logged here;
    // a take-over shows by the entries that follow it.
    bool gui_intercept(const InputEvent& e) override { return intercept_moves && e.is_motion(); }
};

// A column that stacks its children at their minimum heights, full width.
struct Column : Control {
    // Counts layout runs, so a test can tell that a frame with nothing to do skipped this control.
    int layouts = 0;
    // Takes the widest child and the sum of the heights. It must skip the same children as
    // `layout_children`, or the column would reserve room that it does not use.
    Vec2 content_min_size() const override {
        Vec2 m;
        for (auto& c : children())
            if (auto* k = dynamic_cast<Control*>(c.get()); k && k->visible()) {
                Vec2 s = k->min_size();
                m.x = std::max(m.x, s.x);
                m.y += s.y;
            }
        return m;
    }
    // Each child starts where the one before ended, with no gap. The minimum height is asked anew
    // on each run, so a changed child moves those below it.
    void layout_children() override {
        ++layouts;
        float y = 0;
        for (auto& c : children())
            if (auto* k = dynamic_cast<Control*>(c.get()); k && k->visible()) {
                k->set_rect({0, y, size().x, k->min_size().y});
                y += k->min_size().y;
            }
    }
};

TEST_F(ControlTest, AnchorsFollowTheParentSize) {
    auto* panel = app.root().add<Control>();
    panel->set_full_rect(10, 20, 30, 40);
    auto* corner = panel->add<Control>();
    // 100 x 50 in the bottom-right corner.
    corner->set_anchors(1, 1, 1, 1, -100, -50, 0, 0);
    app.layout_pass();
    // The panel is inset by left, top, right and bottom: 1080 - 10 - 30 = 1040 and 1920 - 20 - 40
    // = 1860. The corner is anchored to the panel's far edges, so its place is counted back from
    // those sizes.
    EXPECT_EQ(panel->rect(), Rect(10, 20, 1080 - 40, 1920 - 60));
    EXPECT_EQ(corner->rect(), Rect(1040 - 100, 1860 - 50, 100, 50));
    app.set_window_size(540, 1080);  // taller window: logical 1080 x 2160
    app.layout_pass();
    EXPECT_EQ(panel->size(), Vec2(1040, 2100));
    // Only the height grew, by 240, so the corner moves down from 1810 to 2050 and keeps its x.
    EXPECT_EQ(corner->position, Vec2(940, 2050));
}

TEST_F(ControlTest, MinimumSizeChangesPropagateUpAndSettleInOneFrame) {
    auto* col = app.root().add<Column>();
    col->set_full_rect();
    auto* a = col->add<Control>();
    auto* b = col->add<Control>();
    a->custom_min_size = {0, 100};
    b->custom_min_size = {0, 50};
    app.frame(0.016);
    EXPECT_EQ(b->rect(), Rect(0, 100, 1080, 50));
    int before = col->layouts;
    app.frame(0.016);
    EXPECT_EQ(col->layouts, before);  // nothing dirty: no layout

    a->custom_min_size = {0, 300};
    // The minimum is a plain field, so writing to it is followed by an explicit request for
    // layout; hiding below needs no such call.
    a->queue_layout();  // marks the column (and above) too
    app.frame(0.016);
    EXPECT_EQ(b->position.y, 300);
    a->hide();  // a hidden child leaves the column
    app.frame(0.016);
    EXPECT_EQ(b->position.y, 0);
    EXPECT_EQ(col->min_size(), Vec2(0, 50));
}

TEST_F(ControlTest, FreeStandingChildrenGrowToTheirMinimum) {
    auto* c = app.root().add<Control>();
    c->set_rect({5, 5, 10, 10});
    c->custom_min_size = {40, 8};
    c->queue_layout();
    app.layout_pass();
    // Each axis takes the larger of the given size and the minimum: the width grows from 10 to 40,
    // the height stays 10 because the minimum is only 8. The position does not move.
    EXPECT_EQ(c->rect(), Rect(5, 5, 40, 10));
}

TEST_F(ControlTest, HitTestingRespectsFiltersLayersClipsAndTransforms) {
    std::vector<std::string> log;
    auto* back = app.root().add<Recorder>(&log, "back", Rect(0, 0, 1080, 1920));
    auto* front = app.root().add<Recorder>(&log, "front", Rect(100, 100, 200, 200));
    // Both controls cover this point; the one added later lies on top.
    EXPECT_EQ(app.hit_test({150, 150}), front);
    EXPECT_EQ(app.hit_test({50, 50}), back);
    front->mouse_filter = MouseFilter::Ignore;
    EXPECT_EQ(app.hit_test({150, 150}), back);
    front->mouse_filter = MouseFilter::Stop;
    front->hide();
    EXPECT_EQ(app.hit_test({150, 150}), back);
    front->show();

    // A higher layer wins where it has a control, and lets the rest through.
    auto* overlay = app.layer(100).add<Recorder>(&log, "overlay", Rect(0, 0, 120, 120));
    // The overlay reaches only to 120, so this point is its own while (150, 150) falls through to
    // the layer below.
    EXPECT_EQ(app.hit_test({110, 110}), overlay);
    EXPECT_EQ(app.hit_test({150, 150}), front);

    // A clipping control hides its children outside its rectangle.
    front->clip_contents = true;
    auto* spill = front->add<Recorder>(&log, "spill", Rect(150, 0, 100, 100));
    // The child covers x 250 to 350 on the screen and its parent ends at 300; 260 is inside both.
    EXPECT_EQ(app.hit_test({260, 150}), spill);
    EXPECT_EQ(app.hit_test({360, 150}), back);

    // Rotated half a turn about its centre: the same square, but local points mirror.
    auto* turned = app.root().add<Recorder>(&log, "turned", Rect(500, 500, 100, 50));
    turned->pivot = {50, 25};
    turned->rotation = 3.14159265f / 2;  // now 50 wide, 100 tall, around (550, 525)
    // A quarter turn about (550, 525) makes the control cover x 525 to 575 and y 475 to 575. This
    // point lies above the unturned rectangle, and the next one, (510, 525), was inside it but no
    // longer is.
    EXPECT_EQ(app.hit_test({550, 480}), turned);
    EXPECT_EQ(app.hit_test({510, 525}), back);

    // Queued for freeing: no longer hit.
    turned->queue_free();
    // No frame has run since the call, so the mark alone must be enough to keep the control from
    // being hit.
    EXPECT_EQ(app.hit_test({550, 480}), back);
}

TEST_F(ControlTest, PassOffersTheEventToTheParentStopDoesNot) {
    std::vector<std::string> log;
    auto* parent = app.root().add<Recorder>(&log, "parent", Rect(0, 0, 500, 500));
    auto* child = parent->add<Recorder>(&log, "child", Rect(0, 0, 100, 100));
    child->accept = false;
    child->mouse_filter = MouseFilter::Pass;
    app.inject(ev(InputType::TouchDown, {50, 50}));
    // This point is outside the child. The child is not asked again, since the touch now belongs
    // to the parent.
    app.inject(ev(InputType::TouchMove, {400, 400}));
    app.inject(ev(InputType::TouchUp, {450, 450}));
    // The parent took the press, so it holds the touch: move and release go to it.
    EXPECT_EQ(log,
              (std::vector<std::string>{"child:down", "parent:down", "parent:move", "parent:up"}));

    log.clear();
    child->mouse_filter = MouseFilter::Stop;
    app.inject(ev(InputType::TouchDown, {50, 50}));
    app.inject(ev(InputType::TouchUp, {50, 50}));
    // The child still refuses, yet with Stop the press ends there: the parent is not asked, and
    // the release goes to the child as well.
    EXPECT_EQ(log, (std::vector<std::string>{"child:down", "child:up"}));
}

TEST_F(ControlTest, EachTouchIsCapturedByWhatTookItsPress) {
    std::vector<std::string> log;
    auto* left = app.root().add<Recorder>(&log, "left", Rect(0, 0, 500, 1920));
    auto* right = app.root().add<Recorder>(&log, "right", Rect(500, 0, 580, 1920));
    (void)left, (void)right;
    app.inject(ev(InputType::TouchDown, {100, 100}, 0));
    app.inject(ev(InputType::TouchDown, {800, 100}, 1));
    app.inject(ev(InputType::TouchMove, {900, 100}, 0));  // finger 0 crossed over
    // Finger 1 is released over the left control, but its release belongs to the right one, which
    // took the press. The two touches do not disturb each other even when they swap sides.
    app.inject(ev(InputType::TouchUp, {100, 100}, 1));
    app.inject(ev(InputType::TouchUp, {900, 100}, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"left:down", "right:down", "left:move", "right:up",
                                             "left:up"}));
}

TEST_F(ControlTest, MouseCaptureHoverAndWheelClimbing) {
    std::vector<std::string> log;
    auto* scroll = app.root().add<Recorder>(&log, "scroll", Rect(0, 0, 1080, 1000));
    auto* button = scroll->add<Recorder>(&log, "button", Rect(0, 0, 200, 100));
    button->accept = true;
    InputEvent wheel = ev(InputType::Wheel, {50, 50});
    wheel.wheel = 1;
    // The button does not want the wheel; it climbs to the scroll view despite Stop.
    struct NoWheel : Recorder {
        using Recorder::Recorder;
        // The base logs the event first, so the log proves that the wheel was offered here before
        // it climbed.
        bool gui_input(const InputEvent& e) override {
            Recorder::gui_input(e);
            return e.type != InputType::Wheel;
        }
    };
    auto* b2 = scroll->add<NoWheel>(&log, "b2", Rect(300, 0, 200, 100));
    wheel.pos = {350, 50};
    app.inject(wheel);
    EXPECT_EQ(log, (std::vector<std::string>{"b2:wheel", "scroll:wheel"}));
    log.clear();

    InputEvent move = ev(InputType::MouseMove, {50, 50});
    // No button is down yet, so this move is simply given to the control under the pointer; it is
    // the first entry in the log checked at the end.
    app.inject(move);
    EXPECT_TRUE(button->hovered());
    InputEvent down = ev(InputType::MouseDown, {50, 50});
    app.inject(down);
    move.pos = {700, 700};
    move.button = 1;
    app.inject(move);
    // Hover follows the pointer while events follow the capture. The button is no longer hovered,
    // yet the move and the release at (700, 700) still go to it, and the scroll area logs nothing.
    EXPECT_FALSE(button->hovered());
    EXPECT_TRUE(scroll->hovered());
    InputEvent up = ev(InputType::MouseUp, {700, 700});
    app.inject(up);
    EXPECT_EQ(log,
              (std::vector<std::string>{"button:move", "button:down", "button:move", "button:up"}));
    (void)b2;
}

TEST_F(ControlTest, AncestorTakesOverADragWithACancelledRelease) {
    std::vector<std::string> log;
    auto* scroll = app.root().add<Recorder>(&log, "scroll", Rect(0, 0, 1080, 1000));
    auto* button = scroll->add<Recorder>(&log, "button", Rect(0, 0, 200, 100));
    (void)button;
    scroll->intercept_moves = true;
    app.inject(ev(InputType::TouchDown, {50, 50}));
    app.inject(ev(InputType::TouchMove, {50, 80}));
    app.inject(ev(InputType::TouchMove, {50, 120}));
    app.inject(ev(InputType::TouchUp, {50, 120}));
    // The first move ends the press for the button with a cancelled release, so it can drop its
    // pressed state without acting as clicked. Of the two moves only one is logged by the
    // ancestor, which then holds the touch up to its release.
    EXPECT_EQ(log, (std::vector<std::string>{"button:down", "button:cancel", "scroll:move",
                                             "scroll:up"}));
}

TEST_F(ControlTest, DisabledControlsBlockButReceiveNothing) {
    std::vector<std::string> log;
    auto* back = app.root().add<Recorder>(&log, "back", Rect(0, 0, 1080, 1920));
    auto* button = app.root().add<Recorder>(&log, "button", Rect(0, 0, 100, 100));
    (void)back;
    button->set_disabled(true);
    app.inject(ev(InputType::TouchDown, {50, 50}));
    app.inject(ev(InputType::TouchUp, {50, 50}));
    // An empty log shows both halves of the rule: the disabled button hears nothing, and the
    // control behind it does not get the press either.
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, FocusFollowsPressesAndReceivesKeys) {
    std::vector<std::string> log;
    auto* field = app.root().add<Recorder>(&log, "field", Rect(0, 0, 500, 100));
    auto* other = app.root().add<Recorder>(&log, "other", Rect(0, 500, 500, 100));
    field->focus_mode = FocusMode::Click;
    int backs = 0;
    auto bc = app.back_requested.connect([&] { ++backs; });
    app.inject(ev(InputType::MouseDown, {10, 10}));
    app.inject(ev(InputType::MouseUp, {10, 10}));
    EXPECT_TRUE(field->has_focus());
    InputEvent key = ev(InputType::KeyDown, {});
    key.key = "Return";
    // The key event carries no useful position; it goes to the control that has the focus.
    app.inject(key);
    EXPECT_EQ(log.back(), "field:key");

    // The focused control did not use Escape: it becomes the back request.
    field->accept = false;
    key.key = "Escape";
    app.inject(key);
    EXPECT_EQ(backs, 1);

    app.inject(ev(InputType::TouchDown, {10, 510}));
    EXPECT_FALSE(field->has_focus());
    // The pressed control never asked for focus, so the press clears it instead of moving it.
    EXPECT_EQ(app.focused(), nullptr);
    field->grab_focus();
    // The control is freed while it holds the focus. After the frame the app must not keep a
    // pointer to it.
    field->queue_free();
    app.frame(0.016);
    EXPECT_EQ(app.focused(), nullptr);
    (void)other;
}

TEST_F(ControlTest, ACapturingControlThatGoesAwayReleasesItsTouch) {
    std::vector<std::string> log;
    auto* back = app.root().add<Recorder>(&log, "back", Rect(0, 0, 1080, 1920));
    auto* holder = app.root().add<Recorder>(&log, "holder", Rect(0, 0, 100, 100));
    (void)back;
    app.inject(ev(InputType::TouchDown, {50, 50}));
    holder->queue_free();
    app.frame(0.016);
    app.inject(ev(InputType::TouchMove, {60, 60}));
    app.inject(ev(InputType::TouchUp, {60, 60}));
    // After the frame the finger has no holder, so the next move goes to what now lies under it.
    // That control sees a move and a release without a press before them.
    EXPECT_EQ(log, (std::vector<std::string>{"holder:down", "back:move", "back:up"}));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(ControlTest, CameraViewConvertsPointsAndHitsThroughTheCamera) {
    auto* view = app.root().add<CameraView>();
    view->set_rect({40, 100, 1000, 800});
    view->set_camera({800, 760}, 0.5f);
    app.layout_pass();
    // The centre of the world sits in the centre of the view.
    EXPECT_EQ(view->world_to_screen({800, 760}), Vec2(500, 400));
    Vec2 w = view->screen_to_world({0, 0});
    // Going back divides by the zoom: the corner is 500 left of the middle, which is 500 / 0.5 =
    // 1000 world units, and 400 above it, which is 800.
    EXPECT_FLOAT_EQ(w.x, 800 - 1000);
    EXPECT_FLOAT_EQ(w.y, 760 - 800);
    // The offset is where the world's origin is drawn: 500 - 800 * 0.5 = 100 and 400 - 760 * 0.5 =
    // 20.
    EXPECT_EQ(view->offset(), Vec2(100, 20));
    view->set_offset({0, 0}, 2);
    EXPECT_EQ(view->world_to_screen({10, 10}), Vec2(20, 20));
    Rect vis = view->visible_world_rect();
    // At zoom 2 the view shows half its own size in world units, starting at the origin because
    // the offset is zero.
    EXPECT_EQ(vis, Rect(0, 0, 500, 400));

    // A control placed in world units is hit where the camera shows it.
    std::vector<std::string> log;
    auto* plot = view->world()->add<Recorder>(&log, "plot", Rect(100, 100, 50, 50));
    // World (125, 125) is drawn at 250 in the view, and the view itself starts at (40, 100).
    EXPECT_EQ(app.hit_test({40 + 250, 100 + 250}), plot);  // world (125, 125)
    // This is world (75, 75), outside the plot. The view does not count as hit itself, so the
    // answer is null.
    EXPECT_EQ(app.hit_test({40 + 150, 100 + 150}), nullptr);
    // Parts of the world outside the view are clipped away.
    plot->set_rect({600, 100, 50, 50});  // drawn at x 1200..1300 of the view: outside
    EXPECT_EQ(app.hit_test({40 + 1250, 100 + 250}), nullptr);

    // Resizing keeps the centre in the middle.
    int changes = 0;
    auto c = view->camera_changed.connect([&] { ++changes; });
    // With the offset at zero this is (500, 400) / 2 = (250, 200). To keep it in the middle of the
    // resized view, the offset has to change to 300 - 500 = -200 and 300 - 400 = -100.
    Vec2 center = view->center();
    view->set_rect({40, 100, 600, 600});
    app.layout_pass();
    EXPECT_EQ(view->center(), center);
    EXPECT_EQ(view->world_to_screen(center), Vec2(300, 300));
    // Only that listeners are told is fixed here, not how many times one resize tells them.
    EXPECT_GE(changes, 1);
}

}  // namespace
}  // namespace tw
