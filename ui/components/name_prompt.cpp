/*
 * Collects a name in a dialog and then waits for its owner's answer. open() adds the prompt and
 * registers it; the confirm button, the field's own submit and the back button all run confirm(),
 * which locks the controls and emits `submitted`. The owner answers with accept(), which fades the
 * prompt out and removes it, or with refuse(), which unlocks the same controls for another try.
 * Two flags carry the state: waiting_ blocks a second confirmation while one is pending, and
 * accepted_ is final.
 */
#include "ui/components/name_prompt.hpp"

#include <array>

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "core/sfx.hpp"
#include "core/ui.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/random.hpp"
#include "platform/text_field.hpp"
#include "ui/components/modal_frame.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr std::array<const char*, 12> FIRST_NAMES{"Aldric",  "Brenna", "Cedric", "Rowan",
                                                  "Edmund",  "Isolde", "Godric", "Mira",
                                                  "Tristan", "Elowen", "Osric",  "Lysa"};
constexpr std::array<const char*, 8> HOUSES{"of Ashford",   "the Bold", "Ironhand",
                                            "of Greymoor",  "the Fair", "Stormwind",
                                            "of Blackvale", "the Wise"};

using palette::theme::INK;
using palette::theme::MUTED;

}  // namespace

// The two draws are independent, so the lists give 12 * 8 = 96 names and the same one can come up
// twice in a row.
std::string NamePrompt::random_name() {
    std::string first = FIRST_NAMES[random::index(FIRST_NAMES.size())];
    return first + " " + HOUSES[random::index(HOUSES.size())];
}

NamePrompt* NamePrompt::open(Control& parent, std::string suggestion) {
    auto* prompt = parent.add<NamePrompt>(std::move(suggestion));
    // The constructor has already set panel_, which present_modal needs. The closer confirms
    // instead of closing, so a back press with an empty field only shakes the panel.
    present_modal(*prompt, *prompt->panel_, [prompt] { prompt->confirm(); });
    return prompt;
}

NamePrompt::NamePrompt(std::string suggestion) {
    name = "NamePrompt";
    const I18n& i18n = I18n::instance();
    panel_ = build_modal_frame(*this, PANEL_MIN_WIDTH);

    auto* margins = panel_->add<MarginContainer>(36, 36, 36, 36);
    auto* col = margins->add<VBox>(26);

    auto* title = col->add<Label>(i18n.t("name.title"));
    title->name = "title";
    title->set_font_size(42);
    title->set_color(INK);
    title->set_wrap(true);
    title->set_h_align(HAlign::Center);

    auto* subtitle = col->add<Label>(i18n.t("name.subtitle"));
    subtitle->name = "subtitle";
    subtitle->set_font_size(28);
    subtitle->set_color(MUTED);
    subtitle->set_wrap(true);
    subtitle->set_h_align(HAlign::Center);

    auto* row = col->add<HBox>(16);
    field_ = row->add<TextField>();
    field_->name = "name_field";
    field_->h_expand = true;
    field_->set_max_length(MAX_NAME_CHARS);
    field_->set_text(suggestion);
    field_->custom_min_size = {0, 84};
    field_->submitted.connect(lifetime(), [this](const std::string&) { confirm(); });

    shuffle_ = row->add<Button>("↻");
    shuffle_->name = "shuffle";
    shuffle_->custom_min_size = {96, 84};
    shuffle_->set_focusable(false);
    shuffle_->pressed.connect(lifetime(), [this] {
        Sfx::instance().play("click");
        shuffle();
    });

    error_ = col->add<Label>();
    error_->name = "name_error";
    error_->set_font_size(28);
    error_->set_color(palette::theme::DANGER);
    error_->set_wrap(true);
    error_->set_h_align(HAlign::Center);
    error_->hide();

    confirm_ = col->add<Button>(i18n.t("name.confirm"));
    confirm_->name = "confirm";
    confirm_->custom_min_size = {0, 88};
    confirm_->set_focusable(false);
    confirm_->pressed.connect(lifetime(), [this] { confirm(); });
}

// Covers a prompt destroyed without accept(); after accept() this unregisters a second time.
NamePrompt::~NamePrompt() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

void NamePrompt::shuffle() { field_->set_text(random_name()); }

void NamePrompt::confirm() {
    if (waiting_ || accepted_) return;
    Sfx::instance().play("confirm");
    std::string chosen = files::strip(field_->text());
    // Returning before waiting_ is set leaves the controls usable, so the player can simply type
    // and confirm again.
    if (chosen.empty()) {
        Tweens::shake(*panel_);
        return;
    }
    // The flag and the locked controls come before the emit, which is last: a listener that
    // answers at once through accept() or refuse() then finds the waiting state complete, and
    // nothing here overwrites its answer.
    waiting_ = true;
    error_->hide();
    for (Button* b : {confirm_, shuffle_}) b->set_disabled(true);
    field_->editable = false;
    confirm_->set_text(I18n::instance().t("name.sending"));
    submitted.emit(chosen);
}

void NamePrompt::accept() {
    if (accepted_) return;
    // Stays set through the fade, so a late confirm(), refuse() or second accept() does nothing
    // while the prompt is still on screen.
    accepted_ = true;
    waiting_ = false;
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    Tweens::fade_out(*this, 0.2)->finished.connect(lifetime(), [this] { queue_free(); });
}

void NamePrompt::refuse(const std::string& reason) {
    if (accepted_) return;
    // From here the steps undo what confirm() locked. The field's text is left alone, so the
    // player can correct the refused name.
    waiting_ = false;
    for (Button* b : {confirm_, shuffle_}) b->set_disabled(false);
    field_->editable = true;
    confirm_->set_text(I18n::instance().t("name.confirm"));
    error_->set_text(reason);
    error_->show();
    Sfx::instance().play("error");
    Tweens::shake(*panel_);
    // A back press may have taken the prompt off the stack meanwhile.
    if (UI::has_instance()) UI::instance().register_modal(this, [this] { confirm(); });
}

bool NamePrompt::gui_input(const InputEvent& e) {
    // The veil swallows every touch outside the panel; touching it does nothing.
    return e.is_pointer();
}

void NamePrompt::draw(Canvas& canvas) { draw_modal_veil(*this, canvas); }

}  // namespace tw
