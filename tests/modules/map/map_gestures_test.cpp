// The map's gestures as a player makes them: taps against drags and the
// 16-pixel release, pinches about their midpoint, the wheel about the
// pointer, and the mouse as a source of its own.

#include "modules/map/map_gestures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tw {
namespace {

class MapGesturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g.on_pan = [this](Vec2 m) { pans.push_back(m); };
        g.on_zoom = [this](float f, Vec2 c) { zooms.push_back({f, c}); };
        g.on_tap = [this](Vec2 p) { taps.push_back(p); };
    }
    void send(InputType t, Vec2 p, int index = 0, float wheel = 0, int button = 1) {
        InputEvent e;
        e.type = t;
        e.local = e.pos = p;
        e.index = index;
        e.wheel = wheel;
        e.button = button;
        g.handle(e);
    }
    // One finger down at `from`, moved through `steps`, lifted at the last point.
    void stroke(Vec2 from, std::vector<Vec2> steps) {
        send(InputType::TouchDown, from);
        Vec2 at = from;
        for (Vec2 s : steps) {
            at = at + s;
            send(InputType::TouchMove, at);
        }
        send(InputType::TouchUp, at);
    }

    MapGestures g;
    std::vector<Vec2> pans;
    struct Zoom {
        float factor;
        Vec2 focus;
    };
    std::vector<Zoom> zooms;
    std::vector<Vec2> taps;
};

TEST_F(MapGesturesTest, TapsDragsAndTheReleaseThreshold) {
    struct Case {
        const char* what;
        std::vector<Vec2> steps;
        bool tap;
    };
    const Case cases[] = {
        {"still", {}, true},
        {"small steps back within 16", {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}, true},
        {"one step over 2 pixels", {{3, 0}, {-3, 0}}, false},
        {"small steps ending 18 away",
         {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}},
         false},
        {"a long drag", {{40, 10}, {40, 10}}, false},
    };
    for (const Case& c : cases) {
        taps.clear();
        stroke({500, 700}, c.steps);
        EXPECT_EQ(taps.size(), c.tap ? 1u : 0u) << c.what;
    }
    // Every motion pans, small or not.
    pans.clear();
    stroke({100, 100}, {{1, 1}, {30, 0}});
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_EQ(pans[1], (Vec2{30, 0}));
    // A tap lands where the finger was lifted.
    taps.clear();
    stroke({300, 300}, {{1, 1}, {1, 1}});
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (Vec2{302, 302}));
}

TEST_F(MapGesturesTest, APinchZoomsAboutTheMidpointAndIsNeverATap) {
    send(InputType::TouchDown, {400, 800}, 0);
    send(InputType::TouchDown, {600, 800}, 1);
    EXPECT_FLOAT_EQ(g.pinch_distance(), 200);
    send(InputType::TouchMove, {300, 800}, 0);  // 300 apart: x1.5 about (450, 800)
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_FLOAT_EQ(zooms[0].factor, 1.5f);
    EXPECT_EQ(zooms[0].focus, (Vec2{450, 800}));
    send(InputType::TouchMove, {750, 800}, 1);  // 450 apart: x1.5 again, about (525, 800)
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_FLOAT_EQ(zooms[1].factor, 1.5f);
    EXPECT_EQ(zooms[1].focus, (Vec2{525, 800}));
    EXPECT_TRUE(pans.empty());
    // Lifting the moved finger and then the still one near its start is no tap.
    send(InputType::TouchUp, {750, 800}, 1);
    send(InputType::TouchUp, {300, 800}, 0);
    EXPECT_TRUE(taps.empty());
    // The next one-finger press taps again.
    stroke({10, 10}, {});
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(MapGesturesTest, TheFingerLeftAfterAPinchPansWithoutAJump) {
    send(InputType::TouchDown, {400, 800}, 0);
    send(InputType::TouchDown, {600, 800}, 1);
    send(InputType::TouchUp, {600, 800}, 1);
    send(InputType::TouchMove, {410, 800}, 0);
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(pans[0], (Vec2{10, 0}));
    EXPECT_TRUE(zooms.empty());
}

TEST_F(MapGesturesTest, WheelAndMouse) {
    send(InputType::Wheel, {200, 300}, 0, 1);
    send(InputType::Wheel, {200, 300}, 0, -1);
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_FLOAT_EQ(zooms[0].factor, 1.12f);
    EXPECT_NEAR(zooms[1].factor, 1 / 1.12f, 1e-6);
    EXPECT_EQ(zooms[0].focus, (Vec2{200, 300}));

    // The left button presses, drags and taps like a finger.
    send(InputType::MouseDown, {100, 100});
    send(InputType::MouseMove, {150, 100});
    send(InputType::MouseUp, {150, 100});
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(pans[0], (Vec2{50, 0}));
    EXPECT_TRUE(taps.empty());
    send(InputType::MouseDown, {100, 100});
    send(InputType::MouseUp, {104, 100});
    EXPECT_EQ(taps.size(), 1u);
    // Motion without the button held, and other buttons, do nothing.
    send(InputType::MouseMove, {300, 300}, 0, 0, 0);
    send(InputType::MouseDown, {100, 100}, 0, 0, 3);
    send(InputType::MouseUp, {100, 100}, 0, 0, 3);
    EXPECT_EQ(pans.size(), 1u);
    EXPECT_EQ(taps.size(), 1u);
}

}  // namespace
}  // namespace tw
