#pragma once
// The application's root screen. It lays out the three permanent bands — the
// heads-up display at the top (resources with their production, the player's
// name, the settings button and a timer), the content area where the selected
// tab's screen lives, and the tab bar at the bottom — runs the start-up
// sequence (first refresh, polling, the season, the one-time name prompt, the
// city), creates each tab's screen on first use and keeps it, shows the
// offline banner, and turns the back button into a chain: close the topmost
// panel, else go back to the city, else ask whether to leave.
//
// Until a first state document has arrived the heads-up display shows that it
// is loading (never zeros), and a first refresh that fails is tried again by
// itself, BOOT_RETRY_FIRST_S after the failure and then twice as long each
// time up to BOOT_RETRY_MAX_S, so that a server that comes back is joined
// without a tap; the banner says why meanwhile. Polling and the season start
// with the first document, whichever refresh brought it.
//
// Screens created later find the shell through the group "main_shell" and
// listen to tab_opened.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/formulas.hpp"
#include "platform/control.hpp"
#include "platform/json.hpp"
#include "platform/loop.hpp"
#include "platform/signal.hpp"
#include "ui/components/tab_host.hpp"

namespace tw {

class App;
class Button;
class ConfirmDialog;
class Label;
class MarginContainer;
class NamePrompt;
class PanelContainer;
class SettingsPanel;
class StatusBanner;

class MainShell : public Control, public TabHost {
  public:
    using TabHost::GROUP;
    static constexpr std::array<const char*, 5> TABS{"city", "map", "alliance", "events", "shop"};
    static constexpr float HUD_HEIGHT = 170;
    static constexpr float HUD_TOP_MARGIN = 18;
    static constexpr float TAB_BAR_HEIGHT = 150;
    static constexpr float TAB_BAR_BOTTOM_MARGIN = 20;
    static constexpr float BANNER_HEIGHT = 60;
    static constexpr double BOOT_RETRY_FIRST_S = 5;
    static constexpr double BOOT_RETRY_MAX_S = 60;
    // How long the first refresh may take before the loading text says the
    // server is slow.
    static constexpr double SLOW_ANSWER_S = 5;
    static constexpr double STORAGE_TOAST_S = 6;
    // The heads-up display's text for a number not known yet.
    static constexpr const char* LOADING_TEXT = "…";
    static constexpr const char* ONBOARDED_FILE = "onboarded.json";
    static constexpr const char* THEME_RESOURCE = "ui/theme/tarnwick_theme";
    static constexpr const char* FONT_NARROW = "ui/fonts/Quillon Future Narrow.ttf";
    static constexpr const char* FONT_WIDE = "ui/fonts/Quillon Future.ttf";

    // A resource's colour on the heads-up display (palette::shell).
    static Color resource_color(std::string_view resource);

    // The colour of an amount: red once the store is full (to within half a
    // unit) when there is a capacity, dark otherwise.
    static Color amount_color(double amount, double capacity);
    // The name as the heads-up display shows it: "[TAG] Name", or the name alone.
    static std::string display_name(std::string_view name, std::string_view alliance_tag);
    // A first name and a house for the name prompt's first suggestion.
    static std::string random_name();

    // Builds the shell on `app` (its fonts, theme and bands) and boots it.
    // Needs the services (Services) to exist.
    explicit MainShell(App& app);
    ~MainShell() override;

    // Makes the theme resource the theme of the whole window, when it exists.
    static void apply_theme(App& app);

    // Adds the shell to the app's main layer and gives it back.
    static MainShell* create(App& app);
    // The shell of the running application, or nullptr.
    static MainShell* find();

    // Shows the tab (ids other than the five tabs are ignored).
    void select_tab(const std::string& id);
    // Another player's login is held now (a recovery code was entered): the
    // screens, made for the player before, go, and the city tab comes back
    // with the new player's state.
    void reload_player();
    const std::string& current_tab() const { return current_; }
    // The phone's back request.
    void handle_back();

    // --- State, for screens and tests ---------------------------------------
    bool booted() const { return booted_; }
    // A first state document has arrived; polling runs from then on.
    bool has_first_document() const { return first_document_; }
    // Seconds until the boot is tried again by itself (0 when it is not).
    double boot_retry_in() const;
    const std::optional<Json>& season() const { return season_; }
    Control* screen(std::string_view tab_id) const;
    Control& content_area() { return *content_; }
    Button& tab_button(std::string_view tab_id) const;
    Label& amount_label(std::string_view resource) const;
    Label& production_label(std::string_view resource) const;
    Label& name_label() const { return *name_label_; }
    Label& timer_label() const { return *timer_label_; }
    Button& settings_button() const { return *settings_btn_; }
    Control& offline_banner() const;
    StatusBanner& status_banner() const { return *banner_; }
    Button& retry_button() const;
    // The text in the content area while the first refresh runs.
    Label& loading_label() const { return *loading_; }
    NamePrompt* name_prompt() const;
    ConfirmDialog* exit_dialog() const { return exit_dialog_; }
    Control& hud() const;
    Control& tab_bar() const;

    // Refreshes the timer label now (the shell does it once a second).
    void update_timer();

  private:
    static constexpr std::array<const char*, 3> RESOURCE_KEYS{"wood", "stone", "gold"};

    void install_fonts();
    void build();
    void build_hud();
    void build_tab_bar();
    void build_banner();
    void layout_safe_area();
    void connect_services();
    void boot();
    void attempt_boot();
    void on_first_document();
    void continue_start();
    void on_refresh_failed();
    void run_name_prompt();
    void submit_name(const std::string& chosen, bool may_log_in_again);
    void finish_onboarding();
    void open_city();
    void warn_if_unsaved();
    void open_settings_for_address();
    void fetch_season();
    void on_state_changed();
    void on_resources(const ResourceAmounts& live);
    void on_window_shown(bool shown);
    void relabel_tabs();
    Control* create_screen(const std::string& id);
    std::unique_ptr<Control> make_placeholder(const std::string& id) const;
    void open_exit_dialog();
    void open_settings();
    SettingsPanel* show_settings();

    App& app_;
    std::string current_;
    std::map<std::string, Control*, std::less<>> screens_;
    std::map<std::string, Button*, std::less<>> tab_buttons_;
    std::map<std::string, Label*, std::less<>> amount_labels_;
    std::map<std::string, Label*, std::less<>> production_labels_;
    Label* name_label_ = nullptr;
    Label* timer_label_ = nullptr;
    Button* settings_btn_ = nullptr;
    std::optional<Json> season_;
    // Refreshes the timer label once a second (a timer, so the loop can sleep).
    Timer label_timer_{1.0, true};
    ConfirmDialog* exit_dialog_ = nullptr;
    bool booted_ = false;
    bool started_ = false;         // the onboarding or the city has been opened
    bool first_document_ = false;  // polling and the season have been started
    bool storage_warned_ = false;
    double boot_retry_s_ = BOOT_RETRY_FIRST_S;
    Timer boot_retry_{BOOT_RETRY_FIRST_S, false};
    Timer slow_answer_{SLOW_ANSWER_S, false};
    NamePrompt* prompt_ = nullptr;
    std::weak_ptr<void> prompt_alive_;
    Label* loading_ = nullptr;

    Control* background_ = nullptr;
    Control* content_ = nullptr;
    PanelContainer* hud_ = nullptr;
    MarginContainer* hud_margins_ = nullptr;
    PanelContainer* tab_bar_ = nullptr;
    MarginContainer* tab_margins_ = nullptr;
    StatusBanner* banner_ = nullptr;
};

}  // namespace tw
