// Controls driven by injected input: button presses (inside, outside,
// disabled, toggles), a scroll view taking over a drag from its buttons, the
// slider's steps, the text field's limit, caret and submit, the switch and
// the confirmation dialog.
#include "platform/controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

// Input goes in through app.inject instead of by calling a control's methods, so position and
// focus decide which control gets an event, as they would in a running app.
class ControlsTest : public ::testing::Test {
  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against an app
    // that did not open.
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 1080, 1920));
    }
    // TearDown runs before the fixture's members are destroyed, so the shared loop is reset while
    // the app still exists, and nothing left in it carries over to the next test.
    void TearDown() override { Loop::get().reset(); }

    void send(InputType t, Vec2 p, int index = 0) {
        InputEvent e;
        e.type = t;
        e.pos = p;
        e.index = index;
        app.inject(e);
    }
    // Both events come at one point with no frame between them. Tests look at the result straight
    // after a tap, so a control has to act while the event is injected and not wait for the next
    // frame.
    void tap(Vec2 p) {
        send(InputType::TouchDown, p);
        send(InputType::TouchUp, p);
    }
    // A finger moved in small steps, as a real drag reports it.
    void drag(Vec2 from, Vec2 to, int steps = 10) {
        send(InputType::TouchDown, from);
        // A frame runs before each move. With the default 10 steps, a drag from y 700 to y 300
        // moves 40 units at a time, and the last step lands exactly on `to`, so the release adds
        // no movement of its own.
        for (int i = 1; i <= steps; ++i) {
            app.frame(1.0 / 60);
            send(InputType::TouchMove, Vec2::lerp(from, to, float(i) / float(steps)));
        }
        send(InputType::TouchUp, to);
    }
    void key(const std::string& name, bool ctrl = false) {
        InputEvent e;
        e.type = InputType::KeyDown;
        e.key = name;
        e.ctrl = ctrl;
        app.inject(e);
    }
    // The whole string goes in as one TextInput event, however many characters it holds, so a
    // field that takes it reports one change and not one for each letter.
    void type(const std::string& text) {
        InputEvent e;
        e.type = InputType::TextInput;
        e.text = text;
        app.inject(e);
    }
    template <class T, class... A>
    T* put(Rect r, A&&... args) {
        // The tree owns the control and the caller only borrows the pointer, which must not be
        // used once the control has been freed. The frame after set_rect gives the control its
        // layout before a test touches it.
        T* c = app.root().add<T>(std::forward<A>(args)...);
        c->set_rect(r);
        app.frame();
        return c;
    }
    App app;
};

TEST_F(ControlsTest, ButtonFiresOnlyForAPressReleasedOnIt) {
    // The button covers x 100 to 400 and y 100 to 200, so (200, 150) is on it and x 600 is off it.
    auto* b = put<Button>({100, 100, 300, 100}, "Build");
    int fired = 0;
    Connection c = b->pressed.connect([&] { ++fired; });

    tap({200, 150});
    EXPECT_EQ(fired, 1);

    send(InputType::TouchDown, {200, 150});
    EXPECT_TRUE(b->is_held());
    send(InputType::TouchMove, {600, 150});
    EXPECT_FALSE(b->is_held()) << "shows released while the finger is off it";
    send(InputType::TouchUp, {600, 150});
    EXPECT_EQ(fired, 1) << "released outside";

    send(InputType::TouchDown, {200, 150});
    send(InputType::TouchMove, {600, 150});
    send(InputType::TouchMove, {250, 160});
    send(InputType::TouchUp, {250, 160});
    EXPECT_EQ(fired, 2) << "came back before letting go";

    // A press belongs to the control it began on: sliding onto the button later and letting go
    // there must not fire it.
    send(InputType::TouchDown, {600, 150});
    send(InputType::TouchMove, {200, 150});
    send(InputType::TouchUp, {200, 150});
    EXPECT_EQ(fired, 2) << "pressed outside";

    InputEvent m;
    m.type = InputType::MouseDown;
    m.pos = {200, 150};
    app.inject(m);
    m.type = InputType::MouseUp;
    app.inject(m);
    EXPECT_EQ(fired, 3) << "the left mouse button presses too";

    b->set_disabled(true);
    tap({200, 150});
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(b->draw_state(), BaseButton::State::Disabled);
}

TEST_F(ControlsTest, DisablingAHeldButtonCancelsItsPress) {
    auto* b = put<Button>({100, 100, 300, 100}, "Build");
    int fired = 0, ups = 0;
    Connection c1 = b->pressed.connect([&] { ++fired; });
    Connection c2 = b->button_up.connect([&] { ++ups; });
    send(InputType::TouchDown, {200, 150});
    // Disabling ends the press at once and reports button_up, so code that reacts to the button
    // being held is not left waiting for a release.
    b->set_disabled(true);
    EXPECT_EQ(ups, 1);
    // The finger lifts while the button is disabled. Enabling it again afterwards must not bring
    // the old press back to life.
    send(InputType::TouchUp, {200, 150});
    b->set_disabled(false);
    EXPECT_EQ(fired, 0);
}

TEST_F(ControlsTest, ToggleButtonFlipsAndReportsItsState) {
    auto* b = put<Button>({100, 100, 300, 100}, "EN");
    b->toggle_mode = true;
    std::vector<bool> states;
    Connection c = b->toggled.connect([&](bool on) { states.push_back(on); });
    tap({200, 150});
    tap({200, 150});
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    b->set_pressed(true);
    EXPECT_TRUE(b->is_pressed());
    // The two taps already gave two entries, so a count still at 2 shows that set_pressed changed
    // the state without calling the toggled handlers.
    EXPECT_EQ(states.size(), 2u) << "set_pressed is silent";
    EXPECT_EQ(b->draw_state(), BaseButton::State::Pressed);
}

TEST_F(ControlsTest, ButtonMayFreeItselfFromItsOwnHandler) {
    auto* b = put<Button>({100, 100, 300, 100}, "Close");
    bool fired = false;
    // The handler is tied to the button's own lifetime, not to a local Connection, because the
    // button goes away before the test ends.
    b->pressed.connect(b->lifetime(), [&, b] {
        fired = true;
        // The pressed signal is still calling this handler. queue_free puts the removal off, where
        // deleting the button here would destroy the signal in the middle of its own call.
        b->queue_free();
    });
    tap({200, 150});
    app.frame();
    EXPECT_TRUE(fired);
    EXPECT_EQ(app.root().find("Close"), nullptr);
    // The button was the root's only child, so an empty list shows that the frame really removed
    // it.
    EXPECT_TRUE(app.root().children().empty());
}

TEST_F(ControlsTest, LabelOverAButtonLetsThePressThrough) {
    auto* b = put<Button>({100, 100, 300, 100});
    auto* l = b->add<Label>("on top");
    // The label covers the whole button and is its child, so the tap falls on the label first and
    // has to be passed on.
    l->set_full_rect();
    app.frame();
    int fired = 0;
    Connection c = b->pressed.connect([&] { ++fired; });
    tap({200, 150});
    EXPECT_EQ(fired, 1);
}

// A list of buttons in a vertical scroll view, as the social screens build them.
struct ScrollFixture {
    // These pointers are borrowed from the app's tree, so a ScrollFixture must not be used after
    // its app is gone.
    ScrollView* view;
    std::vector<Button*> buttons;
    // One counter for each row, at the same index as in buttons.
    std::vector<int> fired;
    Slider* slider;
};

ScrollFixture make_list(App& app) {
    ScrollFixture f;
    f.view = app.root().add<ScrollView>(false, true);
    f.view->set_rect({0, 0, 1080, 1000});
    // The view takes ownership of the box and hands back a plain pointer, through which the rows
    // are added.
    auto* col = f.view->set_content(std::make_unique<VBox>(10));
    f.fired.assign(20, 0);
    for (int i = 0; i < 20; ++i) {
        auto* b = col->add<Button>("Row " + std::to_string(i));
        // Twenty rows of at least 140 make 2800 units or more against a view 1000 high, so there
        // is plenty to scroll. The width of 0 asks for nothing and leaves it to the column.
        b->custom_min_size = {0, 140};
        b->set_focusable(false);
        f.buttons.push_back(b);
    }
    // The slider comes after all the rows, so a test has to scroll down before it can touch it.
    f.slider = col->add<Slider>(0, 100, 1, 0);
    app.frame();
    return f;
}

TEST_F(ControlsTest, ScrollDragCancelsThePressOfTheButtonUnderTheFinger) {
    ScrollFixture f = make_list(app);
    std::vector<Connection> conns;
    for (int i = 0; i < 20; ++i) {
        // i is captured by value because each handler needs its own row number after the loop has
        // moved on. f is captured by reference and is declared before conns, so it outlives the
        // connections.
        conns.push_back(f.buttons[size_t(i)]->pressed.connect([&f, i] { ++f.fired[size_t(i)]; }));
    }
    drag({500, 700}, {500, 300});
    EXPECT_EQ(f.fired, std::vector<int>(20, 0)) << "no button fires at the end of a scroll";
    // The finger travels 400 units up, but the view starts to follow only once the drag has passed
    // the threshold, and that first stretch is not made up afterwards. The tolerance of 30 allows
    // for the drag coming in steps of 40.
    EXPECT_NEAR(f.view->scroll().y, 400 - ScrollView::DRAG_THRESHOLD, 30);
    // The button that took the touch must also drop its held state when the view takes over, or it
    // would stay drawn as pressed.
    for (auto* b : f.buttons) EXPECT_FALSE(b->is_held());

    // A finger that trembles less than the threshold still taps.
    float before = f.view->scroll().y;
    Button* target = f.buttons[4];
    // The centre is read after the scroll, since the row has moved on the screen by then.
    Vec2 p = target->global_rect().center();
    send(InputType::TouchDown, p);
    send(InputType::TouchMove, p + Vec2{0, ScrollView::DRAG_THRESHOLD / 2});
    send(InputType::TouchUp, p + Vec2{0, ScrollView::DRAG_THRESHOLD / 2});
    EXPECT_EQ(f.fired[4], 1);
    // The comparison is exact: below the threshold the view must not move at all, not even by the
    // small distance the finger went.
    EXPECT_EQ(f.view->scroll().y, before);
}

TEST_F(ControlsTest, WheelScrollsOverButtonsAndSidewaysDragsMoveASlider) {
    ScrollFixture f = make_list(app);
    InputEvent w;
    w.type = InputType::Wheel;
    w.pos = f.buttons[1]->global_rect().center();
    w.wheel = -2;
    app.inject(w);
    // A negative wheel value scrolls down: -2 moves the offset from 0 to two steps. It is checked
    // without a frame, so the scroll takes effect inside inject.
    EXPECT_EQ(f.view->scroll().y, 2 * ScrollView::WHEEL_STEP);

    // This brings the slider into the view. The frame then moves the rows, and only after it is
    // the slider's rectangle worth reading.
    f.view->set_scroll(f.view->max_scroll());
    app.frame();
    Rect s = f.slider->global_rect();
    float y = s.center().y;
    float before = f.view->scroll().y;
    // The finger drifts 5 units down while it goes nearly half the slider's width sideways, so the
    // slider keeps the drag and the view stays still.
    drag({s.x + 30, y}, {s.center().x, y + 5});
    EXPECT_EQ(f.view->scroll().y, before) << "a sideways drag is not a vertical scroll";
    // The drag ends at the middle of a slider that runs from 0 to 100, hence a value near 50.
    EXPECT_NEAR(f.slider->value(), 50, 3);
}

TEST_F(ControlsTest, SliderSnapsToItsSteps) {
    // The arguments begin with the lower end, the upper end and the step. The slider is not in any
    // tree, as setting a value needs no layout.
    Slider s(1, 50, 1, 1);
    struct Case {
        double in, out;
    };
    // Inside the range a value goes to the nearest step, 7.4 to 7 and 7.6 to 8. Outside it the
    // nearer end is taken, so 0 and -5 give 1 and 99 gives 50.
    for (Case c :
         {Case{7.4, 7}, Case{7.6, 8}, Case{0, 1}, Case{-5, 1}, Case{99, 50}, Case{50, 50}}) {
        s.set_value(c.in);
        EXPECT_EQ(s.value(), c.out) << c.in;
    }
    // Steps of 3 from 0 fall on 0, 3, 6 and 9. The upper end, 10, is on no step, so asking for it
    // gives 9.
    Slider odd(0, 10, 3, 0);
    odd.set_value(10);
    EXPECT_EQ(odd.value(), 9) << "the last step inside the range";
    // 0.6 lies between the steps 0.5 and 0.75 and is nearer to 0.5.
    Slider fine(0, 1, 0.25, 0);
    fine.set_value(0.6);
    EXPECT_DOUBLE_EQ(fine.value(), 0.5);
    // A step of 0 turns snapping off, so the value is kept as given.
    Slider free(0, 1, 0, 0);
    free.set_value(0.123);
    EXPECT_DOUBLE_EQ(free.value(), 0.123);

    std::vector<double> seen;
    Connection c = s.value_changed.connect([&](double v) { seen.push_back(v); });
    // The last case above left the slider at 50, so 20 is a real change and is reported.
    s.set_value(20);
    s.set_value(20.2);  // snaps to the same value: no signal
    s.set_value_no_signal(30);
    EXPECT_EQ(seen, (std::vector<double>{20}));
    EXPECT_EQ(s.value(), 30);
}

TEST_F(ControlsTest, SliderFollowsTheFinger) {
    auto* s = put<Slider>({100, 100, 544, 60}, 0, 10, 1, 0);
    // The track runs from GRABBER_R to width - GRABBER_R: 500 units for 10 steps.
    const float x0 = 100 + Slider::GRABBER_R;
    // Each step is 50 units wide. The drag ends 260 units along the track, which is 5.2 steps and
    // rounds to 5.
    drag({x0 + 10, 130}, {x0 + 260, 130});
    EXPECT_EQ(s->value(), 5);
    // 480 units are 9.6 steps, which round to 10.
    tap({x0 + 480, 130});
    EXPECT_EQ(s->value(), 10);
    // x 0 is left of the slider's edge at 100. Had the press been taken and clamped to the track,
    // the value would have dropped to 0.
    tap({0, 130});
    EXPECT_EQ(s->value(), 10) << "a press off the slider does nothing";
}

TEST_F(ControlsTest, TextFieldCountsItsLimitInCharacters) {
    auto* f = put<TextField>({100, 100, 800, 90});
    f->set_max_length(24);
    std::vector<std::string> changes;
    Connection c = f->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
    // Typed text reaches only the field that has the focus, so the tap comes first and the rest of
    // the test makes no sense without it.
    tap({300, 140});
    ASSERT_TRUE(f->has_focus());
    type("Ștefan cel Mare și Sfânt");  // 24 characters, 29 bytes
    EXPECT_EQ(f->length(), 24u);
    EXPECT_EQ(f->text(), "Ștefan cel Mare și Sfânt");
    type("ă");
    EXPECT_EQ(f->length(), 24u) << "full";
    EXPECT_EQ(changes.size(), 1u) << "a refused keystroke changes nothing";

    key("Backspace");
    EXPECT_EQ(f->text(), "Ștefan cel Mare și Sfân") << "one whole character goes";
    // After the Backspace 23 of 24 characters are used. Of the six typed here only the first fits;
    // the others are dropped and the input is not refused as a whole.
    type("ț ăâîș");  // only one more fits
    EXPECT_EQ(f->text(), "Ștefan cel Mare și Sfânț");

    f->set_text("x\nyz");
    EXPECT_EQ(f->text(), "x yz") << "one line only";
    // The limit holds for text set by code as well: 40 letters are cut to 24.
    f->set_text(std::string(40, 'a'));
    EXPECT_EQ(f->length(), 24u);
}

TEST_F(ControlsTest, TextFieldEditsAtTheCaretAndSubmitsOnEnter) {
    auto* f = put<TextField>({100, 100, 800, 90}, "Mira");
    std::vector<std::string> submitted;
    Connection c = f->submitted.connect([&](const std::string& t) { submitted.push_back(t); });
    // x 850 is inside the field, which ends at 900, but well past the four letters.
    tap({850, 140});
    EXPECT_EQ(f->caret(), 4u) << "a tap past the end puts the caret at the end";
    // Home and typing give "Lady Mira", End and typing give "Lady Mira the Wise", Left puts the
    // caret before the last e and Delete removes it.
    key("Home");
    type("Lady ");
    key("End");
    type(" the Wise");
    key("Left");
    key("Delete");
    EXPECT_EQ(f->text(), "Lady Mira the Wis");
    key("Return");
    EXPECT_EQ(submitted, (std::vector<std::string>{"Lady Mira the Wis"}));

    // Typing goes nowhere once the field has lost its focus.
    tap({50, 1500});
    EXPECT_FALSE(f->has_focus());
    type("zzz");
    EXPECT_EQ(f->text(), "Lady Mira the Wis");
}

TEST_F(ControlsTest, InputMethodCompositionIsShownButNotTypedUntilCommitted) {
    auto* f = put<TextField>({100, 100, 800, 90}, "Ora");
    f->set_max_length(5);
    int changes = 0;
    Connection c = f->text_changed.connect([&](const std::string&) { ++changes; });
    tap({850, 140});
    InputEvent editing;
    editing.type = InputType::TextEditing;  // as the window delivers it to the focused field
    editing.text = "șu\nl";
    app.inject(editing);
    app.frame();
    EXPECT_EQ(f->text(), "Ora");
    EXPECT_EQ(f->composition(), "șu l") << "one line, like typed text";
    EXPECT_EQ(changes, 0);
    // The commit adds its character to the text and clears the composition, including the part
    // that was not committed.
    type("ș");  // the input method commits one character of it
    EXPECT_EQ(f->text(), "Oraș");
    EXPECT_EQ(f->composition(), "");
    // An open composition is set again so that the tap elsewhere has something to drop. It was
    // never committed, so the text stays as it was.
    f->set_composition("ul");
    tap({50, 1500});
    EXPECT_EQ(f->composition(), "") << "dropped with the focus";
    EXPECT_EQ(f->text(), "Oraș");
}

TEST_F(ControlsTest, TextFieldPlacesTheCaretWhereTapped) {
    auto* f = put<TextField>({100, 100, 800, 90}, "abcdefgh");
    StyleBox b = f->get_box("normal");
    // This is where "abc" ends on the screen: the field's left edge, its inner margin and the
    // width of the three letters. One unit further is still nearest to the gap between c and d,
    // which is caret position 3.
    float x = 100 + b.margin_left + measure_text("abc", f->text_style(), 1).x;
    tap({x + 1, 140});
    EXPECT_EQ(f->caret(), 3u);
}

TEST_F(ControlsTest, SwitchFlipsOnATap) {
    auto* s = put<Switch>({100, 100, 400, 80}, "Sound", true);
    std::vector<bool> seen;
    Connection c = s->toggled.connect([&](bool on) { seen.push_back(on); });
    tap({400, 140});
    // The switch starts on, so the first tap turns it off and the list begins with false.
    EXPECT_FALSE(s->on());
    tap({400, 140});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    s->set_on(false);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ControlsTest, ConfirmDialogIsModalAndClosesOnAChoice) {
    // The button fills the whole screen, so any touch the dialog let through would be counted in
    // below.
    auto* under = put<Button>({0, 0, 1080, 1920}, "below");
    int below = 0;
    Connection c0 = under->pressed.connect([&] { ++below; });
    auto* d = app.layer(128).add<ConfirmDialog>("Leave?", "Really?", "Leave", "Stay");
    int yes = 0, no = 0;
    Connection c1 = d->confirmed.connect([&] { ++yes; });
    Connection c2 = d->cancelled.connect([&] { ++no; });
    app.frame();
    // This corner lies on the veil, outside the dialog's box. By default a touch there neither
    // reaches the button nor counts as a choice.
    tap({20, 20});
    EXPECT_EQ(below, 0) << "the veil swallows touches";
    EXPECT_EQ(no, 0);
    tap(d->cancel_button()->global_rect().center());
    EXPECT_EQ(no, 1);
    // The dialog is taken out of its layer when the next frame runs, not during the tap.
    app.frame();
    EXPECT_TRUE(app.layer(128).children().empty()) << "removed after the choice";

    auto* d2 = app.layer(128).add<ConfirmDialog>("Leave?", "Really?");
    // With this set, a touch on the veil counts as cancelling, which takes the shared counter from
    // 1 to 2. The button below must still get nothing.
    d2->cancel_on_veil = true;
    Connection c3 = d2->cancelled.connect([&] { ++no; });
    app.frame();
    tap({20, 20});
    EXPECT_EQ(no, 2);
    EXPECT_EQ(below, 0);
}

TEST_F(ControlsTest, HostileTextAndSizesDrawWithoutHarm) {
    auto* col = put<VBox>({0, 0, 1080, 1920});
    auto* huge = col->add<Label>("Huge");
    huge->set_font_size(1e9f);
    auto* nan = col->add<Label>("NaN");
    nan->set_font_size(std::nanf(""));
    nan->set_outline(std::nanf(""));
    // The length is given because a plain C string would end at the zero byte in the middle. The
    // literal holds 29 bytes, and 30 takes in its closing zero as well.
    col->add<Label>(std::string("bad \xff\xfe bytes \0 and \x01 controls", 30));
    // The text has no space to break at, so wrapping has to split inside the word.
    auto* wrap = col->add<Label>(std::string(5000, 'W'));
    wrap->set_wrap(true);
    auto* f = col->add<TextField>();
    f->set_max_length(5);
    for (int i = 0; i < 3; ++i) app.frame();
    f->grab_focus();
    type("\xc3");
    type("ab\xe2\x9b");
    // The lone \xc3 begins a two-byte character that never ends and becomes one replacement mark.
    // The two bytes after "ab" begin a three-byte one and become two marks. That makes 1 + 2 + 2 =
    // 5 characters, just the field's limit.
    EXPECT_EQ(f->text(), "\uFFFDab\uFFFD\uFFFD") << "bad bytes count one character each";
    app.frame();
    EXPECT_GT(wrap->line_count(), 10u);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(ControlsTest, ButtonTextGetsSmallerThenBreaksBeforeItIsCut) {
    struct Case {
        const char* what;
        // Going from 32 to 24 narrows the text to about 0.75 of its width. A room of 0.9 is met by
        // shrinking alone, 0.55 needs two lines at 24, and 0.2 gives only 0.4 over two lines, so
        // the text is cut.
        float room;  // the button's room for text, as a share of the text's width at 32
        bool fit;    // down to 24, then two lines
        float size;  // the size drawn at; 0: between 24 and 32
        size_t shown_lines;
        bool cut;
    };
    const Case cases[] = {
        {"fits as it is", 1.2f, true, 32, 1, false},
        {"a bit too long gets smaller", 0.9f, true, 0, 1, false},
        {"too long even small takes two lines", 0.55f, true, 24, 2, false},
        {"longer than two lines is cut", 0.2f, true, 24, 2, true},
        {"without fitting it is cut at once", 0.9f, false, 32, 1, true},
    };
    const std::string text = "one two six ten red big old new far low";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The width of 10 is only a start: the right one depends on the button's own text style
        // and margins, which can be read once the button exists.
        auto* b = put<Button>({0, 0, 10, 120}, text);
        b->set_font_size(32);
        b->set_text_overflow(Overflow::Ellipsis);
        if (c.fit) {
            b->set_text_fit(24);
            b->set_text_lines(2);
        }
        TextStyle s = b->text_style();
        const StyleBox m = b->get_box("normal");
        const float wide = measure_text(text, s, 1).x;
        // The margins are added on top, so that the share in the table applies to the text's room
        // alone.
        b->set_rect({0, 0, wide * c.room + m.margin_left + m.margin_right, 120});
        app.frame();
        const Button::ShownText t = b->shown_text(1);
        if (c.size > 0) {
            EXPECT_FLOAT_EQ(t.style.size, c.size);
        } else {
            EXPECT_GE(t.style.size, 24);
            EXPECT_LT(t.style.size, 32);
        }
        EXPECT_EQ(t.layout->lines.size(), c.shown_lines);
        EXPECT_EQ(t.layout->truncated, c.cut);
        // Half a unit of slack allows for rounding. Cut or not, the drawn text must stay inside
        // its box.
        EXPECT_LE(t.layout->size().x, t.box.w + 0.5f);
        // The button is removed before the next case adds its own.
        b->queue_free();
        app.frame();
    }
}

TEST_F(ControlsTest, AFittingButtonAsksForItsTextAtTheSmallestSize) {
    auto* plain = put<Button>({0, 0, 10, 10}, "Alliance of the north");
    auto* fitting = put<Button>({0, 0, 10, 10}, "Alliance of the north");
    fitting->set_text_fit(20);
    app.frame();
    // A button that may shrink its text asks only for the width of the smallest size. The lower
    // bound makes sure it still asks for room for the text and does not collapse to almost
    // nothing.
    EXPECT_LT(fitting->min_size().x, plain->min_size().x);
    EXPECT_GT(fitting->min_size().x, plain->min_size().x * 0.4f);
}

}  // namespace
}  // namespace tw
