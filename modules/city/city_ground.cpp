#include "modules/city/city_ground.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "modules/city/building_defs.hpp"
#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "platform/tween.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {
const Color WATER = palette::city::WATER;
constexpr Vec2 DECOR_SHADOW_OFFSET{6, 22};
constexpr float DECOR_SHADOW_SQUASH = 0.4f;
constexpr float LAND_TOP = -CityDefs::LAND_MARGIN.y - 60;
constexpr float LAND_BOTTOM = CityDefs::WORLD.y + CityDefs::LAND_MARGIN.y + 60;

// The land's rectangle in world units.
Rect land_rect() {
    return {-CityDefs::LAND_MARGIN.x, -CityDefs::LAND_MARGIN.y, CityDefs::LAND.x, CityDefs::LAND.y};
}

// The part of the world the canvas shows, when its transform allows knowing it.
Rect shown_area(const Canvas& canvas) {
    const Transform2D& xf = canvas.transform();
    if (std::abs(xf.b) > 1e-6f || std::abs(xf.c) > 1e-6f) return land_rect();
    const Rect clip = canvas.clip_rect();
    const Transform2D inv = xf.inverse();
    const Vec2 a = inv.apply(clip.pos()), b = inv.apply(clip.pos() + clip.size());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
}  // namespace

// Over the city the left bank is where it always was and the far bank lies
// past the world's east edge; beyond the city the river runs on to the land's
// north and south edges.
const std::array<Vec2, 14> CityGround::RIVER{
    Vec2{1520, LAND_TOP}, Vec2{1500, 0},        Vec2{1540, 320},  Vec2{1470, 700},
    Vec2{1540, 1100},     Vec2{1480, 1520},     Vec2{1515, 1800}, Vec2{1490, LAND_BOTTOM},
    Vec2{1640, LAND_BOTTOM}, Vec2{1665, 1800},  Vec2{1630, 1520}, Vec2{1690, 1100},
    Vec2{1620, 700},      Vec2{1680, 320}};
const Color CityGround::SHEEN = palette::city::SHEEN;
const std::array<Vec2, 8> RiverSheen::BANK{Vec2{1520, LAND_TOP}, Vec2{1500, 0},    Vec2{1540, 320},
                                           Vec2{1470, 700},      Vec2{1540, 1100}, Vec2{1480, 1520},
                                           Vec2{1515, 1800},     Vec2{1490, LAND_BOTTOM}};
const std::array<Vec2, 8> RiverSheen::FAR_BANK{
    Vec2{1660, LAND_TOP}, Vec2{1650, 0},    Vec2{1680, 320},  Vec2{1620, 700},
    Vec2{1690, 1100},     Vec2{1630, 1520}, Vec2{1665, 1800}, Vec2{1640, LAND_BOTTOM}};

const std::array<Vec2, 7> CityGround::ROAD{Vec2{800, 520},  Vec2{560, 640},  Vec2{480, 900},
                                           Vec2{700, 1080}, Vec2{980, 1120}, Vec2{1180, 900},
                                           Vec2{1120, 660}};

CityGround::CityGround() {
    name = "ground";
    grass_ = Texture::load(CityDefs::GRASS_TILE);
    decor_.reserve(CityDefs::DECOR.size());
    for (const auto& d : CityDefs::DECOR)
        decor_.push_back({Texture::load(d.s), {d.p.x, d.p.y}, d.sc});
}

CityGround::~CityGround() = default;

void CityGround::set_cache_enabled(bool on) {
    cache_enabled_ = on;
    if (!on) cache_.reset();
    queue_redraw();
}

void CityGround::paint(Canvas& canvas, const Rect& area) {
    const Rect land = land_rect();
    canvas.fill_rect(land, palette::city::GRASS);
    if (grass_) canvas.texture_tiled(*grass_, land);
    land_.paint_fields(canvas);
    canvas.polygon(RIVER, WATER);
    canvas.polygon(RIVER, SHEEN);  // the sheen at rest; RiverSheen draws its motion
    canvas.polyline(ROAD, palette::city::ROAD_EDGE, ROAD_EDGE_WIDTH, true, true, true);
    canvas.polyline(ROAD, palette::city::ROAD, ROAD_WIDTH, true, true, true);
    for (const Decor& d : decor_) {
        if (!d.texture) continue;
        canvas.sprite(*d.texture, d.pos + DECOR_SHADOW_OFFSET,
                      {d.scale, d.scale * DECOR_SHADOW_SQUASH}, palette::city::DECOR_SHADOW);
        canvas.sprite(*d.texture, d.pos, {d.scale, d.scale});
    }
    land_.paint_woods(canvas, area);
}

void CityGround::draw(Canvas& canvas) {
    const Transform2D& xf = canvas.transform();
    const bool axis_aligned =
        std::abs(xf.b) < 1e-6f && std::abs(xf.c) < 1e-6f && std::abs(xf.a - xf.d) < 1e-6f;
    const float px = xf.a * canvas.pixel_scale();
    const Rect land = land_rect();
    const int w = static_cast<int>(std::ceil(land.w * px));
    const int h = static_cast<int>(std::ceil(land.h * px));
    from_cache_ = false;
    if (!cache_enabled_ || !axis_aligned || px <= 0 || w > MAX_CACHE_SIDE || h > MAX_CACHE_SIDE) {
        paint(canvas, shown_area(canvas));
        return;
    }

    if (!cache_ || !cache_->valid() || px != cache_px_) {
        // A zoom that is still changing is drawn directly; the picture is
        // painted at the first zoom that holds for two frames.
        const bool settled = px == pending_px_ || !cache_ || !cache_->valid();
        pending_px_ = px;
        if (!settled) {
            paint(canvas, shown_area(canvas));
            return;
        }
        // The picture only grows: zooming in and out again reuses it.
        if (!cache_ || !cache_->valid() || cache_->width() < w || cache_->height() < h) {
            cache_ = Texture::create_target(std::max(w, cache_ ? cache_->width() : 0),
                                            std::max(h, cache_ ? cache_->height() : 0));
            if (!cache_) {
                paint(canvas, shown_area(canvas));
                return;
            }
            // Every pixel in use is painted opaque, so it is copied without blending.
            cache_->set_opaque(true);
        }
        const Color mod = canvas.modulate();
        // Not cleared: the ground is opaque and covers every pixel in use, and
        // clearing would leave the renderer drawing shapes without blending.
        canvas.begin_target(*cache_, 1, false);
        // The picture's top-left pixel is the land's top-left corner.
        Transform2D to_picture = Transform2D::scale({px, px});
        to_picture.tx = -land.x * px;
        to_picture.ty = -land.y * px;
        canvas.set_transform(to_picture);
        // The world's warm tint is painted in, but not the opacity of the
        // moment (a screen fading in): the picture stays opaque, and the
        // opacity is applied when it is copied.
        canvas.set_modulate(mod.with_alpha(1));
        paint(canvas, land);
        canvas.end_target();
        cache_px_ = px;
        cache_w_ = w;
        cache_h_ = h;
        ++paints_;
    }
    from_cache_ = true;

    // The tint is already in the picture; only the opacity still applies.
    const Color mod = canvas.modulate();
    canvas.set_modulate(WHITE.with_alpha(mod.a));
    // A quarter pixel more than the picture: rounded down or to the nearest,
    // the destination size is exactly the picture's, so this is a plain copy,
    // not a (much dearer) scaled blit.
    const Rect dst{land.x, land.y, (static_cast<float>(cache_w_) + 0.25f) / px,
                   (static_cast<float>(cache_h_) + 0.25f) / px};
    canvas.texture(*cache_, dst, WHITE,
                   {0, 0, static_cast<float>(cache_w_), static_cast<float>(cache_h_)});
    canvas.set_modulate(mod);
}

RiverSheen::RiverSheen() {
    name = "river_sheen";
    // Six units in 2.2 s: far below a pixel a frame.
    set_ambient(true);
    auto t = Tween::on(*this);
    // The tween dies with this node, so the setters never outlive it.
    t->then(Step::value(
                -DRIFT, DRIFT, DRIFT_SECONDS, [this](float v) { offset_ = v; }, ease::sine_in_out))
        .then(Step::value(
            DRIFT, -DRIFT, DRIFT_SECONDS, [this](float v) { offset_ = v; }, ease::sine_in_out))
        .loops();
}

void RiverSheen::draw(Canvas& canvas) {
    const float dx = offset_;
    if (std::abs(dx) < 0.05f) return;
    // The strip between a bank and the same bank moved by dx: down one side, up the other.
    auto strip = [this, dx](const std::array<Vec2, BANK.size()>& bank) {
        const size_t n = bank.size();
        for (size_t i = 0; i < n; ++i) {
            strip_[i] = bank[i] + Vec2{dx, 0};
            strip_[2 * n - 1 - i] = bank[i];
        }
        return std::span<const Vec2>(strip_);
    };
    // Moved west the copy creeps over the west bank and leaves plain water
    // along the east bank; moved east, the other way round.
    canvas.polygon(strip(BANK), dx < 0 ? CityGround::SHEEN : WATER);
    canvas.polygon(strip(FAR_BANK), dx < 0 ? WATER : CityGround::SHEEN);
}

}  // namespace tw
