// The social kit headless on a manual clock: the button's looks and press
// motion, the pulsing placeholders, the empty state, and the toast's layer,
// slide and end.

#include "modules/alliance/social_ui.hpp"

#include <gtest/gtest.h>

#include "modules/alliance/emblem_rect.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/driver.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

namespace S = SocialUI;

// Builds SocialUI widgets in a headless application and checks their styles, sizes and motion.
// SetUp opens the application and gives it a full-size column that serves as parent for the
// widgets and as host for the toasts. Tests then step time through the driver and sample the
// tweens at chosen moments. TearDown empties every layer before it resets the loop, which is
// reached through a static accessor and so is not tied to one fixture.
class SocialUITest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app));
        col = app.root().add<VBox>();
        col->set_full_rect();
    }
    void TearDown() override {
        for (Layer* l : app.layers()) l->clear_children();
        Loop::get().reset();
    }
    // Toasts sit on a layer of their own, not in the column. Those already queued for removal are
    // left out, so the result holds just the live ones.
    std::vector<Control*> toasts() {
        std::vector<Control*> out;
        for (auto& n : app.layer(S::TOAST_LAYER).children())
            if (!n->is_queued_for_free()) out.push_back(static_cast<Control*>(n.get()));
        return out;
    }

    App app;
    Driver driver{app};
    VBox* col = nullptr;
};

TEST_F(SocialUITest, ButtonsWearThePrimaryOrSecondaryLookInEveryState) {
    Button* primary = S::button(*col, "Join");
    Button* secondary = S::button(*col, "Members", false);
    // Lets the layout run once, so that the size checked below is real.
    driver.frame();
    EXPECT_EQ(primary->get_box("normal").bg, S::GOLD);
    EXPECT_EQ(primary->get_box("hover").bg, S::lighten(S::GOLD, 0.06f));
    EXPECT_EQ(primary->get_box("pressed").bg, S::darken(S::GOLD, 0.12f));
    EXPECT_EQ(primary->get_box("normal").radius, 12);
    EXPECT_EQ(primary->get_box("normal").margin_left, 16);
    EXPECT_EQ(secondary->get_box("normal").bg, S::PANEL_2);
    for (const char* c : {"text", "text_hover", "text_pressed", "text_focus"}) {
        EXPECT_EQ(primary->get_color(c), S::BG) << c;
        EXPECT_EQ(secondary->get_color(c), S::TEXT) << c;
    }
    EXPECT_EQ(primary->focus_mode, FocusMode::None);
    EXPECT_GE(primary->size().y, 64);
    primary->set_disabled(true);
    EXPECT_EQ(primary->current_box().bg, S::darken(S::PANEL_2, 0.1f));
    EXPECT_EQ(primary->current_text_color(), S::TEXT_MUTE);
    // Lighten moves each channel towards 1 by the given share: 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75
    // and 0 becomes 0.5. Alpha stays as it was.
    EXPECT_EQ(S::lighten(Color{0.5f, 0, 1, 0.3f}, 0.5f), (Color{0.75f, 0.5f, 1, 0.3f}));
    // Darken scales each channel by one minus the share: 0.5 becomes 0.25, 1 becomes 0.5, and
    // alpha is again untouched.
    EXPECT_EQ(S::darken(Color{0.5f, 1, 0, 0.3f}, 0.5f), (Color{0.25f, 0.5f, 0, 0.3f}));
}

TEST_F(SocialUITest, APressShrinksTheButtonAboutItsCentreAndTheReleaseBringsItBack) {
    Button* b = S::button(*col, "Send");
    int presses = 0;
    b->pressed.connect(b->lifetime(), [&] { ++presses; });
    // The button has to be laid out before its rectangle can give the point to press.
    driver.frame();
    const Rect r = b->global_rect();
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    InputEvent down;
    down.type = InputType::MouseDown;
    down.pos = c;
    app.inject(down);
    driver.advance(0.1);
    EXPECT_NEAR(b->scale.x, S::PRESS_SCALE, 1e-4f);
    // With the pivot at half the size, scaling leaves the centre in place.
    EXPECT_EQ(b->pivot, b->size() * 0.5f);
    InputEvent up = down;
    up.type = InputType::MouseUp;
    app.inject(up);
    // Samples the release on its way: the scale has left the pressed value, and 0.2 seconds after
    // the release it is back at 1.
    driver.advance(0.05);
    EXPECT_GT(b->scale.x, S::PRESS_SCALE);
    driver.advance(0.15);
    EXPECT_FLOAT_EQ(b->scale.x, 1.0f);
    EXPECT_EQ(presses, 1);
}

TEST_F(SocialUITest, PlaceholdersPulseAndAnEmptyStateHasOnlyWhatItShows) {
    S::skeleton_list(*col, 0);
    EXPECT_TRUE(col->children().empty());
    S::skeleton_list(*col, 3);
    ASSERT_EQ(col->children().size(), 3u);
    auto* first = static_cast<Control*>(col->children()[0].get());
    EXPECT_FLOAT_EQ(first->opacity, S::SKELETON_OPACITY);
    EXPECT_GE(first->min_size().y, S::SKELETON_HEIGHT);
    // Half a pulse takes about 0.6 seconds, so the samples at 0.6, 1.2 and 1.8 find it low, high
    // and low again; the third shows that it repeats.
    driver.advance(0.6);
    EXPECT_NEAR(first->opacity, S::SKELETON_LOW, 0.02f);
    driver.advance(0.6);
    EXPECT_NEAR(first->opacity, S::SKELETON_OPACITY, 0.02f);
    driver.advance(0.6);
    EXPECT_NEAR(first->opacity, S::SKELETON_LOW, 0.02f);  // for as long as it exists

    VBox* bare = S::empty_state(*col, "flag", "No alliances found");
    // The emblem and the text; the button is added only when a caption for it is given, as in the
    // second call below.
    EXPECT_EQ(bare->children().size(), 2u);
    auto* emblem = dynamic_cast<EmblemRect*>(bare->children()[0].get());
    ASSERT_NE(emblem, nullptr);
    EXPECT_EQ(emblem->kind(), "flag");
    EXPECT_EQ(emblem->color(), S::TEXT_MUTE);
    EXPECT_EQ(emblem->custom_min_size, (Vec2{96, 96}));
    VBox* full = S::empty_state(*col, "hammer", "No one needs help", "Later");
    EXPECT_EQ(full->children().size(), 3u);
    EXPECT_TRUE(full->v_expand);
}

TEST_F(SocialUITest, AToastOnAHostOutsideTheWindowDoesNothing) {
    Control loose;
    EXPECT_EQ(S::toast(&loose, "nobody sees this"), nullptr);
    EXPECT_EQ(S::toast(nullptr, "nor this"), nullptr);
    // Having a parent is not enough: this child's topmost ancestor is not in the window either.
    auto owned = std::make_unique<Control>();
    auto* child = owned->add<Control>();
    EXPECT_EQ(S::toast(child, "still outside"), nullptr);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(SocialUITest, AToastSlidesInOverTheScreensHoldsFadesAndTakesItsLayerAway) {
    PanelContainer* t = S::toast(col, "Welcome to the alliance!");
    ASSERT_NE(t, nullptr);
    PanelContainer* e = S::toast(col, "Could not join", true);
    ASSERT_EQ(toasts().size(), 2u);
    EXPECT_EQ(t->style().bg, S::PANEL_2);
    EXPECT_EQ(t->style().border, S::GOLD);
    EXPECT_EQ(t->style().border_width, 2);
    EXPECT_EQ(e->style().bg, S::BAD);
    EXPECT_EQ(e->style().border, S::BAD);
    // Read before any time has passed, so this is where the slide begins.
    EXPECT_FLOAT_EQ(t->position.y, S::TOAST_START_Y);
    // Above the screens, below the application's overlay.
    EXPECT_GT(S::TOAST_LAYER, app.root().order());
    EXPECT_LT(S::TOAST_LAYER, 128);

    driver.advance(0.4);
    EXPECT_FLOAT_EQ(t->position.y, S::TOAST_Y);
    EXPECT_NEAR(t->global_rect().x, (1080 - 600) / 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(t->size().x, 600);
    EXPECT_FLOAT_EQ(t->opacity, 1);
    // Both at the same place: toasts never queue.
    EXPECT_FLOAT_EQ(e->position.y, t->position.y);
    // At 2.9 seconds the fade has begun but both toasts still exist.
    driver.advance(2.5);
    EXPECT_LT(t->opacity, 1);
    EXPECT_EQ(toasts().size(), 2u);
    // At 3.1 seconds both have ended, so t and e must not be read from here on.
    driver.advance(0.2);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(SocialUITest, AScrollHoldsItsChildAtItsWidthAndScrollsOnlyDown) {
    auto list = std::make_unique<VBox>();
    for (int i = 0; i < 30; ++i) S::label(*list, "Row " + std::to_string(i));
    // The list is moved into the view, so afterwards it is reached through content().
    ScrollView* view = S::scroll(*col, std::move(list));
    S::hsep(*col, 20);
    driver.frame();
    EXPECT_FALSE(view->horizontal);
    EXPECT_TRUE(view->vertical);
    EXPECT_TRUE(view->h_expand && view->v_expand);
    EXPECT_FLOAT_EQ(view->content()->size().x, view->size().x);
    // The separator was added after the scroll, which makes it the column's last child; it keeps
    // its height although the scroll above expands.
    EXPECT_GE(static_cast<Control*>(col->children().back().get())->size().y, 20);
}

}  // namespace
}  // namespace tw
