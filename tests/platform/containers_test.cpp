// Containers: how rows, columns, margins, panels, centring and grids place
// their children, their minimum sizes, expand and fill flags, separation and
// alignment, and wrapping text growing taller when given less width.
#include <gtest/gtest.h>

#include "platform/app.hpp"
#include "platform/controls.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

// Checks the containers' layout arithmetic by building small trees of blocks with known minimum
// sizes and comparing the exact rectangles they end up with. Tests make their containers as local
// variables outside the app's own tree, so no frame lays them out: `place` or `layout_now` has to
// run after a change before rectangles are read, while `min_size` is asked directly. The fixture
// opens a headless app before each test and resets the shared loop after it.
class ContainersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 1080, 1920));
    }
    void TearDown() override { Loop::get().reset(); }

    // The parent owns the new child; the returned pointer is only borrowed and is valid as long as
    // the container lives.
    static Control* block(Control* parent, Vec2 min) {
        auto* c = parent->add<Control>();
        c->custom_min_size = min;
        return c;
    }
    // Giving the size and laying out go together here, so a test can read final rectangles on the
    // next line and place the same container again at another size.
    template <class C>
    static void place(C& c, Vec2 size) {
        c.set_size(size);
        c.layout_now();
    }
    App app;
};

TEST_F(ContainersTest, ColumnStacksChildrenWithSeparation) {
    VBox box(10);
    Control* a = block(&box, {100, 50});
    Control* b = block(&box, {200, 100});
    // The width is that of the widest child, the height is 50 + 10 + 100 = 160.
    EXPECT_EQ(box.min_size(), (Vec2{200, 160}));
    place(box, {300, 400});
    // Across the column a child fills the full 300, but along it nothing expands, so heights stay
    // at their minimum and the rest of the 400 stays empty.
    EXPECT_EQ(a->rect(), (Rect{0, 0, 300, 50}));
    EXPECT_EQ(b->rect(), (Rect{0, 60, 300, 100}));
    // Hidden children take no room.
    a->hide();
    // The separation goes with the hidden child: 100, not 110.
    EXPECT_EQ(box.min_size(), (Vec2{200, 100}));
    box.layout_now();
    EXPECT_EQ(b->rect().y, 0.f);
}

TEST_F(ContainersTest, RowExpandSharesTheRestByStretchRatio) {
    HBox row(10);
    Control* fixed = block(&row, {100, 40});
    Control* one = block(&row, {0, 40});
    Control* three = block(&row, {0, 40});
    one->h_expand = three->h_expand = true;
    three->stretch_ratio = 3;
    place(row, {520, 60});
    // 520 - 2 * 10 - 100 = 400 shared 1 : 3.
    EXPECT_EQ(fixed->rect(), (Rect{0, 0, 100, 60}));
    // `one` starts after the fixed block and a gap, 100 + 10 = 110; `three` starts at 110 + 100 +
    // 10 = 220 and gets 400 * 3 / 4 = 300.
    EXPECT_EQ(one->rect(), (Rect{110, 0, 100, 60}));
    EXPECT_EQ(three->rect(), (Rect{220, 0, 300, 60}));
}

TEST_F(ContainersTest, AnExpanderKeepsItsMinimumAndTheOthersShareTheRest) {
    HBox row(0);
    Control* big = block(&row, {300, 10});
    Control* small = block(&row, {0, 10});
    big->h_expand = small->h_expand = true;
    place(row, {400, 10});
    // Equal shares would be 200 each, below the 300 that `big` needs. It therefore keeps 300 and
    // leaves 400 - 300 = 100 for `small`, so the row is not overrun.
    EXPECT_EQ(big->size().x, 300.f);
    EXPECT_EQ(small->size().x, 100.f);
    EXPECT_EQ(small->position.x, 300.f);
}

TEST_F(ContainersTest, AlignmentPlacesTheGroupWhenNothingExpands) {
    struct Case {
        BoxAlign align;
        float first_y;
    };
    // The group is 50 + 10 + 50 = 110 tall in a box of 400, which leaves 290 free: none of it goes
    // before the group for Begin, half (145) for Center and all of it for End.
    for (Case c : {Case{BoxAlign::Begin, 0}, Case{BoxAlign::Center, 145}, Case{BoxAlign::End, 290}}) {
        VBox box(10);
        box.set_alignment(c.align);
        Control* a = block(&box, {10, 50});
        Control* b = block(&box, {10, 50});
        place(box, {100, 400});
        EXPECT_EQ(a->position.y, c.first_y);
        EXPECT_EQ(b->position.y, c.first_y + 60);
    }
}

TEST_F(ContainersTest, SizeFlagsPlaceAChildInItsCell) {
    struct Case {
        SizeFlag flag;
        Rect expect;
    };
    // The cell is 300 wide and the child needs 100. Only Fill stretches it; the others keep 100
    // and start at 0, (300 - 100) / 2 = 100 or 300 - 100 = 200.
    for (Case c : {Case{SizeFlag::Fill, {0, 0, 300, 20}}, Case{SizeFlag::Begin, {0, 0, 100, 20}},
                   Case{SizeFlag::Center, {100, 0, 100, 20}}, Case{SizeFlag::End, {200, 0, 100, 20}}}) {
        VBox box(0);
        Control* a = block(&box, {100, 20});
        a->h_flag = c.flag;
        place(box, {300, 100});
        EXPECT_EQ(a->rect(), c.expect);
    }
    // On the main axis the flag matters inside the room an expander gets.
    VBox box(0);
    Control* a = block(&box, {50, 20});
    a->v_expand = true;
    a->v_flag = SizeFlag::Center;
    place(box, {50, 100});
    // The expander's room is the whole 100, but a centred child keeps its height of 20 and starts
    // at (100 - 20) / 2 = 40.
    EXPECT_EQ(a->rect(), (Rect{0, 40, 50, 20}));
}

TEST_F(ContainersTest, ARowTooNarrowKeepsEveryMinimum) {
    HBox row(10);
    Control* a = block(&row, {100, 10});
    Control* b = block(&row, {100, 10});
    EXPECT_EQ(row.min_size(), (Vec2{210, 10}));
    place(row, {50, 10});
    // The row is given 50 although it needs 210. Children run over its edge rather than shrink, so
    // `b` still starts at 100 + 10.
    EXPECT_EQ(a->size().x, 100.f);
    EXPECT_EQ(b->position.x, 110.f);
}

TEST_F(ContainersTest, MarginsPanelsAndCentring) {
    MarginContainer m(10, 20, 30, 40);
    Control* inner = block(&m, {100, 50});
    // The margins are in the order left, top, right, bottom: 10 + 100 + 30 = 140 wide and 20 + 50
    // + 40 = 110 high.
    EXPECT_EQ(m.min_size(), (Vec2{140, 110}));
    place(m, {300, 300});
    EXPECT_EQ(inner->rect(), (Rect{10, 20, 260, 240}));

    PanelContainer p;
    p.set_style(StyleBox::flat(BLACK, 8).margins(16, 14, 16, 14));
    Control* pc = block(&p, {100, 50});
    // The panel's minimum adds the style's margins to its child: 100 + 2 * 16 and 50 + 2 * 14.
    EXPECT_EQ(p.min_size(), (Vec2{132, 78}));
    place(p, {200, 100});
    EXPECT_EQ(pc->rect(), (Rect{16, 14, 168, 72}));

    CenterContainer c;
    Control* cc = block(&c, {100, 50});
    EXPECT_EQ(c.min_size(), (Vec2{100, 50}));
    place(c, {300, 151});
    // The spare height is 101, and half of it is 50.5; the child lands on the whole unit 50.
    EXPECT_EQ(cc->rect(), (Rect{100, 50, 100, 50}));
}

TEST_F(ContainersTest, GridColumnsTakeTheirWidestChild) {
    GridContainer g(2, 10, 5);
    Control* a = block(&g, {100, 20});
    Control* b = block(&g, {50, 30});
    Control* c = block(&g, {80, 40});
    // Columns are 100 and 50 wide with a gap of 10, rows 30 and 40 high with a gap of 5. The third
    // child wraps to the second row.
    EXPECT_EQ(g.min_size(), (Vec2{160, 75}));
    place(g, {160, 75});
    EXPECT_EQ(a->rect(), (Rect{0, 0, 100, 30}));
    EXPECT_EQ(b->rect(), (Rect{110, 0, 50, 30}));
    EXPECT_EQ(c->rect(), (Rect{0, 35, 100, 40}));
    // An expanding child widens its column to share the free width.
    b->h_expand = true;
    place(g, {400, 75});
    // One expanding child is enough to make its column take the free width: 400 - 100 - 10 = 290,
    // while the first column keeps 100.
    EXPECT_EQ(b->rect(), (Rect{110, 0, 290, 30}));
}

TEST_F(ContainersTest, WrappingLabelGrowsTallerWhenNarrower) {
    VBox box(0);
    auto* l = box.add<Label>("one two three four five six seven eight nine ten eleven twelve thirteen");
    l->set_wrap(true);
    Control* below = block(&box, {10, 10});
    place(box, {1000, 2000});
    const float wide = l->size().y;
    place(box, {250, 2000});
    const float narrow = l->size().y;
    EXPECT_GT(narrow, wide * 2.5f);
    // The label's lines fit exactly the height it got, in one pass.
    EXPECT_FLOAT_EQ(narrow, static_cast<float>(l->line_count()) * l->current_layout().line_height_units());
    EXPECT_FLOAT_EQ(below->position.y, narrow);
    // Asking for the height at a given width must agree with what the layout did: the wrapped
    // label plus the block of 10, with no separation.
    EXPECT_FLOAT_EQ(box.min_size_for_width(250).y, narrow + 10);
}

TEST_F(ContainersTest, LabelMinimumSizesByOverflow) {
    Label shown("A fairly long label text");
    Label cut("A fairly long label text");
    cut.set_overflow(Overflow::Ellipsis);
    EXPECT_GT(shown.min_size().x, 200.f);
    EXPECT_EQ(cut.min_size().x, 0.f) << "an ellipsis label gives up its width";
    EXPECT_EQ(cut.min_size().y, shown.min_size().y);
    EXPECT_EQ(shown.mouse_filter, MouseFilter::Ignore);
}

TEST_F(ContainersTest, VerticalScrollViewStretchesItsContentToItsWidth) {
    ScrollView view(false, true);
    auto* col = view.set_content(std::make_unique<VBox>(0));
    block(col, {100, 600});
    block(col, {100, 600});
    EXPECT_EQ(view.min_size(), (Vec2{100, 0})) << "a vertical view needs its content's width only";
    place(view, {500, 800});
    EXPECT_EQ(col->size(), (Vec2{500, 1200}));
    // The content is 1200 high in a view of 800, so it can scroll by 400.
    EXPECT_EQ(view.max_scroll(), (Vec2{0, 400}));
    view.set_scroll({50, 1000});
    EXPECT_EQ(view.scroll(), (Vec2{0, 400})) << "clamped, and never sideways";
    EXPECT_EQ(col->position, (Vec2{0, -400}));
    // Content shorter than the view fills it.
    place(view, {500, 1500});
    // The view is now taller than the 1200 its content needs, so the range shrinks to nothing and
    // the earlier scroll of 400 falls back to 0.
    EXPECT_EQ(col->size().y, 1500.f);
    EXPECT_EQ(view.scroll().y, 0.f);
}

TEST_F(ContainersTest, ScrollToBottomFollowsNewContent) {
    ScrollView view(false, true);
    auto* col = view.set_content(std::make_unique<VBox>(0));
    block(col, {10, 500});
    place(view, {100, 300});
    // At this moment the end is only 500 - 300 = 200. The request has to outlast the call, because
    // the block added next moves the end to 1000 - 300 = 700 at the following layout.
    view.scroll_to_bottom();
    block(col, {10, 500});
    view.layout_now();
    EXPECT_EQ(view.scroll().y, 700.f);
}

}  // namespace
}  // namespace tw
