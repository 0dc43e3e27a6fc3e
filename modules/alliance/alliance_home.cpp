/*
 * Lays out a member's view in its constructor: header, tab row, one body and the leave button. The
 * screen's sub_view decides which body is built, and only that body's pointers are set, so
 * help_all_ and chat_ stay null otherwise. Data is read from the screen's alliance document during
 * construction and is not followed afterwards, so a change shows only in a newly built view.
 * Presses call back into the screen, which must outlive this object.
 */
#include "modules/alliance/alliance_home.hpp"

#include "core/i18n.hpp"
#include "modules/alliance/alliance_chat_view.hpp"
#include "modules/alliance/alliance_logic.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "modules/alliance/social_ui.hpp"
#include "modules/events/events_logic.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"
#include "platform/utf8.hpp"

namespace tw {

namespace {

using namespace SocialUI;

// These names are what sub_view() is compared with and what switch_sub_view receives. The keys
// below and tabs_ use the same index, so all three must keep the same order and length.
constexpr std::array<const char*, 3> SUB_VIEWS{"members", "help", "chat"};
constexpr std::array<const char*, 3> SUB_VIEW_KEYS{"alliance.tab_members", "alliance.tab_help",
                                                   "alliance.tab_chat"};

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// The text of a key built from a server's value ("alliance.role_" + role):
// a value the tables do not know shows as itself rather than as a raw key.
std::string tr_or(const std::string& key, std::string_view value) {
    // A missing text is recognised by tr giving back the key itself. An unknown role "scout" makes
    // "alliance.role_scout", which returns unchanged, so "scout" is shown, cleaned and limited in
    // length because it comes from the server.
    std::string text = tr(key);
    return text == key ? utf8::clean_untrusted(value, AllianceLogic::SHOWN_NAME_CHARS) : text;
}

template <class T>
T* add_emblem(Node& into, std::unique_ptr<T> e) {
    // Gives the caller the concrete type back, so that flags and names can be set after ownership
    // has moved into the tree.
    return static_cast<T*>(into.add_child(std::move(e)));
}

}  // namespace

AllianceHome::AllianceHome(AllianceScreen& screen) : VBox(16), screen_(screen) {
    name = "alliance_home";
    h_expand = true;
    v_expand = true;
    build_header();
    build_tabs();
    auto* body = add<VBox>(12);
    body->name = "home_body";
    body->v_expand = true;
    const std::string& sub = screen_.sub_view();
    if (sub == "help") {
        build_help(*body);
    } else if (sub == "chat") {
        // Created without messages; they are filled in by calling show_messages through
        // chat_view().
        chat_ = body->add<AllianceChatView>(screen_);
    } else {
        // Any value other than "help" or "chat" ends up here, which makes the members list the
        // default.
        build_members(*body);
    }
    // Added after the expanding body, so it stays at the bottom under all three sub-views.
    leave_ = button(*this, tr("alliance.leave"), false);
    leave_->name = "leave_button";
    // Each text state has its own colour, so all four are overridden; otherwise the warning colour
    // would be lost on hover, press or focus.
    for (const char* state : {"text", "text_hover", "text_pressed", "text_focus"})
        leave_->set_color_override(state, BAD);
    leave_->pressed.connect(lifetime(), [this] { screen_.confirm_leave(); });
}

Button& AllianceHome::tab_button(std::string_view sub_view) const {
    for (size_t i = 0; i < SUB_VIEWS.size(); ++i)
        if (sub_view == SUB_VIEWS[i]) return *tabs_[i];
    // An unknown name gives the members button, since the method returns a reference and has no
    // way to say "none".
    return *tabs_[0];
}

void AllianceHome::build_header() {
    const AllianceDocument& a = screen_.alliance();
    const Color c = a.banner;
    // Fill and border both derive from the alliance's own banner colour, darkened by 0.25 and
    // lightened by 0.2, so the edge stands out whatever the colour is.
    VBox* col = card(*this, darken(c, HEADER_DARKEN), 2, lighten(c, HEADER_BORDER_LIGHTEN));
    col->parent()->name = "home_header";
    auto* row = col->add<HBox>(20);
    add_emblem(*row, EmblemRect::make(a.emblem, TEXT, HEADER_EMBLEM, c))->v_flag = SizeFlag::Center;
    auto* text = row->add<VBox>(4);
    text->h_expand = true;
    text->v_flag = SizeFlag::Center;
    Label* title = heading(*text, a.name);
    title->name = "alliance_name";
    title->set_overflow(Overflow::Ellipsis);
    // The number shown is member_entries and not the size of members, which is what the rows below
    // are built from.
    Label* line =
        label(*text,
              I18n::fmt("[%s] \u00b7 %d/%d %s", a.tag, static_cast<int64_t>(a.member_entries),
                        AllianceLogic::MAX_MEMBERS, tr("alliance.members")),
              CAPTION_SIZE, TEXT);
    line->name = "alliance_line";
}

void AllianceHome::build_tabs() {
    auto* row = add<HBox>(12);
    row->name = "sub_view_tabs";
    for (size_t i = 0; i < SUB_VIEWS.size(); ++i) {
        // Passed on as the button's style choice; the current tab stays pressable, and pressing it
        // calls the screen again.
        const bool current = screen_.sub_view() == SUB_VIEWS[i];
        Button* b = button(*row, tr(SUB_VIEW_KEYS[i]), current);
        b->name = std::string("tab_") + SUB_VIEWS[i];
        b->h_expand = true;
        b->set_text_overflow(Overflow::Ellipsis);
        std::string sub = SUB_VIEWS[i];
        b->pressed.connect(lifetime(), [this, sub] { screen_.switch_sub_view(sub); });
        tabs_[i] = b;
    }
}

void AllianceHome::build_members(VBox& body) {
    const AllianceDocument& a = screen_.alliance();
    if (a.members.empty()) {
        empty_state(body, "shield", tr("alliance.no_members"));
        return;
    }
    auto list = std::make_unique<VBox>(12);
    list->name = "members_list";
    VBox* rows = list.get();
    // rows was taken beforehand because list is empty after this move; the scroll view now owns
    // the column and the rows are added to it afterwards.
    scroll(body, std::move(list))->name = "members_scroll";
    for (size_t i = 0; i < a.members.size(); ++i) {
        const AllianceMember& m = a.members[i];
        VBox* c = card(*rows);
        c->parent()->name = "member_row_" + std::to_string(i);
        auto* row = c->add<HBox>(16);
        // Only the exact role "leader" gets the gold crown; all other roles, unknown ones
        // included, share the muted shield.
        const bool leader = m.role == "leader";
        auto* mark = add_emblem(*row, EmblemRect::make(leader ? "crown" : "shield",
                                                       leader ? GOLD : TEXT_MUTE, MEMBER_MARK));
        mark->name = "member_mark";
        mark->v_flag = SizeFlag::Center;
        auto* who = row->add<VBox>(2);
        who->h_expand = true;
        who->v_flag = SizeFlag::Center;
        Label* n = label(*who, m.name);
        n->name = "member_name";
        n->set_overflow(Overflow::Ellipsis);
        label(*who, tr_or("alliance.role_" + m.role, m.role), CAPTION_SIZE, TEXT_MUTE)->name =
            "member_role";
        auto* power = row->add<VBox>(2);
        power->v_flag = SizeFlag::Center;
        Label* value =
            label(*power, EventsLogic::format_score(m.power), LABEL_SIZE, GOLD, HAlign::Right);
        value->name = "member_power";
        label(*power, tr("alliance.power"), CAPTION_SIZE, TEXT_MUTE, HAlign::Right);
    }
}

void AllianceHome::build_help(VBox& body) {
    const AllianceDocument& a = screen_.alliance();
    const std::string my_id = screen_.my_id(), my_name = screen_.my_name();
    // Worked out once per build and kept in a member. The button's count, its disabled state and
    // the press all use this one list, so a button that says 3 hands over those same 3 requests.
    eligible_ = AllianceLogic::helpable(a.help_list, my_id, my_name);

    auto* header = body.add<HBox>(12);
    header->name = "help_header";
    Label* caption = heading(*header, tr("alliance.help_requests"), LABEL_SIZE);
    caption->h_expand = true;
    caption->v_flag = SizeFlag::Center;
    caption->set_overflow(Overflow::Ellipsis);
    help_all_ =
        button(*header, I18n::fmt(tr("alliance.help_all"), static_cast<int64_t>(eligible_.size())));
    help_all_->name = "help_all";
    // helping_all is checked as well, so a view rebuilt while such a run is under way does not
    // offer the button again.
    help_all_->set_disabled(eligible_.empty() || screen_.helping_all());
    help_all_->pressed.connect(lifetime(), [this] { screen_.help_all(eligible_, help_all_); });

    // Tested after the header is built, so the caption and the help-all button stay in place above
    // the empty state.
    if (a.help_list.empty()) {
        empty_state(body, "hammer", tr("alliance.no_help"), tr("alliance.no_help_sub"));
        return;
    }
    auto list = std::make_unique<VBox>(12);
    list->name = "help_list";
    VBox* rows = list.get();
    scroll(body, std::move(list))->name = "help_scroll";
    // Rows cover all parsed requests, not just the eligible ones; those the player cannot help
    // appear with a disabled button.
    for (size_t i = 0; i < a.help_requests.size(); ++i) {
        const HelpRequest& r = a.help_requests[i];
        VBox* c = card(*rows);
        c->parent()->name = "help_row_" + std::to_string(i);
        auto* row = c->add<HBox>(16);
        auto* text = row->add<VBox>(2);
        text->h_expand = true;
        text->v_flag = SizeFlag::Center;
        std::string building = tr_or("building." + r.building, r.building);
        Label* what = label(*text, I18n::fmt("%s \u00b7 %s %d", r.player_name, building, r.level));
        what->name = "help_what";
        what->set_overflow(Overflow::Ellipsis);
        label(*text, I18n::fmt(tr("alliance.helps_count"), r.helps_received, r.helps_max),
              CAPTION_SIZE, TEXT_MUTE)
            ->name = "help_count";
        // helped_by_me picks the wording and the style, while can_help below decides whether the
        // button works. A row can therefore read as open to help and still be disabled.
        Button* b =
            button(*row, tr(r.helped_by_me ? "alliance.helped" : "alliance.help"), !r.helped_by_me);
        b->name = "help_" + std::to_string(i);
        b->v_flag = SizeFlag::Center;
        b->set_disabled(!AllianceLogic::can_help(r.raw, my_id, my_name));
        if (!r.helped_by_me) {
            // Copied because r refers into the screen's document, which may have been replaced by
            // the time of the press. A request already helped gets no handler at all.
            HelpRequest request = r;
            b->pressed.connect(lifetime(), [this, request, b] { screen_.help_one(request, b); });
        }
    }
}

}  // namespace tw
