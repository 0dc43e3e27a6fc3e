#pragma once
// Immediate drawing onto the window, used by Node::draw. Coordinates are the
// node's local ones: the canvas carries the accumulated transform, opacity and
// modulate of the node being drawn. Shapes are tessellated on the CPU into
// triangles with a thin anti-aliased fringe (outer vertices at alpha 0) and
// batched into SDL_RenderGeometry; textures are drawn as (possibly rotated or
// skewed) quads through the same path.

#include <memory>
#include <span>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"

struct SDL_Renderer;

namespace tw {

class Texture;

// A filled, rounded, bordered box with an optional soft drop shadow; used for
// panels, buttons, fields and toasts. Content margins are the inner padding a
// container keeps around its content.
struct StyleBox {
    Color bg = TRANSPARENT;
    Color border = TRANSPARENT;
    float border_width = 0;
    float radius = 0;  // all four corners
    float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
    Color shadow = TRANSPARENT;
    float shadow_size = 0;  // blur extent of the shadow
    Vec2 shadow_offset;
    bool draw_center = true;

    bool empty() const {
        return bg.a <= 0 && (border_width <= 0 || border.a <= 0) && shadow.a <= 0;
    }
    static StyleBox flat(Color bg, float radius = 0, float border_width = 0,
                         Color border = TRANSPARENT);
    StyleBox& margins(float l, float t, float r, float b) {
        margin_left = l;
        margin_top = t;
        margin_right = r;
        margin_bottom = b;
        return *this;
    }
};

class Canvas {
  public:
    explicit Canvas(SDL_Renderer* renderer);
    ~Canvas();

    // --- State (the App sets these per node) ----------------------------------
    // Local units to window logical units (the canvas multiplies by
    // pixel_scale() itself).
    void set_transform(const Transform2D& t) { xf_ = t; }
    const Transform2D& transform() const { return xf_; }
    void set_modulate(Color c) { mod_ = c; }  // includes opacity in its alpha
    Color modulate() const { return mod_; }
    // Logical-to-pixel scale of the target (text renders at size * pixel_scale).
    float pixel_scale() const { return pixel_scale_; }
    void set_pixel_scale(float s) { pixel_scale_ = s; }
    // Axis-aligned clip in window logical units; nested clips intersect.
    void push_clip(Rect window_rect);
    void pop_clip();
    // The current clip in window logical units (the whole target when none).
    Rect clip_rect() const;
    // The size of what is drawn on, in window logical units.
    void set_target_size(Vec2 logical) { target_size_ = logical; }

    // --- Shapes ---------------------------------------------------------------
    void fill_rect(Rect r, Color c);
    void stroke_rect(Rect r, Color c, float width);
    void style_box(Rect r, const StyleBox& s);
    void rounded_rect(Rect r, float radius, Color fill);
    void disc(Vec2 center, float radius, Color c);
    void circle(Vec2 center, float radius, Color c, float width);
    // Arc from angle a0 to a1 (radians, y downward: 0 = right, pi/2 = down).
    void arc(Vec2 center, float radius, float a0, float a1, Color c, float width);
    void line(Vec2 a, Vec2 b, Color c, float width, bool round_caps = false);
    // Joints are rounded when round_joints is set; closed joins last to first.
    void polyline(std::span<const Vec2> pts, Color c, float width, bool closed = false,
                  bool round_joints = true, bool round_caps = false);
    // Any simple polygon, convex or concave (ear clipping).
    void polygon(std::span<const Vec2> pts, Color c);
    // Per-vertex coloured triangles without fringe (for custom effects).
    void triangles(std::span<const Vec2> pts, std::span<const Color> colors);

    // --- Images ---------------------------------------------------------------
    // Draws `tex` into `dst` (local units), tinted; src in texture pixels (whole
    // texture when w or h is 0); flip_h mirrors horizontally.
    void texture(const Texture& tex, Rect dst, Color tint = WHITE, Rect src = {},
                 bool flip_h = false, bool flip_v = false);
    // Draws `tex` centred at `center`, scaled (pixel size * scale), mirrored when flip_h.
    void sprite(const Texture& tex, Vec2 center, Vec2 scale = {1, 1}, Color tint = WHITE,
                bool flip_h = false);
    // Repeats `tex` over `area`, each copy `tile_size` units (0 = the texture's pixel size).
    void texture_tiled(const Texture& tex, Rect area, Vec2 tile_size = {}, Color tint = WHITE);

    // Triangles with per-vertex colours and texture coordinates (0..1) on a
    // texture, in local units; for effects such as trails and ribbons.
    void textured_triangles(const Texture& tex, std::span<const Vec2> pts,
                            std::span<const Vec2> uvs, std::span<const Color> colors);

    // --- Off-screen targets ------------------------------------------------------
    // Draws into `target` (made by Texture::create_target) until end_target; the
    // transform then maps to target pixels divided by `pixel_scale`. Clips and
    // transform of the window are saved and restored. `clear` empties it first.
    void begin_target(const Texture& target, float pixel_scale = 1, bool clear = true);
    void end_target();

    // Sends batched geometry to the renderer (the App calls it at clip changes and frame end).
    void flush();
    SDL_Renderer* renderer() const { return renderer_; }
    // Number of triangles sent since the last reset (for benchmarks).
    size_t triangle_count() const { return triangles_; }
    void reset_stats() { triangles_ = 0; }

  private:
    void reapply_clip();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    SDL_Renderer* renderer_;
    Transform2D xf_;
    Color mod_ = WHITE;
    float pixel_scale_ = 1;
    size_t triangles_ = 0;
    Vec2 target_size_{1e6f, 1e6f};
};

}  // namespace tw
