#include "main/status_banner.hpp"

#include "core/api_outcome.hpp"
#include "core/i18n.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

Button* add_compact_button(HBox& row, const std::string& text, const char* name) {
    auto* b = row.add<Button>(text);
    b->name = name;
    b->set_focusable(false);
    b->set_font_size(26);
    b->v_flag = SizeFlag::Center;
    for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
        StyleBox box = b->get_box(state);
        box.margins(18, 2, 18, 2);
        b->set_box_override(state, box);
    }
    return b;
}

}  // namespace

StatusBanner::StatusBanner() {
    name = "offline_banner";
    mouse_filter = MouseFilter::Stop;
    StyleBox box = StyleBox::flat(palette::shell::BANNER_BG);
    box.margins(24, 8, 16, 8);
    set_style(box);
    custom_min_size = {0, HEIGHT};
    const I18n& i18n = I18n::instance();
    auto* row = add<HBox>(16);
    text_ = row->add<Label>(i18n.t("net.offline"));
    text_->name = "offline_text";
    text_->h_expand = true;
    text_->v_flag = SizeFlag::Center;
    text_->set_color(palette::shell::BANNER_TEXT);
    text_->set_font_size(TEXT_SIZE);
    text_->set_wrap(true);
    // The wrapped height follows the width the row gives the text; the strip
    // measures itself again when that width changes, so a long reason makes
    // it taller instead of running over its edge.
    text_->resized.connect(lifetime(), [this] { queue_layout(); });
    retry_ = add_compact_button(*row, i18n.t("net.retry"), "retry");
    retry_->pressed.connect(lifetime(), [this] { retry_pressed.emit(); });
    settings_ = add_compact_button(*row, i18n.t("settings.title"), "banner_settings");
    settings_->pressed.connect(lifetime(), [this] { settings_pressed.emit(); });
    settings_->hide();
    hide();
}

void StatusBanner::show_offline() { show_with(I18n::instance().t("net.offline"), false); }

void StatusBanner::show_failure(const ApiResult& r) {
    show_with(api::failure_text(r), api::address_refused(r));
}

bool StatusBanner::offers_settings() const { return settings_->visible(); }

void StatusBanner::show_with(const std::string& text, bool settings) {
    // Texts are taken anew each time, in the language of the moment.
    const I18n& i18n = I18n::instance();
    text_->set_text(text);
    retry_->set_text(i18n.t("net.retry"));
    settings_->set_text(i18n.t("settings.title"));
    retry_->set_visible(!settings);
    settings_->set_visible(settings);
    show();
}

}  // namespace tw
