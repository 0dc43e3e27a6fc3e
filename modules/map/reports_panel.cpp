/*
 * Lists battle reports as pressable rows and shows a single text in their place when there are
 * none. populate() and show_message() both drop the old rows first and then switch between the
 * scroll view and the text label, so just one of the two is visible. Presses leave the panel as
 * signals: a row emits its report's id, and the close button emits closed without hiding anything
 * itself. The outer control ignores the mouse while the inner box stops it, so touches beside the
 * box are not taken here.
 */
#include "modules/map/reports_panel.hpp"

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "modules/map/map_style.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"
#include "ui/components/motion_slot.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

namespace {

constexpr float ROW_TEXT_SIZE = 28;
constexpr float CLOSE_WIDTH = 220;
constexpr double FADE_SECONDS = 0.2;
constexpr double SLIDE_SECONDS = 0.28;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// The translated kind of a report; a kind the tables do not know shows as it came.
std::string kind_text(const std::string& kind) {
    const std::string key = "report." + kind;
    std::string text = tr(key);
    // The lookup returns the key unchanged when it has no entry, which is what this comparison
    // relies on.
    return text == key ? kind : text;
}

}  // namespace

ReportsPanel::ReportsPanel() {
    name = "reports_panel";
    set_full_rect();
    mouse_filter = MouseFilter::Ignore;

    slot_ = add<MotionSlot>();
    slot_->name = "reports_slot";
    panel_ = slot_->add<PanelContainer>();
    panel_->name = "reports_box";
    panel_->mouse_filter = MouseFilter::Stop;
    panel_->set_style(MapStyle::panel_box());

    auto* col = panel_->add<VBox>(16);
    auto* header = col->add<HBox>(16);
    Label* title =
        MapStyle::add_label(*header, tr("map.reports"), MapStyle::TITLE_SIZE, pal::TITLE);
    title->name = "reports_title";
    title->h_expand = true;
    title->v_flag = SizeFlag::Center;
    close_ = MapStyle::add_button(*header, tr("common.close"), false);
    close_->name = "reports_close";
    close_->custom_min_size.x = CLOSE_WIDTH;
    // Only tells the owner; hiding the panel is left to whoever listens.
    close_->pressed.connect(lifetime(), [this] { closed.emit(); });

    scroll_ = col->add<ScrollView>(false, true);
    scroll_->name = "reports_scroll";
    scroll_->v_expand = true;
    list_ = scroll_->set_content(std::make_unique<VBox>(10));
    list_->name = "reports_list";

    // A sibling of the scroll view, not part of its list, so it can stay visible while the scroll
    // view is hidden.
    empty_ = MapStyle::add_label(*col, tr("map.noReports"), MapStyle::TEXT_SIZE, pal::TEXT_MUTED);
    empty_->name = "reports_empty";
    empty_->set_h_align(HAlign::Center);
    empty_->set_wrap(true);
    empty_->hide();
    hide();
}

std::string ReportsPanel::row_text(const ReportRow& r) {
    std::string text = r.read ? "" : UNREAD_MARK;
    text += "[" + tr(r.win ? "battle.victory" : "battle.defeat") + "] ";
    text += kind_text(r.kind) + "  ";
    // A report without a target name shows both sides: attacker "Ann" and defender "Bob" give "Ann
    // vs Bob".
    text += r.target_name.empty() ? r.attacker + " vs " + r.defender : r.target_name;
    text += "\n" + tr("battle.loot") + " W:" + std::to_string(r.wood) +
            " S:" + std::to_string(r.stone) + " G:" + std::to_string(r.gold);
    return text;
}

void ReportsPanel::clear_rows() {
    // A row's own handler may be running: the old rows go at the frame's fixed point.
    for (Button* b : rows_) {
        // A queued row is still a child of the list until it is freed, so it is hidden to keep it
        // from showing beside the new rows.
        b->hide();
        b->queue_free();
    }
    // The pointers are dropped now, before the buttons are freed, so that row() and row_count()
    // refer to the current rows alone.
    rows_.clear();
}

void ReportsPanel::populate(const std::vector<ReportRow>& reports) {
    clear_rows();
    // Set again on each call because show_message() may have left another text in the same label.
    empty_->set_text(tr("map.noReports"));
    empty_->set_visible(reports.empty());
    // Without rows the text stands right under the title, not at the bottom.
    scroll_->set_visible(!reports.empty());
    for (const ReportRow& r : reports) {
        auto* b = list_->add<Button>(row_text(r));
        b->name = "report_row_" + r.id;
        b->set_focusable(false);
        b->set_font_size(ROW_TEXT_SIZE);
        b->set_h_align(HAlign::Left);
        // A long target's name takes more lines, the row growing with them.
        b->set_text_lines(4);
        b->set_text_overflow(Overflow::Ellipsis);
        b->custom_min_size = {0, ROW_HEIGHT};
        MapStyle::wood_button(*b, r.win ? pal::VICTORY : pal::DEFEAT);
        // The handler outlives this loop and the caller's vector, so it holds its own copy of the
        // id rather than a reference to the row data.
        const std::string id = r.id;
        b->pressed.connect(lifetime(), [this, b, id] {
            Tweens::pop(*b, 0.97f, 0.12);
            report_selected.emit(id);
        });
        rows_.push_back(b);
    }
    // A new list starts at its top, whatever the scroll position of the previous one was.
    scroll_->set_scroll({0, 0});
    queue_layout();
}

void ReportsPanel::show_message(const std::string& text) {
    clear_rows();
    empty_->set_text(text);
    empty_->show();
    scroll_->hide();
    queue_layout();
}

void ReportsPanel::slide_in() {
    show();
    // The starting pose is set before the tween is made: SLIDE units to the right and fully
    // transparent. Fade and move then run side by side, the fade ending first (0.2 s against 0.28
    // s), and back_out carries the panel slightly past its place before it settles.
    panel_->position = {SLIDE, 0};
    panel_->opacity = 0;
    auto t = Tween::on(*panel_);
    t->then(Step::fade_to(1, FADE_SECONDS, ease::cubic_out))
        .with(Step::move_to({0, 0}, SLIDE_SECONDS, ease::back_out));
}

void ReportsPanel::layout_children() {
    const Vec2 own = size();
    // The slot gets the rectangle, which leaves the panel's own position free for slide_in(). A
    // size of 1080 x 1920 gives 24, 120, 1032, 1680; a size smaller than the margins gives 0
    // instead of a negative extent.
    slot_->set_rect(
        {SIDE, TOP, std::max(0.f, own.x - 2 * SIDE), std::max(0.f, own.y - TOP - BOTTOM)});
}

}  // namespace tw
