#include "platform/canvas.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/texture.hpp"

namespace tw {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float AA = 1.0f;  // width of the anti-aliased fringe, in pixels

SDL_Color to_sdl(Color c) {
    auto u8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float signed_area(const Vec2* p, size_t n) {
    float a = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a * 0.5f;
}

// Segments for a full circle of `radius_px` pixels, keeping the chord within
// about 0.4 px of the true curve.
// Pixel coordinates are kept within this distance of the origin: far beyond
// any target, and small enough for the rasteriser's fixed-point arithmetic.
constexpr float COORD_LIMIT = 16384;

float bounded(float v) {
    return std::fmin(std::fmax(v, -COORD_LIMIT), COORD_LIMIT);
}  // NaN -> -limit

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(Rect r) { return finite(r.x) && finite(r.y) && finite(r.w) && finite(r.h); }
// Lengths from callers: not a number, infinite or negative count as 0.
float length_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }

int circle_segments(float radius_px) {
    if (!(radius_px > 1)) return 8;
    if (!std::isfinite(radius_px) || radius_px > 1e5f) return 360;
    float err = std::min(0.4f, radius_px * 0.5f);
    float step = std::acos(1 - err / radius_px);
    int n = static_cast<int>(std::ceil(PI / step));
    return std::clamp(n, 8, 360);
}

bool point_in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Strictly inside (points on an edge do not block an ear).
    float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
    return d1 > 1e-6f && d2 > 1e-6f && d3 > 1e-6f;
}

// How fill_path fills the inside of its ring.
enum class Inside { Strip, Ear, None };

// A rim point of a fan given by existing vertices (inner: full colour, outer: clear).
struct RimEnd {
    int inner = -1, outer = -1;
};

}  // namespace

struct Canvas::Impl {
    // Where the fringe lies about a shape's edge, in pixels along the outward
    // normal: from aa_in (full colour) to aa_out (transparent). Renderers that
    // sample at pixel centres get a fringe centred on the edge. SDL's software
    // rasteriser snaps vertices down to whole pixels, which would turn a
    // centred fringe into a half-covered pixel inside every pixel-aligned right
    // or bottom edge (a faint line along the window's edges); there the fringe
    // lies wholly outside the shape.
    float aa_in = -0.5f, aa_out = 0.5f;
    // Added to every vertex: the software rasteriser snaps vertices down to
    // whole pixels, and half a pixel first makes that a rounding (measured:
    // edge pixels then come out about 30 % closer to their true coverage).
    float snap_shift = 0;
    bool software = false;
    SDL_Renderer* renderer = nullptr;
    size_t* triangles = nullptr;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    SDL_Texture* tex = nullptr;  // texture of the pending batch
    std::vector<Rect> clips;     // window logical units
    bool clipped_out = false;    // the current clip is empty: nothing is drawn

    // Scratch buffers, reused by every shape.
    std::vector<Vec2> path;  // local units
    std::vector<Vec2> px;    // pixel units
    std::vector<Vec2> px2;   // a second outline (soft shadows)
    std::vector<Vec2> normals;
    std::vector<int> ears;

    struct Saved {
        SDL_Texture* target;
        std::vector<Rect> clips;
        float pixel_scale;
        Transform2D xf;
        Color mod;
        Vec2 target_size;
    };
    std::vector<Saved> targets;

    // The inside of a ring of n vertices (base + k * step) as a zig-zag strip.
    void strip(int base, int step, size_t n) {
        auto v = [&](size_t k) { return base + static_cast<int>(k) * step; };
        size_t i = 0, j = n - 1;
        bool left = true;
        while (i + 1 < j) {
            if (left)
                tri(v(i), v(i + 1), v(j)), ++i;
            else
                tri(v(i), v(j - 1), v(j)), --j;
            left = !left;
        }
    }

    // SDL's software path turns two triangles in a row that make a uniformly
    // coloured upright rectangle into a fill-rect, rounded its own way, which
    // leaves hairline gaps beside the fringe. The triangles from `solid` on
    // (a shape's inside) are interleaved with those from `fringe` to `solid`
    // (its fringe, never uniform), so no two inside triangles are neighbours.
    void interleave(size_t fringe, size_t solid) {
        size_t nf = (solid - fringe) / 3, ns = (idx.size() - solid) / 3;
        if (ns < 2) return;
        reorder.assign(idx.begin() + static_cast<std::ptrdiff_t>(fringe), idx.end());
        size_t out = fringe, f = 0, t = 0;
        auto put = [&](size_t tri_index) {
            for (size_t k = 0; k < 3; ++k) idx[out++] = reorder[tri_index * 3 + k];
        };
        while (f < nf || t < ns) {
            if (t < ns) put(nf + t++);
            if (f < nf) put(f++);
        }
    }
    std::vector<int> reorder;

    void flush() {
        if (idx.empty()) {
            verts.clear();
            return;
        }
        // A fast copy may have left an opaque texture without blending.
        if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
        *triangles += idx.size() / 3;
        verts.clear();
        idx.clear();
    }

    // Software renderer: a solid, axis-aligned block of whole pixels, the
    // same pixels that triangles with these corners would cover (the
    // rasteriser snaps vertices down to whole pixels). A fill-rect blends an
    // order of magnitude faster than triangles do.
    void solid_rect(float x0, float y0, float x1, float y1, SDL_Color c) {
        // Shifted like the vertices, so blocks meet triangles without a seam.
        x0 = bounded(x0 + snap_shift), y0 = bounded(y0 + snap_shift);
        x1 = bounded(x1 + snap_shift), y1 = bounded(y1 + snap_shift);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
        r.w = static_cast<int>(std::floor(x1)) - r.x;
        r.h = static_cast<int>(std::floor(y1)) - r.y;
        if (r.w <= 0 || r.h <= 0) return;
        flush();
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        // Opaque: a plain fill, several times faster than blending each pixel.
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer, &r);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        *triangles += 2;
    }

    // `hidden`: local rectangles that opaque drawing will cover next (a box
    // over its own shadow); those parts are left out.
    void rounded_interior(const Transform2D& t, Rect r, float rad, int segs, SDL_Color col,
                          std::vector<Vec2>& scratch, std::span<const Rect> hidden = {});

    int add_vertex(Vec2 p, SDL_Color c, Vec2 uv = {}) {
        verts.push_back(
            SDL_Vertex{{bounded(p.x + snap_shift), bounded(p.y + snap_shift)}, c, {uv.x, uv.y}});
        return static_cast<int>(verts.size()) - 1;
    }
    void tri(int a, int b, int c) {
        idx.push_back(a);
        idx.push_back(b);
        idx.push_back(c);
    }

    // Drops repeated points (and the closing repeat of the first point).
    static void dedupe(std::vector<Vec2>& v, bool closed) {
        size_t out = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (out > 0 && std::abs(v[i].x - v[out - 1].x) < 1e-4f &&
                std::abs(v[i].y - v[out - 1].y) < 1e-4f)
                continue;
            v[out++] = v[i];
        }
        v.resize(out);
        if (closed && v.size() > 1 && std::abs(v.front().x - v.back().x) < 1e-4f &&
            std::abs(v.front().y - v.back().y) < 1e-4f)
            v.pop_back();
    }

    // Software renderer: a long slanted segment becomes a row of short ones
    // (straight joints cost nothing), so that no triangle's bounding box spans
    // the whole length of the line.
    std::vector<Vec2> split_scratch;
    void split_long_diagonals(std::vector<Vec2>& p, bool closed) {
        constexpr float PIECE = 24;
        size_t n = p.size(), segs = closed ? n : n - 1;
        bool any = false;
        for (size_t i = 0; i < segs && !any; ++i) {
            Vec2 d = p[(i + 1) % n] - p[i];
            any = std::min(std::abs(d.x), std::abs(d.y)) > 8 &&
                  std::max(std::abs(d.x), std::abs(d.y)) > PIECE;
        }
        if (!any) return;
        auto& out = split_scratch;
        out.clear();
        for (size_t i = 0; i < n; ++i) {
            out.push_back(p[i]);
            if (i >= segs) break;
            Vec2 a = p[i], b = p[(i + 1) % n], d = b - a;
            float lo = std::min(std::abs(d.x), std::abs(d.y)),
                  hi = std::max(std::abs(d.x), std::abs(d.y));
            if (lo <= 8 || hi <= PIECE) continue;
            if (!std::isfinite(hi)) continue;
            int pieces = static_cast<int>(std::ceil(std::min(hi, COORD_LIMIT * 4) / PIECE));
            for (int k = 1; k < pieces; ++k)
                out.push_back(a + d * (static_cast<float>(k) / static_cast<float>(pieces)));
        }
        p.swap(out);
    }

    // Vertex normals of a closed ring: outward (for positive area), miter-scaled
    // so that offset edges stay parallel to the originals, capped at sharp corners.
    void ring_normals(const std::vector<Vec2>& p, float orient) {
        size_t n = p.size();
        normals.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            Vec2 d0 = (b - a).normalized(), d1 = (c - b).normalized();
            Vec2 n0{d0.y * orient, -d0.x * orient}, n1{d1.y * orient, -d1.x * orient};
            Vec2 m = (n0 + n1) * 0.5f;
            float d2 = m.x * m.x + m.y * m.y;
            if (d2 > 1e-6f) m = m * std::min(1.f / d2, 16.f);
            normals[i] = m;
        }
    }

    // A filled ring with a fringe: inner ring at `inner` along the normal (full
    // colour), outer ring at `outer` (alpha 0). The inside of a convex shape
    // is a zig-zag strip, of any other an ear-clipped set; Inside::None leaves
    // it to the caller.
    //
    // The strip matters for the software renderer, which walks the bounding
    // box of every triangle: a fan from one vertex makes long slivers across
    // the whole shape, a strip thin triangles stacked across it.
    void fill_path(std::vector<Vec2>& p, SDL_Color col, float inner, float outer, Inside inside) {
        dedupe(p, true);
        size_t n = p.size();
        if (n < 3) return;
        float area = signed_area(p.data(), n);
        if (!std::isfinite(area) || std::abs(area) < 1e-6f) return;
        float orient = area > 0 ? 1.f : -1.f;
        ring_normals(p, orient);
        SDL_Color clear = col;
        clear.a = 0;
        int base = static_cast<int>(verts.size());
        for (size_t i = 0; i < n; ++i) {
            add_vertex(p[i] + normals[i] * inner, col);
            add_vertex(p[i] + normals[i] * outer, clear);
        }
        // Fringe quads between the rings.
        size_t fringe_start = idx.size();
        for (size_t i = 0; i < n; ++i) {
            int j = static_cast<int>((i + 1) % n);
            int ii = base + static_cast<int>(i) * 2, jj = base + j * 2;
            tri(ii, ii + 1, jj + 1);
            tri(ii, jj + 1, jj);
        }
        if (inside == Inside::None) return;
        if (inside == Inside::Strip) {
            size_t solid = idx.size();
            strip(base, 2, n);
            interleave(fringe_start, solid);
            return;
        }
        // Ear clipping over the original points (the inner ring follows them).
        size_t solid = idx.size();
        ears.resize(n);
        for (size_t i = 0; i < n; ++i)
            ears[i] = orient > 0 ? static_cast<int>(i) : static_cast<int>(n - 1 - i);
        size_t count = n, i = 0, guard = 2 * n;
        while (count > 2) {
            if (guard-- == 0) {
                // Self-intersecting or degenerate: close what is left as a fan.
                for (size_t k = 1; k + 1 < count; ++k)
                    tri(base + ears[0] * 2, base + ears[k] * 2, base + ears[k + 1] * 2);
                break;
            }
            size_t ip = (i + count - 1) % count, in = (i + 1) % count;
            Vec2 a = p[ears[ip]], b = p[ears[i]], c = p[ears[in]];
            bool ear = cross(b - a, c - b) * 1.f > 0;
            if (ear) {
                for (size_t k = 0; k < count; ++k) {
                    if (k == ip || k == i || k == in) continue;
                    if (point_in_triangle(p[ears[k]], a, b, c)) {
                        ear = false;
                        break;
                    }
                }
            }
            if (ear) {
                tri(base + ears[ip] * 2, base + ears[i] * 2, base + ears[in] * 2);
                ears.erase(ears.begin() + static_cast<std::ptrdiff_t>(i));
                --count;
                guard = 2 * count;
                if (i >= count) i = 0;
            } else {
                i = (i + 1) % count;
            }
        }
        interleave(fringe_start, solid);
    }

    // A soft band between two outlines paired point for point: full colour on
    // `inner`, transparent on `outer`; `fill` also fills inside `inner` (a
    // strip of triangles).
    void ring_between(const std::vector<Vec2>& inner, const std::vector<Vec2>& outer, SDL_Color col,
                      bool fill) {
        size_t n = std::min(inner.size(), outer.size());
        if (n < 3) return;
        SDL_Color clear = col;
        clear.a = 0;
        int base = static_cast<int>(verts.size());
        for (size_t i = 0; i < n; ++i) {
            add_vertex(inner[i], col);
            add_vertex(outer[i], clear);
        }
        size_t fringe_start = idx.size();
        for (size_t i = 0; i < n; ++i) {
            int ii = base + static_cast<int>(i) * 2, jj = base + static_cast<int>((i + 1) % n) * 2;
            tri(ii, ii + 1, jj + 1);
            tri(ii, jj + 1, jj);
        }
        if (!fill) return;
        size_t solid = idx.size();
        strip(base, 2, n);
        interleave(fringe_start, solid);
    }

    // A fan (disc, or a stroke's round cap) around `c` from angle a0 to a1
    // with radius r. A cap passes the stroke's end vertices (inner, outer) as
    // its first and last rim points so that the two share their edge exactly:
    // separate but equal edges leave hairline gaps in the software rasteriser.
    void fan(Vec2 c, float r, float a0, float a1, SDL_Color col, int segs, RimEnd first = {},
             RimEnd last = {}) {
        SDL_Color clear = col;
        clear.a = 0;
        float ri = std::max(0.f, r + aa_in), ro = r + aa_out;
        // A cap fans out from its first rim point, not from its centre: a
        // centre vertex would sit on the shared edge (a T-junction, another gap).
        int center = first.inner >= 0 ? first.inner : add_vertex(c, col);
        int prev_i = -1, prev_o = -1;
        for (int k = 0; k <= segs; ++k) {
            int vi, vo;
            if (k == 0 && first.inner >= 0) {
                vi = first.inner, vo = first.outer;
            } else if (k == segs && last.inner >= 0) {
                vi = last.inner, vo = last.outer;
            } else {
                float a = a0 + (a1 - a0) * static_cast<float>(k) / static_cast<float>(segs);
                Vec2 d{std::cos(a), std::sin(a)};
                vi = add_vertex(c + d * ri, col);
                vo = add_vertex(c + d * ro, clear);
            }
            if (prev_i >= 0) {
                if (prev_i != center) tri(center, prev_i, vi);
                tri(prev_i, prev_o, vo);
                tri(prev_i, vo, vi);
            }
            prev_i = vi, prev_o = vo;
        }
    }

    // A stroke along pixel points `p`, `w` pixels wide, miter joints.
    void stroke_path(std::vector<Vec2>& p, SDL_Color col, float w, bool closed, bool round_joints,
                     bool round_caps) {
        dedupe(p, closed);
        if (software) split_long_diagonals(p, closed);
        size_t n = p.size();
        if (n < 2) {
            if (n == 1 && round_caps) disc(p[0], w * 0.5f, col);
            return;
        }
        if (closed && n < 3) closed = false;
        if (!std::isfinite(w) || w <= 0) return;
        w = std::min(w, COORD_LIMIT);
        if (w < 1) {
            // Thinner than a pixel: a one-pixel line with its coverage as alpha.
            col.a = static_cast<Uint8>(col.a * std::max(0.f, w));
            w = 1;
        }
        float hi = std::max(0.f, w * 0.5f + aa_in), ho = w * 0.5f + aa_out;
        SDL_Color clear = col;
        clear.a = 0;
        size_t segs = closed ? n : n - 1;
        normals.resize(n);
        auto seg_normal = [&](size_t s) {
            Vec2 d = (p[(s + 1) % n] - p[s]).normalized();
            return Vec2{d.y, -d.x};
        };
        for (size_t i = 0; i < n; ++i) {
            Vec2 m;
            if (!closed && i == 0) {
                m = seg_normal(0);
            } else if (!closed && i == n - 1) {
                m = seg_normal(n - 2);
            } else {
                Vec2 n0 = seg_normal((i + n - 1) % n), n1 = seg_normal(i);
                m = (n0 + n1) * 0.5f;
                float d2 = m.x * m.x + m.y * m.y;
                // Sharp turns keep a capped miter; round joints cover the notch.
                if (d2 > 1e-6f) m = m * std::min(1.f / d2, 4.f);
            }
            normals[i] = m;
        }
        int base = static_cast<int>(verts.size());
        for (size_t i = 0; i < n; ++i) {
            Vec2 m = normals[i];
            add_vertex(p[i] + m * ho, clear);
            add_vertex(p[i] + m * hi, col);
            add_vertex(p[i] - m * hi, col);
            add_vertex(p[i] - m * ho, clear);
        }
        for (size_t s = 0; s < segs; ++s) {
            int a = base + static_cast<int>(s) * 4, b = base + static_cast<int>((s + 1) % n) * 4;
            // First halves of the three bands, then the second halves: the two
            // halves of the solid middle band are never neighbours in the list
            // (see strip()).
            for (int k = 0; k < 3; ++k) tri(a + k, a + k + 1, b + k + 1);
            for (int k = 0; k < 3; ++k) tri(a + k, b + k + 1, b + k);
        }
        if (round_joints) {
            // Discs only where the turn is sharp enough for the miter to show.
            for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
                Vec2 d0 = (p[i] - p[(i + n - 1) % n]).normalized(),
                     d1 = (p[(i + 1) % n] - p[i]).normalized();
                if (d0.x * d1.x + d0.y * d1.y < 0.9f) disc(p[i], w * 0.5f, col);
            }
        }
        if (round_caps && !closed) {
            int cs = std::max(4, circle_segments(w * 0.5f) / 2);
            // Strip vertices per point: +outer, +inner, -inner, -outer (along the normal).
            Vec2 d0 = (p[1] - p[0]).normalized();
            float a = std::atan2(d0.y, d0.x);
            fan(p[0], w * 0.5f, a + PI * 0.5f, a + PI * 1.5f, col, cs, {base + 2, base + 3},
                {base + 1, base});
            Vec2 d1 = (p[n - 1] - p[n - 2]).normalized();
            float b = std::atan2(d1.y, d1.x);
            int e = base + static_cast<int>(n - 1) * 4;
            fan(p[n - 1], w * 0.5f, b - PI * 0.5f, b + PI * 0.5f, col, cs, {e + 1, e},
                {e + 2, e + 3});
        }
    }

    void disc(Vec2 c, float r, SDL_Color col) {
        int segs = circle_segments(r);
        fan(c, r, 0, 2 * PI, col, segs);
    }
};

// --- StyleBox --------------------------------------------------------------------

StyleBox StyleBox::flat(Color bg, float radius, float border_width, Color border) {
    StyleBox s;
    s.bg = bg;
    s.radius = radius;
    s.border_width = border_width;
    s.border = border;
    return s;
}

// --- Canvas ------------------------------------------------------------------------

Canvas::Canvas(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()), renderer_(renderer) {
    impl_->verts.reserve(4096);
    impl_->idx.reserve(8192);
    impl_->renderer = renderer;
    impl_->triangles = &triangles_;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE)) {
        impl_->software = true;
        impl_->aa_in = 0;
        impl_->aa_out = AA;
        impl_->snap_shift = 0.5f;
    }
}

Canvas::~Canvas() = default;

namespace {

// The canvas transform in pixels: local units -> target pixels.
Transform2D pixel_transform(const Transform2D& xf, float s) {
    return {xf.a * s, xf.b * s, xf.c * s, xf.d * s, xf.tx * s, xf.ty * s};
}

void to_pixels(const Transform2D& t, const std::vector<Vec2>& in, std::vector<Vec2>& out) {
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = t.apply(in[i]);
}

// Appends a rounded rectangle's outline (clockwise on screen), `r` already
// clamped to half the smaller side; `segs_per_corner` 0 gives a plain rectangle.
// `keep_corners`: a zero radius still gives segs_per_corner + 1 (equal)
// points per corner, so that two outlines pair point for point.
void rounded_path(std::vector<Vec2>& out, Rect r, float radius, int segs_per_corner,
                  bool keep_corners = false) {
    out.clear();
    if (radius < 0) radius = 0;
    if (segs_per_corner <= 0 || (radius == 0 && !keep_corners)) {
        out.push_back({r.x, r.y});
        out.push_back({r.right(), r.y});
        out.push_back({r.right(), r.bottom()});
        out.push_back({r.x, r.bottom()});
        return;
    }
    struct Corner {
        float cx, cy, a0;
    } corners[4] = {
        {r.right() - radius, r.y + radius, -PI * 0.5f},
        {r.right() - radius, r.bottom() - radius, 0},
        {r.x + radius, r.bottom() - radius, PI * 0.5f},
        {r.x + radius, r.y + radius, PI},
    };
    for (auto& c : corners) {
        for (int k = 0; k <= segs_per_corner; ++k) {
            float a =
                c.a0 + (PI * 0.5f) * static_cast<float>(k) / static_cast<float>(segs_per_corner);
            out.push_back({c.cx + std::cos(a) * radius, c.cy + std::sin(a) * radius});
        }
    }
}

int corner_segments(float radius_px) {
    if (radius_px < 0.5f) return 0;
    return std::max(2, circle_segments(radius_px) / 4);
}

bool axis_aligned(const Transform2D& t) { return t.b == 0 && t.c == 0; }

// Software renderer, axis-aligned transform: the inside of a rounded rectangle
// as three solid blocks (the middle column and the two sides between the
// corners) and four small corner fans. The fans use the very points that
// rounded_path gives for the same arguments, so they meet the shape's fringe
// ring exactly.
}  // namespace

void Canvas::Impl::rounded_interior(const Transform2D& t, Rect r, float rad, int segs,
                                    SDL_Color col, std::vector<Vec2>& scratch,
                                    std::span<const Rect> hidden) {
    Impl& m = *this;
    // Each block, minus the hidden rectangles (each cut leaves up to four pieces).
    auto block = [&](float x0, float y0, float x1, float y1) {
        Rect pieces[32];
        size_t count = 0;
        pieces[count++] = {x0, y0, x1 - x0, y1 - y0};
        for (const Rect& h : hidden) {
            Rect next[32];
            size_t n = 0;
            for (size_t i = 0; i < count; ++i) {
                const Rect& a = pieces[i];
                Rect c = a.intersect(h);
                if (c.w <= 0 || c.h <= 0) {
                    if (n < 32) next[n++] = a;
                    continue;
                }
                Rect parts[4] = {{a.x, a.y, a.w, c.y - a.y},
                                 {a.x, c.bottom(), a.w, a.bottom() - c.bottom()},
                                 {a.x, c.y, c.x - a.x, c.h},
                                 {c.right(), c.y, a.right() - c.right(), c.h}};
                for (const Rect& q : parts)
                    if (q.w > 0 && q.h > 0 && n < 32) next[n++] = q;
            }
            std::copy(next, next + n, pieces);
            count = n;
        }
        for (size_t i = 0; i < count; ++i) {
            Vec2 a = t.apply(pieces[i].pos()), b = t.apply({pieces[i].right(), pieces[i].bottom()});
            m.solid_rect(a.x, a.y, b.x, b.y, col);
        }
    };
    if (rad <= 0 || segs <= 0) {
        block(r.x, r.y, r.right(), r.bottom());
        return;
    }
    block(r.x + rad, r.y, r.right() - rad, r.bottom());
    block(r.x, r.y + rad, r.x + rad, r.bottom() - rad);
    block(r.right() - rad, r.y + rad, r.right(), r.bottom() - rad);
    rounded_path(scratch, r, rad, segs);
    const Vec2 centres[4] = {{r.right() - rad, r.y + rad},
                             {r.right() - rad, r.bottom() - rad},
                             {r.x + rad, r.bottom() - rad},
                             {r.x + rad, r.y + rad}};
    const Vec2 signs[4] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
        Rect square{std::min(centres[k].x, centres[k].x + signs[k].x * rad),
                    std::min(centres[k].y, centres[k].y + signs[k].y * rad), rad, rad};
        bool covered = false;
        for (const Rect& h : hidden) covered = covered || h.intersect(square) == square;
        if (covered) continue;
        int c = m.add_vertex(t.apply(centres[k]), col);
        int prev = -1;
        for (int i = 0; i <= segs; ++i) {
            int v = m.add_vertex(t.apply(scratch[static_cast<size_t>(k * (segs + 1) + i)]), col);
            if (prev >= 0) m.tri(c, prev, v);
            prev = v;
        }
    }
}

namespace {}  // namespace

void Canvas::push_clip(Rect r) {
    flush();
    Impl& m = *impl_;
    if (!finite(r)) r = {};  // an unreadable clip shows nothing
    r = {bounded(r.x), bounded(r.y), std::fmin(std::fmax(r.w, 0.f), 2 * COORD_LIMIT),
         std::fmin(std::fmax(r.h, 0.f), 2 * COORD_LIMIT)};
    if (!m.clips.empty()) r = r.intersect(m.clips.back());
    m.clips.push_back(r);
    m.clipped_out = r.w <= 0 || r.h <= 0;
    float s = pixel_scale_;
    SDL_Rect px{static_cast<int>(std::floor(r.x * s)), static_cast<int>(std::floor(r.y * s)), 0, 0};
    px.w = static_cast<int>(std::ceil(r.right() * s)) - px.x;
    px.h = static_cast<int>(std::ceil(r.bottom() * s)) - px.y;
    if (!m.clipped_out) SDL_RenderSetClipRect(renderer_, &px);
}

void Canvas::pop_clip() {
    flush();
    Impl& m = *impl_;
    if (m.clips.empty()) return;
    m.clips.pop_back();
    if (m.clips.empty()) {
        m.clipped_out = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    Rect r = m.clips.back();
    m.clips.pop_back();
    push_clip(r);
}

void Canvas::reapply_clip() {
    Impl& m = *impl_;
    if (m.clips.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    Rect top = m.clips.back();
    m.clips.pop_back();
    push_clip(top);
}

Rect Canvas::clip_rect() const {
    if (!impl_->clips.empty()) return impl_->clips.back();
    return {0, 0, target_size_.x, target_size_.y};
}

void Canvas::flush() { impl_->flush(); }

// --- Shapes ----------------------------------------------------------------------------

namespace {
// Shapes share one batch with no texture; a textured batch is sent first.
void use_texture(Canvas& c, SDL_Texture*& current, SDL_Texture* wanted) {
    if (current != wanted) {
        c.flush();
        current = wanted;
    }
}
}  // namespace

void Canvas::fill_rect(Rect r, Color c) {
    if (impl_->clipped_out || !finite(r) || r.w <= 0 || r.h <= 0) return;
    Color col = c * mod_;
    if (col.a <= 0) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    auto& px = impl_->px;
    px.clear();
    px.push_back(t.apply({r.x, r.y}));
    px.push_back(t.apply({r.right(), r.y}));
    px.push_back(t.apply({r.right(), r.bottom()}));
    px.push_back(t.apply({r.x, r.bottom()}));
    bool blocks = impl_->software && axis_aligned(t);
    impl_->fill_path(px, to_sdl(col), impl_->aa_in, impl_->aa_out,
                     blocks ? Inside::None : Inside::Strip);
    if (blocks) impl_->rounded_interior(t, r, 0, 0, to_sdl(col), impl_->path);
}

void Canvas::stroke_rect(Rect r, Color c, float width) {
    if (!finite(r) || !finite(width) || width <= 0) return;
    float h = width * 0.5f;
    Rect in{r.x + h, r.y + h, std::max(0.f, r.w - width), std::max(0.f, r.h - width)};
    Vec2 pts[4] = {
        {in.x, in.y}, {in.right(), in.y}, {in.right(), in.bottom()}, {in.x, in.bottom()}};
    polyline(pts, c, width, true, false, false);
}

void Canvas::rounded_rect(Rect r, float radius, Color fill) {
    if (impl_->clipped_out || !finite(r) || r.w <= 0 || r.h <= 0) return;
    radius = length_or_zero(radius);
    Color col = fill * mod_;
    if (col.a <= 0) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    float rad = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
    int segs = corner_segments(rad * t.scale_x());
    rounded_path(impl_->path, r, rad, segs);
    to_pixels(t, impl_->path, impl_->px);
    bool blocks = impl_->software && axis_aligned(t);
    impl_->fill_path(impl_->px, to_sdl(col), impl_->aa_in, impl_->aa_out,
                     blocks ? Inside::None : Inside::Strip);
    if (blocks) impl_->rounded_interior(t, r, rad, segs, to_sdl(col), impl_->path);
}

void Canvas::style_box(Rect r, const StyleBox& box) {
    if (impl_->clipped_out || !finite(r) || r.w <= 0 || r.h <= 0) return;
    // Odd numbers in a look (from a theme file, say) count as none.
    StyleBox s = box;
    s.radius = length_or_zero(s.radius);
    s.border_width = length_or_zero(s.border_width);
    s.shadow_size = length_or_zero(s.shadow_size);
    if (!finite(s.shadow_offset)) s.shadow_offset = {};
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    float sx = std::max(1e-6f, t.scale_x());
    float rad = std::clamp(s.radius, 0.f, std::min(r.w, r.h) * 0.5f);
    Color shadow = s.shadow * mod_;
    if (shadow.a > 0 && (s.shadow_size > 0 || s.shadow_offset != Vec2{})) {
        use_texture(*this, impl_->tex, nullptr);
        // The shadow is the box's outline moved by the offset, fading out to
        // shadow_size beyond it: a band between that outline and a larger
        // rounded one, the two paired point for point.
        float blur = std::max(s.shadow_size, AA / sx);
        Rect inner{r.x + s.shadow_offset.x, r.y + s.shadow_offset.y, r.w, r.h};
        int segs = std::max(3, corner_segments((rad + blur) * sx));
        rounded_path(impl_->path, inner, rad, segs, true);
        to_pixels(t, impl_->path, impl_->px);
        rounded_path(impl_->path, inner.grown(blur), rad + blur, segs, true);
        to_pixels(t, impl_->path, impl_->px2);
        bool blocks = impl_->software && axis_aligned(t);
        impl_->ring_between(impl_->px, impl_->px2, to_sdl(shadow), !blocks);
        if (blocks) {
            // Under an opaque background the middle of the shadow would be
            // painted over: the box's solid core is left out.
            Rect core[2] = {{r.x + rad, r.y, r.w - 2 * rad, r.h},
                            {r.x, r.y + rad, r.w, r.h - 2 * rad}};
            bool opaque_box = s.draw_center && (s.bg * mod_).a >= 1;
            impl_->rounded_interior(
                t, inner, rad, rad > 0 ? segs : 0, to_sdl(shadow), impl_->path,
                opaque_box ? std::span<const Rect>(core) : std::span<const Rect>());
        }
    }
    if (s.draw_center && s.bg.a > 0) rounded_rect(r, rad, s.bg);
    if (s.border_width > 0 && s.border.a > 0) {
        Color col = s.border * mod_;
        if (col.a <= 0) return;
        use_texture(*this, impl_->tex, nullptr);
        float bw = std::min(s.border_width, std::min(r.w, r.h) * 0.5f);
        float h = bw * 0.5f;
        Rect in{r.x + h, r.y + h, r.w - bw, r.h - bw};
        float irad = std::max(0.f, rad - h);
        rounded_path(impl_->path, in, irad, corner_segments(irad * sx));
        to_pixels(t, impl_->path, impl_->px);
        impl_->stroke_path(impl_->px, to_sdl(col), bw * sx, true, false, false);
    }
}

void Canvas::disc(Vec2 center, float radius, Color c) {
    if (impl_->clipped_out || !finite(center) || !finite(radius) || radius <= 0) return;
    Color col = c * mod_;
    if (col.a <= 0) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    // Through a general path so that a skewed or unevenly scaled disc is an ellipse.
    int segs = circle_segments(radius * std::max(t.scale_x(), t.scale_y()));
    auto& path = impl_->path;
    path.resize(static_cast<size_t>(segs));
    for (int k = 0; k < segs; ++k) {
        float a = 2 * PI * static_cast<float>(k) / static_cast<float>(segs);
        path[static_cast<size_t>(k)] = {center.x + std::cos(a) * radius,
                                        center.y + std::sin(a) * radius};
    }
    to_pixels(t, path, impl_->px);
    impl_->fill_path(impl_->px, to_sdl(col), impl_->aa_in, impl_->aa_out, Inside::Strip);
}

void Canvas::circle(Vec2 center, float radius, Color c, float width) {
    arc(center, radius, 0, 2 * PI, c, width);
}

void Canvas::arc(Vec2 center, float radius, float a0, float a1, Color c, float width) {
    if (impl_->clipped_out || !finite(center) || !finite(radius) || !finite(width) || !finite(a0) ||
        !finite(a1) || radius <= 0 || width <= 0 || a0 == a1)
        return;
    Color col = c * mod_;
    if (col.a <= 0) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    float span = a1 - a0;
    bool full = std::abs(span) >= 2 * PI - 1e-4f;
    int full_segs = circle_segments(radius * std::max(t.scale_x(), t.scale_y()));
    int segs = std::max(
        2, static_cast<int>(std::ceil(full_segs * std::min(1.f, std::abs(span) / (2 * PI)))));
    auto& path = impl_->path;
    path.clear();
    int count = full ? segs : segs + 1;
    for (int k = 0; k < count; ++k) {
        float a = a0 + span * static_cast<float>(k) / static_cast<float>(segs);
        path.push_back({center.x + std::cos(a) * radius, center.y + std::sin(a) * radius});
    }
    to_pixels(t, path, impl_->px);
    impl_->stroke_path(impl_->px, to_sdl(col), width * t.scale_x(), full, false, false);
}

void Canvas::line(Vec2 a, Vec2 b, Color c, float width, bool round_caps) {
    Vec2 pts[2] = {a, b};
    polyline(pts, c, width, false, false, round_caps);
}

void Canvas::polyline(std::span<const Vec2> pts, Color c, float width, bool closed,
                      bool round_joints, bool round_caps) {
    if (impl_->clipped_out || pts.empty() || !finite(width) || width <= 0) return;
    Color col = c * mod_;
    if (col.a <= 0) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    auto& px = impl_->px;
    px.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) px[i] = t.apply(pts[i]);
    impl_->stroke_path(px, to_sdl(col), width * t.scale_x(), closed, round_joints, round_caps);
}

void Canvas::polygon(std::span<const Vec2> pts, Color c) {
    if (impl_->clipped_out || pts.size() < 3) return;
    Color col = c * mod_;
    if (col.a <= 0) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    auto& px = impl_->px;
    px.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) px[i] = t.apply(pts[i]);
    // Convex when every turn has the same sign: a fan is enough.
    bool convex = true;
    float sign = 0;
    size_t n = px.size();
    for (size_t i = 0; i < n && convex; ++i) {
        float z = cross(px[(i + 1) % n] - px[i], px[(i + 2) % n] - px[(i + 1) % n]);
        if (std::abs(z) < 1e-6f) continue;
        if (sign == 0)
            sign = z;
        else if ((z > 0) != (sign > 0))
            convex = false;
    }
    impl_->fill_path(px, to_sdl(col), impl_->aa_in, impl_->aa_out,
                     convex ? Inside::Strip : Inside::Ear);
}

void Canvas::triangles(std::span<const Vec2> pts, std::span<const Color> colors) {
    if (impl_->clipped_out || pts.size() < 3 || colors.empty()) return;
    use_texture(*this, impl_->tex, nullptr);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            const Color& c = colors.size() == pts.size() ? colors[i + k] : colors[0];
            impl_->idx.push_back(impl_->add_vertex(t.apply(pts[i + k]), to_sdl(c * mod_)));
        }
    }
}

void Canvas::textured_triangles(const Texture& tex, std::span<const Vec2> pts,
                                std::span<const Vec2> uvs, std::span<const Color> colors) {
    SDL_Texture* st = tex.sdl();
    if (impl_->clipped_out || !st || pts.size() < 3 || uvs.size() < pts.size()) return;
    use_texture(*this, impl_->tex, st);
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            Color c = colors.empty()                ? WHITE
                      : colors.size() == pts.size() ? colors[i + k]
                                                    : colors[0];
            impl_->idx.push_back(
                impl_->add_vertex(t.apply(pts[i + k]), to_sdl(c * mod_), uvs[i + k]));
        }
    }
}

// --- Images --------------------------------------------------------------------------------

void Canvas::texture(const Texture& tex, Rect dst, Color tint, Rect src, bool flip_h, bool flip_v) {
    SDL_Texture* st = tex.sdl();
    if (impl_->clipped_out || !st || !finite(dst) || !finite(src) || dst.w == 0 || dst.h == 0)
        return;
    Color col = tint * mod_;
    if (col.a <= 0) return;
    if (src.w <= 0 || src.h <= 0)
        src = {0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())};
    Transform2D t = pixel_transform(xf_, pixel_scale_);
    SDL_Color sc = to_sdl(col);

    if (std::abs(t.b) < 1e-6f && std::abs(t.c) < 1e-6f) {
        // Axis-aligned: a plain copy, which the software renderer does much
        // faster than textured triangles.
        Vec2 p0 = t.apply(dst.pos()), p1 = t.apply({dst.right(), dst.bottom()});
        if (p0.x > p1.x) std::swap(p0.x, p1.x), flip_h = !flip_h;
        if (p0.y > p1.y) std::swap(p0.y, p1.y), flip_v = !flip_v;
        Rect view = clip_rect();
        float s = pixel_scale_;
        if (!(p1.x >= view.x * s && p1.y >= view.y * s && p0.x <= view.right() * s &&
              p0.y <= view.bottom() * s))
            return;
        // An absurdly large copy is cut down to what a target can hold.
        p0 = {bounded(p0.x), bounded(p0.y)};
        p1 = {bounded(p1.x), bounded(p1.y)};
        flush();
        SDL_Rect sr{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
                    static_cast<int>(src.h)};
        SDL_FRect dr{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
        // Software renderer, a whole image scaled: copy a resampled image of
        // the drawn size instead (kept by the texture), unless it is opaque
        // (scaled opaque copies are fast already).
        bool whole = sr.x == 0 && sr.y == 0 && sr.w == tex.width() && sr.h == tex.height();
        bool scaled = false;
        if (impl_->software && whole && !tex.opaque()) {
            // The size from the drawn size alone, so that one sprite drawn at
            // many places keeps one resampled image.
            int w = static_cast<int>(std::lround(p1.x - p0.x));
            int h = static_cast<int>(std::lround(p1.y - p0.y));
            if ((w != tex.width() || h != tex.height()) && w > 0 && h > 0) {
                if (SDL_Texture* copy = tex.scaled_copy(w, h)) {
                    reapply_clip();
                    st = copy;
                    sr = {0, 0, w, h};
                    dr = {std::round(p0.x), std::round(p0.y), static_cast<float>(w),
                          static_cast<float>(h)};
                    scaled = true;
                }
            }
        }
        // Software renderer, an image drawn tinted at its own size (text):
        // copy a tinted image instead, kept by the texture.
        if (impl_->software && whole && !scaled && (sc.r != 255 || sc.g != 255 || sc.b != 255)) {
            if (SDL_Texture* copy = tex.tinted_copy(sc.r, sc.g, sc.b)) {
                reapply_clip();
                st = copy;
                sc.r = sc.g = sc.b = 255;
            }
        }
        SDL_SetTextureColorMod(st, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(st, sc.a);
        SDL_SetTextureBlendMode(
            st, tex.opaque() && sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        int flip = (flip_h ? SDL_FLIP_HORIZONTAL : 0) | (flip_v ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(renderer_, st, &sr, &dr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        triangles_ += 2;
        return;
    }

    float det = t.a * t.d - t.b * t.c;
    if (impl_->software && det > 0 && std::abs(t.a - t.d) < 1e-4f * std::abs(t.a) + 1e-6f &&
        std::abs(t.b + t.c) < 1e-4f * std::abs(t.b) + 1e-6f) {
        // Software renderer, turned (and evenly scaled) but not skewed: a
        // rotated copy costs about a third of textured triangles.
        float k = std::sqrt(det);
        Vec2 c = t.apply(dst.center());
        float w = dst.w * k, h = dst.h * k;
        Rect view = clip_rect();
        float s = pixel_scale_, reach = (std::abs(w) + std::abs(h)) * 0.5f;
        if (!(c.x + reach >= view.x * s && c.y + reach >= view.y * s &&
              c.x - reach <= view.right() * s && c.y - reach <= view.bottom() * s) ||
            reach > COORD_LIMIT)
            return;
        flush();
        SDL_Rect sr{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
                    static_cast<int>(src.h)};
        bool whole = sr.x == 0 && sr.y == 0 && sr.w == tex.width() && sr.h == tex.height();
        int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
        if (whole && (iw != tex.width() || ih != tex.height()) && iw > 0 && ih > 0) {
            if (SDL_Texture* scaled = tex.scaled_copy(iw, ih)) {
                reapply_clip();
                st = scaled;
                sr = {0, 0, iw, ih};
            }
        }
        SDL_SetTextureColorMod(st, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(st, sc.a);
        SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
        SDL_FRect dr{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
        int flip = (flip_h ? SDL_FLIP_HORIZONTAL : 0) | (flip_v ? SDL_FLIP_VERTICAL : 0);
        double degrees = std::atan2(t.b, t.a) * 180.0 / std::numbers::pi;
        SDL_RenderCopyExF(renderer_, st, &sr, &dr, degrees, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        triangles_ += 2;
        return;
    }

    use_texture(*this, impl_->tex, st);
    float iw = 1.f / static_cast<float>(tex.width()), ih = 1.f / static_cast<float>(tex.height());
    float u0 = src.x * iw, v0 = src.y * ih, u1 = src.right() * iw, v1 = src.bottom() * ih;
    if (flip_h) std::swap(u0, u1);
    if (flip_v) std::swap(v0, v1);
    Impl& m = *impl_;
    int a = m.add_vertex(t.apply({dst.x, dst.y}), sc, {u0, v0});
    int b = m.add_vertex(t.apply({dst.right(), dst.y}), sc, {u1, v0});
    int c = m.add_vertex(t.apply({dst.right(), dst.bottom()}), sc, {u1, v1});
    int d = m.add_vertex(t.apply({dst.x, dst.bottom()}), sc, {u0, v1});
    m.tri(a, b, c);
    m.tri(a, c, d);
}

void Canvas::sprite(const Texture& tex, Vec2 center, Vec2 scale, Color tint, bool flip_h) {
    Vec2 size{static_cast<float>(tex.width()) * scale.x,
              static_cast<float>(tex.height()) * scale.y};
    texture(tex, {center - size * 0.5f, size}, tint, {}, flip_h);
}

void Canvas::texture_tiled(const Texture& tex, Rect area, Vec2 tile, Color tint) {
    if (impl_->clipped_out || !tex.sdl() || !finite(area) || area.w <= 0 || area.h <= 0) return;
    if (!finite(tile) || tile.x <= 0 || tile.y <= 0)
        tile = {static_cast<float>(tex.width()), static_cast<float>(tex.height())};
    // Only the tiles that can be seen: the clip mapped back into local units
    // (exact for unrotated transforms, a bounding box otherwise).
    Transform2D inv = xf_.inverse();
    Rect view = clip_rect();
    Vec2 q[4] = {inv.apply(view.pos()), inv.apply({view.right(), view.y}),
                 inv.apply({view.x, view.bottom()}), inv.apply({view.right(), view.bottom()})};
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (auto& p : q)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
        y1 = std::max(y1, p.y);
    // Tile indices as reals first: a degenerate transform or absurd sizes give
    // values no int holds. Beyond MAX_TILES copies the tiles are too small to
    // matter one by one, and nothing is drawn rather than hanging the frame.
    constexpr double MAX_TILES = 20000;
    auto index = [](double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1e7) : -1.0; };
    double fx0 = std::max(0.0, std::floor(index((x0 - area.x) / tile.x)));
    double fy0 = std::max(0.0, std::floor(index((y0 - area.y) / tile.y)));
    double fx1 =
        std::min(std::ceil(index(area.w / tile.x)), std::ceil(index((x1 - area.x) / tile.x)) + 1);
    double fy1 =
        std::min(std::ceil(index(area.h / tile.y)), std::ceil(index((y1 - area.y) / tile.y)) + 1);
    if (fx1 <= fx0 || fy1 <= fy0 || (fx1 - fx0) * (fy1 - fy0) > MAX_TILES) return;
    int ix0 = static_cast<int>(fx0), iy0 = static_cast<int>(fy0), ix1 = static_cast<int>(fx1),
        iy1 = static_cast<int>(fy1);
    for (int iy = iy0; iy < iy1; ++iy) {
        for (int ix = ix0; ix < ix1; ++ix) {
            Rect d{area.x + static_cast<float>(ix) * tile.x,
                   area.y + static_cast<float>(iy) * tile.y, tile.x, tile.y};
            Rect src{};
            // The last row and column are cut to the area, taking part of the image.
            float fw = std::min(1.f, (area.right() - d.x) / tile.x),
                  fh = std::min(1.f, (area.bottom() - d.y) / tile.y);
            if (fw < 1 || fh < 1) {
                d.w *= fw, d.h *= fh;
                src = {0, 0, std::max(1.f, tex.width() * fw), std::max(1.f, tex.height() * fh)};
            }
            texture(tex, d, tint, src);
        }
    }
}

// --- Targets ------------------------------------------------------------------------------------

void Canvas::begin_target(const Texture& target, float scale, bool clear) {
    if (!target.sdl()) return;
    flush();
    Impl& m = *impl_;
    m.targets.push_back(
        {SDL_GetRenderTarget(renderer_), m.clips, pixel_scale_, xf_, mod_, target_size_});
    SDL_SetRenderTarget(renderer_, target.sdl());
    SDL_RenderSetClipRect(renderer_, nullptr);
    m.clips.clear();
    m.clipped_out = false;
    pixel_scale_ = scale;
    target_size_ = {static_cast<float>(target.width()) / scale,
                    static_cast<float>(target.height()) / scale};
    if (clear) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
}

void Canvas::end_target() {
    Impl& m = *impl_;
    if (m.targets.empty()) return;
    flush();
    auto saved = std::move(m.targets.back());
    m.targets.pop_back();
    SDL_SetRenderTarget(renderer_, saved.target);
    pixel_scale_ = saved.pixel_scale;
    xf_ = saved.xf;
    mod_ = saved.mod;
    target_size_ = saved.target_size;
    m.clips.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    m.clipped_out = false;
    // Re-apply the saved clip stack from the outside in.
    for (auto& r : saved.clips) {
        m.clips.push_back(r);
    }
    if (!m.clips.empty()) {
        Rect top = m.clips.back();
        m.clips.pop_back();
        push_clip(top);
    }
}

}  // namespace tw
