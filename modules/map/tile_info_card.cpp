/*
 * Fills a bottom card from a map entity and runs its entrance and exit. show_for() stores the
 * entity, sets the texts, starts the entrance and registers the card as a modal; hide_card()
 * undoes this, and emits closed only when the fade has ended. Both share one tween handle, so a
 * new motion stops the previous one. The open flag changes at the start of each motion, which
 * means the card can still be visible while is_open() is already false.
 */
#include "modules/map/tile_info_card.hpp"

#include <algorithm>

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "core/ui.hpp"
#include "modules/map/map_style.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "ui/components/motion_slot.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

namespace {
constexpr float BUTTON_WIDTH = 250;
std::string tr(std::string_view key) { return I18n::instance().t(key); }
}  // namespace

TileInfoCard::TileInfoCard() {
    name = "tile_info_card";
    set_full_rect();
    mouse_filter = MouseFilter::Ignore;

    slot_ = add<MotionSlot>();
    slot_->name = "card_slot";
    panel_ = slot_->add<PanelContainer>();
    panel_->name = "card_panel";
    // The panel takes the touches that the full-screen card around it ignores.
    panel_->mouse_filter = MouseFilter::Stop;
    panel_->set_style(MapStyle::panel_box());

    auto* row = panel_->add<HBox>(20);
    auto* texts = row->add<VBox>(8);
    texts->h_expand = true;
    title_ = MapStyle::add_label(*texts, "", MapStyle::TITLE_SIZE, pal::TITLE);
    title_->name = "card_title";
    title_->set_overflow(Overflow::Ellipsis);
    lines_ = MapStyle::add_label(*texts, "", MapStyle::TEXT_SIZE, pal::TEXT);
    lines_->name = "card_lines";
    lines_->set_wrap(true);

    auto* buttons = row->add<VBox>(12);
    buttons->custom_min_size = {BUTTON_WIDTH, 0};
    buttons->v_flag = SizeFlag::Begin;
    close_ = MapStyle::add_button(*buttons, tr("common.close"), false);
    close_->name = "card_close";
    attack_ = MapStyle::add_button(*buttons, tr("map.attack"), true);
    attack_->name = "card_attack";

    close_->pressed.connect(lifetime(), [this] {
        auto t = Tweens::pop(*close_, 0.92f, 0.12);
        // Hiding waits for the press animation. If the back button closes the card in the
        // meantime, this later call finds open_ false and does nothing more.
        t->finished.connect(lifetime(), [this] { hide_card(); });
    });
    attack_->pressed.connect(lifetime(), [this] {
        auto t = Tweens::pop(*attack_, 1.08f, 0.14);
        // The entity is read when the animation ends, not at the press, so a card refilled in
        // between reports its new entity. The card stays open after the signal.
        t->finished.connect(lifetime(), [this] {
            // A copy: the handler may fill the card again.
            const MapEntity e = entity_;
            attack_pressed.emit(e);
        });
    });
    hide();
}

TileInfoCard::~TileInfoCard() {
    // The registered callback captures this, so it has to be gone before the card is. At shutdown
    // the UI may no longer exist.
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

std::string TileInfoCard::lines_for(const MapEntity& e, bool can_attack) {
    const I18n& i = I18n::instance();
    // Builds up to three parts: level, description, power. Level 5, owner "Ann", tag "TW" and
    // power 1200 give the level line with 5, then the owner line ending in "Ann [TW]", then the
    // power line with 1200.
    std::string text = i.t("map.level") + " " + std::to_string(e.level);
    std::string second;
    if (e.kind == "camp") {
        second = i.t("map.barbarianCamp");
    } else if (e.kind == "citadel") {
        second = i.t("map.centralCitadel");
        // Only the citadel explains a missing attack button; for other kinds can_attack leaves the
        // text unchanged.
        if (!can_attack) second += "\n" + i.t("map.citadelClosed");
    } else {
        if (!e.owner.empty()) second = i.t("map.owner") + " " + e.owner;
        if (!e.alliance_tag.empty()) {
            // The space is needed only after an owner; a tag alone starts the line.
            if (!second.empty()) second += " ";
            second += "[" + e.alliance_tag + "]";
        }
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + a string.
    if (!second.empty()) text.append("\n").append(second);
    // Tests whether a power is present, not its value, so a known power of 0 still gets its line.
    if (e.power)
        text.append("\n").append(i.t("map.power")).append(" ").append(std::to_string(*e.power));
    return text;
}

void TileInfoCard::show_for(const MapEntity& entity, bool can_attack) {
    entity_ = entity;
    title_->set_text(entity.has_name ? entity.name : tr("map.unknown"));
    lines_->set_text(lines_for(entity, can_attack));
    attack_->set_visible(can_attack);
    open_ = true;
    show();
    // The new text can change the panel's height, and with it where the card's top edge lies.
    queue_layout();

    // A fade-out may still be running from hide_card(); left alone, its end would hide the card
    // that has just been refilled.
    if (motion_) motion_->kill();
    panel_->position = {0, SLIDE};
    panel_->opacity = 0;
    motion_ = Tween::on(*panel_);
    motion_->then(Step::move_to({0, 0}, SLIDE_SECONDS, ease::back_out))
        .with(Step::fade_to(1, FADE_IN_SECONDS, ease::cubic_out));
    if (UI::has_instance()) UI::instance().register_modal(this, [this] { hide_card(); });
}

void TileInfoCard::hide_card() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    // Guards against a second call during the fade, which would otherwise restart it. A card that
    // is not open emits no closed signal from here.
    if (!open_) return;
    open_ = false;
    if (motion_) motion_->kill();
    motion_ = Tween::on(*panel_);
    motion_->then(Step::fade_to(0, FADE_OUT_SECONDS, ease::sine_in));
    motion_->finished.connect(lifetime(), [this] {
        hide();
        closed.emit();
    });
}

void TileInfoCard::layout_children() {
    const Vec2 own = size();
    const float w = std::max(0.f, own.x - 2 * MARGIN);
    // The height depends on the width, because the text wraps, so the width is settled first. The
    // card grows upward from a fixed bottom margin: in 1080 x 1920 a panel needing 300 gets y =
    // 1920 - 24 - 300 = 1596, and one needing 150 is given MIN_HEIGHT, 230.
    const float h = std::max(MIN_HEIGHT, min_size_for(*panel_, w).y);
    slot_->set_rect({MARGIN, own.y - MARGIN - h, w, h});
}

}  // namespace tw
