/*
 * Runs a dialog that either fetches and shows a recovery code or takes one typed in, the mode
 * being fixed at construction. In Show mode open() starts fetch_code(), whose answer fills the
 * code label and enables copying. In Enter mode confirm() sends the typed code, and success closes
 * the panel and then emits `moved`. Both requests share busy_, which keeps a second one from
 * starting and a press on the veil from closing the panel. The back button, the close button and a
 * press on the veil go through close(), which acts once.
 */
#include "ui/components/recovery_panel.hpp"

#include <algorithm>

#include "anim/tweens.hpp"
#include "core/api_outcome.hpp"
#include "core/i18n.hpp"
#include "core/sfx.hpp"
#include "core/ui.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/text_field.hpp"
#include "ui/components/modal_frame.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

using namespace palette::theme;

Label* paragraph(VBox& col, const std::string& text, const char* node_name, Color color) {
    auto* l = col.add<Label>(text);
    l->name = node_name;
    l->set_wrap(true);
    l->set_font_size(28);
    l->set_color(color);
    l->set_h_align(HAlign::Center);
    return l;
}

Button* wide_button(VBox& col, const std::string& text, const char* node_name) {
    auto* b = col.add<Button>(text);
    b->name = node_name;
    b->set_focusable(false);
    b->custom_min_size = {0, 88};
    return b;
}

// A code as the server sent it, kept to what a code can hold: capitals and
// dashes, at most MAX_CODE_CHARS. Anything else means no code.
std::string readable_code(const std::string& sent) {
    // An empty result stands for "no code" to the caller. "AB-CD" passes unchanged, while "ab-cd",
    // "AB12" or a text of 33 characters gives an empty string; nothing is trimmed or converted.
    if (sent.empty() || sent.size() > RecoveryPanel::MAX_CODE_CHARS) return {};
    bool fits = std::all_of(sent.begin(), sent.end(),
                            [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; });
    return fits ? sent : std::string();
}

}  // namespace

RecoveryPanel* RecoveryPanel::open(Control& parent, Mode mode) {
    auto* panel = parent.add<RecoveryPanel>(mode);
    present_modal(*panel, *panel->panel_, [panel] { panel->close(); });
    // Comes after construction because fetch_code() writes to copy_ and message_, which
    // build_show() creates.
    if (mode == Mode::Show) panel->fetch_code();
    return panel;
}

// Only the controls of the chosen mode are built; the others stay null. In Show mode field_ and
// confirm_ are null, in Enter mode code_ and copy_ are. Methods that use them must therefore check
// mode_ first, as fetch_code() and confirm() do, or rely on state that only one mode sets, as
// copy_code() does with shown_code_.
RecoveryPanel::RecoveryPanel(Mode mode) : mode_(mode) {
    name = mode == Mode::Show ? "RecoveryShow" : "RecoveryEnter";
    const I18n& i18n = I18n::instance();
    panel_ = build_modal_frame(*this, PANEL_MIN_WIDTH);
    auto* margins = panel_->add<MarginContainer>(40, 32, 40, 36);
    auto* col = margins->add<VBox>(22);

    auto* title =
        col->add<Label>(i18n.t(mode == Mode::Show ? "recovery.showTitle" : "recovery.enterTitle"));
    title->name = "title";
    title->set_font_size(44);
    title->set_color(INK);
    title->set_wrap(true);
    title->set_h_align(HAlign::Center);

    if (mode == Mode::Show)
        build_show(*col);
    else
        build_enter(*col);

    close_btn_ = wide_button(*col, i18n.t("recovery.close"), "close");
    close_btn_->pressed.connect(lifetime(), [this] { close(); });
}

void RecoveryPanel::build_show(VBox& col) {
    const I18n& i18n = I18n::instance();
    code_ = col.add<Label>("");
    code_->name = "code";
    code_->set_font_size(52);
    code_->set_color(WOOD_DARK);
    code_->set_h_align(HAlign::Center);
    // This one label carries the loading text, then the validity or the failure, each set by
    // show_message().
    message_ = paragraph(col, i18n.t("recovery.loading"), "message", MUTED);
    paragraph(col, i18n.t("recovery.showHint"), "hint", INK);
    copy_ = wide_button(col, i18n.t("recovery.copy"), "copy");
    copy_->set_disabled(true);
    copy_->pressed.connect(lifetime(), [this] { copy_code(); });
}

void RecoveryPanel::build_enter(VBox& col) {
    const I18n& i18n = I18n::instance();
    paragraph(col, i18n.t("recovery.enterHint"), "hint", INK);
    field_ = col.add<TextField>();
    field_->name = "code_field";
    field_->set_max_length(MAX_CODE_CHARS);
    field_->set_placeholder(i18n.t("recovery.placeholder"));
    field_->custom_min_size = {0, 88};
    field_->text_changed.connect(lifetime(), [this](const std::string&) { update_confirm(); });
    field_->submitted.connect(lifetime(), [this](const std::string&) { confirm(); });
    message_ = paragraph(col, "", "message", DANGER);
    message_->hide();
    confirm_ = wide_button(col, i18n.t("recovery.confirm"), "confirm");
    confirm_->pressed.connect(lifetime(), [this] { confirm(); });
    // The field starts empty, so this disables the confirm button until something other than
    // blanks is typed.
    update_confirm();
}

RecoveryPanel::~RecoveryPanel() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

std::string RecoveryPanel::refusal_text(const ApiResult& r) {
    const I18n& i18n = I18n::instance();
    switch (r.status) {
        case 400:
            return i18n.t("recovery.badFormat");
        case 401:
            return i18n.t("recovery.wrongCode");
        case 429:
            return i18n.t("recovery.tooMany");
        default:
            return api::failure_text(r);
    }
}

void RecoveryPanel::show_message(const std::string& text, bool error) {
    message_->set_text(text);
    message_->set_color(error ? DANGER : MUTED);
    message_->show();
}

void RecoveryPanel::fetch_code() {
    // A call while a request is under way is dropped, so two answers never compete for the labels.
    if (mode_ != Mode::Show || busy_ || !Net::has_instance()) return;
    busy_ = true;
    copy_->set_disabled(true);
    show_message(I18n::instance().t("recovery.loading"), false);
    Net::instance().request(
        "POST", "/me/recovery-code", guarded(lifetime(), [this](ApiResult r) {
            busy_ = false;
            std::string code =
                api::succeeded(r) ? readable_code(json::str(r.data, "code")) : std::string();
            // A failed request and an answer whose code readable_code() rejects both end here. The
            // copy button stays disabled, since only the success path enables it again.
            if (code.empty()) {
                if (r.ok) r.ok = false;  // a 2xx answer without a code
                code_->set_text("");
                show_message(api::failure_text(r), true);
                Sfx::instance().play("error");
                return;
            }
            shown_code_ = code;
            code_->set_text(code);
            // A missing value counts as 0 and a negative one is raised to 0. An answer of 90 shows
            // as "1m 30s"; 700000 is cut to 604800 and shows as "168h 00m".
            int64_t secs = std::clamp<int64_t>(json::integer(r.data, "expiresInSeconds", 0), 0,
                                               MAX_VALID_SECONDS);
            show_message(I18n::instance().tf("recovery.validFor", "time", NumFmt::duration(secs)),
                         false);
            copy_->set_disabled(false);
        }));
}

void RecoveryPanel::copy_code() {
    if (shown_code_.empty()) return;
    Sfx::instance().play("click");
    App* app = App::current();
    // The toast appears only when the clipboard took the text.
    if (app && app->set_clipboard_text(shown_code_) && UI::has_instance())
        UI::instance().toast(I18n::instance().t("recovery.copied"), UI::KIND_SUCCESS);
}

void RecoveryPanel::update_confirm() {
    // The null check also covers Show mode, where field_ is null too and must not be read.
    if (confirm_) confirm_->set_disabled(busy_ || files::strip(field_->text()).empty());
}

void RecoveryPanel::confirm() {
    if (mode_ != Mode::Enter || busy_ || closing_ || !Net::has_instance()) return;
    std::string code = files::strip(field_->text());
    if (code.empty()) {
        Tweens::shake(*panel_);
        return;
    }
    Sfx::instance().play("confirm");
    busy_ = true;
    field_->editable = false;
    // Reads busy_, so it must follow the change of that flag, both here and when the answer
    // arrives.
    update_confirm();
    confirm_->set_text(I18n::instance().t("recovery.checking"));
    message_->hide();
    Net::instance().recover_login(code, guarded(lifetime(), [this](ApiResult r) {
                                      busy_ = false;
                                      field_->editable = true;
                                      confirm_->set_text(I18n::instance().t("recovery.confirm"));
                                      update_confirm();
                                      if (!api::succeeded(r)) {
                                          show_message(refusal_text(r), true);
                                          Sfx::instance().play("error");
                                          Tweens::shake(*panel_);
                                          return;
                                      }
                                      if (UI::has_instance())
                                          UI::instance().toast(I18n::instance().t("recovery.moved"),
                                                               UI::KIND_SUCCESS);
                                      // Closing comes before the announcement, so listeners of
                                      // `moved` find closing() true. If the player closed the
                                      // panel while the code was being checked, this call does
                                      // nothing and `moved` is still emitted.
                                      close();
                                      moved.emit();
                                  }));
}

void RecoveryPanel::close() {
    if (closing_) return;
    closing_ = true;
    // Unregistering at once, not when the fade ends, takes the fading panel off the back button's
    // stack.
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    Sfx::instance().play("switch");
    Tweens::fade_out(*this, CLOSE_FADE_S)->finished.connect(lifetime(), [this] { queue_free(); });
}

bool RecoveryPanel::activate_default() {
    if (mode_ == Mode::Enter)
        confirm();
    else
        close();
    // Reports the key as handled even when confirm() or close() had nothing to do.
    return true;
}

bool RecoveryPanel::gui_input(const InputEvent& e) {
    // In Show mode busy_ is set while the code is being fetched, so a press on the veil does not
    // close the panel then either.
    if (!e.is_pointer()) return false;
    // A press around the panel closes it, unless a code is being checked.
    if (e.is_press() && !busy_) close();
    return true;
}

void RecoveryPanel::draw(Canvas& canvas) { draw_modal_veil(*this, canvas); }

}  // namespace tw
