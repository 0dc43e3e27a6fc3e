/*
 * Builds the credits dialog and takes it through opening, closing and removal. open() puts the
 * panel on its parent and hands present_modal a callback to close(). The close button and a press
 * that reaches the panel's own input handler lead there too. close() runs once, takes the panel
 * off the modal stack, and frees it only when the fade has finished.
 */
#include "ui/components/about_panel.hpp"

#include "anim/tweens.hpp"
#include "core/i18n.hpp"
#include "core/sfx.hpp"
#include "core/ui.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "ui/components/modal_frame.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

using namespace palette::theme;

// One paragraph of the credits, wrapped to the panel's width.
Label* paragraph(VBox& col, const std::string& text, const char* node_name, Color color = INK) {
    auto* l = col.add<Label>(text);
    l->name = node_name;
    l->set_wrap(true);
    l->set_font_size(28);
    l->set_color(color);
    return l;
}

}  // namespace

const char* const AboutPanel::VERSION = TW_VERSION;

AboutPanel* AboutPanel::open(Control& parent) {
    auto* panel = parent.add<AboutPanel>();
    // The callback holds a bare pointer to the panel, so the panel must leave the modal stack
    // before it is destroyed.
    present_modal(*panel, *panel->panel_, [panel] { panel->close(); });
    return panel;
}

AboutPanel::AboutPanel() {
    name = "AboutPanel";
    const I18n& i18n = I18n::instance();
    panel_ = build_modal_frame(*this, PANEL_MIN_WIDTH);
    auto* margins = panel_->add<MarginContainer>(40, 32, 40, 36);
    auto* col = margins->add<VBox>(20);

    auto* title = col->add<Label>(i18n.t("about.title"));
    title->name = "title";
    title->set_font_size(44);
    title->set_color(INK);
    title->set_h_align(HAlign::Center);
    auto* version = col->add<Label>(i18n.tf("about.version", "v", VERSION));
    version->name = "version";
    version->set_font_size(28);
    version->set_color(MUTED);
    version->set_h_align(HAlign::Center);

    paragraph(*col, i18n.t("about.madeBy"), "made_by", WOOD);
    paragraph(*col, i18n.t("about.licenceCode"), "licence_code");
    paragraph(*col, i18n.t("about.licenceArt"), "licence_art");
    paragraph(*col, i18n.t("about.fonts"), "fonts");
    paragraph(*col, i18n.t("about.libraries"), "libraries", MUTED);

    close_btn_ = col->add<Button>(i18n.t("about.close"));
    close_btn_->name = "close";
    close_btn_->set_focusable(false);
    // Zero leaves the width to the column; only the height has a minimum.
    close_btn_->custom_min_size = {0, 88};
    close_btn_->pressed.connect(lifetime(), [this] { close(); });
}

// Covers a panel destroyed without close(), for example along with its parent. The UI may already
// be gone by then, hence the check.
AboutPanel::~AboutPanel() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

void AboutPanel::close() {
    // Without this, a second press during the fade would play the sound and start another fade.
    if (closing_) return;
    closing_ = true;
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    Sfx::instance().play("switch");
    Tweens::fade_out(*this, CLOSE_FADE_S)->finished.connect(lifetime(), [this] { queue_free(); });
}

bool AboutPanel::gui_input(const InputEvent& e) {
    // Pointer events are all consumed, so they go no further than the dialog, but only a press
    // closes it.
    if (!e.is_pointer()) return false;
    if (e.is_press()) close();
    return true;
}

void AboutPanel::draw(Canvas& canvas) { draw_modal_veil(*this, canvas); }

}  // namespace tw
