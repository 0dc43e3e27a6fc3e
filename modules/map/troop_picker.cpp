/*
 * Lets the player choose how many of each troop to send and reports the choice through signals.
 * The sliders hold the selection; the counts, the travel time and the confirm button are derived
 * from them in apply_selection_rule(), which runs on a slider change, after setup() and when the
 * busy state ends. Sliders, value labels and available counts share the index order of
 * MapDocs::TROOPS. While busy, set_busy() alone decides the look of the confirm button.
 */
#include "modules/map/troop_picker.hpp"

#include <algorithm>
#include <cmath>

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "modules/map/map_style.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/slider.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

namespace {
std::string tr(std::string_view key) { return I18n::instance().t(key); }
}  // namespace

TroopPicker::TroopPicker() {
    name = "troop_picker";
    set_full_rect();
    mouse_filter = MouseFilter::Ignore;

    panel_ = add<PanelContainer>();
    panel_->name = "picker_panel";
    panel_->mouse_filter = MouseFilter::Stop;
    panel_->set_style(MapStyle::panel_box());

    auto* col = panel_->add<VBox>(14);
    title_ = MapStyle::add_label(*col, "", MapStyle::TITLE_SIZE, pal::TITLE);
    title_->name = "picker_title";
    title_->set_overflow(Overflow::Ellipsis);
    Label* hint =
        MapStyle::add_label(*col, tr("map.counterHint"), MapStyle::NOTE_SIZE, pal::TEXT_MUTED);
    hint->name = "picker_hint";
    hint->set_wrap(true);

    for (size_t i = 0; i < MapDocs::TROOPS.size(); ++i) {
        const std::string type = MapDocs::TROOPS[i];
        // The troop's name and the count on one line, the slider under them
        // across the whole panel: a long name (or a large text size) wraps
        // instead of taking the slider's room.
        auto* row = col->add<VBox>(4);
        row->name = "picker_row_" + type;
        auto* head = row->add<HBox>(16);
        Label* n = MapStyle::add_label(*head, tr("troop." + type), MapStyle::TEXT_SIZE, pal::TEXT);
        n->h_expand = true;
        n->set_wrap(true);
        n->v_flag = SizeFlag::Center;
        Label* v = MapStyle::add_label(*head, "0 / 0", MapStyle::TEXT_SIZE, pal::TEXT);
        v->name = "picker_value_" + type;
        v->set_h_align(HAlign::Right);
        v->v_flag = SizeFlag::Center;
        auto* s = row->add<Slider>(0, 0, 1, 0);
        s->name = "picker_slider_" + type;
        // One slider's change reruns the rule for the whole picker, since the total and the travel
        // estimate depend on all the rows.
        s->value_changed.connect(lifetime(), [this](double) { apply_selection_rule(); });
        sliders_[i] = s;
        values_[i] = v;
    }

    travel_ = MapStyle::add_label(*col, "", MapStyle::TEXT_SIZE, pal::TEXT);
    travel_->name = "picker_travel";
    error_ = MapStyle::add_label(*col, "", MapStyle::TEXT_SIZE, pal::ERROR_TEXT);
    error_->name = "picker_error";
    error_->set_wrap(true);
    error_->hide();

    auto* buttons = col->add<HBox>(16);
    cancel_ = MapStyle::add_button(*buttons, tr("common.cancel"), false);
    cancel_->name = "picker_cancel";
    cancel_->h_expand = true;
    confirm_ = MapStyle::add_button(*buttons, tr("map.march"), true);
    confirm_->name = "picker_confirm";
    confirm_->h_expand = true;

    // The picker does not hide itself on cancel or confirm; its owner does that on the signal.
    cancel_->pressed.connect(lifetime(), [this] { cancelled.emit(); });
    confirm_->pressed.connect(lifetime(), [this] {
        // Checked here as well as through the button's disabled state, so an empty or already
        // running march never emits confirmed.
        if (busy_ || total() <= 0) return;
        auto t = Tweens::pop(*confirm_, 1.08f, 0.14);
        // The choice is taken at the press and carried by value, so moving a slider during the
        // animation does not alter what is sent.
        const TroopArray chosen = selection();
        t->finished.connect(lifetime(), [this, chosen] { confirmed.emit(chosen); });
    });
    hide();
}

void TroopPicker::setup(const std::string& target_name, const TroopArray& available,
                        int64_t est_travel_seconds) {
    title_->set_text(tr("map.attackTitle") + " " + target_name);
    available_ = available;
    for (size_t i = 0; i < sliders_.size(); ++i) {
        // A negative count becomes 0, which keeps the slider's range from turning upside down.
        available_[i] = std::max<int64_t>(0, available_[i]);
        sliders_[i]->set_range(0, static_cast<double>(available_[i]));
        // Reset without a signal, because the rule would otherwise run while later rows still hold
        // their old values. It runs once after the loop instead.
        sliders_[i]->set_value_no_signal(0);
        // None at home: nothing to choose.
        sliders_[i]->set_disabled(available_[i] == 0 || busy_);
    }
    // This figure lasts only when no estimate function is set; with one, the rule below replaces
    // it straight away.
    show_travel(est_travel_seconds);
    apply_selection_rule();
}

TroopArray TroopPicker::selection() const {
    TroopArray out{};
    for (size_t i = 0; i < sliders_.size(); ++i)
        out[i] = static_cast<int64_t>(std::llround(sliders_[i]->value()));
    return out;
}

int64_t TroopPicker::total() const {
    const TroopArray s = selection();
    return s[0] + s[1] + s[2];
}

void TroopPicker::show_travel(int64_t seconds) {
    travel_->set_text(tr("map.travelTime") + " ~" + NumFmt::duration(seconds));
}

void TroopPicker::apply_selection_rule() {
    const TroopArray s = selection();
    // With nothing chosen yet the estimate is made for all available troops, so a time is shown
    // before the first slider moves. Without an estimate function the text stays as it was.
    if (estimate) show_travel(estimate(total() > 0 ? s : available_));
    for (size_t i = 0; i < values_.size(); ++i)
        values_[i]->set_text(std::to_string(s[i]) + " / " + std::to_string(available_[i]));
    // With 100, 50 and 0 available and 30 of the first chosen, the labels read "30 / 100", "0 /
    // 50" and "0 / 0", the total is 30 and confirm is enabled. Back at 0 it is disabled and
    // dimmed.
    const bool any = total() > 0;
    // The error stays until the player changes the choice into one that can be sent.
    if (any) error_->hide();
    // During a running march the button must stay disabled whatever the sliders say, so the rule
    // leaves it alone until set_busy(false).
    if (!busy_) {
        confirm_->set_disabled(!any);
        confirm_->opacity = any ? 1.f : DISABLED_OPACITY;
        confirm_->queue_redraw();
    }
}

void TroopPicker::show_error(const std::string& text) {
    // Has to come after set_busy(false), not before: that call runs the selection rule, which
    // hides the error whenever troops are chosen.
    error_->set_text(text);
    error_->show();
    Tweens::pop(*error_, 1.05f, 0.2);
}

void TroopPicker::set_busy(bool busy) {
    busy_ = busy;
    confirm_->set_text(tr(busy ? "map.marching" : "map.march"));
    for (size_t i = 0; i < sliders_.size(); ++i)
        sliders_[i]->set_disabled(busy || available_[i] == 0);
    if (busy) {
        confirm_->set_disabled(true);
        // Disabled but at full opacity, so the changed button text stays readable and does not
        // look like an empty selection.
        confirm_->opacity = 1;
        confirm_->queue_redraw();
    } else {
        // Enabled state and opacity are worked out again from the sliders, which kept their values
        // while busy.
        apply_selection_rule();
    }
}

void TroopPicker::layout_children() {
    const Vec2 own = size();
    const float w = std::clamp(own.x - 2 * SIDE_MARGIN, MIN_WIDTH, MAX_WIDTH);
    // Measured at the final width, since wrapped names and hints need more height on a narrow
    // panel.
    const float h = min_size_for(*panel_, w).y;
    // Centred both ways, but a panel taller than the screen starts at y = 0, so its title stays in
    // view and the excess runs off the bottom.
    panel_->set_rect({(own.x - w) / 2, std::max(0.f, (own.y - h) / 2), w, h});
}

}  // namespace tw
