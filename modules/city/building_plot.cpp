#include "modules/city/building_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "anim/floating_text.hpp"
#include "anim/tweens.hpp"
#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "platform/canvas.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/particles.hpp"
#include "platform/progress_bar.hpp"
#include "platform/texture.hpp"
#include "ui/components/icon.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/components/world_sprite.hpp"
#include "ui/components/world_text.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr float S = CityDefs::BUILDING_SCALE;

namespace pal = palette::city;

// World sizes of the plot's texts (each kept readable on the screen).
constexpr float BADGE_SIZE = 24;
constexpr float LOCK_SIZE = 22;
constexpr float COUNTDOWN_SIZE = 22;
constexpr float LEVEL_UP_SIZE = 36;

// Effects of the table in the plot's header comment, one record each.
struct Effect {
    const char* texture;
    int amount;
    double lifetime;
    Vec2 at;
    Color color;
    float speed;
    bool ambient;  // drifts slowly enough for the ambient frame rate
};
constexpr Effect SMOKE{"smoke_05.png", 10, 2.4, {0, -70}, pal::SMOKE_TINT, 18, true};
constexpr Effect DUST{"dirt_02.png", 14, 1.0, {0, 40}, pal::DUST_TINT, 40, true};
constexpr Effect SPARKS{"star_05.png", 20, 1.0, {0, -20}, pal::SPARK_TINT, 120, false};
constexpr double SPARKS_REMOVE_AFTER_S = 1.5;

// Every effect rises: upward start, a gentle upward pull, a little spin.
Particles* add_emitter(Node& parent, const Effect& e) {
    auto* p = parent.add<Particles>();
    p->position = e.at;
    p->amount = e.amount;
    p->lifespan = e.lifetime;
    p->direction = {0, -1};
    p->spread_deg = 25;
    p->gravity = {0, -10};
    p->speed_min = e.speed / 2;
    p->speed_max = e.speed;
    p->spin_min_deg = -40;
    p->spin_max_deg = 40;
    p->scale_min = 0.3f;
    p->scale_max = 0.7f;
    p->color = e.color;
    p->texture = Texture::load(std::string(BuildingPlot::PARTICLE_DIR) + e.texture);
    // Without the picture the particles are soft discs about as large.
    p->disc_radius = 24;
    p->set_ambient(e.ambient);
    return p;
}

Label* add_label(Node& parent, Vec2 at, float font_size, Color color, float outline) {
    auto* l = parent.add<Label>();
    l->position = at;
    l->set_font_size(font_size);
    l->set_color(color);
    l->set_outline(outline, pal::WORLD_OUTLINE, 0.9f);
    l->mouse_filter = MouseFilter::Ignore;
    return l;
}

WorldText* add_world_text(Node& parent, Vec2 at, float world_size, Color color) {
    auto* t = parent.add<WorldText>(world_size, WorldText::Anchor::TopCenter);
    t->position = at;
    t->set_colors(color, pal::WORLD_OUTLINE);
    return t;
}

// A label without a fixed width takes the size of its text.
void set_fitted_text(Label& l, std::string text) {
    l.set_text(std::move(text));
    l.set_size(l.min_size());
}

// A red pennant that waves on a pole. The cloth is its own node so that its
// stretch and skew turn about the edge where it hangs on the pole.
class Pennant : public Node {
  public:
    Pennant() {
        cloth_ = add<Cloth>();
        cloth_->position = {26, -78};
        // A gentle wave: ambient motion, asleep while the city is hidden.
        set_ambient(true);
        set_process(true);
    }
    void process(double dt) override {
        t_ += dt;
        cloth_->scale.x = 1 + 0.18f * static_cast<float>(std::sin(4 * t_));
        cloth_->skew = 0.15f * static_cast<float>(std::sin(3 * t_));
    }
    void draw(Canvas& canvas) override { canvas.line({24, -82}, {24, -40}, pal::FLAGPOLE, 3, true); }

  private:
    struct Cloth : Node {
        void draw(Canvas& canvas) override {
            static constexpr std::array<Vec2, 3> TRI{Vec2{0, 0}, Vec2{34, 8}, Vec2{0, 16}};
            canvas.polygon(TRI, pal::PENNANT);
        }
    };
    Node* cloth_;
    double t_ = 0;
};

// Two poles and three beams around the building while it is being built.
class Scaffold : public Node {
  public:
    void draw(Canvas& canvas) override {
        for (float y : {-40.f, 0.f, 40.f}) canvas.line({-50, y}, {50, y}, pal::BEAM_WOOD, 5);
        for (float x : {-44.f, 44.f}) canvas.line({x, -60}, {x, 50}, pal::POLE_WOOD, 6);
    }
};

}  // namespace

BuildingPlot::BuildingPlot() : def_(&CityDefs::def("")) {}
BuildingPlot::~BuildingPlot() = default;

void BuildingPlot::setup(std::string_view building_type) {
    type_ = std::string(building_type);
    def_ = &CityDefs::def(building_type);
    name = "plot_" + type_;
    position = {def_->pos.x, def_->pos.y};
    clear_children();

    auto tex = Texture::load(def_->sprite);
    shadow_ = add<WorldSprite>(tex, pal::PLOT_SHADOW);
    shadow_->position = {8, 60};
    shadow_->scale = {S, S / 2};
    sprite_ = add<WorldSprite>(tex, def_->tint);
    sprite_->name = "sprite";
    sprite_->scale = {S, S};

    smoke_ = def_->smoke ? add_emitter(*this, SMOKE) : nullptr;
    pennant_ = def_->flag ? add<Pennant>() : nullptr;

    // Under the building, on plates: they sit on roads and roofs alike.
    badge_ = add_world_text(*this, {0, 46}, BADGE_SIZE, pal::WORLD_TEXT);
    badge_->name = "level_badge";
    badge_->set_plate(pal::PLATE, pal::PLATE_EDGE);
    lock_ = add_world_text(*this, {0, 48}, LOCK_SIZE, pal::LOCK_TEXT);
    lock_->name = "lock_label";
    lock_->set_plate(pal::PLATE, pal::PLATE_EDGE);
    lock_->set_icon(Icon::texture("lock"));
    plus_ = add_label(*this, {-16, -36}, 60, WHITE, 5);
    plus_->name = "plus_sign";
    set_fitted_text(*plus_, "+");
    scaffold_ = add<Scaffold>();
    scaffold_->name = "scaffold";
    dust_ = add_emitter(*this, DUST);

    progress_ = add<ProgressBar>();
    progress_->name = "progress";
    progress_->set_rect({-65, 70, 130, 16});
    countdown_ = add_world_text(*this, {0, 88}, COUNTDOWN_SIZE, pal::WORLD_TEXT);
    countdown_->name = "countdown";

    for (Node* n :
         std::initializer_list<Node*>{badge_, lock_, plus_, scaffold_, progress_, countdown_})
        n->hide();
    // Until a first view comes (no state document yet) nothing is known of
    // the building: a faint sprite, no level, no pennant, neither built nor free.
    sprite_->tint = def_->tint.with_alpha(UNKNOWN_OPACITY);
    if (pennant_) pennant_->hide();
}

void BuildingPlot::render(const PlotViewState& v) {
    view_ = v;
    if (pennant_) pennant_->show();
    for (Node* n :
         std::initializer_list<Node*>{lock_, plus_, badge_, scaffold_, progress_, countdown_})
        n->hide();
    dust_->set_emitting(false);
    if (smoke_) smoke_->set_emitting(false);
    const I18n& i18n = I18n::instance();
    const Color tint = def_->tint;

    if (v.building) {
        // Checked first: an upgrade of a built building shows only the works.
        sprite_->tint = tint.with_alpha(BUILDING_OPACITY);
        scaffold_->show();
        progress_->show();
        countdown_->show();
        dust_->set_emitting(true);
        refresh_progress(GameState::has_instance() ? GameState::instance().now_ms()
                                                   : Loop::get().unix_ms());
    } else if (v.level >= 1) {
        sprite_->tint = tint;
        badge_->set_text(i18n.tf("city.levelShort", "n", v.level));
        badge_->show();
        if (smoke_) smoke_->set_emitting(true);
    } else if (v.unlocked) {
        sprite_->tint = tint.with_alpha(FREE_OPACITY);
        plus_->show();
    } else {
        // Greyed whatever the building's own hue.
        sprite_->tint = pal::LOCKED_TINT;
        lock_->set_text(lock_text(v));
        lock_->show();
    }
}

std::string BuildingPlot::lock_text(const PlotViewState& v) {
    const I18n& i18n = I18n::instance();
    if (v.unlock_building.empty() || v.unlock_building == "townHall")
        return i18n.tf("city.lockedShort", "n",
                       v.unlock_building.empty() ? v.unlock_th : v.unlock_level);
    const Json def = Services::current() ? game_data().building(v.unlock_building) : Json::object();
    const std::string key = json::str(def, "nameKey", "building." + v.unlock_building);
    return i18n.tf("city.lockedShortBy", {{"b", i18n.t(key)}, {"n", v.unlock_level}});
}

void BuildingPlot::tick(int64_t now_ms) { refresh_progress(now_ms); }

void BuildingPlot::refresh_progress(int64_t now_ms) {
    if (!view_.building) return;
    const int64_t end = view_.ends_at.value_or(now_ms);
    // In reals: a long build or a far end must not overflow on the way.
    const double duration_ms = static_cast<double>(view_.duration_s) * 1000.0;
    const double start = static_cast<double>(end) - duration_ms;
    double progress = 0;
    if (duration_ms > 0)
        progress = std::clamp((static_cast<double>(now_ms) - start) / duration_ms, 0.0, 1.0);
    progress_->set_value(progress);
    countdown_->set_text(NumFmt::countdown(end, now_ms));
}

void BuildingPlot::on_tapped() {
    Tweens::squash(*sprite_, 0.9f, 0.18, S);
    Sfx::instance().play("tap");
    tapped.emit(type_);
}

void BuildingPlot::celebrate() {
    sprite_->tint = def_->tint;
    Tweens::celebrate(*sprite_, 1.35f, 0.6, S);

    Particles* sparks = add_emitter(*this, SPARKS);
    sparks->name = "sparks";
    sparks->one_shot = true;
    sparks->explosiveness = 0.9f;
    sparks->spread_deg = 70;
    sparks->set_emitting(true);
    Loop::get().after(SPARKS_REMOVE_AFTER_S, sparks->lifetime(),
                      [sparks] { sparks->queue_free(); });

    const int64_t level = view_.level > 0 ? view_.level : 1;
    float_text({-30, -60}, I18n::instance().tf("city.levelShort", "n", level), pal::LEVEL_UP_TEXT,
               LEVEL_UP_SIZE, 80);
}

void BuildingPlot::set_view_zoom(float zoom) {
    if (!(zoom > 0) || zoom == zoom_) return;
    zoom_ = zoom;
    for (WorldText* t : {badge_, lock_, countdown_})
        if (t) t->set_view_zoom(zoom);
}

Label* BuildingPlot::float_text(Vec2 at, const std::string& text, Color color, float world_size,
                                float rise) {
    // The text lives on a holder that undoes the zoom, so it is set at its
    // size on the screen; the holder goes when the text has gone.
    auto* holder = add<Node>();
    holder->name = "floater";
    holder->position = at;
    holder->scale = {1 / zoom_, 1 / zoom_};
    holder->z_index = FloatingText::Z_INDEX;
    const float size = std::round(std::max(world_size * zoom_, palette::MIN_TEXT_SIZE));
    Label* l = FloatingText::spawn(*holder, {0, 0}, text, color, size, rise * zoom_);
    l->set_outline(std::max(3.f, size * 0.14f), pal::WORLD_OUTLINE, 0.9f);
    Loop::get().after(FloatingText::LIFETIME_SECONDS + 0.1, holder->lifetime(),
                      [holder] { holder->queue_free(); });
    return l;
}

Rect BuildingPlot::world_rect() const {
    const float half = CityDefs::SPRITE_SIZE * S * 0.5f;
    return {position.x - half, position.y - half - TAP_HEADROOM, half * 2, half * 2 + TAP_HEADROOM};
}

}  // namespace tw
