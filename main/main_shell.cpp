#include "main/main_shell.hpp"

#include <memory>
#include <vector>

#include "anim/tweens.hpp"
#include "core/api_outcome.hpp"
#include "core/i18n.hpp"
#include "core/net.hpp"
#include "core/notices.hpp"
#include "core/services.hpp"
#include "core/sfx.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "main/screen_registry.hpp"
#include "main/status_banner.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/canvas.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/containers.hpp"
#include "platform/files.hpp"
#include "platform/font.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/random.hpp"
#include "platform/theme.hpp"
#include "ui/components/icon.hpp"
#include "ui/components/name_prompt.hpp"
#include "ui/components/num_fmt.hpp"
#include "ui/components/settings_panel.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr std::array<const char*, 10> FIRST_NAMES{"Aldric",  "Brenna", "Cedric", "Rowan",
                                                  "Edmund",  "Isolde", "Godric", "Mira",
                                                  "Tristan", "Elowen"};
constexpr std::array<const char*, 8> HOUSES{"of Ashford",   "the Bold", "Ironhand",
                                            "of Greymoor",  "the Fair", "Stormwind",
                                            "of Blackvale", "the Wise"};

// Letters first, then emoji and symbols, each in order of preference.
const std::vector<std::string> LETTER_FAMILIES{"Roboto",      "Noto Sans", "Segoe UI",
                                               "DejaVu Sans", "Arial",     "sans-serif"};
const std::vector<std::string> EMOJI_FAMILIES{"Noto Color Emoji", "Segoe UI Emoji",
                                              "Apple Color Emoji", "Noto Emoji"};

namespace pal = palette::shell;
using palette::theme::INK;
using palette::theme::MUTED;

// A plain colour behind everything that takes no input. It becomes the
// window's clear colour rather than a rectangle over the whole window: that
// would fill every pixel a second time in each frame.
class Backdrop : public Control {
  public:
    Backdrop(App& app, Color c) {
        mouse_filter = MouseFilter::Ignore;
        app.clear_color = c;
    }
};

constexpr float RESOURCE_ICON_SIZE = 48;
constexpr float TAB_ICON_SIZE = 50;
constexpr float TAB_FONT_SIZE = 28;

StyleBox band_box(Color bg, Color edge) {
    StyleBox box = StyleBox::flat(bg, 0, 3, edge);
    return box;
}

void style_tab_button(Button& b) {
    StyleBox plain;
    plain.margins(8, 10, 8, 10);
    StyleBox hover = StyleBox::flat(pal::TAB_HOVER_BG, 18);
    hover.margins(8, 10, 8, 10);
    // The selected tab stands out: a lighter pill with a gold rim.
    StyleBox pressed = StyleBox::flat(pal::TAB_PRESSED_BG, 18, 3, palette::theme::GOLD);
    pressed.margins(8, 10, 8, 10);
    b.set_box_override("normal", plain);
    b.set_box_override("hover", hover);
    b.set_box_override("pressed", pressed);
    b.set_box_override("focus", StyleBox{});
    b.set_color_override("text", pal::TAB_TEXT);
    b.set_color_override("text_hover", pal::TAB_PRESSED_TEXT);
    b.set_color_override("text_pressed", pal::TAB_PRESSED_TEXT);
    b.set_font_size(TAB_FONT_SIZE);
    b.set_text_overflow(Overflow::Ellipsis);
    b.set_icon_above(true);
}

bool is_tab(std::string_view id) {
    for (const char* t : MainShell::TABS)
        if (id == t) return true;
    return false;
}

}  // namespace

// --- Rules of the display ---------------------------------------------------------

Color MainShell::resource_color(std::string_view resource) {
    if (resource == "wood") return pal::WOOD;
    if (resource == "stone") return pal::STONE;
    if (resource == "gold") return pal::GOLD;
    return INK;
}

Color MainShell::amount_color(double amount, double capacity) {
    return capacity > 0 && amount >= capacity - 0.5 ? pal::AMOUNT_FULL : pal::AMOUNT;
}

std::string MainShell::display_name(std::string_view name, std::string_view alliance_tag) {
    if (alliance_tag.empty()) return std::string(name);
    return "[" + std::string(alliance_tag) + "] " + std::string(name);
}

std::string MainShell::random_name() {
    std::string first = FIRST_NAMES[random::index(FIRST_NAMES.size())];
    return first + " " + HOUSES[random::index(HOUSES.size())];
}

// --- Start-up ---------------------------------------------------------------------

MainShell* MainShell::create(App& app) {
    auto shell = std::make_unique<MainShell>(app);
    return static_cast<MainShell*>(app.root().add_child(std::move(shell)));
}

MainShell* MainShell::find() { return dynamic_cast<MainShell*>(Node::first_in_group(GROUP)); }

MainShell::MainShell(App& app) : app_(app) {
    name = "MainShell";
    mouse_filter = MouseFilter::Ignore;
    set_full_rect();
    add_to_group(GROUP);
    // The layout is 1080 units wide whatever the window; on a phone the
    // system is asked to keep the screen upright.
    app_.request_portrait();
    install_fonts();
    apply_theme(app_);
    build();
    layout_safe_area();
    app_.resized.connect(lifetime(), [this] { layout_safe_area(); });
    app_.back_requested.connect(lifetime(), [this] { handle_back(); });
    connect_services();
    boot();
}

MainShell::~MainShell() { remove_from_group(GROUP); }

void MainShell::apply_theme(App& app) {
    // Without the resource the platform's plain look stays; nothing is reported.
    if (!files::resource_exists(THEME_RESOURCE)) return;
    if (auto theme = Theme::load_resource(THEME_RESOURCE))
        app.set_theme(std::make_shared<Theme>(*theme));
}

void MainShell::install_fonts() {
    // Characters the game's own faces lack come from the system's faces.
    Fonts::install_system_fallbacks({FONT_NARROW, FONT_WIDE}, {LETTER_FAMILIES, EMOJI_FAMILIES});
}

void MainShell::build() {
    background_ = add<Backdrop>(app_, pal::BACKDROP);
    background_->name = "background";
    background_->set_full_rect();

    content_ = add<Control>();
    content_->name = "content";
    content_->mouse_filter = MouseFilter::Ignore;
    // What the content area says while the first refresh runs and no tab is
    // open yet (outlined: it sits on the grass).
    loading_ = content_->add<Label>(I18n::instance().t("net.loading"));
    loading_->name = "loading";
    loading_->set_full_rect();
    loading_->set_font_size(36);
    loading_->set_color(pal::LOADING_TEXT);
    loading_->set_outline(4, pal::LOADING_OUTLINE, 0.9f);
    loading_->set_h_align(HAlign::Center);
    loading_->set_v_align(VAlign::Center);
    loading_->set_wrap(true);
    loading_->mouse_filter = MouseFilter::Ignore;

    build_hud();
    build_tab_bar();
    build_banner();
}

void MainShell::build_hud() {
    hud_ = add<PanelContainer>();
    hud_->name = "hud";
    hud_->mouse_filter = MouseFilter::Stop;
    hud_->set_style(band_box(pal::HUD_BG, pal::HUD_EDGE));
    hud_margins_ = hud_->add<MarginContainer>(20, HUD_TOP_MARGIN, 20, 10);
    auto* rows = hud_margins_->add<VBox>(8);

    auto* chips = rows->add<HBox>(14);
    chips->name = "resources";
    for (const char* res : RESOURCE_KEYS) {
        auto* chip = chips->add<PanelContainer>();
        chip->name = std::string("chip_") + res;
        chip->h_expand = true;
        StyleBox box = StyleBox::flat(pal::CHIP_BG, 16, 3, resource_color(res));
        box.margins(12, 4, 12, 4);
        chip->set_style(box);
        auto* row = chip->add<HBox>(12);
        auto* icon = row->add<Icon>(res, RESOURCE_ICON_SIZE);
        icon->v_flag = SizeFlag::Center;
        auto* col = row->add<VBox>(0);
        col->h_expand = true;
        col->v_flag = SizeFlag::Center;
        // Until a first document comes the display says so, rather than
        // showing zeros the player could take for the truth.
        auto* amount = col->add<Label>(LOADING_TEXT);
        amount->name = std::string("amount_") + res;
        amount->set_font_size(36);
        amount->set_color(pal::AMOUNT);
        amount->set_overflow(Overflow::Ellipsis);
        auto* prod = col->add<Label>(LOADING_TEXT);
        prod->name = std::string("production_") + res;
        prod->set_font_size(22);
        prod->set_color(MUTED);
        prod->set_overflow(Overflow::Ellipsis);
        amount_labels_[res] = amount;
        production_labels_[res] = prod;
    }

    auto* second = rows->add<HBox>(14);
    second->name = "second_row";
    name_label_ = second->add<Label>("…");
    name_label_->name = "player_name";
    name_label_->h_expand = true;
    name_label_->v_flag = SizeFlag::Center;
    name_label_->set_font_size(30);
    name_label_->set_color(INK);
    name_label_->set_overflow(Overflow::Ellipsis);

    settings_btn_ = second->add<Button>("⚙");
    settings_btn_->name = "settings";
    settings_btn_->set_focusable(false);
    settings_btn_->set_font_size(32);
    settings_btn_->custom_min_size = {72, 56};
    {
        // A compact gold button: the theme's look with tighter margins.
        for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
            StyleBox box = settings_btn_->get_box(state);
            box.margins(8, 2, 8, 2);
            settings_btn_->set_box_override(state, box);
        }
    }
    settings_btn_->pressed.connect(lifetime(), [this] { open_settings(); });

    timer_label_ = second->add<Label>("");
    timer_label_->name = "timer";
    timer_label_->custom_min_size = {240, 0};
    timer_label_->v_flag = SizeFlag::Center;
    timer_label_->set_font_size(30);
    timer_label_->set_h_align(HAlign::Right);
}

void MainShell::build_tab_bar() {
    tab_bar_ = add<PanelContainer>();
    tab_bar_->name = "tab_bar";
    tab_bar_->mouse_filter = MouseFilter::Stop;
    tab_bar_->set_style(band_box(pal::TAB_BAR_BG, pal::TAB_BAR_EDGE));
    tab_margins_ = tab_bar_->add<MarginContainer>(12, 16, 12, TAB_BAR_BOTTOM_MARGIN);
    auto* row = tab_margins_->add<HBox>(8);
    row->name = "tabs";
    for (const char* id : TABS) {
        auto* b = row->add<Button>(I18n::instance().t(std::string("module.") + id));
        b->name = std::string("tab_") + id;
        b->toggle_mode = true;
        b->h_expand = true;
        b->set_focusable(false);
        style_tab_button(*b);
        b->set_icon(Icon::texture(id), {TAB_ICON_SIZE, TAB_ICON_SIZE});
        std::string tab = id;
        b->pressed.connect(lifetime(), [this, tab] {
            Sfx::instance().play("switch");
            select_tab(tab);
        });
        tab_buttons_[id] = b;
    }
}

void MainShell::build_banner() {
    banner_ = add<StatusBanner>();
    banner_->retry_pressed.connect(lifetime(), [this] { attempt_boot(); });
    banner_->settings_pressed.connect(lifetime(), [this] { open_settings_for_address(); });
}

void MainShell::layout_safe_area() {
    // The App gives the insets in layout units (0 without a display, unless a
    // test sets them); the bands' backgrounds reach the screen's edges while
    // their content keeps clear of notches and system bars.
    float top = std::max(0.f, app_.safe_top());
    float bottom = std::max(0.f, app_.safe_bottom());
    hud_->set_anchors(0, 0, 1, 0, 0, 0, 0, HUD_HEIGHT + top);
    hud_margins_->set_margins(20, HUD_TOP_MARGIN + top, 20, 10);
    content_->set_anchors(0, 0, 1, 1, 0, HUD_HEIGHT + top, 0, -(TAB_BAR_HEIGHT + bottom));
    tab_bar_->set_anchors(0, 1, 1, 1, 0, -(TAB_BAR_HEIGHT + bottom), 0, 0);
    tab_margins_->set_margins(12, 16, 12, TAB_BAR_BOTTOM_MARGIN + bottom);
    banner_->set_anchors(0, 0, 1, 0, 0, HUD_HEIGHT + top, 0, HUD_HEIGHT + BANNER_HEIGHT + top);
    queue_layout();
}

void MainShell::connect_services() {
    GameState& state = GameState::instance();
    state.state_changed.connect(lifetime(), [this](const Json&) { on_state_changed(); });
    state.resources_ticked.connect(lifetime(),
                                   [this](const ResourceAmounts& r) { on_resources(r); });
    state.refresh_failed.connect(lifetime(), [this](const std::string&) { on_refresh_failed(); });
    Net::instance().connection_changed.connect(lifetime(), [this](bool online) {
        if (!online) {
            banner_->show_offline();
            return;
        }
        banner_->hide();
        UI::instance().toast(I18n::instance().t("net.online"), UI::KIND_SUCCESS);
    });
    I18n::instance().language_changed.connect(lifetime(),
                                              [this](const std::string&) { relabel_tabs(); });
    label_timer_.timeout.connect(lifetime(), [this] { update_timer(); });
    label_timer_.start();
    app_.window_shown_changed.connect(lifetime(), [this](bool shown) { on_window_shown(shown); });
    boot_retry_.timeout.connect(lifetime(), [this] { attempt_boot(); });
    slow_answer_.timeout.connect(lifetime(),
                                 [this] { loading_->set_text(I18n::instance().t("net.slow")); });
}

void MainShell::on_window_shown(bool shown) {
    // Nobody sees a hidden window: the state poll and the label rest, and come
    // back up to date at once when it returns.
    if (!shown) {
        GameState::instance().pause_polling();
        label_timer_.stop();
        return;
    }
    GameState::instance().resume_polling();
    update_timer();
    label_timer_.start();
}

void MainShell::boot() {
    warn_if_unsaved();
    slow_answer_.start();
    attempt_boot();
}

void MainShell::attempt_boot() {
    boot_retry_.stop();
    GameState::instance().refresh(guarded(lifetime(), [this](bool ok) {
        slow_answer_.stop();
        // Until a first document has come, the boot tries again by itself,
        // waiting twice as long after each failure.
        if (!ok && !first_document_) {
            boot_retry_.start(boot_retry_s_);
            boot_retry_s_ = std::min(boot_retry_s_ * 2, BOOT_RETRY_MAX_S);
        }
        continue_start();
    }));
}

double MainShell::boot_retry_in() const {
    return boot_retry_.running() ? boot_retry_.time_left() : 0;
}

void MainShell::on_first_document() {
    // Polling and the season follow the first document, whichever refresh
    // brought it (the boot, its retries, the retry button, an action).
    first_document_ = true;
    boot_retry_.stop();
    boot_retry_s_ = BOOT_RETRY_FIRST_S;
    GameState::instance().start_polling();
    fetch_season();
}

void MainShell::continue_start() {
    if (started_) return;
    started_ = true;
    if (!files::user_file_exists(ONBOARDED_FILE)) {
        run_name_prompt();
        return;
    }
    open_city();
}

void MainShell::open_city() {
    booted_ = true;
    select_tab("city");
}

void MainShell::on_refresh_failed() {
    // Any failed refresh says why, an HTTP answer as well as a lost connection.
    banner_->show_failure(GameState::instance().last_failure());
}

void MainShell::warn_if_unsaved() {
    if (storage_warned_) return;
    Services* services = Services::current();
    if (!services || !services->storage_failed()) return;
    // Once a run: the login, the device and the player's choices live only
    // until the game ends, so the player should know before investing in it.
    storage_warned_ = true;
    UI::instance().toast(I18n::instance().t("net.cannotSave"), UI::KIND_ERROR, STORAGE_TOAST_S);
}

void MainShell::open_settings_for_address() {
    SettingsPanel* panel = show_settings();
    // Straight to the address, which is what needs changing.
    for (int i = 0; i < SettingsPanel::TAPS_TO_REVEAL && !panel->server_section_shown(); ++i)
        panel->tap_title();
    panel->tree_exiting.connect(lifetime(), [this] {
        // A new address is tried as soon as the panel closes.
        Loop::get().defer(guarded(lifetime(), [this] { attempt_boot(); }));
    });
}

void MainShell::run_name_prompt() {
    GameState& state = GameState::instance();
    std::string suggestion = state.player_name().empty() ? random_name() : state.player_name();
    prompt_ = NamePrompt::open(UI::instance().overlay(), suggestion);
    prompt_alive_ = prompt_->lifetime().weak();
    prompt_->submitted.connect(lifetime(),
                               [this](const std::string& chosen) { submit_name(chosen, true); });
}

NamePrompt* MainShell::name_prompt() const { return prompt_alive_.expired() ? nullptr : prompt_; }

void MainShell::submit_name(const std::string& chosen, bool may_log_in_again) {
    GameState& state = GameState::instance();
    if (state.has_state() && chosen == state.player_name()) {
        if (NamePrompt* p = name_prompt()) p->accept();
        finish_onboarding();
        return;
    }
    // Without a login (the first refresh failed) the name waits for one; the
    // prompt stays open, and keeps the name, until the server has taken it.
    Net::instance().ensure_auth(guarded(lifetime(), [this, chosen, may_log_in_again](bool ok) {
        Net& net = Net::instance();
        if (!ok || !net.has_auth()) {
            if (NamePrompt* p = name_prompt())
                p->refuse(api::failure_text(net.last_login_failure()));
            return;
        }
        net.request("POST", "/me/name", Json{{"name", chosen}},
                    guarded(lifetime(), [this, chosen, may_log_in_again](ApiResult r) {
                        if ((r.status == 401 || r.status == 403) && may_log_in_again) {
                            // A login the server no longer knows: log in again, once.
                            Net::instance().logout();
                            submit_name(chosen, false);
                            return;
                        }
                        if (!api::succeeded(r, api::Expect::Command)) {
                            if (NamePrompt* p = name_prompt()) p->refuse(api::failure_text(r));
                            return;
                        }
                        GameState::instance().refresh(guarded(lifetime(), [this](bool) {
                            if (NamePrompt* p = name_prompt()) p->accept();
                            finish_onboarding();
                        }));
                    }));
    }));
}

void MainShell::finish_onboarding() {
    files::write_user_file(ONBOARDED_FILE, json::encode(Json{{"done", true}}));
    warn_if_unsaved();
    open_city();
}

void MainShell::fetch_season() {
    Net::instance().request("GET", "/season", guarded(lifetime(), [this](ApiResult r) {
                                if (!api::succeeded(r)) return;
                                season_ = r.data;
                                update_timer();
                                // The notices tell when its next week begins.
                                if (Notices::has_instance()) Notices::instance().set_season(r.data);
                            }));
}

// --- Heads-up display -------------------------------------------------------------

void MainShell::on_state_changed() {
    GameState& state = GameState::instance();
    if (!first_document_) on_first_document();
    // The server answered with a document: whatever the banner said is over.
    banner_->hide();
    warn_if_unsaved();
    on_resources(state.live_resources());
    name_label_->set_text(display_name(state.player_name(), state.alliance_tag()));
    ResourceAmounts prod = state.production();
    for (const char* res : RESOURCE_KEYS)
        production_labels_[res]->set_text("+" + NumFmt::compact(prod.get(res)) + "/h");
    update_timer();
}

void MainShell::on_resources(const ResourceAmounts& live) {
    double capacity = GameState::instance().capacity();
    for (const char* res : RESOURCE_KEYS) {
        Label* l = amount_labels_[res];
        double v = live.get(res);
        l->set_text(NumFmt::compact(v));
        l->set_color(amount_color(v, capacity));
    }
}

void MainShell::update_timer() {
    GameState& state = GameState::instance();
    if (!state.has_state()) return;
    int64_t now = state.now_ms();
    int64_t shield = state.shield_until();
    if (shield > now) {
        timer_label_->set_text("⛨ " + NumFmt::countdown(shield, now));
        timer_label_->set_color(pal::SHIELD_TIMER);
    } else if (season_) {
        int64_t week = json::integer(*season_, "week", 1);
        timer_label_->set_text(I18n::instance().tf("season.week", "n", week));
        timer_label_->set_color(pal::SEASON_TIMER);
    } else {
        timer_label_->set_text("");
    }
}

void MainShell::relabel_tabs() {
    for (const char* id : TABS)
        tab_buttons_[id]->set_text(I18n::instance().t(std::string("module.") + id));
}

// --- Tabs -------------------------------------------------------------------------

void MainShell::select_tab(const std::string& id) {
    if (!is_tab(id)) return;
    current_ = id;
    loading_->hide();
    for (auto& [tab, button] : tab_buttons_) button->set_pressed(tab == id);
    for (auto& [tab, screen] : screens_)
        if (tab != id) screen->hide();
    Control* screen = this->screen(id);
    if (!screen) screen = create_screen(id);
    screen->show();
    Tweens::fade_in(*screen, 0.2);
    tab_opened.emit(id);
}

Control* MainShell::screen(std::string_view tab_id) const {
    auto it = screens_.find(tab_id);
    return it == screens_.end() ? nullptr : it->second;
}

Control* MainShell::create_screen(const std::string& id) {
    std::unique_ptr<Control> screen;
    if (std::unique_ptr<Node> made = ScreenRegistry::make(id)) {
        if (auto* c = dynamic_cast<Control*>(made.get())) {
            made.release();
            screen.reset(c);
        }
        // Anything that is not a control is dropped here, and the
        // placeholder stands in for it.
    }
    if (!screen) screen = make_placeholder(id);
    screen->set_full_rect();
    auto* raw = static_cast<Control*>(content_->add_child(std::move(screen)));
    screens_[id] = raw;
    return raw;
}

std::unique_ptr<Control> MainShell::make_placeholder(const std::string& id) const {
    const I18n& i18n = I18n::instance();
    auto root = std::make_unique<CenterContainer>();
    root->name = "placeholder_" + id;
    root->mouse_filter = MouseFilter::Ignore;
    auto* panel = root->add<PanelContainer>();
    panel->name = "placeholder_panel";
    panel->custom_min_size = {620, 0};
    auto* margins = panel->add<MarginContainer>(40, 36, 40, 40);
    auto* col = margins->add<VBox>(14);
    auto* title = col->add<Label>(i18n.t("module." + id));
    title->name = "placeholder_title";
    title->set_font_size(48);
    title->set_color(INK);
    title->set_h_align(HAlign::Center);
    auto* subtitle = col->add<Label>(i18n.t("app.comingSoon"));
    subtitle->name = "placeholder_subtitle";
    subtitle->set_font_size(30);
    subtitle->set_color(MUTED);
    subtitle->set_h_align(HAlign::Center);
    return root;
}

Control& MainShell::offline_banner() const { return *banner_; }
Button& MainShell::retry_button() const { return banner_->retry_button(); }
Control& MainShell::hud() const { return *hud_; }
Control& MainShell::tab_bar() const { return *tab_bar_; }

Button& MainShell::tab_button(std::string_view tab_id) const {
    return *tab_buttons_.find(tab_id)->second;
}
Label& MainShell::amount_label(std::string_view resource) const {
    return *amount_labels_.find(resource)->second;
}
Label& MainShell::production_label(std::string_view resource) const {
    return *production_labels_.find(resource)->second;
}

// --- Back button, exit and settings ---------------------------------------------------

void MainShell::handle_back() {
    // Open panels and dialogs first (the exit question among them), so back
    // never acts on what lies under one.
    if (UI::instance().handle_back()) return;
    if (current_ != "city") {
        select_tab("city");
        return;
    }
    open_exit_dialog();
}

void MainShell::open_exit_dialog() {
    if (exit_dialog_) return;
    const I18n& i18n = I18n::instance();
    auto* dialog = UI::instance().overlay().add<ConfirmDialog>(
        i18n.t("app.exitTitle"), i18n.t("app.exitConfirm"), i18n.t("app.exitYes"),
        i18n.t("common.cancel"));
    dialog->name = "exit_dialog";
    dialog->veil = pal::VEIL;
    // The question gets the roomier margins of the game's other dialogs.
    StyleBox box = dialog->panel()->style();
    box.margins(36, 32, 36, 36);
    dialog->panel()->set_style(box);
    exit_dialog_ = dialog;
    dialog->confirmed.connect(lifetime(), [this] { app_.quit(0); });
    dialog->cancelled.connect(lifetime(), [this] { exit_dialog_ = nullptr; });
    // However the dialog goes (it removes itself on a choice), the shell forgets it.
    dialog->tree_exiting.connect(lifetime(), [this, dialog] {
        if (exit_dialog_ == dialog) exit_dialog_ = nullptr;
    });
    // The question is a modal like any other: the back button cancels it.
    UI::instance().register_modal(dialog, [dialog] { dialog->cancel(); });
}

void MainShell::open_settings() { show_settings(); }

SettingsPanel* MainShell::show_settings() {
    Sfx::instance().play("click");
    SettingsPanel* panel = SettingsPanel::open(UI::instance().overlay());
    panel->player_moved.connect(lifetime(), [this] { reload_player(); });
    return panel;
}

void MainShell::reload_player() {
    for (auto& [tab, screen] : screens_) screen->queue_free();
    screens_.clear();
    loading_->show();
    GameState::instance().refresh(guarded(lifetime(), [this](bool) { select_tab("city"); }));
}

}  // namespace tw
