#include "modules/alliance/alliance_logic.hpp"

#include <algorithm>
#include <unordered_map>

namespace tw {
namespace {

// The text form of a present, non-null field; `def` otherwise.
std::string text_field(const Json& obj, std::string_view key, std::string_view def) {
    const Json* f = json::field(obj, key);
    return f ? json::text_of(*f) : std::string(def);
}

// Messages in arrival order with an index by id: a later put replaces the
// message whole. The index keys view the ids held in `list_`, which never
// reallocates because it is reserved for every message that may come.
class ChatMerge {
  public:
    explicit ChatMerge(size_t expected) : capacity_(expected) {
        list_.reserve(expected);
        index_.reserve(expected);
    }

    void put(ChatMessage m) {
        if (m.id.empty() || list_.size() >= capacity_) return;
        auto found = index_.find(m.id);
        if (found != index_.end()) {
            // Everything but the id, which is equal and viewed by the key.
            ChatMessage& held = list_[found->second];
            held.ts = m.ts;
            held.playerId = std::move(m.playerId);
            held.playerName = std::move(m.playerName);
            held.text = std::move(m.text);
            return;
        }
        list_.push_back(std::move(m));
        index_.emplace(list_.back().id, list_.size() - 1);
    }

    void put_all(const Json& list) {
        if (!list.is_array()) return;
        for (const auto& entry : list) {
            if (entry.is_object()) put(ChatMessage::from_json(entry));
        }
    }

    std::vector<ChatMessage> sorted() && {
        index_.clear();
        // Ids are unique, so (ts, id) is a total order. std::string compares
        // bytes as unsigned, which for UTF-8 is the order of code points.
        std::sort(list_.begin(), list_.end(), [](const ChatMessage& a, const ChatMessage& b) {
            if (a.ts != b.ts) return a.ts < b.ts;
            return a.id < b.id;
        });
        return std::move(list_);
    }

  private:
    size_t capacity_;
    std::vector<ChatMessage> list_;
    std::unordered_map<std::string_view, size_t> index_;
};

size_t size_of(const Json& list) { return list.is_array() ? list.size() : 0; }

// Length in bytes of the UTF-8 sequence starting at text[i]; a byte that does
// not start a well-formed sequence counts as one character on its own.
size_t sequence_length(std::string_view text, size_t i) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 1;
    if (i + len > text.size()) return 1;
    for (size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return len;
}

}  // namespace

ChatMessage ChatMessage::from_json(const Json& obj) {
    ChatMessage m;
    m.id = text_field(obj, "id", "");
    m.ts = json::integer(obj, "ts");
    m.playerId = text_field(obj, "playerId", "");
    m.playerName = json::has(obj, "playerName") ? text_field(obj, "playerName", "")
                                                : text_field(obj, "name", "?");
    m.text = text_field(obj, "text", "");
    return m;
}

Json ChatMessage::to_json() const {
    return Json{
        {"id", id}, {"ts", ts}, {"playerId", playerId}, {"playerName", playerName}, {"text", text}};
}

namespace AllianceLogic {

std::vector<ChatMessage> merge_chat(const Json& existing, const Json& incoming) {
    ChatMerge merge(size_of(existing) + size_of(incoming));
    merge.put_all(existing);
    merge.put_all(incoming);
    return std::move(merge).sorted();
}

std::vector<ChatMessage> merge_chat(const std::vector<ChatMessage>& existing,
                                    const Json& incoming) {
    ChatMerge merge(existing.size() + size_of(incoming));
    for (const auto& m : existing) merge.put(m);
    merge.put_all(incoming);
    return std::move(merge).sorted();
}

int64_t after_cursor(const Json& messages) {
    int64_t cursor = 0;
    if (!messages.is_array()) return cursor;
    for (const auto& m : messages) {
        if (m.is_object()) cursor = std::max(cursor, json::integer(m, "ts"));
    }
    return cursor;
}

int64_t after_cursor(const std::vector<ChatMessage>& messages) {
    int64_t cursor = 0;
    for (const auto& m : messages) cursor = std::max(cursor, m.ts);
    return cursor;
}

bool can_help(const Json& request, std::string_view my_player_id, std::string_view my_name) {
    if (!request.is_object()) return false;
    if (json::boolean(request, "helpedByMe")) return false;
    int64_t max = json::integer(request, "helpsMax");
    if (max > 0 && json::integer(request, "helpsReceived") >= max) return false;
    std::string owner = json::str(request, "playerId");
    if (!owner.empty() && !my_player_id.empty() && owner == my_player_id) return false;
    // Requests without a player id can only be recognised by name.
    if (owner.empty() && !my_name.empty() && json::str(request, "playerName") == my_name)
        return false;
    return true;
}

Json helpable(const Json& requests, std::string_view my_player_id, std::string_view my_name) {
    Json out = Json::array();
    if (!requests.is_array()) return out;
    for (const auto& r : requests) {
        if (can_help(r, my_player_id, my_name)) out.push_back(r);
    }
    return out;
}

std::string sanitize_message(std::string_view text) {
    // Code points up to 32 are single bytes in UTF-8, and no byte of a longer
    // sequence is that small, so trimming bytes is trimming code points.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    std::string_view body = text.substr(begin, end - begin);

    size_t pos = 0, count = 0;
    while (pos < body.size() && count < MAX_MESSAGE_CHARS) {
        pos += sequence_length(body, pos);
        ++count;
    }
    return std::string(body.substr(0, pos));
}

}  // namespace AllianceLogic
}  // namespace tw
