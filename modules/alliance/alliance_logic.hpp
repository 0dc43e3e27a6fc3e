#pragma once
// The pure rules of the alliance screens: merging chat pages into one ordered
// list, the cursor of the next chat poll, which help requests the player may
// help, cleaning an outgoing chat message; and for the screen itself, reading
// the server's alliance documents (texts made safe to show, numbers kept in
// range), the search query's encoding, the create form's checks, banner
// colours, chat times and whose message a bubble shows. No state, no screen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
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

// One alliance as the search lists it, read for display.
struct AllianceSummary {
    std::string id;
    std::string name = "?";
    std::string tag;
    Color banner;
    std::string emblem = "shield";
    int64_t members = 0;
};

struct AllianceMember {
    std::string name = "?";
    std::string role = "member";
    int64_t power = 0;
};

// One member's request for help with a building, read for display; `raw` is
// the entry as it came, for the eligibility rule.
struct HelpRequest {
    std::string id;
    std::string player_name = "?";
    std::string building;
    int64_t level = 1;
    int64_t helps_received = 0;
    int64_t helps_max = 0;  // 0: no limit
    bool helped_by_me = false;
    Json raw;
};

// The player's alliance (GET /alliance), read for display.
struct AllianceDocument {
    std::string id;
    std::string name = "?";
    std::string tag;
    Color banner;
    std::string emblem = "shield";
    size_t member_entries = 0;               // every entry of "members", as the header counts them
    std::vector<AllianceMember> members;     // the entries that are objects, strongest first
    std::vector<HelpRequest> help_requests;  // the entries that are objects, in the server's order
    Json help_list = Json::array();          // "helpRequests" as it came (for helpable)
};

namespace AllianceLogic {

inline constexpr size_t MAX_MESSAGE_CHARS = 200;
inline constexpr int64_t MAX_MEMBERS = 20;
inline constexpr size_t NAME_MIN_CHARS = 3;
inline constexpr size_t NAME_MAX_CHARS = 24;
inline constexpr size_t TAG_MIN_CHARS = 2;
inline constexpr size_t TAG_MAX_CHARS = 5;
// How much of a text from the server is shown: names and tags, and a chat line.
inline constexpr size_t SHOWN_NAME_CHARS = 40;
inline constexpr size_t SHOWN_TAG_CHARS = 12;
inline constexpr size_t SHOWN_MESSAGE_CHARS = 1000;
// The largest power, count and level the screens take from the server.
inline constexpr int64_t MAX_POWER = 1'000'000'000'000'000;
inline constexpr int64_t MAX_COUNT = 1'000'000;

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

// --- Reading the alliance documents (one reader each) -----------------------
AllianceSummary read_summary(const Json& entry);
// The list of GET /alliances: bare, or under "alliances"; anything else is empty.
std::vector<AllianceSummary> read_alliance_list(const Json& data);
AllianceDocument read_alliance(const Json& doc);
// A chat page of GET /alliance/chat: bare, or under "messages"; anything else is empty.
Json chat_page(const Json& data);

// --- The screen's rules -----------------------------------------------------
// RFC 3986: ASCII letters, digits and "-._~" stay; every other byte of the
// UTF-8 text becomes "%" and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);
// What is wrong with a new alliance's name and tag (both already trimmed), as
// a translation key, the name checked first; "" when both are right.
std::string_view create_error(std::string_view name, std::string_view tag);
std::string upper_ascii(std::string_view text);
// A banner colour: a text that begins with "#" or is 6 or 8 characters long is
// read as a colour code ("#rrggbb", "#rrggbbaa", "#rgb", "#rgba", "#"
// optional); anything else, or a code that does not read, is the first banner colour.
Color banner_color(std::string_view text);
// Six lower-case hexadecimal digits of red, green and blue ("c0392b").
std::string hex_rgb(Color c);
// "HH:MM" in UTC of the second ts_ms / 1000; "" when ts_ms is 0 or less.
std::string chat_time(int64_t ts_ms);
// A message is the player's own by its sender's id, or by the player's name
// (whatever the id says) when that name is not empty.
bool is_own_message(const ChatMessage& m, std::string_view my_id, std::string_view my_name);

}  // namespace AllianceLogic
}  // namespace tw
