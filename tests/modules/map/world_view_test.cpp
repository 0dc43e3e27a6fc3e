// The world view, its icons and march markers in a headless window on a
// manual clock: the camera's figures, the terrain drawn only when the camera
// moves, icons in their relation colours and shapes, texts that stay
// readable at every zoom, and the march marker's route and turn.

#include "modules/map/world_view.hpp"

#include <gtest/gtest.h>

#include "modules/map/map_icon.hpp"
#include "modules/map/march_sprite.hpp"
#include "platform/app.hpp"
#include "platform/label.hpp"
#include "platform/particles.hpp"
#include "tests/support/headless_app.hpp"
#include "ui/components/world_sprite.hpp"
#include "ui/components/world_text.hpp"
#include "ui/theme/palette.hpp"

namespace tw {
namespace {

namespace pal = palette::map;

class WorldViewTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(test::open_headless_app(app, 540, 960)); }
    void TearDown() override {
        app.root().clear_children();
        Node::apply_tree_changes();
        Loop::get().reset();
    }
    // A view of 1080 x 1600 at offset (0, 0) and the starting zoom.
    WorldView& make_view() {
        view = app.root().add<WorldView>();
        view->set_rect({0, 0, 1080, 1600});
        view->set_viewport_size({1080, 1600});
        return *view;
    }
    static MapEntity entity(const char* kind, int x = 3, int y = 4) {
        MapEntity e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.name = "Thing";
        e.has_name = true;
        return e;
    }
    MapIcon& icon(const MapEntity& e, bool own = false, bool ally = false, bool locked = false) {
        auto* i = app.root().add<MapIcon>();
        i->setup(e, own, ally, locked);
        return *i;
    }

    App app;
    WorldView* view = nullptr;
};

TEST_F(WorldViewTest, CameraFiguresOfTheWorld) {
    WorldView& v = make_view();
    EXPECT_FLOAT_EQ(v.zoom(), 0.7f);
    EXPECT_EQ(v.offset(), (Vec2{0, 0}));
    EXPECT_EQ(v.screen_to_tile({0, 0}), (MapMath::Tile{0, 0}));
    EXPECT_EQ(v.screen_to_tile({1080, 1600}), (MapMath::Tile{13, 20}));
    EXPECT_EQ(v.drawn_tiles(), (MapMath::TileRect{0, 0, 14, 21}));

    v.center_on_tile(25, 25);
    EXPECT_NEAR(v.offset().x, -1459.2f, 1e-2);
    EXPECT_NEAR(v.offset().y, -1199.2f, 1e-2);
    EXPECT_EQ(v.screen_to_tile({540, 800}), (MapMath::Tile{25, 25}));
    // A corner tile cannot be brought to the middle: the pan stops 160 past the edge.
    v.center_on_tile(0, 0);
    EXPECT_EQ(v.offset(), (Vec2{160, 160}));

    // At zoom 0.7 the offset stays within -3000..160 and -2480..160.
    v.pan_by({100000, 100000});
    EXPECT_EQ(v.offset(), (Vec2{160, 160}));
    v.pan_by({-100000, -100000});
    EXPECT_NEAR(v.offset().x, -3000, 1e-2);
    EXPECT_NEAR(v.offset().y, -2480, 1e-2);

    // A point off the world gives its edge tile; a tile's centre comes back to it.
    EXPECT_EQ(v.screen_to_tile({-5000, 99999}), (MapMath::Tile{0, 49}));
    const Vec2 c = v.tile_to_screen(40, 33);
    EXPECT_EQ(v.screen_to_tile(c), (MapMath::Tile{40, 33}));
}

TEST_F(WorldViewTest, ZoomKeepsTheTileUnderTheFocusAndStopsAtItsLimits) {
    WorldView& v = make_view();
    v.center_on_tile(25, 25);
    const Vec2 focus{300, 500};
    const MapMath::Tile under = v.screen_to_tile(focus);
    const Vec2 world_under = v.screen_to_world(focus);
    v.zoom_at(1.5f, focus);
    EXPECT_FLOAT_EQ(v.zoom(), 1.05f);
    EXPECT_EQ(v.screen_to_tile(focus), under);
    EXPECT_NEAR(v.screen_to_world(focus).x, world_under.x, 1e-2);
    EXPECT_NEAR(v.screen_to_world(focus).y, world_under.y, 1e-2);

    for (int i = 0; i < 20; ++i) v.zoom_at(1.5f, focus);
    EXPECT_FLOAT_EQ(v.zoom(), WorldView::MAX_ZOOM);
    // At the limit nothing happens at all, not even to the offset.
    int changes = 0;
    Connection c = v.camera_changed.connect([&] { ++changes; });
    const Vec2 before = v.offset();
    v.zoom_at(1.3f, {10, 10});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(v.offset(), before);
    for (int i = 0; i < 40; ++i) v.zoom_at(0.5f, focus);
    EXPECT_FLOAT_EQ(v.zoom(), WorldView::MIN_ZOOM);
}

TEST_F(WorldViewTest, TerrainIsDrawnOnlyWhenTheCameraOrViewportChanges) {
    WorldView& v = make_view();
    v.center_on_tile(25, 25);
    app.frame(0);
    const int first = v.terrain_draws();
    EXPECT_GE(first, 1);
    for (int i = 0; i < 10; ++i) app.frame(1.0 / 60);
    EXPECT_EQ(v.terrain_draws(), first);
    v.pan_by({30, 0});
    app.frame(1.0 / 60);
    EXPECT_EQ(v.terrain_draws(), first + 1);
    v.zoom_at(1.2f, {540, 800});
    app.frame(1.0 / 60);
    EXPECT_EQ(v.terrain_draws(), first + 2);
    v.set_viewport_size({1080, 1400});
    app.frame(1.0 / 60);
    EXPECT_EQ(v.terrain_draws(), first + 3);
    app.frame(1.0 / 60);
    EXPECT_EQ(v.terrain_draws(), first + 3);

    // Uncached, every frame that is drawn draws it.
    v.set_terrain_cached(false);
    app.frame(1.0 / 60);
    v.queue_redraw();
    app.frame(1.0 / 60);
    EXPECT_EQ(v.terrain_draws(), first + 5);
}

TEST_F(WorldViewTest, IconsOutOfViewAreHidden) {
    WorldView& v = make_view();
    v.center_on_tile(10, 10);
    auto* near = v.icons_layer().add<Node>();
    near->position = {10.5f * WorldView::TILE, 10.5f * WorldView::TILE};
    auto* far = v.icons_layer().add<Node>();
    far->position = {45.5f * WorldView::TILE, 45.5f * WorldView::TILE};
    v.update_culling();
    EXPECT_TRUE(near->visible());
    EXPECT_FALSE(far->visible());
    v.center_on_tile(45, 45);
    EXPECT_FALSE(near->visible());
    EXPECT_TRUE(far->visible());
}

TEST_F(WorldViewTest, IconColoursFollowTheRelation) {
    struct Case {
        const char* kind;
        bool own, ally, bot, power;
        Color colour;
    };
    const Case cases[] = {
        {"city", true, false, false, false, pal::OWN},
        {"city", false, true, true, true, pal::ALLY},  // allied whatever bot says
        {"city", false, false, true, false, pal::BOT},
        {"city", false, false, false, true, pal::BOT},  // power alone makes it purple
        {"city", false, false, false, false, pal::STONE},
        {"", false, false, false, false, pal::STONE},  // no kind: a city
        {"camp", false, false, false, false, pal::ENEMY},
        {"citadel", false, false, false, false, pal::OWN},
    };
    for (const Case& c : cases) {
        MapEntity e = entity(c.kind);
        e.bot = c.bot;
        if (c.power) e.power = 0;
        MapIcon& i = icon(e, c.own, c.ally);
        EXPECT_EQ(i.main_color(), c.colour) << c.kind << " own " << c.own << " ally " << c.ally;
    }
}

TEST_F(WorldViewTest, RelationsDifferInShapeNotOnlyInColour) {
    MapIcon& own = icon(entity("city"), true);
    MapIcon& ally = icon(entity("city"), false, true);
    MapIcon& other = icon(entity("city"));
    // Only the own city changes every frame (its ring); own and allied pennants wave.
    EXPECT_TRUE(own.processing());
    EXPECT_FALSE(ally.processing());
    EXPECT_FALSE(other.processing());
    app.frame(0);
    for (int i = 0; i < 20; ++i) app.frame(1.0 / 60);
    EXPECT_NEAR(own.ring_phase(), 2 * 20 / 60.0, 1e-3);
    EXPECT_LT(own.pennant()->scale.x, 1.f);
    EXPECT_LT(ally.pennant()->scale.x, 1.f);
    EXPECT_FLOAT_EQ(other.pennant()->scale.x, 1.f);

    MapIcon& camp = icon(entity("camp"));
    ASSERT_NE(camp.fire(), nullptr);
    int puffs = 0;
    for (Particles* p : camp.smoke()) {
        EXPECT_TRUE(p->emitting());
        EXPECT_GE(p->scale_min, MapIcon::SMOKE_SCALE_MIN);
        EXPECT_LE(p->scale_max, MapIcon::SMOKE_SCALE_MAX);
        puffs += p->amount;
    }
    EXPECT_EQ(puffs, 10);
    ASSERT_NE(camp.badge_text(), nullptr);
    EXPECT_EQ(camp.badge_text()->text(), "Lv 1");
    for (int i = 0; i < 12; ++i) app.frame(1.0 / 60);
    EXPECT_GT(camp.fire()->scale.x, MapIcon::FIRE_SCALE);
}

TEST_F(WorldViewTest, ALockedCitadelIsGreyedAndPadlocked) {
    MapIcon& open = icon(entity("citadel"));
    EXPECT_EQ(open.find("padlock"), nullptr);
    EXPECT_EQ(open.pennant()->self_modulate, WHITE);
    MapIcon& locked = icon(entity("citadel"), false, false, true);
    EXPECT_NE(locked.find("padlock"), nullptr);
    EXPECT_EQ(locked.pennant()->self_modulate, pal::LOCKED_TINT);
    EXPECT_TRUE(locked.is_locked());
}

TEST_F(WorldViewTest, TextsStayReadableAtEveryZoom) {
    MapIcon& camp = icon(entity("camp"));
    for (float zoom : {WorldView::MIN_ZOOM, WorldView::START_ZOOM, 1.2f, WorldView::MAX_ZOOM}) {
        camp.set_view_zoom(zoom);
        // Size on the screen: the text's own size under the world's and the icon's scale.
        const float shown =
            camp.badge_text()->screen_size() * camp.badge_text()->scale.x * camp.scale.x * zoom;
        EXPECT_GE(shown + 1e-3f, palette::MIN_TEXT_SIZE) << zoom;
        EXPECT_GE(camp.badge_text()->screen_size(), MapIcon::BADGE_SIZE * zoom - 0.5f);
    }
    // Names crowd one another when zoomed far out: the card gives them then.
    camp.set_view_zoom(WorldView::MIN_ZOOM);
    EXPECT_FALSE(camp.name_text()->visible());
    camp.set_view_zoom(WorldView::START_ZOOM);
    EXPECT_TRUE(camp.name_text()->visible());
    // Icons keep a size that can be told apart on the smallest map.
    camp.set_view_zoom(WorldView::MIN_ZOOM);
    EXPECT_NEAR(camp.scale.x * WorldView::MIN_ZOOM, MapIcon::SMALLEST_SHOWN_ZOOM, 1e-4);
}

TEST_F(WorldViewTest, MarchMarkerRouteAndTurn) {
    auto* m = app.root().add<MarchSprite>();
    m->setup({0, 0}, {100, 0}, pal::MARCH_BANNER);
    m->update_march({50, 0}, "0:10", false);
    EXPECT_EQ(m->position, (Vec2{50, 0}));
    EXPECT_EQ(m->label_text(), "0:10");
    EXPECT_EQ(m->dash_count(), 5u);  // dashes at 0, 22, 44, 66, 88
    EXPECT_FALSE(m->figure(0).flip_h);
    EXPECT_EQ(m->figure_tint(), pal::MARCH_BANNER);

    m->update_march({60, 0}, "0:20", true);
    EXPECT_TRUE(m->returning());
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(m->figure(i).flip_h);

    // The figures bob: y = (i mod 2) * -6 + 2 sin(phase + i).
    app.frame(0);
    for (int i = 0; i < 30; ++i) app.frame(1.0 / 60);
    EXPECT_NEAR(m->bob_phase(), 8 * 30 / 60.0, 1e-3);
    EXPECT_NEAR(m->figure(1).position.y, -6 + 2 * std::sin(m->bob_phase() + 1), 1e-3);

    // A route shorter than one world unit has no dashes.
    auto* home = app.root().add<MarchSprite>();
    home->setup({5, 5}, {5.5f, 5}, pal::MARCH_BANNER);
    EXPECT_EQ(home->dash_count(), 0u);
}

}  // namespace
}  // namespace tw
