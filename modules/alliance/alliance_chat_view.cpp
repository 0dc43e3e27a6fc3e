/*
 * Turns the message list it is given into bubbles and keeps a copy of what it has drawn in shown_.
 * show_messages compares the new list with that copy to choose between adding at the end and
 * starting over. The flag stick_to_bottom_ links scrolling and layout: scrolling sets or clears
 * it, and size changes read it to decide whether to jump to the end again. Sending is left to the
 * screen, so a line appears here only once it is in the messages passed in.
 */
#include "modules/alliance/alliance_chat_view.hpp"

#include <algorithm>

#include "core/i18n.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/alliance/chat_list.hpp"
#include "modules/alliance/social_ui.hpp"
#include "platform/button.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"
#include "platform/text_field.hpp"
#include "platform/utf8.hpp"

namespace tw {

namespace {

using namespace SocialUI;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

}  // namespace

AllianceChatView::AllianceChatView(AllianceScreen& screen) : VBox(12), screen_(screen) {
    name = "chat_view";
    h_expand = true;
    v_expand = true;
    auto list = std::make_unique<ChatList>(12);
    ChatList* culled = list.get();
    list_ = list.get();
    scroll_ = scroll(*this, std::move(list));
    scroll_->name = "chat_scroll";
    // The flag is worked out afresh at each scroll, with a tolerance of 1 for fractions: with a
    // maximum of 500, an offset of 499 still counts as the bottom and 498 does not.
    scroll_->scrolled.connect(lifetime(), [this, culled] {
        culled->cull();
        // Moved away from the newest by the player: the list stays where it is.
        stick_to_bottom_ = scroll_->scroll().y >= scroll_->max_scroll().y - 1;
    });
    // A column or a window that changes size while the newest should show
    // (bubbles settling on their heights, the view laid out anew) goes on showing it.
    auto keep_newest = [this] {
        if (stick_to_bottom_) scroll_->scroll_to_bottom();
    };
    // Both sizes matter: the list grows when bubbles wrap, and the viewport changes with the
    // window. Either one moves the bottom.
    culled->resized.connect(lifetime(), keep_newest);
    scroll_->resized.connect(lifetime(), keep_newest);

    auto* row = add<HBox>(12);
    row->name = "chat_send_row";
    field_ = text_field(*row, tr("alliance.chat_ph"), AllianceLogic::MAX_MESSAGE_CHARS);
    field_->name = "chat_field";
    field_->h_expand = true;
    send_ = button(*row, tr("alliance.send"));
    send_->name = "send_button";
    send_->pressed.connect(lifetime(), [this] { screen_.send_chat(); });
    // The submitted text is ignored, so that the key and the button take the same path through the
    // screen.
    field_->submitted.connect(lifetime(), [this](const std::string&) { screen_.send_chat(); });
}

void AllianceChatView::show_messages(const std::vector<ChatMessage>& messages,
                                     const std::string& my_id, const std::string& my_name,
                                     Status status) {
    // New messages nearly always come after those shown: then only they are added.
    const bool same_reader = my_id == shown_for_id_ && my_name == shown_for_name_;
    // With 3 shown and 5 given, the first 3 must be equal and just 2 are added. The size test has
    // to precede std::equal, which reads as many messages as are shown. An empty shown_ forces a
    // rebuild, since the list may then hold a placeholder that must go. A changed id or name does
    // too, because they decide which bubbles are the player's own.
    const bool extends = same_reader && !shown_.empty() && shown_.size() <= messages.size() &&
                         std::equal(shown_.begin(), shown_.end(), messages.begin());
    if (!extends) {
        for (auto& child : list_->children()) child->queue_free();
        shown_.clear();
        shown_for_id_ = my_id;
        shown_for_name_ = my_name;
        ++rebuilds_;
        if (messages.empty()) {
            if (status == Status::Loading) {
                skeleton_list(*list_, 3);
            } else if (status == Status::Failed) {
                empty_state(*list_, "flag", tr("alliance.chat_failed"), tr("alliance.chat_retry"))
                    ->name = "chat_failed";
            } else {
                empty_state(*list_, "flag", tr("alliance.chat_empty"));
            }
            // shown_ stays empty here, so the next call rebuilds and removes the placeholder.
            return;
        }
    }
    for (size_t i = shown_.size(); i < messages.size(); ++i) {
        add_bubble(messages[i], AllianceLogic::is_own_message(messages[i], my_id, my_name));
        // The copy must grow in step with the bubbles, as its size is both the next starting index
        // and bubble_count.
        shown_.push_back(messages[i]);
    }
    scroll_to_newest();
}

void AllianceChatView::add_bubble(const ChatMessage& m, bool own) {
    PanelContainer* card = panel(*list_, own ? GOLD_DIM : PANEL, CARD_RADIUS);
    card->name = own ? "own_bubble" : "bubble";
    card->h_flag = own ? SizeFlag::End : SizeFlag::Begin;
    auto* col = card->add<VBox>(4);

    std::string header_text = utf8::clean_untrusted(m.playerName, AllianceLogic::SHOWN_NAME_CHARS);
    // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on assigning or
    // adding short literals here.
    if (header_text.empty()) header_text.push_back('?');
    header_text.append("  \u00b7  ").append(AllianceLogic::chat_time(m.ts));
    Label* header = label(*col, std::move(header_text), BUBBLE_HEADER_SIZE, own ? BG : TEXT_MUTE);
    header->name = "bubble_header";

    std::string text = utf8::clean_untrusted(m.text, AllianceLogic::SHOWN_MESSAGE_CHARS);
    // Measured on the cleaned text: 24 characters stay on one line, while 25 turn on wrapping and
    // the minimum width of 620.
    const bool long_text = utf8::length(text) > ONE_LINE_CHARS;
    Label* body =
        label(*col, std::move(text), BUBBLE_TEXT_SIZE, own ? BG : TEXT, HAlign::Left, long_text);
    body->name = "bubble_text";
    if (long_text) body->custom_min_size.x = WRAP_WIDTH;
}

void AllianceChatView::scroll_to_newest() {
    // Set before scrolling and left on, so that bubbles which change height later bring the view
    // back to the end through keep_newest.
    stick_to_bottom_ = true;
    scroll_->scroll_to_bottom();
}

}  // namespace tw
