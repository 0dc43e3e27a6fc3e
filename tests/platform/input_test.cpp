// SDL events turned into input events: logical coordinates, finger indices,
// and the rule that one physical drag is never delivered twice (mouse events
// SDL makes up from touches, and touches made up from the mouse, are dropped).
#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/app.hpp"
#include "platform/loop.hpp"

namespace tw {
namespace {

struct Sink : Control {
    std::vector<InputEvent> events;
    bool gui_input(const InputEvent& e) override {
        events.push_back(e);
        return true;
    }
};

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Loop::get().reset();
        AppOptions o;
        o.headless = true;
        o.width = 540;  // two logical units per pixel
        o.height = 960;
        o.manual_clock = true;
        o.audio = false;
        ASSERT_TRUE(app.init(o));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        sink = app.root().add<Sink>();
        sink->set_full_rect();
        sink->focus_mode = FocusMode::Click;
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Loop::get().reset();
    }

    static void push_finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void push_mouse_button(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void push_motion(Uint32 which, int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        e.motion.state = SDL_BUTTON_LMASK;
        SDL_PushEvent(&e);
    }

    App app;
    Sink* sink = nullptr;
};

TEST_F(InputTest, SynthesisedMouseAndTouchEventsAreDropped) {
    // One physical finger drag, with the mouse events SDL makes up from it.
    push_finger(SDL_FINGERDOWN, 1, 7, 0.25f, 0.5f);
    push_mouse_button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 135, 480);
    push_finger(SDL_FINGERMOTION, 1, 7, 0.5f, 0.5f);
    push_motion(SDL_TOUCH_MOUSEID, 270, 480, 135, 0);
    push_finger(SDL_FINGERUP, 1, 7, 0.5f, 0.5f);
    push_mouse_button(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 270, 480);
    // And a mouse click with the touch events SDL makes up from it.
    push_mouse_button(SDL_MOUSEBUTTONDOWN, 0, 100, 100);
    push_finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 100 / 540.f, 100 / 960.f);
    push_mouse_button(SDL_MOUSEBUTTONUP, 0, 100, 100);
    push_finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 100 / 540.f, 100 / 960.f);
    app.frame(0.016);

    std::vector<InputType> types;
    for (auto& e : sink->events) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<InputType>{InputType::TouchDown, InputType::TouchMove,
                                             InputType::TouchUp, InputType::MouseDown,
                                             InputType::MouseUp}));
    // Positions in logical units: the canvas is 1080 x 1920 here.
    EXPECT_EQ(sink->events[0].pos, Vec2(270, 960));
    EXPECT_EQ(sink->events[1].pos, Vec2(540, 960));
    EXPECT_EQ(sink->events[3].pos, Vec2(200, 200));
}

TEST_F(InputTest, FingersGetTheLowestFreeIndexForTheirWholeGesture) {
    push_finger(SDL_FINGERDOWN, 1, 100, 0.1f, 0.1f);    // index 0
    push_finger(SDL_FINGERDOWN, 1, 200, 0.2f, 0.2f);    // index 1
    push_finger(SDL_FINGERUP, 1, 100, 0.1f, 0.1f);      // index 0 is free again
    push_finger(SDL_FINGERMOTION, 1, 200, 0.3f, 0.3f);  // still index 1
    push_finger(SDL_FINGERDOWN, 1, 300, 0.4f, 0.4f);    // takes index 0
    push_finger(SDL_FINGERMOTION, 1, 999, 0.4f, 0.4f);  // never went down: ignored
    app.frame(0.016);
    std::vector<int> idx;
    for (auto& e : sink->events) idx.push_back(e.index);
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(InputTest, WheelKeysTextAndBack) {
    int backs = 0;
    auto c = app.back_requested.connect([&] { ++backs; });
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.which = 0;
    w.wheel.y = 1;
    w.wheel.preciseY = 1;
    w.wheel.mouseX = 50;
    w.wheel.mouseY = 60;
    SDL_PushEvent(&w);
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling reports the other sign
    SDL_PushEvent(&w);
    app.frame(0.016);
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[0].wheel, 1);
    EXPECT_EQ(sink->events[0].pos, Vec2(100, 120));
    EXPECT_EQ(sink->events[1].wheel, -1);

    sink->grab_focus();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&k);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, "ș", sizeof(t.text.text));
    SDL_PushEvent(&t);
    app.frame(0.016);
    ASSERT_EQ(sink->events.size(), 4u);
    EXPECT_EQ(sink->events[2].key, "Backspace");
    EXPECT_EQ(sink->events[3].text, "ș");

    // Escape and AC Back reach the back request when the focused control leaves them.
    sink->release_focus();
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    k.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&k);
    app.frame(0.016);
    EXPECT_EQ(backs, 2);
}

TEST_F(InputTest, QuitEventEndsTheAppOrAsksFirst) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    bool asked = false;
    app.on_close_request = [&] { asked = true; };
    SDL_PushEvent(&q);
    app.frame(0.016);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(app.quitting());
    app.on_close_request = nullptr;
    SDL_PushEvent(&q);
    app.frame(0.016);
    EXPECT_TRUE(app.quitting());
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(InputTest, InjectedEventsWithOddNumbersAreTamed) {
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    InputEvent e;
    e.type = InputType::TouchDown;
    e.pos = {nan, 10};
    app.inject(e);  // nowhere to go
    EXPECT_TRUE(sink->events.empty());
    e.type = InputType::Wheel;
    e.pos = {10, 10};
    e.wheel = inf;
    e.relative = {nan, -inf};
    app.inject(e);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].wheel, 0);
    EXPECT_EQ(sink->events[0].relative, Vec2(0, 0));
}

}  // namespace
}  // namespace tw
