#include "modules/city/city_ground.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "modules/city/building_defs.hpp"
#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "platform/tween.hpp"

namespace tw {

namespace {
const Color GRASS_BASE = Color::hex("#8db25a");
const Color WATER = Color::hex("#5ab6d6");
const Color ROAD_SAND = Color::hex("#caa468");
const Color ROAD_EDGE = Color::hex("#7a5a34").with_alpha(0.5f);
const Color DECOR_SHADOW{0, 0, 0, 0.15f};
constexpr Vec2 DECOR_SHADOW_OFFSET{6, 22};
constexpr float DECOR_SHADOW_SQUASH = 0.4f;
}  // namespace

const std::array<Vec2, 7> CityGround::RIVER{Vec2{1500, 0},    Vec2{1600, 0},    Vec2{1600, 1520},
                                            Vec2{1480, 1520}, Vec2{1540, 1100}, Vec2{1470, 700},
                                            Vec2{1540, 320}};
const Color CityGround::SHEEN{1, 1, 1, 0.12f};
const std::array<Vec2, 5> RiverSheen::BANK{Vec2{1500, 0}, Vec2{1540, 320}, Vec2{1470, 700},
                                           Vec2{1540, 1100}, Vec2{1480, 1520}};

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

void CityGround::paint(Canvas& canvas) {
    const Rect world{0, 0, CityDefs::WORLD.x, CityDefs::WORLD.y};
    canvas.fill_rect(world, GRASS_BASE);
    if (grass_) canvas.texture_tiled(*grass_, world);
    canvas.polygon(RIVER, WATER);
    canvas.polygon(RIVER, SHEEN);  // the sheen at rest; RiverSheen draws its motion
    canvas.polyline(ROAD, ROAD_EDGE, ROAD_EDGE_WIDTH, true, true, true);
    canvas.polyline(ROAD, ROAD_SAND, ROAD_WIDTH, true, true, true);
    for (const Decor& d : decor_) {
        if (!d.texture) continue;
        canvas.sprite(*d.texture, d.pos + DECOR_SHADOW_OFFSET,
                      {d.scale, d.scale * DECOR_SHADOW_SQUASH}, DECOR_SHADOW);
        canvas.sprite(*d.texture, d.pos, {d.scale, d.scale});
    }
}

void CityGround::draw(Canvas& canvas) {
    const Transform2D& xf = canvas.transform();
    const bool axis_aligned =
        std::abs(xf.b) < 1e-6f && std::abs(xf.c) < 1e-6f && std::abs(xf.a - xf.d) < 1e-6f;
    const float px = xf.a * canvas.pixel_scale();
    const int w = static_cast<int>(std::ceil(CityDefs::WORLD.x * px));
    const int h = static_cast<int>(std::ceil(CityDefs::WORLD.y * px));
    from_cache_ = false;
    if (!cache_enabled_ || !axis_aligned || px <= 0 || w > MAX_CACHE_SIDE || h > MAX_CACHE_SIDE) {
        paint(canvas);
        return;
    }

    if (!cache_ || !cache_->valid() || px != cache_px_) {
        // A zoom that is still changing is drawn directly; the picture is
        // painted at the first zoom that holds for two frames.
        const bool settled = px == pending_px_ || !cache_ || !cache_->valid();
        pending_px_ = px;
        if (!settled) {
            paint(canvas);
            return;
        }
        // The picture only grows: zooming in and out again reuses it.
        if (!cache_ || !cache_->valid() || cache_->width() < w || cache_->height() < h) {
            cache_ = Texture::create_target(std::max(w, cache_ ? cache_->width() : 0),
                                            std::max(h, cache_ ? cache_->height() : 0));
            if (!cache_) {
                paint(canvas);
                return;
            }
            // Every pixel in use is painted opaque, so it is copied without blending.
            cache_->set_opaque(true);
        }
        const Color mod = canvas.modulate();
        // Not cleared: the ground is opaque and covers every pixel in use, and
        // clearing would leave the renderer drawing shapes without blending.
        canvas.begin_target(*cache_, 1, false);
        canvas.set_transform(Transform2D::scale({px, px}));
        // The world's warm tint is painted in, but not the opacity of the
        // moment (a screen fading in): the picture stays opaque, and the
        // opacity is applied when it is copied.
        canvas.set_modulate(mod.with_alpha(1));
        paint(canvas);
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
    const Rect dst{0, 0, (static_cast<float>(cache_w_) + 0.25f) / px,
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
    // The strip between the bank and the bank moved by dx: down one side, up the other.
    const size_t n = BANK.size();
    for (size_t i = 0; i < n; ++i) {
        strip_[i] = BANK[i] + Vec2{dx, 0};
        strip_[2 * n - 1 - i] = BANK[i];
    }
    const float w = CityDefs::WORLD.x, h = CityDefs::WORLD.y;
    if (dx < 0) {
        // The copy has crept over the bank and left the water at the far edge.
        canvas.polygon(strip_, CityGround::SHEEN);
        canvas.fill_rect({w + dx, 0, -dx, h}, WATER);
    } else {
        // It has left the water along the bank and reaches past the far edge.
        canvas.polygon(strip_, WATER);
        canvas.fill_rect({w, 0, dx, h}, CityGround::SHEEN);
    }
}

}  // namespace tw
