/*
 * Builds the settings dialog and passes each choice on to the service that keeps it: I18n, Sfx,
 * ReplaySetting, Notices or Net. The constructor lays out one column of rows and connects their
 * handlers, which act at once, so there is no save step and closing discards nothing already
 * chosen. A language change comes back through the language_changed signal, and relabel() then
 * rewrites the texts by looking up node names. The veil, the close button, the back button and a
 * finished recovery lead to close(), which fades the panel out before freeing it.
 */
#include "ui/components/settings_panel.hpp"

#include <cctype>

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/notices.hpp"
#include "core/sfx.hpp"
#include "core/ui.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/switch.hpp"
#include "platform/text_field.hpp"
#include "ui/components/about_panel.hpp"
#include "ui/components/modal_frame.hpp"
#include "ui/components/recovery_panel.hpp"
#include "ui/components/replay_setting.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

// Codes as I18n takes them. Each gives one button, so "en" becomes the node "lang_en" with the
// caption "EN". These captions are not in TEXTS and stay the same in either language.
const char* const LANGUAGES[] = {"en", "ro"};
using palette::theme::INK;
using palette::theme::WOOD;

// Works byte by byte, which suits the ASCII language codes. The cast to unsigned char is needed
// because std::toupper is undefined for negative char values other than EOF.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every text of the panel, by the node that shows it, so that a language
// chosen here takes effect on the panel at once.
struct Texts {
    const char* node;
    const char* key;
};
// Each node string must equal the name the constructor gives that button or label. A new
// translated text needs an entry here as well, or it keeps the old language until the panel is
// opened again.
constexpr Texts TEXTS[] = {
    {"title", "settings.title"},
    {"language_heading", "settings.language"},
    {"sound_label", "settings.sound"},
    {"skip_replays_label", "battle.skipToResult"},
    {"notices_label", "settings.notices"},  // the notices switch's row
    {"recovery_heading", "settings.recovery"},
    {"show_recovery", "settings.showRecovery"},
    {"enter_recovery", "settings.enterRecovery"},
    {"server_heading", "settings.serverUrl"},
    {"apply_url", "settings.applyUrl"},
    {"about", "settings.about"},
    {"close", "settings.close"},
};

// The node name is the handle by which relabel() finds the heading again, so it has to match an
// entry of TEXTS.
Label* heading(VBox& col, const std::string& text, const char* node_name) {
    auto* l = col.add<Label>(text);
    l->name = node_name;
    l->set_font_size(30);
    l->set_color(WOOD);
    return l;
}

// A switch in the parchment-and-gold look of the rest of the panel.
void wear_parchment(Switch& s) {
    s.set_color_override("track_on", palette::theme::GOLD);
    s.set_color_override("track_off", palette::theme::DISABLED_BG);
    s.set_color_override("knob", palette::theme::FIELD_BG);
}

}  // namespace

// The callback holds a bare pointer to the panel, so the modal entry must not outlive it: close()
// and the destructor both unregister it.
SettingsPanel* SettingsPanel::open(Control& parent) {
    auto* panel = parent.add<SettingsPanel>();
    present_modal(*panel, *panel->panel_, [panel] { panel->close(); });
    return panel;
}

SettingsPanel::SettingsPanel() {
    name = "SettingsPanel";
    const I18n& i18n = I18n::instance();
    // Presses on the panel stay there; only the veil around it closes.
    panel_ = build_modal_frame(*this, PANEL_MIN_WIDTH);
    auto* margins = panel_->add<MarginContainer>(36, 28, 36, 36);
    auto* col = margins->add<VBox>(22);

    title_ = col->add<Button>(i18n.t("settings.title"));
    title_->name = "title";
    // Flat, unfocusable and in the same ink in the three states set below, the button reads as a
    // plain heading while it still counts taps.
    title_->set_flat(true);
    title_->set_focusable(false);
    title_->set_font_size(44);
    for (const char* state : {"text", "text_hover", "text_pressed"})
        title_->set_color_override(state, INK);
    title_->pressed.connect(lifetime(), [this] { tap_title(); });

    heading(*col, i18n.t("settings.language"), "language_heading");
    auto* langs = col->add<HBox>(20);
    langs->name = "languages";
    const std::string current = i18n.get_language();
    for (const char* code : LANGUAGES) {
        auto* b = langs->add<Button>(upper(code));
        b->name = std::string("lang_") + code;
        b->toggle_mode = true;
        b->h_expand = true;
        b->set_focusable(false);
        b->custom_min_size = {0, 84};
        // Compares the characters, since current is a std::string. If the current language is not
        // in LANGUAGES, no button starts pressed.
        b->set_pressed(current == code);
        std::string c = code;
        b->pressed.connect(lifetime(), [this, c] { choose_language(c); });
        languages_.push_back({code, b});
    }

    auto* sound_row = col->add<HBox>(20);
    sound_row->name = "sound_row";
    auto* sound_label = sound_row->add<Label>(i18n.t("settings.sound"));
    sound_label->name = "sound_label";
    sound_label->h_expand = true;
    sound_label->v_flag = SizeFlag::Center;
    sound_label->set_color(INK);
    sound_ = sound_row->add<Switch>("", Sfx::instance().enabled());
    sound_->name = "sound_switch";
    sound_->v_flag = SizeFlag::Center;
    wear_parchment(*sound_);
    // The setting changes before the click is played, so switching sounds on is confirmed by a
    // sound, while switching them off plays nothing here.
    sound_->toggled.connect(lifetime(), [](bool on) {
        Sfx::instance().set_enabled(on);
        if (on) Sfx::instance().play("click");
    });

    auto* replay_row = col->add<HBox>(20);
    replay_row->name = "skip_replays_row";
    auto* replay_label = replay_row->add<Label>(i18n.t("battle.skipToResult"));
    replay_label->name = "skip_replays_label";
    replay_label->h_expand = true;
    replay_label->v_flag = SizeFlag::Center;
    replay_label->set_color(INK);
    // The file is read once here for the starting position; afterwards the switch only writes to
    // it.
    skip_replays_ = replay_row->add<Switch>("", ReplaySetting::skip_to_result());
    skip_replays_->name = "skip_replays_switch";
    skip_replays_->v_flag = SizeFlag::Center;
    wear_parchment(*skip_replays_);
    skip_replays_->toggled.connect(lifetime(), [](bool on) {
        ReplaySetting::set_skip_to_result(on);
        Sfx::instance().play("click");
    });

    auto* notices_row = col->add<HBox>(20);
    notices_row->name = "notices_row";
    auto* notices_label = notices_row->add<Label>(i18n.t("settings.notices"));
    notices_label->name = "notices_label";
    notices_label->h_expand = true;
    notices_label->v_flag = SizeFlag::Center;
    notices_label->set_color(INK);
    // Without a Notices instance the switch starts on, and toggling it only plays the click.
    notices_ = notices_row->add<Switch>(
        "", Notices::has_instance() ? Notices::instance().enabled() : true);
    notices_->name = "notices_switch";
    notices_->v_flag = SizeFlag::Center;
    wear_parchment(*notices_);
    notices_->toggled.connect(lifetime(), [](bool on) {
        if (Notices::has_instance()) Notices::instance().set_enabled(on);
        Sfx::instance().play("click");
    });

    // Moving the city to another device: each button opens its dialog on
    // top of this panel.
    heading(*col, i18n.t("settings.recovery"), "recovery_heading");
    show_recovery_ = col->add<Button>(i18n.t("settings.showRecovery"));
    show_recovery_->name = "show_recovery";
    enter_recovery_ = col->add<Button>(i18n.t("settings.enterRecovery"));
    enter_recovery_->name = "enter_recovery";
    // The init capture mode = mode below copies the structured binding into the lambda, because
    // C++17 does not allow capturing a binding directly.
    for (auto [b, mode] : {std::pair{show_recovery_, RecoveryPanel::Mode::Show},
                           std::pair{enter_recovery_, RecoveryPanel::Mode::Enter}}) {
        b->set_focusable(false);
        b->custom_min_size = {0, 80};
        b->pressed.connect(lifetime(), [this, mode = mode] { open_recovery(mode); });
    }

    // The section is built in full and then hidden, so tap_title() only has to show it and
    // relabel() has its nodes to work on from the start.
    server_section_ = col->add<VBox>(14);
    server_section_->name = "server_section";
    heading(*server_section_, i18n.t("settings.serverUrl"), "server_heading");
    url_ = server_section_->add<TextField>(Net::has_instance() ? Net::instance().base_url() : "");
    url_->name = "url_field";
    url_->custom_min_size = {0, 80};
    // Submitting the field and pressing the button below take the same path; the submitted text is
    // ignored because apply_url() reads the field itself.
    url_->submitted.connect(lifetime(), [this](const std::string&) { apply_url(); });
    apply_ = server_section_->add<Button>(i18n.t("settings.applyUrl"));
    apply_->name = "apply_url";
    apply_->set_focusable(false);
    apply_->custom_min_size = {0, 80};
    apply_->pressed.connect(lifetime(), [this] { apply_url(); });
    server_section_->hide();

    auto* about = col->add<Button>(i18n.t("settings.about"));
    about->name = "about";
    about->set_focusable(false);
    about->custom_min_size = {0, 80};
    about->pressed.connect(lifetime(), [this] {
        Sfx::instance().play("click");
        // On top of this panel, on the same overlay.
        if (auto* overlay = dynamic_cast<Control*>(parent())) AboutPanel::open(*overlay);
    });

    close_btn_ = col->add<Button>(i18n.t("settings.close"));
    close_btn_->name = "close";
    close_btn_->set_focusable(false);
    close_btn_->custom_min_size = {0, 88};
    close_btn_->pressed.connect(lifetime(), [this] { close(); });

    // I18n is shared and can outlive this panel. Tying the connection to lifetime() keeps a later
    // language change from calling into a freed panel.
    I18n::instance().language_changed.connect(lifetime(),
                                              [this](const std::string&) { relabel(); });
}

void SettingsPanel::relabel() {
    const I18n& i18n = I18n::instance();
    // A node that is neither a Button nor a Label is passed over without a message, so a misspelt
    // name shows up only as a text that stays untranslated.
    for (const Texts& t : TEXTS) {
        Node* n = find(t.node);
        if (auto* b = dynamic_cast<Button*>(n))
            b->set_text(i18n.t(t.key));
        else if (auto* l = dynamic_cast<Label*>(n))
            l->set_text(i18n.t(t.key));
    }
}

// Covers a panel destroyed without close(), for instance together with its parent. The instance
// check allows for the UI being gone already.
SettingsPanel::~SettingsPanel() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

// An unknown code yields the first button, which is "en" by the order of LANGUAGES.
Button& SettingsPanel::language_button(const std::string& code) {
    for (auto& [c, b] : languages_)
        if (c == code) return *b;
    return *languages_.front().second;
}

void SettingsPanel::choose_language(const std::string& code) {
    Sfx::instance().play("click");
    I18n& i18n = I18n::instance();
    // The buttons below are set from get_language() and not from code, so they show the language
    // really in force.
    i18n.set_language(code);
    // Exactly the current language's button is pressed, even when the press
    // just toggled it off.
    for (auto& [c, b] : languages_) b->set_pressed(c == i18n.get_language());
}

// Returns nullptr when the panel has no Control as its parent, since the dialog is placed beside
// the panel on that same overlay.
RecoveryPanel* SettingsPanel::open_recovery(RecoveryPanel::Mode mode) {
    Sfx::instance().play("click");
    auto* overlay = dynamic_cast<Control*>(parent());
    if (!overlay) return nullptr;
    RecoveryPanel* dialog = RecoveryPanel::open(*overlay, mode);
    dialog->moved.connect(lifetime(), [this] {
        // Another player's city is this device's now: back to the game.
        close();
        // Emitting after close() works because close() only starts the fade; the panel and its
        // signal still exist at this point.
        player_moved.emit();
    });
    return dialog;
}

// Taps 1 to 4 only count and the fifth shows the section. The count has no time limit and is not
// reset, but a newly opened panel starts at 0.
void SettingsPanel::tap_title() {
    ++taps_;
    if (taps_ >= TAPS_TO_REVEAL) server_section_->show();
}

bool SettingsPanel::server_section_shown() const { return server_section_->visible(); }

// Without a Net instance nothing is stored and no toast appears.
void SettingsPanel::apply_url() {
    if (!Net::has_instance()) return;
    // Net strips white space and the trailing "/", and restores the default
    // for empty text; the field keeps what was typed.
    Net::instance().set_server_url(url_->text());
    if (UI::has_instance())
        UI::instance().toast(I18n::instance().t("settings.urlSaved"), UI::KIND_SUCCESS);
}

void SettingsPanel::close() {
    if (closing_) return;
    // Set before the fade starts, so a second press during its 0.18 seconds neither repeats the
    // sound nor starts another fade.
    closing_ = true;
    // Leaves the modal stack now and not when freed, so the back button no longer addresses a
    // panel that is fading out.
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    Sfx::instance().play("switch");
    Tweens::fade_out(*this, CLOSE_FADE_S)->finished.connect(lifetime(), [this] { queue_free(); });
}

// A press closes the panel, yet every pointer event is reported as handled, including moves and
// releases; other events are declined.
bool SettingsPanel::gui_input(const InputEvent& e) {
    if (!e.is_pointer()) return false;
    if (e.is_press()) close();
    return true;
}

void SettingsPanel::draw(Canvas& canvas) { draw_modal_veil(*this, canvas); }

}  // namespace tw
