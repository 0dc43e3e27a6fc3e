/*
 * Drives the panel that slides up from the bottom edge for one building, with its effect, upgrade
 * and, for the barracks, a troop trainer. Opening stores the building type and rebuilds the whole
 * content from the game data and state; resource ticks then only recolour costs and rewrite notes.
 * The widget pointers are shared between the builders and the refresh methods, so a rebuild clears
 * them before filling them again. Orders lock the buttons, go to the server, and on success
 * refresh the game state before the sheet closes or is rebuilt.
 */
#include "modules/city/bottom_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/tweens.hpp"
#include "core/api_outcome.hpp"
#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "platform/controls.hpp"
#include "ui/components/icon.hpp"
#include "ui/components/motion_slot.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr Color PANEL_BG = palette::theme::PANEL_BG;
constexpr Color PANEL_EDGE = palette::theme::PANEL_EDGE;
constexpr Color CLOSE_BG = palette::city::CLOSE_BG;

constexpr float TITLE_SIZE = 44;
constexpr float SUBTITLE_SIZE = 28;
constexpr float SECTION_SIZE = 30;
constexpr float TEXT_SIZE = 30;
constexpr float NOTE_SIZE = 28;
constexpr float AMOUNT_SIZE = 32;
constexpr float ICON_SIZE = 40;
constexpr float CLOSE_SIZE = 80;
constexpr float ACTION_HEIGHT = 88;
constexpr float TOGGLE_HEIGHT = 72;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// Counts a key only when it holds an object: a number, a string or null under it is treated the
// same as no key at all.
bool has_record(const Json& def, std::string_view key) {
    const Json* f = json::field(def, key);
    return f && f->is_object();
}

// The translated name of a building from its definition.
std::string building_name(const Json& def, std::string_view type) {
    // A definition without a nameKey, or with an empty one, falls back to a key made from the
    // type: "barracks" gives "building.barracks".
    std::string key = json::str(def, "nameKey");
    if (key.empty()) key = "building." + std::string(type);
    return tr(key);
}

}  // namespace

BuildingSheet::BuildingSheet() {
    name = "building_sheet";
    add_to_group(GROUP);
    // The sheet itself covers the full rect, so it has to let touches through; only the panel
    // inside it stops them.
    mouse_filter = MouseFilter::Ignore;
    set_full_rect();

    // Layout places the dock, while slides and shakes move the panel inside it. Keeping the two
    // apart means a new layout doesn't overwrite a running motion.
    dock_ = add<MotionSlot>();
    dock_->name = "sheet_dock";

    panel_ = dock_->add<PanelContainer>();
    panel_->name = "sheet_panel";
    // The panel takes every touch on it, so nothing reaches the city below.
    panel_->mouse_filter = MouseFilter::Stop;
    StyleBox box = StyleBox::flat(PANEL_BG, 30, 3, PANEL_EDGE);
    // The panel reaches BOTTOM_BLEED below the lower edge of the sheet, so its bottom margin grows
    // by the same amount to keep the content above that edge.
    box.margins(34, 24, 34, 24 + BOTTOM_BLEED);
    box.shadow = palette::city::SHEET_SHADOW;
    box.shadow_size = 26;
    box.shadow_offset = {0, -6};
    panel_->set_style(box);

    scroll_ = panel_->add<ScrollView>(false, true);
    scroll_->name = "sheet_scroll";
    // An empty box to begin with, since rebuild() hides and frees the old content without checking
    // for null.
    content_ = scroll_->set_content(std::make_unique<VBox>(14));

    hide();

    // A language chosen while the sheet is open relabels it at once.
    I18n::instance().language_changed.connect(lifetime(), [this](const std::string&) {
        if (open_) rebuild();
    });

    if (GameState::has_instance()) {
        ticked_conn_ = GameState::instance().resources_ticked.connect([this](const ResourceAmounts& live) {
            // A closed sheet skips its ticks, which loses nothing because open_for() rebuilds
            // everything. Without cost rows there is no upgrade price on show, so only the notes
            // need refreshing.
            if (open_ && !cost_rows_.empty()) refresh_affordability(live);
            if (open_) refresh_notes(live);
        });
    }
}

BuildingSheet::~BuildingSheet() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

// --- Opening and closing ---------------------------------------------------------

void BuildingSheet::open_for(const std::string& type) {
    type_ = type;
    // The trainer opens at an amount the balance pays for.
    if (type_ == "barracks")
        train_count_ = std::min(train_count_, affordable_count(game_data().troop(selected_troop_),
                                                               GameState::instance().live_resources()));
    // The builders read type_ and train_count_, so both are settled before this call. It also runs
    // when the sheet is already open, which is how it switches to another building.
    rebuild();
    show();
    open_ = true;

    // A slide still running (a close just begun) must not hide the sheet or
    // announce `closed` once it ends.
    if (slide_) slide_->kill();
    // A killed slide can leave the panel part of the way down or faded, so its resting place and
    // full opacity are restored before the new slide starts.
    panel_->position = {0, 0};
    panel_->opacity = 1;
    slide_ = Tweens::slide_in(*panel_, {0, SLIDE_DISTANCE}, OPEN_SECONDS);

    Sfx::instance().play("switch");
    UI::instance().register_modal(this, [this] { close(); });
}

// Clears open_ first, so a second call during the slide does nothing and ticks or a language
// change no longer touch the content. The sheet stays visible until the slide has finished; only
// then is it hidden and `closed` emitted.
void BuildingSheet::close() {
    if (!open_) return;
    open_ = false;
    UI::instance().unregister_modal(this);
    Sfx::instance().play("switch");
    if (slide_) slide_->kill();
    slide_ = Tweens::slide_out(*panel_, {0, SLIDE_DISTANCE}, CLOSE_SECONDS);
    slide_->finished.connect(lifetime(), [this] {
        hide();
        closed.emit();
    });
}

// --- Layout ------------------------------------------------------------------------

float BuildingSheet::panel_height(float width) const {
    // Measures the content at the width left between the side margins, because wrapped labels grow
    // taller as they get narrower. With margins of 34 a width of 1000 leaves 932. The max with 0
    // covers a sheet narrower than its margins, such as one not yet laid out.
    StyleBox box = panel_->style();
    float inner = std::max(0.f, width - box.margin_left - box.margin_right);
    float wanted = min_size_for(*content_, inner).y + box.margin_top + box.margin_bottom;
    // The bleed is added on top of the height limit because that strip lies below the edge and
    // shows no content. Anything taller than the cap is reached by scrolling.
    float cap = size().y * MAX_HEIGHT_FRACTION + BOTTOM_BLEED;
    return std::min(wanted, cap);
}

void BuildingSheet::layout_children() {
    Vec2 own = size();
    float h = panel_height(own.x);
    // Hangs the dock from its bottom edge: on a sheet 1900 high with a panel of 800, the top lies
    // at 1100 plus the bleed and the bottom at 1900 plus the bleed. Content that grows therefore
    // pushes the top edge upwards.
    dock_->set_rect({0, own.y + BOTTOM_BLEED - h, own.x, h});
}

// --- Content -------------------------------------------------------------------------

Label* BuildingSheet::add_label(Control& parent, std::string text, float size, Color color) {
    auto* l = parent.add<Label>(std::move(text));
    l->set_font_size(size);
    l->set_color(color);
    return l;
}

// Every button of the content must be made here, since buttons_ is the list set_busy() and
// rebuild() go through to lock the sheet during a command.
Button* BuildingSheet::add_button(Control& parent, std::string text) {
    auto* b = parent.add<Button>(std::move(text));
    b->set_focusable(false);
    buttons_.push_back(b);
    return b;
}

void BuildingSheet::add_separator() {
    auto* line = content_->add<ColorRect>(PANEL_EDGE.with_alpha(0.55f));
    line->mouse_filter = MouseFilter::Ignore;
    line->custom_min_size = {0, 2};
}

// Adds an icon with its compact amount. The label is handed back through `out` for callers that
// recolour it later; `out` may be null.
void BuildingSheet::add_cost_item(HBox& row, std::string_view resource, double amount, Label** out) {
    auto* item = row.add<HBox>(8);
    item->name = "cost_" + std::string(resource);
    item->add<Icon>(resource, ICON_SIZE)->v_flag = SizeFlag::Center;
    Label* l = add_label(*item, NumFmt::compact(amount), AMOUNT_SIZE, INK);
    l->v_flag = SizeFlag::Center;
    l->name = "cost_" + std::string(resource) + "_amount";
    if (out) *out = l;
}

void BuildingSheet::rebuild() {
    // The old content may hold the control whose handler is running now, so
    // it goes at the frame's fixed point; hidden, it no longer draws or
    // takes part in layout.
    content_->hide();
    content_->queue_free();
    content_ = scroll_->set_content(std::make_unique<VBox>(14));
    content_->name = "sheet_content";

    // These point into the content just queued for freeing, so they are dropped before anything
    // can use them. The builders set again only what the building's present state shows, and the
    // refresh methods take null to mean that the part is absent.
    cost_rows_.clear();
    buttons_.clear();
    troop_buttons_.clear();
    action_button_ = nullptr;
    training_cost_ = nullptr;
    count_label_ = nullptr;
    missing_ = nullptr;
    train_missing_ = nullptr;
    busy_note_ = nullptr;

    build_header();
    build_effect();
    // The trainer needs a barracks that stands: at level 0 only the effect and upgrade sections
    // are shown.
    if (type_ == "barracks" && GameState::instance().building_level(type_) >= 1) {
        add_separator();
        build_trainer();
    }
    add_separator();
    build_upgrade();
    // Runs after the builders because the shortage notes are created empty and hidden, and the
    // cost labels in plain ink; these two calls give them their first real state.
    refresh_affordability(GameState::instance().live_resources());
    refresh_notes(GameState::instance().live_resources());

    // Content built while a command is on its way stays locked until it ends.
    if (busy_)
        for (BaseButton* b : buttons_) b->set_disabled(true);
}

void BuildingSheet::build_header() {
    Json def = game_data().building(type_);
    int64_t level = GameState::instance().building_level(type_);

    auto* row = content_->add<HBox>(16);
    row->name = "sheet_header";
    auto* titles = row->add<VBox>(2);
    titles->h_expand = true;
    Label* title = add_label(*titles, building_name(def, type_), TITLE_SIZE, WOOD);
    title->name = "sheet_title";
    title->set_overflow(Overflow::Ellipsis);
    Label* lv = add_label(*titles, I18n::instance().tf("city.level", "n", level), SUBTITLE_SIZE,
                          MUTED);
    lv->name = "sheet_level";

    Button* x = add_button(*row, "✕");
    x->name = "sheet_close";
    x->custom_min_size = {CLOSE_SIZE, CLOSE_SIZE};
    x->v_flag = SizeFlag::Begin;
    x->set_font_size(34);
    for (const char* state : {"text", "text_hover", "text_focus"}) x->set_color_override(state, WOOD);
    x->set_color_override("text_pressed", PANEL_BG);
    x->set_color_override("text_disabled", PANEL_EDGE);
    StyleBox round = StyleBox::flat(CLOSE_BG, CLOSE_SIZE / 2, 3, PANEL_EDGE);
    x->set_box_override("normal", round);
    x->set_box_override("hover", StyleBox::flat(CLOSE_BG.lightened(0.2f), CLOSE_SIZE / 2, 3, PANEL_EDGE));
    x->set_box_override("pressed", StyleBox::flat(PANEL_EDGE, CLOSE_SIZE / 2, 3, WOOD));
    x->set_box_override("disabled", StyleBox::flat(CLOSE_BG.darkened(0.1f), CLOSE_SIZE / 2, 3,
                                                   PANEL_EDGE.with_alpha(0.5f)));
    x->pressed.connect(x->lifetime(), [this] { close(); });

    // What the building is for, when the texts say.
    const std::string desc_key = "city.desc." + type_;
    // A text that comes back equal to its key is taken as missing, and the description is left out
    // instead of showing the raw key.
    if (const std::string desc_text = tr(desc_key); desc_text != desc_key) {
        Label* desc = add_label(*content_, desc_text, NOTE_SIZE, palette::theme::MUTED);
        desc->name = "sheet_desc";
        desc->set_wrap(true);
    }
}

std::string BuildingSheet::locked_text(const Json& def, const Json& levels) {
    const I18n& i18n = I18n::instance();
    // Names the first unmet requirement with the level needed and the level reached, where a
    // building absent from `levels` counts as 0. With no unmet requirement found it falls back to
    // the town hall and the level in the definition's "unlock" record, or 1.
    auto need = Formulas::missing_requirement(def, levels);
    // The requirement still missing, which is the town hall's first of all.
    const std::string building = need ? need->building : "townHall";
    const int64_t now = json::integer(levels, building, 0);
    if (building == "townHall")
        return i18n.tf(
            "city.locked",
            {{"n", need ? need->level : json::integer(json::object(def, "unlock"), "townHall", 1)},
             {"now", now}});
    // `need` is set here: without it the building would be "townHall" and the branch above would
    // have returned.
    return i18n.tf("city.lockedBy",
                   {{"b", building_name(game_data().building(need->building), need->building)},
                    {"n", need->level},
                    {"now", now}});
}

std::string BuildingSheet::missing_text(const ResourceAmounts& cost, const ResourceAmounts& live,
                                        const ResourceAmounts& per_hour, double capacity) {
    // Lists every resource that falls short, then adds either one reason why waiting won't help or
    // the time until all are there. Returns an empty string when nothing is lacking, which the
    // callers use to hide the note. Costing 500 with 200 in store and 100 per hour, a resource
    // lacks 300 and takes 300 / 100 * 3600 = 10800 seconds, three hours.
    const I18n& i18n = I18n::instance();
    std::string list, why;
    double seconds = 0;
    for (const char* res : RESOURCES) {
        // Rounded up so that a shortage below one still counts: 100 needed with 99.4 in store
        // lacks 1, not 0.
        const double lack = std::ceil(cost.get(res) - live.get(res));
        if (lack <= 0) continue;
        if (!list.empty()) list += ", ";
        list += NumFmt::compact(lack) + " " + tr(std::string("resource.") + res);
        // The first obstacle found is the one reported. Later resources still join the list, but
        // their waiting times no longer matter.
        if (!why.empty()) continue;
        // Tested before income, because a price above the storage limit can't be saved up at any
        // rate of production. A capacity of 0 or less switches the test off.
        if (capacity > 0 && cost.get(res) > capacity)
            why = tr("city.overStorage");
        else if (per_hour.get(res) <= 0)
            why = i18n.tf("city.noIncome", "r", tr(std::string("resource.") + res));
        else
            seconds = std::max(seconds, lack / per_hour.get(res) * 3600.0);
    }
    if (list.empty()) return "";
    // The resources fill side by side, so the wait is the longest single one, not the sum:
    // shortages of 1 hour and 3 hours give 3 hours.
    std::string text = i18n.tf("city.missing", "list", list);
    text += " · ";
    text += why.empty() ? i18n.tf("city.enoughIn", "t",
                                  NumFmt::duration(static_cast<int64_t>(std::ceil(seconds))))
                        : why;
    return text;
}

std::string BuildingSheet::busy_text(const std::string& building, int64_t end_ms, int64_t now_ms) {
    return I18n::instance().tf("city.busyWith",
                               {{"b", building}, {"t", NumFmt::countdown(end_ms, now_ms)}});
}

int BuildingSheet::affordable_count(const Json& troop_def, const ResourceAmounts& live) {
    // Finds the largest count that every resource covers. With 250 in store at 100 each that
    // resource allows 2, and the smallest such number wins. Resources the troop doesn't cost are
    // skipped, which also avoids dividing by zero. The result is never below TRAIN_MIN, so a count
    // coming from here may still be more than the player can pay for.
    const ResourceAmounts one = training_cost(troop_def, 1);
    int count = TRAIN_MAX;
    for (const char* res : RESOURCES)
        if (one.get(res) > 0)
            count = std::min(count, static_cast<int>(std::floor(live.get(res) / one.get(res))));
    return std::clamp(count, TRAIN_MIN, TRAIN_MAX);
}

void BuildingSheet::refresh_notes(const ResourceAmounts& live) {
    // Rewrites the notes in place, without rebuilding, so it can run on every tick and while the
    // slider is being dragged. Each part is guarded by its pointer, as not every building or state
    // has all three notes.
    GameState& gs = GameState::instance();
    if (missing_) {
        const Json def = game_data().building(type_);
        const std::string text =
            missing_text(Formulas::building_cost(def, gs.building_level(type_) + 1), live,
                         gs.production(), gs.capacity());
        missing_->set_text(text);
        missing_->set_visible(!text.empty());
    }
    if (train_missing_) {
        const std::string text =
            missing_text(training_cost(game_data().troop(selected_troop_), train_count_), live,
                         gs.production(), gs.capacity());
        train_missing_->set_text(text);
        train_missing_->set_visible(!text.empty());
    }
    // The name and end time were stored by build_upgrade(), so a tick only has to work out the
    // countdown again.
    if (busy_note_) busy_note_->set_text(busy_text(busy_building_, busy_end_ms_, gs.now_ms()));
}

std::string BuildingSheet::effect_value(const Json& def, std::string_view type, int64_t level) {
    // Picks one effect per building, in the order production, capacity, defence, town hall level.
    // An empty result means there is nothing to show, and build_effect() leaves the section out
    // when both the present and the next level give one.
    bool production = has_record(def, "production");
    bool capacity = has_record(def, "capacity");
    bool defense = has_record(def, "defenseBonus");
    if (level < 1 && !production && !capacity && !defense && type != "townHall") return "";
    if (production)
        return I18n::instance().tf("city.perHour", "n", NumFmt::compact(Formulas::production_per_hour(def, level)));
    if (capacity) return NumFmt::compact(static_cast<double>(Formulas::storage_capacity(def, level)));
    if (defense) {
        // A rules document's percentage is believed only this far.
        int64_t per = json::integer_in(json::object(def, "defenseBonus"), "perLevel", 0, 1000, 0);
        char buf[32];
        // The bonus grows in a straight line with the level: 5 per level at level 3 gives "+15%".
        // A negative level counts as 0.
        std::snprintf(buf, sizeof buf, "+%lld%%", static_cast<long long>(per * std::max<int64_t>(0, level)));
        return buf;
    }
    if (type == "townHall") return I18n::instance().tf("city.levelShort", "n", level);
    return "";
}

void BuildingSheet::build_effect() {
    Json def = game_data().building(type_);
    int64_t level = GameState::instance().building_level(type_);
    std::string now = effect_value(def, type_, level);
    std::string next = effect_value(def, type_, level + 1);
    if (now.empty() && next.empty()) return;

    auto* box = content_->add<VBox>(4);
    box->name = "sheet_effect";
    Label* title = add_label(*box, tr(has_record(def, "production") ? "city.production" : "city.effect"),
                             SECTION_SIZE, MUTED);
    title->name = "sheet_effect_title";

    auto* line = box->add<HBox>(14);
    line->name = "sheet_effect_line";
    // A dash stands in when the present level has no value but the next one does.
    Label* n = add_label(*line, tr("city.now") + ": " + (now.empty() ? std::string("—") : now), TEXT_SIZE,
                         INK);
    n->name = "sheet_effect_now";
    add_label(*line, "→", TEXT_SIZE, MUTED);
    Label* x = add_label(*line, tr("city.next") + ": " + next, TEXT_SIZE, GOOD);
    x->name = "sheet_effect_next";
}

// --- Trainer -------------------------------------------------------------------------

ResourceAmounts BuildingSheet::training_cost(const Json& troop_def, int64_t count) {
    // Multiplies the price of one troop by the count for each resource: 40 each for 3 troops gives
    // 120. Resources missing from the definition cost 0.
    Json unit = json::object(troop_def, "cost");
    ResourceAmounts total;
    for (const char* res : RESOURCES)
        total.set(res,
                  static_cast<double>(json::integer(unit, res, 0)) * static_cast<double>(count));
    return total;
}

void BuildingSheet::build_trainer() {
    auto* box = content_->add<VBox>(12);
    box->name = "sheet_trainer";
    auto* title = box->add<HBox>(10);
    title->add<Icon>("troops", ICON_SIZE)->v_flag = SizeFlag::Center;
    add_label(*title, tr("city.trainTroops"), SECTION_SIZE + 2, WOOD)->v_flag =
        SizeFlag::Center;

    auto* toggles = box->add<HBox>(12);
    toggles->name = "troop_buttons";
    for (const char* troop : TROOPS) {
        Button* b = add_button(*toggles, tr("troop." + std::string(troop)));
        b->name = "troop_" + std::string(troop);
        b->toggle_mode = true;
        b->h_expand = true;
        b->custom_min_size = {0, TOGGLE_HEIGHT};
        b->set_font_size(28);
        b->set_text_overflow(Overflow::Ellipsis);
        b->set_pressed(troop == selected_troop_);
        std::string id = troop;
        b->pressed.connect(b->lifetime(), [this, id] { select_troop(id); });
        // Pushed in the order of TROOPS; select_troop() matches buttons to troops by index and
        // depends on it.
        troop_buttons_.push_back(b);
    }

    auto* count_row = box->add<HBox>(16);
    count_row->name = "train_count_row";
    Label* count_title = add_label(*count_row, tr("city.count"), TEXT_SIZE, INK);
    count_title->v_flag = SizeFlag::Center;
    auto* slider = count_row->add<Slider>(TRAIN_MIN, TRAIN_MAX, 1, train_count_);
    slider->name = "train_slider";
    slider->h_expand = true;
    slider->v_flag = SizeFlag::Center;
    // The slider reports a double, so the value is rounded to the nearest whole count before
    // set_train_count() clamps it.
    slider->value_changed.connect(slider->lifetime(), [this](double v) {
        set_train_count(static_cast<int>(std::lround(v)));
    });
    count_label_ = add_label(*count_row, std::to_string(train_count_), AMOUNT_SIZE, INK);
    count_label_->name = "train_count";
    count_label_->custom_min_size = {56, 0};
    count_label_->set_h_align(HAlign::Right);
    count_label_->v_flag = SizeFlag::Center;

    training_cost_ = box->add<HBox>(18);
    training_cost_->name = "train_cost";
    // Must exist before refresh_training_cost() runs below, since that ends in refresh_notes(),
    // which fills this label. The upgrade's own note is still null at that point and is skipped.
    train_missing_ = add_label(*box, "", NOTE_SIZE, DANGER);
    train_missing_->name = "train_missing";
    train_missing_->set_wrap(true);
    train_missing_->hide();
    refresh_training_cost();

    Button* train = add_button(*box, tr("city.train"));
    train->name = "train_button";
    train->custom_min_size = {0, ACTION_HEIGHT - 8};
    train->pressed.connect(train->lifetime(), [this] { on_train(); });

    Json queue = GameState::instance().training_queue();
    if (!queue.empty()) {
        std::string text = tr("city.queue") + ": ";
        bool first = true;
        // Entries that aren't objects are passed over. `first` is cleared only by an entry that is
        // written, so a skipped one leaves no stray comma.
        for (const Json& e : queue) {
            if (!e.is_object()) continue;
            if (!first) text += ", ";
            first = false;
            text += std::to_string(json::integer(e, "count", 0)) + " " + tr("troop." + json::str(e, "troop"));
        }
        Label* q = add_label(*box, text, NOTE_SIZE, MUTED);
        q->name = "train_queue";
        q->set_wrap(true);
    }
}

void BuildingSheet::select_troop(const std::string& troop) {
    // Sets the state of every toggle, not just the new one, so the buttons act as a group with one
    // choice. The choice is kept in selected_troop_ and survives a rebuild.
    selected_troop_ = troop;
    for (size_t i = 0; i < troop_buttons_.size(); ++i) troop_buttons_[i]->set_pressed(TROOPS[i] == troop);
    refresh_training_cost();
}

void BuildingSheet::set_train_count(int count) {
    // Clamped here so that the label, the price and the later order all use the same valid count.
    train_count_ = std::clamp(count, TRAIN_MIN, TRAIN_MAX);
    if (count_label_) count_label_->set_text(std::to_string(train_count_));
    refresh_training_cost();
}

void BuildingSheet::refresh_training_cost() {
    if (!training_cost_) return;
    // Replaced the same way as the whole content (a slider handler may be running).
    for (auto& child : training_cost_->children()) {
        // Hidden at once because freeing waits: otherwise the old and new prices would stand side
        // by side in the row for the rest of the frame.
        child->hide();
        child->queue_free();
    }
    Label* title = add_label(*training_cost_, tr("city.cost") + ":", TEXT_SIZE, INK);
    title->v_flag = SizeFlag::Center;
    ResourceAmounts cost = training_cost(game_data().troop(selected_troop_), train_count_);
    ResourceAmounts live = GameState::instance().live_resources();
    for (const char* res : RESOURCES) {
        double amount = cost.get(res);
        if (amount <= 0) continue;
        Label* l = nullptr;
        add_cost_item(*training_cost_, res, amount, &l);
        // Replaces the name given by add_cost_item(), which the upgrade's price row uses too, so
        // the two rows can be told apart.
        l->name = std::string("train_cost_") + res;
        l->set_color(amount > live.get(res) ? DANGER : INK);
    }
    // The price has changed with the troop or count, so the shortage note has to follow without
    // waiting for the next tick.
    refresh_notes(live);
}

// --- Upgrade section -------------------------------------------------------------------

void BuildingSheet::build_upgrade() {
    // Shows one of four states, tested in this order: under construction, locked, at the highest
    // level, or open to a build order. The first three return early and leave cost_rows_ empty and
    // action_button_ null, which tells the refresh methods there is no price to check.
    GameState& gs = GameState::instance();
    Json def = game_data().building(type_);
    int64_t level = gs.building_level(type_);
    int64_t th = gs.town_hall_level();
    int64_t target = level + 1;
    int64_t allowed = Formulas::max_allowed_level(def, type_, th);
    bool unlocked = Formulas::is_unlocked(def, gs.building_level_map());
    bool another_running = !gs.current_construction().empty();
    int64_t max_level = json::integer(def, "maxLevel", 1);

    auto* box = content_->add<VBox>(12);
    box->name = "sheet_upgrade";

    auto note = [&](const std::string& key, Color color) {
        Label* l = add_label(*box, tr(key), NOTE_SIZE, color);
        l->name = "sheet_note";
        l->set_wrap(true);
        return l;
    };

    if (gs.is_building(type_)) {
        note("city.underConstruction", MUTED);
        Button* help = add_button(*box, tr("city.askHelp"));
        help->name = "sheet_help";
        help->custom_min_size = {0, ACTION_HEIGHT};
        help->set_icon(Icon::texture("help"), {ICON_SIZE + 12, ICON_SIZE + 12});
        help->pressed.connect(help->lifetime(), [this] { on_help(); });
        return;
    }
    if (!unlocked) {
        Label* l = add_label(*box, locked_text(def, gs.building_level_map()), TEXT_SIZE,
                             DANGER);
        l->name = "sheet_locked";
        l->set_wrap(true);
        return;
    }
    if (target > max_level) {
        Label* l = add_label(*box, tr("city.max"), TEXT_SIZE, GOOD);
        l->name = "sheet_max";
        return;
    }

    Label* cost_title = add_label(*box, tr("city.cost"), SECTION_SIZE, MUTED);
    cost_title->name = "sheet_cost_title";
    auto* row = box->add<HBox>(26);
    row->name = "sheet_cost";
    ResourceAmounts cost = Formulas::building_cost(def, target);
    for (const char* res : RESOURCES) {
        // Fractions are cut off, so a cost of 120.7 is shown and compared as 120, and one below 1
        // gets no entry at all.
        double amount = std::trunc(cost.get(res));
        if (amount <= 0) continue;
        CostRow r;
        r.resource = res;
        r.amount = amount;
        add_cost_item(*row, res, amount, &r.label);
        cost_rows_.push_back(r);
    }
    // An empty stretching control that takes the spare width and so pushes the build time to the
    // right end of the row.
    auto* spacer = row->add<Control>();
    spacer->h_expand = true;
    spacer->mouse_filter = MouseFilter::Ignore;
    auto* time_item = row->add<HBox>(8);
    time_item->add<Icon>("timer", ICON_SIZE)->v_flag = SizeFlag::Center;
    Label* time = add_label(*time_item, NumFmt::duration(Formulas::build_time_seconds(def, target)),
                            AMOUNT_SIZE, INK);
    time->name = "sheet_time";
    time->v_flag = SizeFlag::Center;

    // Left empty and hidden here; rebuild() fills it through refresh_notes() once the section is
    // complete.
    missing_ = add_label(*box, "", NOTE_SIZE, DANGER);
    missing_->name = "sheet_missing";
    missing_->set_wrap(true);
    missing_->hide();

    bool enabled = true;
    // The level cap is tested before the running construction, so only one reason is shown when
    // both apply. Either one disables the button.
    if (target > allowed) {
        // Only the town hall caps a building: it must reach the target level first.
        note("", DANGER)->set_text(I18n::instance().tf("city.capReached", "n", target));
        enabled = false;
    } else if (another_running) {
        const std::string other = json::str(gs.current_construction(), "type");
        busy_building_ = building_name(game_data().building(other), other);
        // Without a known end time the present moment is used, so the countdown starts with
        // nothing left to run.
        busy_end_ms_ = gs.construction_end_ms(other).value_or(gs.now_ms());
        busy_note_ = note("", MUTED);
        busy_note_->set_text(busy_text(busy_building_, busy_end_ms_, gs.now_ms()));
        enabled = false;
    }
    action_button_ = add_button(*box, level == 0 ? tr("city.build") : I18n::instance().tf("city.upgradeTo", "n", target));
    action_button_->name = "sheet_action";
    action_button_->custom_min_size = {0, ACTION_HEIGHT};
    action_button_->set_font_size(34);
    // Disabled only by the cap or another construction. A lack of resources leaves it enabled but
    // faded, so a tap reaches on_build(), which answers with a shake and a message.
    action_button_->set_disabled(!enabled);
    action_button_->pressed.connect(action_button_->lifetime(), [this] { on_build(); });
}

void BuildingSheet::refresh_affordability(const ResourceAmounts& live) {
    // Colours each cost by itself and fades the button if even one falls short: with prices of 500
    // and 100 against 600 and 80 in store, only the second turns red, yet the button fades.
    bool covered = true;
    for (const CostRow& r : cost_rows_) {
        bool short_of = r.amount > live.get(r.resource);
        covered = covered && !short_of;
        r.label->set_color(short_of ? DANGER : INK);
    }
    // A disabled button keeps its own look, so the fade is applied only to one that can be tapped.
    if (action_button_ && action_button_->enabled() && !busy_) {
        action_button_->opacity = covered ? 1.f : UNCOVERED_OPACITY;
        action_button_->queue_redraw();
    }
}

// --- Commands ----------------------------------------------------------------------------

void BuildingSheet::set_busy(bool on) {
    // Unlocking rebuilds the content because some buttons were disabled for their own reasons,
    // such as the level cap, and enabling them all would lose that. busy_ is cleared first, or
    // rebuild() would lock the new buttons again.
    busy_ = on;
    for (BaseButton* b : buttons_) b->set_disabled(on);
    if (!on) rebuild();
}

// Empty errors and those starting with "http_" or "network" carry no message for the player. While
// offline they are replaced by the offline text; any other error is shown as it came.
std::string BuildingSheet::error_text(const std::string& error, bool online) {
    bool no_message = error.empty() || error.starts_with("http_") || error.starts_with("network");
    if (no_message && !online) return tr("net.offline");
    return error;
}

void BuildingSheet::fail(const std::string& error) {
    Sfx::instance().play("error");
    UI::instance().toast(error_text(error, Net::instance().online()), UI::KIND_ERROR);
}

void BuildingSheet::refuse_uncovered() {
    Sfx::instance().play("error");
    // Shaken about its resting place, even when a shake is still running.
    panel_->position.x = 0;
    // A shake moves the panel sideways, so one started in the middle of another would otherwise
    // take a shifted position as its centre.
    Tweens::shake(*panel_, SHAKE_AMOUNT, SHAKE_SECONDS);
    UI::instance().toast(tr("city.notEnough"), UI::KIND_ERROR);
}

void BuildingSheet::on_build() {
    if (busy_) return;
    GameState& gs = GameState::instance();
    Json def = game_data().building(type_);
    // The price is worked out again at the moment of the tap, from the building's present level,
    // rather than read from the cost rows on show.
    if (!gs.can_afford(Formulas::building_cost(def, gs.building_level(type_) + 1))) {
        refuse_uncovered();
        return;
    }
    // A started construction closes the sheet, whereas a training order rebuilds it so that the
    // new queue appears and more can be ordered.
    send_order("/city/build", Json{{"building", type_}}, "city.started", &BuildingSheet::close);
}

void BuildingSheet::on_train() {
    if (busy_) return;
    ResourceAmounts cost = training_cost(game_data().troop(selected_troop_), train_count_);
    if (!GameState::instance().can_afford(cost)) {
        refuse_uncovered();
        return;
    }
    send_order("/city/train", Json{{"troop", selected_troop_}, {"count", train_count_}}, "city.trained",
               &BuildingSheet::rebuild);
}

// Common path of the build and train orders: lock, send, unlock, report, refresh the state,
// announce, then run `then`. A failed order stops after the error message, so neither action_done
// nor `then` follows.
void BuildingSheet::send_order(const std::string& path, Json body, const char* done_key,
                               void (BuildingSheet::*then)()) {
    // The reply belongs to the building the order was for, whatever the
    // sheet shows by the time it comes.
    std::string type = type_;
    set_busy(true);
    Net::instance().request("POST", path, std::move(body),
                            guarded(lifetime(), [this, type, done_key, then](ApiResult r) {
                                // Unlocks before looking at the result, so that a failed order
                                // leaves the sheet usable too.
                                set_busy(false);
                                if (!api::succeeded(r, api::Expect::Command)) {
                                    fail(api::failure_text(r));
                                    return;
                                }
                                Sfx::instance().play("confirm");
                                UI::instance().toast(tr(done_key), UI::KIND_SUCCESS);
                                // The state is refreshed before action_done and `then`, so
                                // listeners and a rebuild read the levels and queue after the
                                // order. The refresh's own result is ignored: both steps run
                                // either way.
                                GameState::instance().refresh(guarded(lifetime(), [this, type, then](bool) {
                                    action_done.emit(type);
                                    (this->*then)();
                                }));
                            }));
}

void BuildingSheet::on_help() {
    if (busy_) return;
    // Help comes from an alliance, so without one the player gets a notice and no request is sent.
    if (!GameState::instance().in_alliance()) {
        UI::instance().toast(tr("city.helpNeedAlliance"), UI::KIND_INFO);
        return;
    }
    // Takes the same lock as an order but has no refresh or follow-up step. The sheet stays open,
    // and set_busy(false) rebuilds it once the reply is in.
    set_busy(true);
    Net::instance().request("POST", "/alliance/help-request", Json{{"building", type_}},
                            guarded(lifetime(), [this](ApiResult r) {
                                set_busy(false);
                                if (!api::succeeded(r, api::Expect::Command)) {
                                    fail(api::failure_text(r));
                                    return;
                                }
                                Sfx::instance().play("confirm");
                                UI::instance().toast(tr("city.helpSent"), UI::KIND_SUCCESS);
                            }));
}

}  // namespace tw
