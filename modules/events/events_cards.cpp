/*
 * Turns event, season and ranking records that were already read into node trees. Each card goes
 * through named_card, which adds a panel and hands back its inner column; the maker fills that
 * column from top to bottom, so the order of calls is the order on screen. Texts are looked up
 * while building, so a language change shows only after a new build. Some node names set here are
 * also keys: the screen finds "invasion_art" by name to rest its motion.
 */
#include "modules/events/events_cards.hpp"

#include "core/i18n.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "modules/alliance/social_ui.hpp"
#include "platform/button.hpp"
#include "platform/color_rect.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/tween.hpp"
#include "platform/utf8.hpp"
#include "ui/components/lazy_list.hpp"

namespace tw::EventsCards {

namespace {

using namespace SocialUI;
namespace pe = palette::events;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// Ownership passes to `into`; the result is only borrowed. The cast holds because add_child gives
// back the node it was handed, so the pointer keeps the type that was made.
template <class T>
T* place(Node& into, std::unique_ptr<T> made) {
    return static_cast<T*>(into.add_child(std::move(made)));
}

// The card's panel gets the name; the column inside it is what is filled.
VBox* named_card(Node& into, const std::string& name, Color face, float border = 0,
                 Color border_color = GOLD) {
    VBox* col = card(into, face, border, border_color);
    col->parent()->name = name;
    return col;
}

// Shared by the invasion and the teaser. The text given is just the first one: the screen keeps
// the label and rewrites it on its timer.
Label* countdown_label(Node& into, const std::string& text) {
    Label* l = label(into, text, COUNTDOWN_SIZE, GOLD);
    l->name = "countdown";
    return l;
}

// The red glow that breathes behind three bobbing swords.
void invasion_art(Node& into) {
    auto* art = into.add<Control>();
    art->name = "invasion_art";
    art->mouse_filter = MouseFilter::Ignore;
    art->custom_min_size.y = ART_HEIGHT;
    // The third sword ends at 320 + 64 = 384, so in a narrower card it is cut at the edge of the
    // art instead of drawn beyond it.
    art->clip_contents = true;

    auto* glow = art->add<ColorRect>(pe::INVASION_GLOW, RADIUS);
    glow->name = "invasion_glow";
    glow->mouse_filter = MouseFilter::Ignore;
    glow->set_full_rect();
    // Only the first rise starts from 0.25; from then on the glow swings between 0.45 and 0.15.
    glow->opacity = GLOW_OPACITY;
    glow->set_ambient(true);  // a slow breath: the loop may step it less often
    Tween::on(*glow)
        ->then(Step::fade_to(GLOW_HIGH, GLOW_S, ease::sine_in_out))
        .then(Step::fade_to(GLOW_LOW, GLOW_S, ease::sine_in_out))
        .loops(0);

    // One cycle is the pause plus two moves: 0 + 1.2, 0.2 + 1.2 and 0.4 + 1.2 seconds, so the
    // swords run at 1.2, 1.4 and 1.6 seconds.
    for (int i = 0; i < 3; ++i) {
        auto* sword = place(*art, EmblemRect::make("swords", TEXT, SWORD_SIZE));
        sword->name = "sword_" + std::to_string(i);
        sword->set_rect({SWORD_X[i], SWORD_Y, SWORD_SIZE, SWORD_SIZE});
        // The pause is part of every cycle, so the three drift apart.
        Tween::on(*sword)
            ->then(Step::wait(SWORD_PAUSE_S * i))
            .then(Step::move_y_to(SWORD_TOP, SWORD_MOVE_S, ease::sine_in_out))
            .then(Step::move_y_to(SWORD_Y, SWORD_MOVE_S, ease::sine_in_out))
            .loops(0);
    }
}

// In week 5, cells 1 to 4 get the past shade, cell 5 the bare colour and cells 6 to 10 the future
// shade. Weeks with the citadel start from gold, the others from the accent, before any darkening.
Color cell_color(const SeasonWeek& w) {
    const Color base = w.citadel ? GOLD : ACCENT;
    if (w.active) return base;
    return darken(base, w.past ? pe::WEEK_PAST_DARKEN : pe::WEEK_FUTURE_DARKEN);
}

}  // namespace

std::string text_of_kind(const std::string& kind) {
    const std::string key = "events.kind_" + kind;
    std::string text = tr(key);
    // The lookup gives back the key itself when no table has it, so an unchanged key means an
    // unknown kind.
    if (text != key) return text;
    text = utf8::clean_untrusted(kind, EventsDocs::SHOWN_KIND_CHARS);
    // Cleaning can leave nothing of a kind, and the teaser line still needs a word to show.
    return text.empty() ? "?" : text;
}

// The result is never null and its parent is the card's column; the screen relies on both to reach
// the art from the label.
Label* invasion(Node& into, const InvasionEvent& event, const std::string& countdown) {
    VBox* col = named_card(into, "invasion_card", pe::INVASION_FACE, BORDER, pe::INVASION_EDGE);
    invasion_art(*col);
    heading(*col, tr("events.invasion"))->name = "invasion_title";
    label(*col, EventsLogic::format_wave(event.wave, event.total_waves))->name = "invasion_wave";
    Label* clock = countdown_label(*col, countdown);

    auto* score_row = col->add<HBox>(12);
    score_row->name = "alliance_score_row";
    Label* caption = label(*score_row, tr("events.alliance_score"), CAPTION_SIZE, TEXT_MUTE);
    // The caption takes the spare width and wraps, which leaves the score at the right its full
    // width on one line.
    caption->h_expand = true;
    caption->v_flag = SizeFlag::Center;
    caption->set_wrap(true);
    Label* score = label(*score_row, EventsLogic::format_score(event.alliance_score), LABEL_SIZE,
                         GOOD, HAlign::Right);
    score->name = "alliance_score";
    score->v_flag = SizeFlag::Center;

    if (!event.leaderboard.empty()) {
        label(*col, tr("events.event_lb"), CAPTION_SIZE, TEXT_MUTE)->name = "event_lb_caption";
        // The list calls its maker later, as rows scroll into view, and by then a poll may have
        // replaced the event without a rebuild. The maker therefore shares a copy of the rows; a
        // reference into `event` would dangle.
        auto rows = std::make_shared<const std::vector<LeaderboardRow>>(event.leaderboard);
        auto* list = col->add<LazyList>(ROW_HEIGHT, ROW_SEPARATION);
        list->name = "event_rows";
        list->set_rows(rows->size(), [rows](size_t i) { return leaderboard_row((*rows)[i]); });
    }
    return clock;
}

Label* teaser(Node& into, const std::optional<NextEvent>& next, const std::string& countdown) {
    VBox* col = named_card(into, "teaser_card", PANEL_2, BORDER, ACCENT);
    heading(*col, tr("events.no_event"))->name = "teaser_title";
    // Without a next event there is nothing to count down to, so `countdown` goes unused and the
    // caller gets no label to update.
    if (!next) {
        label(*col, tr("events.check_back"), LABEL_SIZE, TEXT_MUTE, HAlign::Left, true)->name =
            "check_back";
        return nullptr;
    }
    label(*col, I18n::fmt(tr("events.next_teaser"), text_of_kind(next->kind)), LABEL_SIZE, TEXT,
          HAlign::Left, true)
        ->name = "teaser_line";
    return countdown_label(*col, countdown);
}

// Accepted weeks go beyond the ten cells. In week 12, for example, each cell is drawn as past,
// none pulses and the result is null, so callers must check it.
Control* season(Node& into, const SeasonDocument& s) {
    Control* active = nullptr;
    VBox* col = named_card(into, "season_card", PANEL, BORDER, GOLD);
    heading(*col, I18n::fmt(tr("events.season"), s.number))->name = "season_title";
    Label* week = label(*col,
                        I18n::fmt(tr("events.week"), s.week, EventsLogic::SEASON_WEEKS) +
                            "  \u00b7  " + EventsLogic::season_phase(s.week),
                        LABEL_SIZE, TEXT, HAlign::Left, true);
    week->name = "season_week";

    auto* timeline = col->add<HBox>(CELL_SEPARATION);
    timeline->name = "season_timeline";
    for (const SeasonWeek& w : EventsLogic::season_timeline(s.week)) {
        PanelContainer* cell = panel(*timeline, cell_color(w), CELL_RADIUS);
        // The style is set again to give the cell narrow margins, since ten cells share the width
        // of the card. It must repeat the colour and radius.
        cell->set_style(style(cell_color(w), CELL_RADIUS).margins(2, 6, 2, 6));
        cell->name = "week_cell_" + std::to_string(w.week);
        cell->h_expand = true;
        cell->custom_min_size.y = CELL_HEIGHT;
        Label* n = label(*cell, std::to_string(w.week), CELL_TEXT_SIZE, BG, HAlign::Center);
        n->set_v_align(VAlign::Center);
        // At most one week is active, so `active` is set once at most and only that cell fades
        // between full and half opacity.
        if (w.active) {
            active = cell;
            cell->set_ambient(true);
            Tween::on(*cell)
                ->then(Step::fade_to(CELL_LOW, CELL_PULSE_S, ease::sine_in_out))
                .then(Step::fade_to(1.0f, CELL_PULSE_S, ease::sine_in_out))
                .loops(0);
        }
    }
    label(*col, tr("events.citadel_note"), CAPTION_SIZE, TEXT_MUTE, HAlign::Left, true)->name =
        "citadel_note";
    return active;
}

void leaderboard(Node& into, Rows rows, const std::string& name) {
    VBox* col = named_card(into, name, PANEL);
    // Null is tested before empty, so a caller may pass rows it never received. Both cases give
    // the same empty state.
    if (!rows || rows->empty()) {
        empty_state(*col, "star", tr("events.no_ranks"));
        return;
    }
    auto* list = col->add<LazyList>(ROW_HEIGHT, ROW_SEPARATION);
    list->name = name + "_rows";
    // The maker holds its own share of the rows, which keeps them alive when the screen swaps in a
    // newer board while this card still stands.
    list->set_rows(rows->size(), [rows](size_t i) { return leaderboard_row((*rows)[i]); });
}

std::unique_ptr<Control> leaderboard_row(const LeaderboardRow& r) {
    auto row = std::make_unique<HBox>(16);
    row->name = "lb_row_" + std::to_string(r.rank);
    // The same height is given to LazyList in both lists; change them together, or rows will not
    // fit the places reserved for them.
    row->custom_min_size.y = ROW_HEIGHT;

    // The slot has one width for medals and ordinals alike, so the names line up down the list.
    auto* slot = row->add<CenterContainer>();
    slot->name = "lb_rank_slot";
    slot->custom_min_size = {RANK_WIDTH, MEDAL_SIZE};
    slot->v_flag = SizeFlag::Center;
    if (r.medal) {
        auto* star = place(*slot, EmblemRect::make("star", r.medalColor, MEDAL_SIZE));
        star->name = "medal";
        // The middle of the star is at 22, 22, so it grows evenly on all sides. At its largest it
        // measures 44 * 1.18 = 51.9, still within the row height of 56.
        star->pivot = {MEDAL_SIZE / 2, MEDAL_SIZE / 2};
        star->set_ambient(true);
        Tween::on(*star)
            ->then(Step::scale_to(MEDAL_SCALE, MEDAL_PULSE_S, ease::sine_in_out))
            .then(Step::scale_to(1.0f, MEDAL_PULSE_S, ease::sine_in_out))
            .loops(0);
    } else {
        Label* rank =
            label(*slot, EventsLogic::ordinal(r.rank), CAPTION_SIZE, TEXT_MUTE, HAlign::Center);
        rank->name = "rank";
    }

    Label* who = label(*row, r.name, LABEL_SIZE, TEXT);
    who->name = "lb_name";
    who->h_expand = true;
    who->v_flag = SizeFlag::Center;
    // The name gets what the rank and score leave over; a long one is shortened here so that the
    // score keeps its place.
    who->set_overflow(Overflow::Ellipsis);
    Label* score = label(*row, r.scoreLabel, LABEL_SIZE, GOLD, HAlign::Right);
    score->name = "lb_score";
    score->v_flag = SizeFlag::Center;
    return row;
}

// Nothing is connected here: the button does nothing until the caller links its press to a retry.
Button* failure(Node& into, const std::string& text, const std::string& name) {
    VBox* col = named_card(into, name, PANEL);
    auto* row = col->add<HBox>(16);
    Label* note = label(*row, text, CAPTION_SIZE, TEXT_MUTE, HAlign::Left, true);
    note->name = "failure_text";
    note->h_expand = true;
    note->v_flag = SizeFlag::Center;
    Button* retry = button(*row, tr("net.retry"), false);
    retry->name = "retry_button";
    retry->v_flag = SizeFlag::Center;
    return retry;
}

}  // namespace tw::EventsCards
