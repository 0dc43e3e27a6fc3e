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
// Screens created later find the shell through the group "main_shell" and
// listen to tab_opened.

#include <array>
#include <map>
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
class PanelContainer;

class MainShell : public Control, public TabHost {
  public:
    using TabHost::GROUP;
    static constexpr std::array<const char*, 5> TABS{"city", "map", "alliance", "events", "shop"};
    static constexpr float HUD_HEIGHT = 170;
    static constexpr float HUD_TOP_MARGIN = 18;
    static constexpr float TAB_BAR_HEIGHT = 150;
    static constexpr float TAB_BAR_BOTTOM_MARGIN = 20;
    static constexpr float BANNER_HEIGHT = 60;
    static constexpr const char* ONBOARDED_FILE = "onboarded.json";
    static constexpr const char* THEME_RESOURCE = "ui/theme/tarnwick_theme";
    static constexpr const char* FONT_NARROW = "ui/fonts/Quillon Future Narrow.ttf";
    static constexpr const char* FONT_WIDE = "ui/fonts/Quillon Future.ttf";

    // Colours of the heads-up display.
    static Color resource_color(std::string_view resource);
    static constexpr const char* SHIELD_COLOR = "#2f6fb1";
    static constexpr const char* SEASON_COLOR = "#6b4a2b";
    static constexpr const char* FULL_COLOR = "#b14646";
    static constexpr const char* AMOUNT_COLOR = "#2b2113";
    static constexpr const char* BANNER_COLOR = "#b14646";
    static constexpr const char* BACKGROUND_COLOR = "#8db25a";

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
    const std::string& current_tab() const { return current_; }
    // The phone's back request.
    void handle_back();

    // --- State, for screens and tests ---------------------------------------
    bool booted() const { return booted_; }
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
    Button& retry_button() const { return *retry_btn_; }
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
    void run_name_prompt();
    void finish_onboarding();
    void fetch_season();
    void on_state_changed();
    void on_resources(const ResourceAmounts& live);
    void on_window_shown(bool shown);
    void relabel_tabs();
    Control* create_screen(const std::string& id);
    std::unique_ptr<Control> make_placeholder(const std::string& id) const;
    void open_exit_dialog();
    void open_settings();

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

    Control* background_ = nullptr;
    Control* content_ = nullptr;
    PanelContainer* hud_ = nullptr;
    MarginContainer* hud_margins_ = nullptr;
    PanelContainer* tab_bar_ = nullptr;
    MarginContainer* tab_margins_ = nullptr;
    PanelContainer* banner_ = nullptr;
    Button* retry_btn_ = nullptr;
};

}  // namespace tw
