/*
 * Plays a battle report as a timed animation, then shows the outcome and the loot. setup() reads
 * the report and builds a schedule, and restart() resets the clock and creates both armies. From
 * there process() advances t_, moves the figures and lands rounds until finish(), which skip()
 * reaches early; show_result() goes to the same end state without motion. These paths share t_,
 * last_landed_ and the playing_ and finished_ flags, so each must leave them consistent. Figures
 * and effects use coordinates relative to origin_, which layout_children() computes.
 */
#include "modules/battle/battle_replay.hpp"

#include <algorithm>
#include <cmath>

#include "core/i18n.hpp"
#include "core/ui.hpp"
#include "modules/battle/army_figures.hpp"
#include "modules/battle/battle_backdrop.hpp"
#include "modules/battle/field_sprite.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/cached_layer.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/particles.hpp"
#include "platform/random.hpp"
#include "platform/texture.hpp"
#include "ui/components/replay_setting.hpp"
#include "ui/components/tab_host.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

namespace pal = palette::battle;

constexpr const char* FLASH_TEX = "modules/battle/art/fx/flash.png";
constexpr const char* DUST_TEX = "modules/battle/art/fx/dust.png";
constexpr const char* ARROW_TEX = "modules/battle/art/fx/arrow.png";
constexpr const char* LOOT_FORMAT = "%s  %s %d   %s %d   %s %d";

constexpr float EDGE = 32;  // from the screen's sides
constexpr float TOP_GAP = 28, COUNT_GAP = 18, BOTTOM_GAP = 56;
constexpr float BUTTON_H = 100;

float uniform(float lo, float hi) { return static_cast<float>(random::uniform(lo, hi)); }

StyleBox plate_box() {
    StyleBox box = StyleBox::flat(pal::PLATE, 26, 3, pal::PLATE_EDGE);
    box.margins(44, 14, 44, 18);
    return box;
}

Label* field_text(Control& parent, const char* node_name, float size, Color colour) {
    auto* l = parent.add<Label>();
    l->name = node_name;
    l->set_font_size(size);
    l->set_color(colour);
    // The outline grows with the text once the size passes 44: a size of 110 gets 10 units,
    // smaller text gets 4.
    l->set_outline(std::max(4.f, size / 11), pal::OUTLINE);
    return l;
}

Button* field_button(Control& parent, const char* node_name, const std::string& text) {
    auto* b = parent.add<Button>(text);
    b->name = node_name;
    b->set_focusable(false);
    b->set_font_size(BattleReplay::BUTTON_SIZE);
    b->custom_min_size = {240, BUTTON_H};
    return b;
}

}  // namespace

// Any type not named here gets the last picture, which covers the unfamiliar types that
// ArmyFigures::composition() passes through from a report.
const char* BattleReplay::unit_texture(std::string_view troop_type) {
    if (troop_type == "cavalry") return "modules/battle/art/units/unit_09.png";
    if (troop_type == "archers") return "modules/battle/art/units/unit_17.png";
    return "modules/battle/art/units/unit_01.png";
}

BattleReplay* BattleReplay::open(Node& fallback, const Json& report) {
    Node* host = Node::first_in_group(TabHost::GROUP);
    // A host already queued for deletion would take the new replay with it, so the caller's node
    // is used instead.
    if (!host || host->is_queued_for_free()) host = &fallback;
    auto* replay = host->add<BattleReplay>();
    replay->setup(report);
    // Must follow setup(), because show_result() does nothing until a report has been read.
    if (ReplaySetting::skip_to_result()) replay->show_result();
    return replay;
}

BattleReplay::BattleReplay() {
    name = "BattleReplay";
    set_full_rect();
    clip_contents = true;
    mouse_filter = MouseFilter::Stop;
    // The children must exist before the replay is registered, since layout and the closing
    // callback work on a complete screen.
    build();
    if (UI::has_instance())
        UI::instance().register_modal(this, guarded(lifetime(), [this] { close(); }));
}

BattleReplay::~BattleReplay() {
    // Covers a replay destroyed along with its host, without close() having run. After a normal
    // close this is a second call for the same object.
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

void BattleReplay::build() {
    const I18n& i18n = I18n::instance();
    flash_tex_ = Texture::load(FLASH_TEX);
    dust_tex_ = Texture::load(DUST_TEX);
    arrow_tex_ = Texture::load(ARROW_TEX);

    // The stage only changes with the screen's size: drawn once, then blitted.
    backdrop_cache_ = add<CachedLayer>();
    backdrop_cache_->name = "backdrop_cache";
    backdrop_cache_->opaque = true;
    backdrop_ = backdrop_cache_->add<BattleBackdrop>();

    // Troops and effects hang under one node, so moving it shakes both while the backdrop, labels
    // and buttons stay still.
    field_ = add<Node>();
    field_->name = "battlefield";
    troops_ = field_->add<Node>();
    troops_->name = "troops";
    // Effects have their own parent so that show_result() can clear them and keep the figures.
    fx_ = field_->add<Node>();
    fx_->name = "effects";

    // A side's name and count take a second line before they are cut.
    attacker_count_ = field_text(*this, "attacker_count", COUNT_SIZE, pal::ATTACKER);
    attacker_count_->set_overflow(Overflow::Ellipsis);
    attacker_count_->set_wrap(true);
    attacker_count_->set_max_lines(2);
    defender_count_ = field_text(*this, "defender_count", COUNT_SIZE, pal::DEFENDER);
    defender_count_->set_overflow(Overflow::Ellipsis);
    defender_count_->set_wrap(true);
    defender_count_->set_max_lines(2);
    defender_count_->set_h_align(HAlign::Right);

    banner_plate_ = add<PanelContainer>();
    banner_plate_->name = "banner_plate";
    banner_plate_->mouse_filter = MouseFilter::Ignore;
    banner_plate_->set_style(plate_box());
    banner_ = field_text(*banner_plate_, "banner", BANNER_SIZE, pal::VICTORY);
    banner_->set_h_align(HAlign::Center);
    banner_plate_->hide();

    loot_plate_ = add<PanelContainer>();
    loot_plate_->name = "loot_plate";
    loot_plate_->mouse_filter = MouseFilter::Ignore;
    loot_plate_->set_style(plate_box());
    loot_ = field_text(*loot_plate_, "loot", LOOT_SIZE, pal::LOOT);
    loot_->set_h_align(HAlign::Center);
    loot_plate_->hide();

    skip_ = field_button(*this, "skip", i18n.t("battle.skip"));
    skip_->pressed.connect(lifetime(), [this] { skip(); });

    bottom_row_ = add<HBox>(24);
    bottom_row_->name = "bottom_buttons";
    bottom_row_->set_alignment(BoxAlign::Center);
    replay_ = field_button(*bottom_row_, "replay", i18n.t("battle.replay"));
    replay_->pressed.connect(lifetime(), [this] { restart(); });
    // Hidden until show_loot() brings it back; the close button beside it stays available
    // throughout.
    replay_->hide();
    close_ = field_button(*bottom_row_, "close", i18n.t("common.close"));
    close_->pressed.connect(lifetime(), [this] { close(); });
}

void BattleReplay::layout_children() {
    Control::layout_children();
    const Vec2 s = size();
    float top = 0, bottom = 0;
    if (App* app = App::current()) {
        top = app->safe_top();
        bottom = app->safe_bottom();
    }
    // Half of any height beyond the reference goes above the field: a screen 200 units taller
    // moves the origin down by 100.
    origin_ = {s.x / 2, FIELD_Y + (s.y - REFERENCE_HEIGHT) / 2};
    // During a shake process() owns this position and picks up the new origin on its next frame.
    if (shake_ <= 0) field_->position = origin_;
    // The comparison has to come before set_rect(), which would make the two sizes equal.
    const bool resized = backdrop_->size() != s;
    backdrop_->set_rect({{0, 0}, s});
    // set_field_y() stands first because || skips its right side once the left is true; the other
    // way round, a resize would leave the old origin in place.
    if (backdrop_->set_field_y(origin_.y) || resized) backdrop_cache_->invalidate();

    Vec2 skip_size = skip_->min_size();
    skip_->set_rect({{s.x - EDGE - skip_size.x, top + TOP_GAP}, skip_size});

    float count_y = top + TOP_GAP + skip_size.y + COUNT_GAP;
    float count_w = s.x / 2 - EDGE - 12;
    // Both labels take the height of the taller one, so a name that wraps on one side does not
    // leave the pair uneven.
    float count_h = std::max(attacker_count_->min_size_for_width(count_w).y,
                             defender_count_->min_size_for_width(count_w).y);
    attacker_count_->set_rect({EDGE, count_y, count_w, count_h});
    defender_count_->set_rect({s.x / 2 + 12, count_y, count_w, count_h});

    Vec2 b = banner_plate_->min_size();
    banner_plate_->set_rect({{(s.x - b.x) / 2, s.y / 2 - b.y / 2}, b});
    // Half the size puts the pivot at the centre, so the banner pops out from its middle. It is
    // recomputed here because the text sets the size.
    banner_plate_->pivot = b / 2;
    Vec2 l = loot_plate_->min_size();
    loot_plate_->set_rect({{(s.x - l.x) / 2, s.y / 2 + b.y / 2 + 24}, l});

    float row_y = s.y - bottom - BOTTOM_GAP - BUTTON_H;
    bottom_row_->set_rect({0, row_y, s.x, BUTTON_H});
}

// --- Report and restart ------------------------------------------------------------------

void BattleReplay::setup(const Json& report) {
    report_ = BattleReport::read(report);
    // restart() returns at once while this is false, so it is set first.
    has_report_ = true;
    schedule_ = ReplaySchedule::build(report_.round_count());
    restart();
}

void BattleReplay::restart() {
    if (!has_report_) return;
    // A banner tween left running would reveal the old loot during the new replay, and a loot
    // tween would go on rewriting its text.
    if (banner_tween_) banner_tween_->kill();
    if (loot_tween_) loot_tween_->kill();
    t_ = 0;
    // Marks that no round has landed, so clash_motion() sees the first one as a change.
    last_landed_ = -1;
    shake_ = 0;
    // Far enough in the past that the first round passes the EFFECT_GAP_S test.
    last_effects_at_ = -1e9;
    playing_ = true;
    finished_ = false;
    banner_plate_->hide();
    // A tween killed midway leaves the plate at some in-between scale.
    banner_plate_->scale = {1, 1};
    loot_plate_->hide();
    replay_->hide();
    skip_->set_disabled(false);

    // The figures hold plain pointers to nodes under troops_, so the lists are emptied before
    // those nodes go.
    attackers_.clear();
    defenders_.clear();
    troops_->clear_children();
    fx_->clear_children();
    build_army(true);
    build_army(false);
    field_->position = origin_;
    show_counts(-1);
    // finish() and show_result() switch processing off, so a second run has to switch it on again.
    set_process(true);
    queue_redraw();
}

void BattleReplay::build_army(bool attacking) {
    const BattleSide& side = report_.side(attacking);
    const int count = ArmyFigures::figure_count(side.initial_total);
    const std::vector<std::string> types = ArmyFigures::composition(side.troops, count);
    // Attackers stand on the right and defenders on the left; multiplying x by this sign mirrors
    // one layout for both.
    const float dir = attacking ? 1.f : -1.f;
    const Color colour = attacking ? pal::ATTACKER : pal::DEFENDER;
    auto& list = attacking ? attackers_ : defenders_;
    for (int i = 0; i < count; ++i) {
        // Figures fill a column from top to bottom before the next begins. With three rows, figure
        // 4 would stand in row 1 of column 1, both counted from 0.
        const int row = i % ROWS, column = i / ROWS;
        Figure f;
        f.type = types[static_cast<size_t>(i)];
        f.home = {dir * (HOME_X - COLUMN_STEP * static_cast<float>(column)),
                  ROW_Y + ROW_STEP * static_cast<float>(row)};
        // The charge point depends on the row alone, so figures of one row converge on the same
        // spot whatever their column.
        f.charge = {dir * CHARGE_X, f.home.y};
        f.node = troops_->add<FieldSprite>(Texture::load(unit_texture(f.type)), colour, !attacking,
                                           true);
        f.node->name = std::string(attacking ? ATTACKER : DEFENDER) + "_" + std::to_string(i);
        f.node->scale = {FIGURE_SCALE, FIGURE_SCALE};
        // The same starting point that intro_motion() works out again, so the first frame shows no
        // jump.
        f.node->position = f.home + Vec2{dir * START_OFFSET, 0};
        // The back rank is drawn first, the front rank over it.
        f.node->z_index = row;
        // Creation order matters later: thin() takes casualties from the end of this list.
        list.push_back(f);
    }
}

// --- Per frame ---------------------------------------------------------------------------

void BattleReplay::process(double dt) {
    if (!playing_) return;
    t_ += dt;
    if (shake_ > 0) {
        shake_ = std::max(0.f, shake_ - SHAKE_DECAY * static_cast<float>(dt));
        // The offset is measured from origin_, not from the current position, so the shake cannot
        // drift. It reaches at most shake_ * SHAKE_UNITS on each axis and shrinks as shake_
        // decays.
        field_->position = origin_ + Vec2{uniform(-1, 1), uniform(-1, 1)} * (shake_ * SHAKE_UNITS);
    } else {
        field_->position = origin_;
    }
    std::string_view phase = ReplaySchedule::phase_at(t_, schedule_);
    // Every phase after the intro goes through clash_motion(), so rounds can still land after the
    // clash; the flag limits the jitter to the clash itself.
    if (phase == ReplaySchedule::PHASE_INTRO)
        intro_motion();
    else
        clash_motion(phase == ReplaySchedule::PHASE_CLASH);
    queue_redraw();
    // Checked last, so this frame's motion and any due round are handled before the replay ends.
    if (t_ >= schedule_.total) finish();
}

void BattleReplay::intro_motion() {
    const float k = static_cast<float>(std::clamp(t_ / schedule_.intro_end, 0.0, 1.0));
    // Cubic ease-out: halfway through the intro the slide is already 1 - 0.125 = 0.875 complete.
    const float slide = 1 - (1 - k) * (1 - k) * (1 - k);
    // Stays at 0 until k reaches CHARGE_FROM, then rises linearly to 1 at the end of the intro.
    const float charge =
        static_cast<float>(std::clamp((k - CHARGE_FROM) / (1 - CHARGE_FROM), 0.0, 1.0));
    for (auto* list : {&attackers_, &defenders_}) {
        for (Figure& f : *list) {
            // A struck figure is being moved by its own tween; setting its position here would
            // undo the fall.
            if (f.dead) continue;
            const float dir = f.home.x >= 0 ? 1.f : -1.f;
            const Vec2 start = f.home + Vec2{dir * START_OFFSET, 0};
            const Vec2 formed = Vec2::lerp(start, f.home, slide);
            // At charge 1 the result is exactly f.charge, where clash_motion() takes over.
            f.node->position = Vec2::lerp(formed, f.charge, charge);
        }
    }
}

void BattleReplay::clash_motion(bool jitter) {
    const int64_t landed = ReplaySchedule::rounds_landed(t_, schedule_);
    // Acts on a change of index, not on each frame. The effects are spaced by EFFECT_GAP_S, but
    // counts and casualties follow every index landed here, even when rounds come faster than
    // that.
    if (landed != last_landed_) {
        // Several rounds passed within one frame: only the latest lands.
        land(landed, t_ - last_effects_at_ >= EFFECT_GAP_S);
        last_landed_ = landed;
    }
    for (auto* list : {&attackers_, &defenders_}) {
        for (Figure& f : *list) {
            if (f.dead) continue;
            // Added to the fixed charge point each frame, so the jitter does not build up.
            Vec2 offset =
                jitter ? Vec2{uniform(-JITTER, JITTER), uniform(-JITTER, JITTER)} : Vec2{};
            f.node->position = f.charge + offset;
        }
    }
}

// --- Rounds ------------------------------------------------------------------------------

void BattleReplay::land(int64_t index, bool effects) {
    show_counts(index);
    thin(true, index, true);
    thin(false, index, true);
    // Set to full, not added to, so rounds in quick succession do not make the shake stronger.
    shake_ = 1;
    if (effects) spawn_effects();
}

void BattleReplay::show_counts(int64_t index) {
    const I18n& i18n = I18n::instance();
    for (bool attacking : {true, false}) {
        const BattleSide& side = report_.side(attacking);
        std::string who = side.name.empty()
                              ? i18n.t(attacking ? "battle.attacker" : "battle.defender")
                              : side.name;
        // Passes the side's reported_total, whereas thin() passes initial_total, the number the
        // figures were sized from.
        int64_t left = ReplaySchedule::remaining_after(
            report_.rounds, index, attacking ? ATTACKER : DEFENDER, side.reported_total);
        count_label(attacking).set_text(I18n::fmt("%s: %d", who, left));
    }
}

void BattleReplay::thin(bool attacking, int64_t index, bool animated) {
    const BattleSide& side = report_.side(attacking);
    auto& list = attacking ? attackers_ : defenders_;
    const int64_t left = ReplaySchedule::remaining_after(
        report_.rounds, index, attacking ? ATTACKER : DEFENDER, side.initial_total);
    // list.size() includes the fallen, so the share is taken of the original line-up. With 14
    // figures and 50 of 100 troops left, 7 are kept, however many have already dropped.
    const int keep =
        ArmyFigures::figures_alive(left, side.initial_total, static_cast<int>(list.size()));
    // Counting the living first makes a repeated call harmless: once standing equals keep, the
    // loop does nothing.
    int standing = alive(attacking);
    // The last-made figures fall first; fallen figures never rise.
    for (auto it = list.rbegin(); it != list.rend() && standing > keep; ++it) {
        if (it->dead) continue;
        if (animated) {
            strike(*it);
        } else {
            it->dead = true;
            it->node->hide();
        }
        --standing;
    }
}

void BattleReplay::strike(Figure& f) {
    // Set before the tween starts, so the motion loops leave the node alone and alive() stops
    // counting it at once. The faded node stays under troops_ until restart() clears it.
    f.dead = true;
    Tween::on(*f.node)->then(
        Step::parallel(Step::rotate_to(uniform(-FALL_ANGLE, FALL_ANGLE), FALL_S, ease::sine_out),
                       Step::move_by({0, FALL_DROP}, FALL_S, ease::sine_out),
                       Step::fade_to(0, FADE_S, ease::sine_out)));
}

int BattleReplay::alive(bool attacking) const {
    const auto& list = attacking ? attackers_ : defenders_;
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const Figure& f) { return !f.dead; }));
}

// --- Effects -----------------------------------------------------------------------------

void BattleReplay::spawn_effects() {
    // Replay time, not wall time, which is why restart() has to reset it along with t_.
    last_effects_at_ = t_;
    spawn_flash();
    spawn_dust();
    for (int i = 0; i < ARROWS; ++i) spawn_arrow();
}

void BattleReplay::spawn_flash() {
    auto* flash = fx_->add<FieldSprite>(flash_tex_, pal::FLASH);
    flash->name = "flash";
    flash->position = {uniform(-80, 80), uniform(-40, 40)};
    flash->scale = {FLASH_FROM, FLASH_FROM};
    // The flash grows and fades over the same period, then frees its node, so nothing here has to
    // keep track of it.
    Tween::on(*flash)
        ->then(Step::parallel(Step::scale_to(FLASH_TO, FLASH_S), Step::fade_to(0, FLASH_S)))
        .then(Step::call([flash] { flash->queue_free(); }));
}

void BattleReplay::spawn_dust() {
    auto* dust = fx_->add<Particles>();
    dust->name = "dust";
    dust->position = {0, 20};
    dust->texture = dust_tex_;
    dust->one_shot = true;
    dust->amount = DUST_AMOUNT;
    dust->explosiveness = 0.9f;
    dust->lifespan = DUST_LIFE;
    dust->emission_radius = 90;
    dust->direction = {0, -1};
    dust->spread_deg = 70;
    dust->speed_min = 40;
    dust->speed_max = 120;
    dust->gravity = {0, 120};
    dust->scale_min = 0.1f;
    dust->scale_max = 0.3f;
    dust->color = pal::DUST;
    // Emission starts only after the settings above are in place.
    dust->set_emitting(true);
    // A timed wait frees the node, since the burst itself has no step that removes it.
    Tween::on(*dust)->then(Step::wait(DUST_REMOVE_S)).then(Step::call([dust] {
        dust->queue_free();
    }));
}

void BattleReplay::spawn_arrow() {
    // Arrows start left of the middle and land right of it, so they fly from the defenders' side
    // toward the attackers'.
    const Vec2 from{uniform(-300, -200), uniform(-80, 20)};
    const Vec2 to{uniform(200, 320), uniform(-60, 40)};
    auto* arrow = fx_->add<FieldSprite>(arrow_tex_, pal::ARROW);
    arrow->name = "arrow";
    arrow->position = from;
    arrow->scale = {ARROW_SCALE, ARROW_SCALE};
    // The angle is that of the straight line between the ends and stays fixed along the arc.
    arrow->rotation = std::atan2(to.y - from.y, to.x - from.x);
    // Smaller y is higher, so the peak lies ARROW_RISE above the higher end: ends at -80 and 40
    // give -80 - ARROW_RISE.
    const float peak = std::min(from.y, to.y) - ARROW_RISE;
    // x covers the whole time in one step while y uses half to rise and half to fall. The sine
    // eases slow to a stop at the peak and speed up from it, which gives the arc a smooth top.
    const double half = ARROW_S / 2;
    Tween::on(*arrow)
        ->then(Step::parallel(Step::move_x_to(to.x, ARROW_S),
                              Step::sequence(Step::move_y_to(peak, half, ease::sine_out),
                                             Step::move_y_to(to.y, half, ease::sine_in))))
        .then(Step::call([arrow] { arrow->queue_free(); }));
}

// --- The end -----------------------------------------------------------------------------

int64_t BattleReplay::final_index() const {
    // Five rounds give index 4; a report without rounds gives 0 instead of -1.
    return std::max<int64_t>(0, report_.round_count() - 1);
}

void BattleReplay::skip() {
    if (!playing_) return;
    // The clock moves first, so the effects started by land() are stamped with the end time.
    t_ = schedule_.total;
    land(final_index(), true);
    last_landed_ = report_.round_count() - 1;
    // finish() needs playing_ still true, so it is left for finish() to clear. Its own counts and
    // casualties then repeat what land() has just applied and change nothing further.
    finish();
}

void BattleReplay::finish() {
    if (!playing_) return;
    playing_ = false;
    finished_ = true;
    // With processing off, no later frame would bring a shaken field back, so its position is
    // restored by hand below.
    set_process(false);
    shake_ = 0;
    field_->position = origin_;
    show_counts(final_index());
    thin(true, final_index(), true);
    thin(false, final_index(), true);
    skip_->set_disabled(true);
    show_banner(true);
    queue_redraw();
}

void BattleReplay::show_result() {
    if (!has_report_) return;
    if (finished_) return;
    playing_ = false;
    finished_ = true;
    set_process(false);
    t_ = schedule_.total;
    last_landed_ = report_.round_count() - 1;
    shake_ = 0;
    field_->position = origin_;
    // Ends flashes, dust and arrows from a replay that was already under way.
    fx_->clear_children();
    show_counts(final_index());
    // Unanimated casualties are hidden at once, so the still picture has no figures caught
    // mid-fall.
    thin(true, final_index(), false);
    thin(false, final_index(), false);
    // Figures may still be at their off-side start, so they are put in formation here; a replay
    // played to its end leaves its survivors at the charge points instead.
    for (auto* list : {&attackers_, &defenders_})
        for (Figure& f : *list) f.node->position = f.home;
    skip_->set_disabled(true);
    show_banner(false);
    queue_redraw();
}

void BattleReplay::show_banner(bool animated) {
    const I18n& i18n = I18n::instance();
    banner_->set_text(i18n.t(report_.win ? "battle.victory" : "battle.defeat"));
    banner_->set_color(report_.win ? pal::VICTORY : pal::DEFEAT);
    banner_plate_->show();
    if (!animated) {
        banner_plate_->scale = {1, 1};
        show_loot(false);
        return;
    }
    // Shrunk before the tween is made, so the plate is not seen at full size first.
    banner_plate_->scale = {BANNER_FROM, BANNER_FROM};
    // Kept so that restart() can stop it. The loot appears from its last step, once the banner has
    // settled after the overshoot of the back ease.
    banner_tween_ = Tween::on(*banner_plate_);
    banner_tween_->then(Step::scale_to(1, BANNER_S, ease::back_out))
        .then(Step::call(guarded(lifetime(), [this] { show_loot(true); })));
}

void BattleReplay::show_loot(bool animated) {
    // Wide enough for the final amounts from the start, so the plate does
    // not grow while they count up.
    set_loot_text(1);
    // Clears the width from an earlier showing, which would otherwise count toward the new
    // measurement.
    loot_->custom_min_size.x = 0;
    loot_->custom_min_size.x = loot_->min_size().x;
    loot_plate_->show();
    replay_->show();
    if (!animated) return;
    // The measured width now holds, so the text can go back to zero and count up inside a steady
    // plate.
    set_loot_text(0);
    loot_tween_ = Tween::on(*loot_);
    loot_tween_->then(Step::value(0, 1, LOOT_COUNT_S,
                                  guarded(lifetime(), [this](float k) { set_loot_text(k); })));
}

void BattleReplay::set_loot_text(double k) {
    const I18n& i18n = I18n::instance();
    auto part = [k](int64_t amount) {
        // The cast drops the fraction: 7 at k = 0.5 shows 3. At k = 1 the amount comes through
        // exactly up to 2^53, the limit of whole numbers in a double.
        return static_cast<int64_t>(static_cast<double>(amount) * k);
    };
    loot_->set_text(sprintf_text(
        LOOT_FORMAT, {i18n.t("battle.loot"), i18n.t("resource.wood"), part(report_.loot_wood),
                      i18n.t("resource.stone"), part(report_.loot_stone), i18n.t("resource.gold"),
                      part(report_.loot_gold)}));
}

void BattleReplay::close() {
    // The button and the modal callback can both arrive here before the queued deletion happens;
    // the flag lets the first one through.
    if (closing_) return;
    closing_ = true;
    // Unregistered now, not left to the destructor, because the object outlives this call until
    // the queue is processed.
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    set_process(false);
    queue_free();
}

// --- Input and inspection ---------------------------------------------------------------

bool BattleReplay::gui_input(const InputEvent& e) {
    // Nothing beneath the replay reacts while it is open.
    return e.is_pointer();
}

Label& BattleReplay::count_label(bool attacking) const {
    return attacking ? *attacker_count_ : *defender_count_;
}
Control& BattleReplay::banner_plate() const { return *banner_plate_; }
Control& BattleReplay::loot_plate() const { return *loot_plate_; }

}  // namespace tw
