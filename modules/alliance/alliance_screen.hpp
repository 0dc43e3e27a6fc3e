#pragma once
// The alliance tab. A player without an alliance sees the browser (search,
// join, found one); a member sees the alliance home (banner, members, help
// requests, the chat, leaving). The screen owns what it fetches (its own copy
// of the player record, the alliance document, the chat held so far and its
// cursor) and every request it sends; the views it shows are rebuilt from
// those and only forward the player's presses here.
//
// It refreshes when it is made, when the alliance tab is opened again (not
// at the opening that made it, nor while a join or create is pending), and
// after joining, founding or leaving; of overlapping refreshes the one asked
// for last decides what is shown. The chat is polled every three seconds
// while the screen is shown with the chat open, and only then.
//
// Every failure leaves the screen as it was and shows the server's reason
// (or a translated fallback) in the social toast; a chat line that could not
// be sent goes back into the field.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.hpp"
#include "modules/alliance/alliance_logic.hpp"
#include "platform/control.hpp"
#include "platform/loop.hpp"

namespace tw {

class AllianceBrowser;
class AllianceChatView;
class AllianceHome;
class BaseButton;
class ConfirmDialog;
class GameState;
class VBox;

class AllianceScreen : public Control {
  public:
    static constexpr double CHAT_POLL_SECONDS = 3.0;
    static constexpr double HELP_ALL_PAUSE_S = 0.12;
    static constexpr int LOADING_PLACEHOLDERS = 5;
    static constexpr std::array<std::string_view, 6> EMBLEMS{"shield", "crown", "tower",
                                                             "swords", "star",  "flag"};
    // How much of a server's reason a toast shows.
    static constexpr size_t ERROR_CHARS = 160;
    // The flying help icon: layer, size, rise and how long it flies.
    static constexpr int FLY_LAYER = 90;
    static constexpr float FLY_SIZE = 48;
    static constexpr float FLY_RISE = 220;
    static constexpr float FLY_DRIFT = 40;
    static constexpr float FLY_SCALE = 1.6f;
    static constexpr double FLY_SECONDS = 0.7;

    // Unavailable: what the player belongs to could not be learnt (the first
    // state or the alliance did not come); a retry stands in for the browser,
    // which would wrongly offer a member to join or found one.
    enum class View { Loading, Unavailable, Browser, Home };

    // With the application's services (none in a bare test: every request
    // then fails as "offline").
    AllianceScreen();
    // Talking through `net` (nullptr: offline), asking `state` (may be
    // nullptr) for a refresh after the alliance changed.
    AllianceScreen(Net* net, GameState* state);
    ~AllianceScreen() override;

    // --- What the screen holds (views and tests read it) ------------------
    View view() const { return view_; }
    const Json& player() const { return player_; }
    // The player's id and name, for whose requests and messages are whose.
    std::string my_id() const;
    std::string my_name() const;
    const Json& alliance_json() const { return alliance_json_; }
    const AllianceDocument& alliance() const { return alliance_; }
    bool in_alliance() const { return !alliance_json_.empty(); }
    bool busy() const { return busy_; }
    Color picked_color() const { return picked_color_; }
    const std::string& picked_emblem() const { return picked_emblem_; }
    const std::string& sub_view() const { return sub_view_; }
    const std::vector<ChatMessage>& messages() const { return messages_; }
    int64_t cursor() const { return cursor_; }
    bool chat_polling() const { return chat_timer_.running(); }
    bool helping_all() const { return helping_all_; }
    AllianceBrowser* browser() const;
    AllianceHome* home() const;
    AllianceChatView* chat_view() const;
    ConfirmDialog* leave_dialog() const;

    // The error text of a failed request: the server's own reason (made safe
    // to show), or the translated fallback followed by what went wrong.
    static std::string error_text(const ApiResult& r, std::string_view fallback_key);

    // --- What the player does (the views call these) -----------------------
    void refresh();
    // Fills the browser's results for `query` (trimmed here).
    void search(std::string_view query);
    void join(const std::string& alliance_id);
    void create(std::string_view name, std::string_view tag);
    void pick_color(Color c) { picked_color_ = c; }
    void pick_emblem(std::string kind) { picked_emblem_ = std::move(kind); }
    void switch_sub_view(std::string_view sub_view);
    void help_one(const HelpRequest& request, BaseButton* from);
    // Helps every request of `eligible` (the list the view was built with).
    void help_all(const Json& eligible, BaseButton* from);
    void poll_chat();
    void send_chat();
    void confirm_leave();

  private:
    void setup();
    // The one way out: every request goes through here and resumes only while
    // the screen lives.
    void call(std::string method, std::string path, std::optional<Json> body,
              std::function<void(ApiResult)> done);
    void on_tab_opened(const std::string& id);
    void clear_content();
    void show_loading();
    void show_unavailable(const std::string& reason);
    void show_browser();
    void show_home();
    void set_alliance(const Json& doc);
    void clear_chat();
    void apply_chat_poll_rule();
    void render_chat_messages();
    void reload_alliance();
    void help_all_step(std::shared_ptr<Json> list, size_t index, int successes,
                       std::weak_ptr<void> from_alive, BaseButton* from);
    void fly_help(BaseButton* from);
    void leave();
    void close_leave_dialog();
    void alliance_changed();
    void toast(std::string text, bool error = false);

    Net* net_ = nullptr;
    GameState* state_ = nullptr;
    VBox* column_ = nullptr;
    View view_ = View::Loading;
    Json player_ = Json::object();
    bool player_known_ = false;  // a state document has come at least once
    Json alliance_json_ = Json::object();
    AllianceDocument alliance_;
    bool busy_ = false;
    bool first_tab_notice_seen_ = false;
    bool helping_all_ = false;
    Color picked_color_;
    std::string picked_emblem_ = "shield";
    std::string sub_view_ = "members";
    std::vector<ChatMessage> messages_;
    int64_t cursor_ = 0;
    // Bumped whenever the chat is emptied: a poll answered after that belongs
    // to the chat of before and is dropped.
    uint64_t chat_epoch_ = 0;
    // Whether a poll of this chat has been answered, or failed with none answered yet.
    bool chat_loaded_ = false;
    bool chat_failed_ = false;
    std::string chat_alliance_id_;  // the alliance whose chat is held
    uint64_t refresh_seq_ = 0;
    uint64_t search_seq_ = 0;
    Timer chat_timer_{CHAT_POLL_SECONDS, true};
    // The views, held weakly: each is rebuilt from scratch and freed with the content.
    AllianceBrowser* browser_ = nullptr;
    std::weak_ptr<void> browser_alive_;
    AllianceHome* home_ = nullptr;
    std::weak_ptr<void> home_alive_;
    ConfirmDialog* leave_dialog_ = nullptr;
    std::weak_ptr<void> leave_dialog_alive_;
};

}  // namespace tw
