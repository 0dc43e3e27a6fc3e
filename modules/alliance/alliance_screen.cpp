/*
 * Runs the alliance screen: it holds the player record, the alliance document and the chat, and
 * builds a loading, failure, browser or home view into one column. refresh picks the view by
 * asking for the player first and then, for a member, the alliance. Requests go through call,
 * which binds each answer to the screen's lifetime, while counters for refresh, search and chat
 * let late answers be recognised and dropped. A successful join, create or leave ends in a new
 * refresh. Views are freed later than they are replaced, so they are reached through accessors
 * that check they are still alive.
 */
#include "modules/alliance/alliance_screen.hpp"

#include "core/api_outcome.hpp"
#include "core/i18n.hpp"
#include "core/state.hpp"
#include "core/ui.hpp"
#include "modules/alliance/alliance_browser.hpp"
#include "modules/alliance/alliance_chat_view.hpp"
#include "modules/alliance/alliance_home.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "modules/alliance/social_ui.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/color_rect.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/containers.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/random.hpp"
#include "platform/text_field.hpp"
#include "platform/tween.hpp"
#include "platform/utf8.hpp"
#include "ui/components/tab_host.hpp"

namespace tw {

namespace {

using namespace SocialUI;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// The alliance id of a player record, as text ("" when absent or null).
std::string alliance_id_of(const Json& player) {
    const Json* f = json::field(player, "allianceId");
    return f ? json::text_of(*f) : std::string();
}

// The tree owns the widgets and may free them at its own time, so a raw pointer is kept with a
// weak reference to the widget's lifetime. A reset reference counts as expired, so a cleared pair
// gives null as well.
template <class T>
T* alive_or_null(T* p, const std::weak_ptr<void>& alive) {
    return alive.expired() ? nullptr : p;
}

// The leave question in the social look.
void style_dialog(ConfirmDialog& d) {
    d.veil = palette::shell::VEIL;
    d.panel()->set_style(style(PANEL, CARD_RADIUS + 2, 2, GOLD).margins(36, 32, 36, 36));
    d.title_label()->set_color(GOLD);
    d.text_label()->set_color(TEXT);
    style_button(*d.cancel_button(), true);
    style_button(*d.confirm_button(), false);
    // The confirm button keeps the BAD colour under hover, press and focus too, so the choice that
    // leaves the alliance stands out in each of these states.
    for (const char* state : {"text", "text_hover", "text_pressed", "text_focus"})
        d.confirm_button()->set_color_override(state, BAD);
}

}  // namespace

// Without the singletons the pointers are null: call then answers "offline" and alliance_changed
// does nothing.
AllianceScreen::AllianceScreen()
    : AllianceScreen(Net::has_instance() ? &Net::instance() : nullptr,
                     GameState::has_instance() ? &GameState::instance() : nullptr) {}

AllianceScreen::AllianceScreen(Net* net, GameState* state) : net_(net), state_(state) { setup(); }

AllianceScreen::~AllianceScreen() {
    // The question lives on the overlay but belongs to the screen.
    if (ConfirmDialog* d = leave_dialog()) d->queue_free();
}

// Builds the fixed frame, connects the signals, then shows the placeholders and starts the first
// refresh. The column must exist before show_loading, which fills it.
void AllianceScreen::setup() {
    name = "AllianceScreen";
    set_full_rect();
    clip_contents = true;
    picked_color_ = palette::social::BANNERS.front();

    auto* bg = add<ColorRect>(BG);
    bg->name = "alliance_background";
    bg->mouse_filter = MouseFilter::Ignore;
    bg->set_full_rect();
    auto* margins = add<MarginContainer>(24, 20, 24, 20);
    margins->set_full_rect();
    // Views are built into this column. clear_content empties it and leaves the background and
    // margins standing.
    column_ = margins->add<VBox>(16);
    column_->name = "alliance_content";

    // The handler checks the state again, so a tick with another sub-view chosen sends nothing.
    chat_timer_.timeout.connect(lifetime(), [this] {
        if (in_alliance() && sub_view_ == "chat") poll_chat();
    });
    // The chat is polled only while it is on screen: not on another tab, not
    // while the window is minimised.
    awake_changed.connect(lifetime(), [this](bool) { apply_chat_poll_rule(); });
    if (TabHost* host = TabHost::find())
        host->tab_opened.connect(lifetime(), [this](const std::string& id) { on_tab_opened(id); });

    show_loading();
    refresh();
}

// --- Requests ------------------------------------------------------------------------

void AllianceScreen::call(std::string method, std::string path, std::optional<Json> body,
                          std::function<void(ApiResult)> done) {
    // The callbacks passed in capture `this`, so they are bound to the screen's lifetime before
    // they leave it; an answer must not run on a destroyed screen.
    std::function<void(ApiResult)> resume = guarded(lifetime(), std::move(done));
    if (!net_) {
        // Later, as an answer would come, so callers see one order of events.
        Loop::get().defer([resume] {
            // error_text knows this result by status 0 together with the word "offline", so the
            // two must stay in step.
            ApiResult r;
            r.error = "offline";
            resume(std::move(r));
        });
        return;
    }
    net_->request(std::move(method), std::move(path), std::move(body), std::move(resume));
}

// Builds the text shown for a failed request. An empty `fallback_key` asks for the bare reason,
// for callers that show it under a heading or prefix of their own.
std::string AllianceScreen::error_text(const ApiResult& r, std::string_view fallback_key) {
    // A screen made without a server client: nothing more to say than the fallback.
    if (r.status == 0 && r.error == "offline") return tr(fallback_key);
    // True when the server gave its own explanation: a JSON object whose "error" or "message"
    // still has text after cleaning.
    const bool own_reason = r.data.is_object() && !r.data_is_text &&
                            (!api::clean_server_text(json::str(r.data, "error")).empty() ||
                             !api::clean_server_text(json::str(r.data, "message")).empty());
    std::string reason = api::failure_text(r);
    // The server's own explanation stands alone. A general reason is put behind the translated
    // fallback, as in "<join failed>: <reason>", so the player sees which action it concerns.
    if (own_reason || fallback_key.empty()) return reason;
    return tr(fallback_key) + ": " + reason;
}

void AllianceScreen::toast(std::string text, bool error) {
    // The qualifier is needed: inside the class the plain name finds this member function, which
    // takes other arguments.
    SocialUI::toast(this, std::move(text), error);
}

void AllianceScreen::alliance_changed() {
    // The heads-up display's tag and the city's help command follow the store.
    if (state_) state_->refresh();
}

// --- Views ---------------------------------------------------------------------------

AllianceBrowser* AllianceScreen::browser() const { return alive_or_null(browser_, browser_alive_); }
AllianceHome* AllianceScreen::home() const { return alive_or_null(home_, home_alive_); }
// Null when there is no living home view or when home holds no chat, so callers must test the
// result.
AllianceChatView* AllianceScreen::chat_view() const {
    AllianceHome* h = home();
    return h ? h->chat_view() : nullptr;
}
ConfirmDialog* AllianceScreen::leave_dialog() const {
    return alive_or_null(leave_dialog_, leave_dialog_alive_);
}

// The player record comes first; the client's id fills in while that record has none.
std::string AllianceScreen::my_id() const {
    std::string id = json::str(player_, "id");
    if (id.empty() && net_) id = net_->player_id();
    return id;
}

std::string AllianceScreen::my_name() const { return json::str(player_, "name"); }

void AllianceScreen::clear_content() {
    // Deferred: the press that asked for the new view may come from the old one.
    for (auto& child : column_->children()) child->queue_free();
    // The old views live on until the deferred free, but the pointers are cleared now, so an
    // answer that arrives in between finds no view instead of a dying one.
    browser_ = nullptr;
    browser_alive_.reset();
    home_ = nullptr;
    home_alive_.reset();
}

void AllianceScreen::show_loading() {
    clear_content();
    view_ = View::Loading;
    heading(*column_, tr("module.alliance"))->name = "alliance_heading";
    skeleton_list(*column_, LOADING_PLACEHOLDERS);
    // `view_` is no longer Home, so this stops the chat timer.
    apply_chat_poll_rule();
}

void AllianceScreen::show_unavailable(const std::string& reason) {
    chat_timer_.stop();
    clear_content();
    view_ = View::Unavailable;
    heading(*column_, tr("module.alliance"))->name = "alliance_heading";
    VBox* block = empty_state(*column_, "flag", tr("alliance.home_failed"), reason);
    block->name = "alliance_unavailable";
    Button* retry = button(*block, tr("net.retry"));
    retry->name = "alliance_retry";
    retry->pressed.connect(lifetime(), [this] {
        // Going back to Loading replaces the failure message with placeholders while the new
        // request runs.
        show_loading();
        refresh();
    });
}

void AllianceScreen::show_browser() {
    chat_timer_.stop();
    clear_content();
    view_ = View::Browser;
    browser_ = column_->add<AllianceBrowser>(*this);
    browser_alive_ = browser_->lifetime().weak();
    // The pointer and its weak reference must be set before this call, because search finds the
    // view through browser() and gives up when there is none.
    search("");
}

// Rebuilds home from the stored document and is also how a change of sub-view is shown.
void AllianceScreen::show_home() {
    clear_content();
    view_ = View::Home;
    home_ = column_->add<AllianceHome>(*this);
    home_alive_ = home_->lifetime().weak();
    // The messages already held are drawn at once, then a poll asks for newer ones without waiting
    // for the timer's first tick.
    if (home_->chat_view()) {
        render_chat_messages();
        poll_chat();
    }
    // Comes last because the rule reads `view_`, which has just changed, and starts a full period
    // after the poll above.
    apply_chat_poll_rule();
}

// --- Refresh ---------------------------------------------------------------------------

void AllianceScreen::on_tab_opened(const std::string& id) {
    if (id != "alliance") return;
    // The shell announces the opening that made this screen, which has
    // started its own refresh already.
    if (!first_tab_notice_seen_) {
        first_tab_notice_seen_ = true;
        return;
    }
    // A join or create is under way, and its success starts a refresh of its own.
    if (busy_) return;
    refresh();
}

// Runs in two steps, the player and then the alliance, with the second request sent from the first
// one's answer. Each answer compares its number with the newest, so when refresh 4 starts while 3
// is waiting, whatever 3 brings is ignored.
void AllianceScreen::refresh() {
    // Only the latest refresh shows what it found: an older one answered late
    // would bring back a view from before a join or a leave.
    const uint64_t seq = ++refresh_seq_;
    call("GET", "/me/state", std::nullopt, [this, seq](ApiResult r) {
        if (seq != refresh_seq_) return;
        if (api::succeeded(r, api::Expect::Object)) {
            player_ = json::object(r.data, "player");
            player_known_ = true;
        } else if (!player_known_) {
            // Whether the player is a member is unknown: say so, never offer
            // the browser as if there were no alliance.
            show_unavailable(error_text(r, ""));
            return;
        } else if (view_ != View::Loading) {
            // The last good view stays; the record it was built from still holds.
            toast(error_text(r, "alliance.home_failed"), true);
        }
        // Also reached after a failed request when a player record is already held: the flow goes
        // on with that record, so one lost answer does not end the refresh.
        const std::string id = alliance_id_of(player_);
        // A missing, null or empty id and the text "null" all mean that the player has no
        // alliance.
        if (id.empty() || id == "null") {
            set_alliance(Json::object());
            show_browser();
            return;
        }
        call("GET", "/alliance", std::nullopt, [this, seq](ApiResult a) {
            // Checked a second time, because a newer refresh may have started while this second
            // request was out.
            if (seq != refresh_seq_) return;
            // An empty object counts as a failure here, since the player record says there is an
            // alliance.
            if (api::succeeded(a, api::Expect::Object) && !a.data.empty()) {
                set_alliance(a.data);
                show_home();
                return;
            }
            // A member whose alliance did not come keeps the home shown
            // before, or is told so with a retry; never the browser.
            std::string reason = error_text(a, "");
            if (view_ == View::Home && in_alliance()) {
                toast(tr("alliance.home_failed") + ": " + reason, true);
                return;
            }
            show_unavailable(reason);
        });
    });
}

void AllianceScreen::set_alliance(const Json& doc) {
    // refresh and leave pass an empty object to record that there is no alliance; what is no
    // object is stored the same way. The raw and the parsed form are replaced together so that
    // they agree.
    alliance_json_ = doc.is_object() ? doc : Json::object();
    alliance_ = AllianceLogic::read_alliance(alliance_json_);
    // A chat belongs to its alliance: one of another alliance starts empty.
    if (in_alliance() && alliance_.id != chat_alliance_id_) {
        clear_chat();
        // Must follow clear_chat, which empties this id. In the other order the next document of
        // the same alliance would look like a different one and wipe the chat again.
        chat_alliance_id_ = alliance_.id;
    }
}

// Fetches the document again after help was given. A failure is passed over quietly, as the home
// on show can stay.
void AllianceScreen::reload_alliance() {
    call("GET", "/alliance", std::nullopt, [this](ApiResult r) {
        // The player may have left or the view may have changed while the request was out; the
        // answer then has no home to update.
        if (view_ != View::Home || !in_alliance()) return;
        if (!api::succeeded(r, api::Expect::Object) || r.data.empty()) return;
        set_alliance(r.data);
        // A chat on show is left standing, because show_home would free its view together with the
        // line being typed. The new document is stored all the same and serves the next rebuild.
        if (sub_view_ != "chat") show_home();
    });
}

// --- Browser ---------------------------------------------------------------------------

void AllianceScreen::search(std::string_view query) {
    AllianceBrowser* b = browser();
    if (!b) return;
    const std::string q = files::strip(query);
    // A search answered after a later one started is dropped.
    const uint64_t seq = ++search_seq_;
    b->show_searching();
    // The answer uses the raw pointer `b`, so it is bound to the browser's lifetime as well as,
    // inside call, to the screen's.
    call("GET", "/alliances?q=" + AllianceLogic::percent_encode(q), std::nullopt,
         guarded(b->lifetime(), [this, b, seq](ApiResult r) {
             if (seq != search_seq_) return;
             if (!api::succeeded(r, api::Expect::List)) {
                 b->show_failure(error_text(r, ""));  // the reason, when there is one
                 return;
             }
             b->show_results(AllianceLogic::read_alliance_list(r.data));
         }));
}

void AllianceScreen::join(const std::string& alliance_id) {
    // `busy_` is shared with create, so a join and a create cannot be under way together.
    if (busy_ || alliance_id.empty()) return;
    busy_ = true;
    // Encoding keeps the id within one path segment: "a/b" is sent as "a%2Fb".
    call("POST", "/alliances/" + AllianceLogic::percent_encode(alliance_id) + "/join",
         Json::object(), [this](ApiResult r) {
             // Cleared before the result is looked at, so a failed join can be tried again.
             busy_ = false;
             if (!api::succeeded(r, api::Expect::Command)) {
                 toast(error_text(r, "alliance.join_failed"), true);
                 return;
             }
             toast(tr("alliance.joined"));
             show_loading();
             refresh();
             alliance_changed();
         });
}

void AllianceScreen::create(std::string_view name, std::string_view tag) {
    if (busy_) return;
    // create_error expects trimmed texts, and the trimmed name is also the one sent.
    const std::string n = files::strip(name), t = files::strip(tag);
    // A problem found here ends the call before `busy_` is set and before anything is sent.
    if (std::string_view problem = AllianceLogic::create_error(n, t); !problem.empty()) {
        toast(tr(problem), true);
        return;
    }
    busy_ = true;
    // The tag goes out in upper case and the colour as six digits without "#", a length that
    // banner_color accepts as a code when the server sends it back.
    Json body{{"name", n},
              {"tag", AllianceLogic::upper_ascii(t)},
              {"bannerColor", AllianceLogic::hex_rgb(picked_color_)},
              {"emblem", picked_emblem_}};
    call("POST", "/alliances", std::move(body), [this](ApiResult r) {
        busy_ = false;
        if (!api::succeeded(r, api::Expect::Command)) {
            toast(error_text(r, "alliance.create_failed"), true);
            return;
        }
        toast(tr("alliance.created"));
        show_loading();
        refresh();
        alliance_changed();
    });
}

// --- Home ------------------------------------------------------------------------------

void AllianceScreen::switch_sub_view(std::string_view sub_view) {
    // The choice is stored even when home is not on show, so the next show_home and the poll rule
    // follow it.
    sub_view_ = std::string(sub_view);
    if (view_ == View::Home && in_alliance()) show_home();
}

void AllianceScreen::help_one(const HelpRequest& request, BaseButton* from) {
    if (request.id.empty()) return;
    // The icon flies at once, as a reply to the press, and does not wait for the server's answer.
    fly_help(from);
    call("POST", "/alliance/help/" + AllianceLogic::percent_encode(request.id), Json::object(),
         [this](ApiResult r) {
             if (api::succeeded(r, api::Expect::Command)) {
                 reload_alliance();
                 return;
             }
             toast(error_text(r, "alliance.help_failed"), true);
         });
}

void AllianceScreen::help_all(const Json& eligible, BaseButton* from) {
    // `helping_all_` allows one run at a time and is cleared by the last step. It belongs to the
    // screen, so it holds even when a rebuilt view brings a fresh, enabled button.
    if (!eligible.is_array() || eligible.empty() || helping_all_) return;
    helping_all_ = true;
    std::weak_ptr<void> from_alive;
    if (from) {
        from->set_disabled(true);
        from_alive = from->lifetime().weak();
    }
    // The list is copied into shared storage because the steps run long after this call, when
    // `eligible` may be gone or replaced.
    help_all_step(std::make_shared<Json>(eligible), 0, 0, from_alive, from);
}

// Handles one entry per call: its answer schedules the next step after a pause, so requests go out
// one by one and the stack does not grow with the list. `successes` is handed along: if the second
// of three entries fails it runs 0, 1, 1, 2, and the step at index 3 reports 2.
void AllianceScreen::help_all_step(std::shared_ptr<Json> list, size_t index, int successes,
                                   std::weak_ptr<void> from_alive, BaseButton* from) {
    // The button may be gone (the view was rebuilt): the requests go on without icons.
    BaseButton* button = alive_or_null(from, from_alive);
    // Past the last entry the run is closed: another may start, the button works again if it still
    // exists, and the document is fetched once for all the helps.
    if (index >= list->size()) {
        helping_all_ = false;
        if (button) button->set_disabled(false);
        toast(I18n::fmt(tr("alliance.helped_n"), successes));
        reload_alliance();
        return;
    }
    if (button) fly_help(button);
    // Everything is captured by value, since this step has returned by the time the pause ends.
    // The pause is bound to the screen's lifetime, so the run stops with the screen.
    auto next = [this, list, index, from_alive, from](int count) {
        Loop::get().after(HELP_ALL_PAUSE_S, lifetime(),
                          [=, this] { help_all_step(list, index + 1, count, from_alive, from); });
    };
    const Json* id_field = json::field((*list)[index], "id");
    const std::string id = id_field ? json::text_of(*id_field) : std::string();
    // An entry without an id cannot be sent; it is passed over without being counted, and the run
    // goes on.
    if (id.empty()) {
        next(successes);
        return;
    }
    call("POST", "/alliance/help/" + AllianceLogic::percent_encode(id), Json::object(),
         [next, successes](ApiResult r) {
             next(successes + (api::succeeded(r, api::Expect::Command) ? 1 : 0));
         });
}

void AllianceScreen::fly_help(BaseButton* from) {
    App* app = App::current();
    // Without an app there is no layer to draw on, and outside the tree the button has no place on
    // screen to start from.
    if (!app || !from || !is_inside_tree() || !from->is_inside_tree()) return;
    const Rect r = from->global_rect();
    // The icon gets its own holder on an app layer because the screen clips its contents, and
    // because a view rebuilt during the flight would take a child icon with it.
    auto* holder = app->layer(FLY_LAYER).add<Control>();
    holder->name = "help_fly";
    holder->mouse_filter = MouseFilter::Ignore;
    holder->set_full_rect();
    auto* icon = static_cast<EmblemRect*>(holder->add_child(
        EmblemRect::make(random::chance(0.5) ? "hammer" : "heart", GOLD, FLY_SIZE)));
    icon->set_size({FLY_SIZE, FLY_SIZE});
    // Centres the icon on the button: half the button's size forward, half the icon's size back.
    icon->position = {r.x + r.w / 2 - FLY_SIZE / 2, r.y + r.h / 2 - FLY_SIZE / 2};
    // With the pivot in the middle the icon scales about its centre and not from a corner.
    icon->pivot = {FLY_SIZE / 2, FLY_SIZE / 2};
    // A random sideways drift keeps the icons of a help-all run from following one path.
    const float drift = static_cast<float>(random::uniform(-FLY_DRIFT, FLY_DRIFT));
    auto flight = Tween::on(*icon);
    // Move, fade and scale run side by side; only when they have ended is the holder freed, and
    // the icon with it.
    flight
        ->then(Step::parallel(Step::move_by({drift, -FLY_RISE}, FLY_SECONDS, ease::sine_out),
                              Step::fade_to(0, FLY_SECONDS, ease::sine_out),
                              Step::scale_to(FLY_SCALE, FLY_SECONDS, ease::sine_out)))
        .then(Step::call([holder] { holder->queue_free(); }));
}

// --- Chat ------------------------------------------------------------------------------

void AllianceScreen::apply_chat_poll_rule() {
    // All four conditions must hold. Code that changes `view_` has to call this afterwards or stop
    // the timer itself, as show_browser and show_unavailable do; otherwise the timer would tick on
    // behind another view.
    const bool on = awake() && view_ == View::Home && in_alliance() && sub_view_ == "chat";
    // (Re)started: each showing begins a fresh period.
    if (on)
        chat_timer_.start();
    else
        chat_timer_.stop();
}

void AllianceScreen::clear_chat() {
    messages_.clear();
    // With the list gone, the next poll must ask from the beginning again.
    cursor_ = 0;
    // A poll still waiting carries the old number, so poll_chat drops its answer and messages of
    // the former alliance cannot enter the new list.
    ++chat_epoch_;
    chat_loaded_ = false;
    chat_failed_ = false;
    chat_alliance_id_.clear();
}

void AllianceScreen::render_chat_messages() {
    using Status = AllianceChatView::Status;
    // Loaded is tested first: once a poll has succeeded, the messages held are shown as loaded
    // even if a later poll fails.
    const Status status = chat_loaded_   ? Status::Loaded
                          : chat_failed_ ? Status::Failed
                                         : Status::Loading;
    // Without a chat view nothing is drawn; the messages stay stored and show_home draws them when
    // the chat is opened.
    if (AllianceChatView* v = chat_view()) v->show_messages(messages_, my_id(), my_name(), status);
}

void AllianceScreen::poll_chat() {
    const uint64_t epoch = chat_epoch_;
    // Asks for what follows the greatest time held: with messages at 1000 and 2000 the request
    // says after=2000. A message that comes twice does no harm, because the merge matches ids.
    call("GET", "/alliance/chat?after=" + std::to_string(cursor_), std::nullopt,
         [this, epoch](ApiResult r) {
             if (epoch != chat_epoch_) return;
             // Until a poll is answered, an empty chat is not known to be empty.
             if (!api::succeeded(r, api::Expect::List)) {
                 // Only the first failure before any success is drawn. Later ones would change
                 // nothing on screen, and the timer tries again anyway.
                 if (!chat_loaded_ && !chat_failed_) {
                     chat_failed_ = true;
                     render_chat_messages();
                 }
                 return;
             }
             const bool first = !chat_loaded_;
             chat_loaded_ = true;
             chat_failed_ = false;
             const Json page = AllianceLogic::chat_page(r.data);
             if (page.empty()) {
                 // Even an empty first answer has to be drawn, to turn the loading or failed state
                 // into an empty chat.
                 if (first) render_chat_messages();
                 return;
             }
             const size_t before = messages_.size();
             messages_ = AllianceLogic::merge_chat(messages_, page);
             cursor_ = AllianceLogic::after_cursor(messages_);
             // The second test matters when all entries of a first page lacked an id: the list
             // stays empty and its size unchanged, yet the view must still show that the chat has
             // loaded.
             if (messages_.size() != before || before == 0) render_chat_messages();
         });
}

void AllianceScreen::send_chat() {
    AllianceChatView* v = chat_view();
    if (!v) return;
    // Both forms are kept: the cleaned text is sent, while the line as typed is what returns to
    // the field after a failure.
    const std::string typed = v->field().text();
    const std::string text = AllianceLogic::sanitize_message(typed);
    if (text.empty()) return;
    // Emptied before the answer comes, so a second press does not send the same line again.
    v->field().set_text("");
    // The view is not captured, because it may be rebuilt before the answer; the callback asks
    // chat_view() again.
    call("POST", "/alliance/chat", Json{{"text", text}}, [this, typed](ApiResult r) {
        if (api::succeeded(r, api::Expect::Command)) {
            // The sent line is not added locally. It comes back through the poll with the server's
            // id and time, which the merge needs.
            poll_chat();
            return;
        }
        toast(error_text(r, "alliance.send_failed"), true);
        // The line goes back for another try, unless a new one is being written.
        if (AllianceChatView* now = chat_view(); now && now->field().text().empty())
            now->field().set_text(typed);
    });
}

// --- Leaving ---------------------------------------------------------------------------

void AllianceScreen::confirm_leave() {
    // One question at a time: while a dialog is alive a further request is ignored.
    if (leave_dialog()) return;
    // Without the UI the screen itself holds the dialog, so leaving still works there.
    Control& host = UI::has_instance() ? UI::instance().overlay() : static_cast<Control&>(*this);
    auto* d = host.add<ConfirmDialog>(tr("alliance.leave"), tr("alliance.leave_confirm"),
                                      tr("alliance.leave_yes"), tr("common.cancel"));
    d->name = "leave_dialog";
    // The dialog must not close itself on a choice, because leave keeps it open with its buttons
    // disabled until the server answers.
    d->close_on_choice = false;
    style_dialog(*d);
    leave_dialog_ = d;
    leave_dialog_alive_ = d->lifetime().weak();
    d->confirmed.connect(lifetime(), [this] { leave(); });
    d->cancelled.connect(lifetime(), [this] { close_leave_dialog(); });
    // The back button closes the question as Cancel does.
    if (UI::has_instance()) UI::instance().register_modal(d, [d] { d->cancel(); });
}

void AllianceScreen::close_leave_dialog() {
    ConfirmDialog* d = leave_dialog();
    if (!d) return;
    if (UI::has_instance()) UI::instance().unregister_modal(d);
    d->queue_free();
    // Forgotten at once although the free is deferred, so confirm_leave can open a new question
    // straight away.
    leave_dialog_ = nullptr;
    leave_dialog_alive_.reset();
}

void AllianceScreen::leave() {
    ConfirmDialog* d = leave_dialog();
    // A disabled confirm button marks a request already under way, so a second confirmation sends
    // nothing.
    if (!d || d->confirm_button()->disabled()) return;
    // One answer at a time: the question stays until the server has answered.
    d->confirm_button()->set_disabled(true);
    d->cancel_button()->set_disabled(true);
    call("POST", "/alliance/leave", Json::object(), [this](ApiResult r) {
        // The question closes on success and failure alike; after a failure the player can open it
        // again.
        close_leave_dialog();
        if (!api::succeeded(r, api::Expect::Command)) {
            toast(error_text(r, "alliance.leave_failed"), true);
            return;
        }
        toast(tr("alliance.left"));
        set_alliance(Json::object());
        // Besides emptying the list, this raises the chat epoch, so a poll still out for the
        // alliance just left is ignored.
        clear_chat();
        // The held player record is corrected too, because refresh falls back on it. If /me/state
        // then fails, the empty id leads to the browser; the old id would have asked for the
        // alliance just left.
        player_["allianceId"] = "";
        show_loading();
        refresh();
        alliance_changed();
    });
}

}  // namespace tw
