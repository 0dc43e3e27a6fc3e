#pragma once
// The pure rules of the alliance home: merging chat pages into one ordered
// list, the cursor of the next chat poll, which help requests the player may
// help, and cleaning an outgoing chat message. No state, no screen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"

namespace tw {

// A chat message as merge_chat normalises it; non-text values arrive in their
// text form.
struct ChatMessage {
    std::string id;
    int64_t ts = 0;  // ServerTimeMs
    std::string playerId;
    std::string playerName = "?";
    std::string text;

    bool operator==(const ChatMessage&) const = default;
    static ChatMessage from_json(const Json& obj);
    Json to_json() const;
};

namespace AllianceLogic {

inline constexpr size_t MAX_MESSAGE_CHARS = 200;

// Held messages first, then the new page; a later entry with a known id
// replaces the earlier one whole. Entries without an id are dropped. Ordered
// by ts, then by id.
std::vector<ChatMessage> merge_chat(const Json& existing, const Json& incoming);
// The same with the list already held in normalised form.
std::vector<ChatMessage> merge_chat(const std::vector<ChatMessage>& existing, const Json& incoming);
// The greatest ts of the list, never below 0: the `after` value of the next poll.
int64_t after_cursor(const Json& messages);
int64_t after_cursor(const std::vector<ChatMessage>& messages);
// False for a request already helped by the player, a full one, or the
// player's own (by id, or by name when the request carries no id).
bool can_help(const Json& request, std::string_view my_player_id, std::string_view my_name = "");
// The requests can_help accepts, in their order.
Json helpable(const Json& requests, std::string_view my_player_id, std::string_view my_name = "");
// Trims code points up to 32 from both ends and keeps at most 200 code points;
// "" means nothing is to be sent.
std::string sanitize_message(std::string_view text);

}  // namespace AllianceLogic
}  // namespace tw
