#pragma once
// The alliance chat: the messages held so far as bubbles in a scroll view
// (the player's own on the right in gold, the others' on the left), and the
// field and button that send a line. Other players' names and texts are
// untrusted: each is cleaned before it is shown, so that no control
// character, direction override or flood of marks can reorder, hide or fake
// what is drawn, and a long line wraps and is cut off at a fixed length.
//
// Showing the held messages again adds bubbles only for what is new at the
// end when everything shown before is unchanged; otherwise the list is built
// anew. Either way it scrolls to the newest, and keeps the newest in view
// while the bubbles settle on their sizes, until the player scrolls away.

#include <string>
#include <vector>

#include "modules/alliance/alliance_logic.hpp"
#include "platform/containers.hpp"

namespace tw {

class AllianceScreen;
class Button;
class ChatList;
class PanelContainer;
class ScrollView;
class TextField;

class AllianceChatView : public VBox {
  public:
    static constexpr float BUBBLE_HEADER_SIZE = 24;
    static constexpr float BUBBLE_TEXT_SIZE = 28;
    // A text longer than this wraps in a bubble of at least WRAP_WIDTH.
    static constexpr size_t ONE_LINE_CHARS = 24;
    static constexpr float WRAP_WIDTH = 620;

    // What is known of the chat when no message is held: not yet answered,
    // answered (it is empty), or not reachable so far.
    enum class Status { Loading, Loaded, Failed };

    explicit AllianceChatView(AllianceScreen& screen);

    // Shows `messages` (in order) as bubbles; with none, placeholders while
    // loading, the empty state once loaded, or the failure.
    void show_messages(const std::vector<ChatMessage>& messages, const std::string& my_id,
                       const std::string& my_name, Status status = Status::Loaded);

    TextField& field() const { return *field_; }
    Button& send_button() const { return *send_; }
    ScrollView& scroll_view() const { return *scroll_; }
    ChatList& list() const { return *list_; }
    size_t bubble_count() const { return shown_.size(); }
    // How many times the list was built anew (the rest were additions at the end).
    int rebuild_count() const { return rebuilds_; }

  private:
    void add_bubble(const ChatMessage& m, bool own);
    void scroll_to_newest();

    AllianceScreen& screen_;
    ScrollView* scroll_ = nullptr;
    ChatList* list_ = nullptr;
    TextField* field_ = nullptr;
    Button* send_ = nullptr;
    std::vector<ChatMessage> shown_;
    bool stick_to_bottom_ = false;
    std::string shown_for_id_, shown_for_name_;
    int rebuilds_ = 0;
};

}  // namespace tw
