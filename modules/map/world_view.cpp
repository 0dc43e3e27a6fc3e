#include "modules/map/world_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "modules/map/stamp_cache.hpp"
#include "platform/cached_layer.hpp"
#include "platform/canvas.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

// The tiles of the world as the camera shows them: each tile's square in one
// of its kind's two shades, its decoration and a faint outline that shows
// the grid. Drawn only for the tiles in view (and one more on every side).
// Tiles of one look are alike wherever they stand, so each look is painted
// once per zoom and copied onto every tile that has it.
class MapTerrain : public Node {
  public:
    explicit MapTerrain(const WorldView& view) : view_(view) { name = "terrain"; }
    int draws() const { return draws_; }
    void set_stamps(bool on) { stamps_on_ = on; }

    void draw(Canvas& canvas) override {
        ++draws_;
        // Open sea first, under everything: past the world's edge (the pan may
        // show 160 pixels of it) and in any seam between tiles, so that every
        // pixel of the picture is opaque and it can be copied without blending.
        const Vec2 a = view_.screen_to_world({0, 0}),
                   b = view_.screen_to_world(view_.viewport_size());
        canvas.fill_rect({a - Vec2{2, 2}, b - a + Vec2{4, 4}}, pal::OPEN_SEA);
        const MapMath::TileRect r = view_.drawn_tiles();
        const Transform2D base = canvas.transform();
        constexpr float s = WorldView::TILE;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) {
                const Look look = look_of(x, y);
                canvas.set_transform(base * Transform2D::translate({static_cast<float>(x) * s,
                                                                    static_cast<float>(y) * s}));
                if (stamps_on_)
                    stamps_.draw(canvas, look, {0, 0, s, s}, true,
                                 [look](Canvas& c) { paint(c, look); });
                else
                    paint(canvas, look);
            }
        canvas.set_transform(base);
    }

  private:
    // Kind and shade of a tile, and whether a grass tile has its tuft.
    enum Look {
        WATER_A,
        WATER_B,
        FOREST_A,
        FOREST_B,
        HILLS_A,
        HILLS_B,
        GRASS_A,
        GRASS_B,
        GRASS_TUFT_A,
        GRASS_TUFT_B
    };

    static Look look_of(int x, int y) {
        const std::string_view kind = MapMath::terrain_at(x, y);
        const int second = MapMath::hash2(x, y, MapMath::SALT_SHADE) % 2 == 0 ? 0 : 1;
        if (kind == "water") return static_cast<Look>(WATER_A + second);
        if (kind == "forest") return static_cast<Look>(FOREST_A + second);
        if (kind == "hills") return static_cast<Look>(HILLS_A + second);
        // Grass, and any kind the terrain might one day add.
        const bool tuft = MapMath::hash2(x, y, MapMath::SALT_TUFT) % 5 == 0;
        return static_cast<Look>((tuft ? GRASS_TUFT_A : GRASS_A) + second);
    }

    // One tile with its corner at the origin.
    static void paint(Canvas& canvas, Look look) {
        constexpr float s = WorldView::TILE;
        static constexpr Color SHADES[] = {pal::WATER_1, pal::WATER_2, pal::FOREST_1, pal::FOREST_2,
                                           pal::HILLS_1, pal::HILLS_2, pal::GRASS_1,  pal::GRASS_2,
                                           pal::GRASS_1, pal::GRASS_2};
        // A little past the square, so that no pixel at its edge is left half covered.
        canvas.fill_rect({-1, -1, s + 2, s + 2}, SHADES[look]);
        switch (look) {
            case WATER_A:
            case WATER_B:
                ripple(canvas, {s / 2, s / 2});
                break;
            case FOREST_A:
            case FOREST_B:
                tree(canvas, {0.5f * s, 0.56f * s});
                break;
            case HILLS_A:
            case HILLS_B:
                mound(canvas, {s / 2, s / 2});
                break;
            case GRASS_TUFT_A:
            case GRASS_TUFT_B:
                tuft(canvas, {0.5f * s, 0.6f * s});
                break;
            default:
                break;
        }
        canvas.stroke_rect({0, 0, s, s}, pal::GRID, 1);
    }

    static void tree(Canvas& canvas, Vec2 c) {
        constexpr float s = WorldView::TILE;
        canvas.fill_rect({c + Vec2{-3, 4}, {6, 14}}, pal::TRUNK);
        canvas.disc(c + Vec2{0, -6}, 0.22f * s, pal::CROWN);
        canvas.disc(c + Vec2{-10, 2}, 0.16f * s, pal::CROWN_SIDE);
        canvas.disc(c + Vec2{10, 2}, 0.16f * s, pal::CROWN_SIDE);
    }

    static void mound(Canvas& canvas, Vec2 c) {
        constexpr float s = WorldView::TILE;
        const std::array<Vec2, 3> pts{c + Vec2{-0.3f * s, 0.22f * s}, c + Vec2{0, -0.24f * s},
                                      c + Vec2{0.3f * s, 0.22f * s}};
        canvas.polygon(pts, pal::MOUND);
    }

    static void ripple(Canvas& canvas, Vec2 c) {
        constexpr float s = WorldView::TILE;
        constexpr float pi = std::numbers::pi_v<float>;
        canvas.arc(c, 0.22f * s, 0, pi, pal::RIPPLE, 2);
        canvas.arc(c + Vec2{0, 10}, 0.14f * s, 0, pi, pal::RIPPLE_SMALL, 2);
    }

    static void tuft(Canvas& canvas, Vec2 c) {
        for (Vec2 tip : {Vec2{-5, -10}, Vec2{0, -13}, Vec2{5, -10}})
            canvas.line(c, c + tip, pal::TUFT, 2);
    }

    const WorldView& view_;
    StampCache stamps_;
    bool stamps_on_ = true;
    int draws_ = 0;
};

WorldView::WorldView() {
    name = "world_view";
    // Gestures are the map screen's; nothing on the world takes a touch.
    mouse_filter = MouseFilter::Ignore;
    clip_contents = true;

    world_ = add<Node>();
    world_->name = "world";
    cache_ = world_->add<CachedLayer>();
    cache_->name = "terrain_cache";
    cache_->opaque = true;
    terrain_ = cache_->add<MapTerrain>(*this);
    icons_ = world_->add<Node>();
    icons_->name = "Icons";
    marches_ = world_->add<Node>();
    marches_->name = "Marches";
    // Waving pennants, fire, smoke, the own city's ring, bobbing figures:
    // slow motion, stepped at the ambient rate.
    icons_->set_ambient(true);
    marches_->set_ambient(true);
    clamp();
    changed();
}

WorldView::~WorldView() = default;

void WorldView::set_viewport_size(Vec2 size) {
    if (!(size.x > 0) || !(size.y > 0)) return;
    viewport_ = size;
    clamp();
    cache_->invalidate();
    changed();
}

void WorldView::center_on_tile(int tx, int ty) {
    const MapMath::WorldPoint w = MapMath::tile_to_world(tx, ty, TILE);
    offset_ = viewport_ / 2 - Vec2{static_cast<float>(w.x), static_cast<float>(w.y)} * zoom_;
    clamp();
    changed();
}

void WorldView::pan_by(Vec2 delta) {
    offset_ += delta;
    clamp();
    changed();
}

void WorldView::zoom_at(float factor, Vec2 focus) {
    if (!(factor > 0)) return;
    const float z = std::clamp(zoom_ * factor, MIN_ZOOM, MAX_ZOOM);
    if (std::abs(z - zoom_) <= 1e-6f * std::max(1.f, zoom_)) return;
    const Vec2 w = (focus - offset_) / zoom_;
    zoom_ = z;
    offset_ = focus - w * z;
    clamp();
    changed();
}

MapMath::Tile WorldView::screen_to_tile(Vec2 p) const {
    const Vec2 w = screen_to_world(p);
    return MapMath::world_to_tile({w.x, w.y}, TILE);
}

Vec2 WorldView::tile_to_screen(int tx, int ty) const {
    const MapMath::WorldPoint w = MapMath::tile_to_world(tx, ty, TILE);
    return Vec2{static_cast<float>(w.x), static_cast<float>(w.y)} * zoom_ + offset_;
}

MapMath::TileRect WorldView::drawn_tiles() const {
    const Vec2 a = screen_to_world({0, 0}), b = screen_to_world(viewport_);
    const MapMath::Tile t0 = MapMath::world_to_tile({a.x, a.y}, TILE);
    const MapMath::Tile t1 = MapMath::world_to_tile({b.x, b.y}, TILE);
    const int last = MapMath::WORLD_SIZE - 1;
    return {std::max(0, t0.x - 1), std::max(0, t0.y - 1), std::min(last, t1.x + 1),
            std::min(last, t1.y + 1)};
}

void WorldView::clamp() {
    const float world = MapMath::WORLD_SIZE * TILE * zoom_;
    auto axis = [&](float v, float view) {
        return std::clamp(v, std::min(0.f, view - world) - PAN_MARGIN, PAN_MARGIN);
    };
    offset_ = {axis(offset_.x, viewport_.x), axis(offset_.y, viewport_.y)};
}

void WorldView::changed() {
    world_->position = offset_;
    world_->scale = {zoom_, zoom_};
    update_culling();
    queue_redraw();
    camera_changed.emit();
}

void WorldView::update_culling() {
    // An icon reaches past its tile (its name, its pennant): one more tile of room.
    MapMath::TileRect r = drawn_tiles();
    r = {r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
    for (auto& child : icons_->children()) {
        const MapMath::Tile t =
            MapMath::world_to_tile({child->position.x, child->position.y}, TILE);
        child->set_visible(t.x >= r.x0 && t.x <= r.x1 && t.y >= r.y0 && t.y <= r.y1);
    }
}

void WorldView::set_terrain_cached(bool on) {
    if (on == cached_) return;
    cached_ = on;
    // The terrain moves between the picture and the world itself, staying
    // beneath the icons either way.
    Node* from = on ? world_ : static_cast<Node*>(cache_);
    Node* to = on ? static_cast<Node*>(cache_) : world_;
    std::unique_ptr<Node> t = from->take_child(terrain_);
    to->add_child(std::move(t));
    if (!on) world_->move_child(terrain_, 0);
    cache_->invalidate();
    queue_redraw();
}

int WorldView::terrain_draws() const { return terrain_->draws(); }

}  // namespace tw
