/*
 * Turns the alliance's JSON documents into bounded values and applies the rules the screens depend
 * on. The readers share small helpers that fetch a field, fall back to a default and cut or clean
 * its text, so a missing field gives a default and a list entry that is no object is skipped. Chat
 * pages go through ChatMerge, which joins them by message id and hands back one sorted list, from
 * which the next poll's cursor is taken. The functions keep nothing between calls, so no order of
 * calls is needed.
 */
#include "modules/alliance/alliance_logic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/utf8.hpp"
#include "ui/theme/palette.hpp"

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
    // `expected` has to be an upper bound on the number of puts. Both forms of merge_chat pass the
    // sum of the two list sizes: 3 held and 2 new messages give room for 5.
    explicit ChatMerge(size_t expected) : capacity_(expected) {
        list_.reserve(expected);
        index_.reserve(expected);
    }

    void put(ChatMessage m) {
        // A message without an id can be neither matched nor ordered uniquely, so it is dropped.
        // The capacity test keeps push_back from reallocating, which would leave the index keys
        // viewing ids that have moved.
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
        // The key must view the stored id, not `m.id`: `m` has been moved from and ends with this
        // call.
        index_.emplace(list_.back().id, list_.size() - 1);
    }

    void put_all(const Json& list) {
        if (!list.is_array()) return;
        for (const auto& entry : list) {
            if (entry.is_object()) put(ChatMessage::from_json(entry));
        }
    }

    // Callable only on an rvalue, because it empties the merge. The index is cleared before the
    // sort, since sorting moves the strings its keys view.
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

// Counts the entries put_all would visit; what is no array gives 0 here and is passed over there.
size_t size_of(const Json& list) { return list.is_array() ? list.size() : 0; }

// Length in bytes of the UTF-8 sequence starting at text[i]; a byte that does
// not start a well-formed sequence counts as one character on its own.
size_t sequence_length(std::string_view text, size_t i) {
    auto b = static_cast<unsigned char>(text[i]);
    // The leading bits give the length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is 0xE, so 3; 0xF0
    // >> 3 is 0x1E, so 4.
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 1;
    // A sequence cut off by the end of the text counts as one byte, so a caller that steps by the
    // result cannot run past the end.
    if (i + len > text.size()) return 1;
    for (size_t k = 1; k < len; ++k) {
        // Each following byte must look like 10xxxxxx. In 0xC3 0x41 the second byte masks to 0x40,
        // so 0xC3 stands alone and 0x41 is read as the next character.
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
    // An entry without "playerName" is read by its "name", with "?" when that is missing too.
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
    // The order of the two put_all calls decides which version wins: an id found in both lists
    // ends with the incoming content.
    ChatMerge merge(size_of(existing) + size_of(incoming));
    merge.put_all(existing);
    merge.put_all(incoming);
    return std::move(merge).sorted();
}

std::vector<ChatMessage> merge_chat(const std::vector<ChatMessage>& existing,
                                    const Json& incoming) {
    ChatMerge merge(existing.size() + size_of(incoming));
    // put takes its message by value, so the caller's list stays as it was.
    for (const auto& m : existing) merge.put(m);
    merge.put_all(incoming);
    return std::move(merge).sorted();
}

int64_t after_cursor(const Json& messages) {
    // Starting at 0 means that an empty list, or one that is no array, asks for the chat from its
    // beginning.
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
    // A maximum of 0 or less means no limit: 5 helps of 5 is refused, while 7 helps with a maximum
    // of 0 passes.
    int64_t max = json::integer(request, "helpsMax");
    if (max > 0 && json::integer(request, "helpsReceived") >= max) return false;
    std::string owner = json::str(request, "playerId");
    // The ids are compared only when both are known, so two empty ids do not make a request the
    // player's own. A request that carries an id is judged by it alone, even when the names are
    // equal.
    if (!owner.empty() && !my_player_id.empty() && owner == my_player_id) return false;
    // Requests without a player id can only be recognised by name.
    if (owner.empty() && !my_name.empty() && json::str(request, "playerName") == my_name)
        return false;
    return true;
}

Json helpable(const Json& requests, std::string_view my_player_id, std::string_view my_name) {
    // Accepted entries are copied whole, so the result can be used after the source document has
    // been replaced.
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
    // For "  hi \n" begin stops at 2 and end at 4, which leaves "hi". A text of blanks alone ends
    // with begin equal to end and gives "".
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    std::string_view body = text.substr(begin, end - begin);

    size_t pos = 0, count = 0;
    // The limit counts characters and pos moves by whole sequences, so the cut does not split a
    // letter: 250 two-byte letters stop after 200 steps at byte 400.
    while (pos < body.size() && count < MAX_MESSAGE_CHARS) {
        pos += sequence_length(body, pos);
        ++count;
    }
    return std::string(body.substr(0, pos));
}

// --- Reading the alliance documents ----------------------------------------------

namespace {

std::string shown(const Json& obj, std::string_view key, std::string_view def, size_t max) {
    // Cleaning and the limit apply to the document's text only; `def` is returned as given.
    const Json* f = json::field(obj, key);
    std::string text = f ? utf8::clean_untrusted(json::text_of(*f), max) : std::string(def);
    return text;
}

// An emblem kind goes into a name lookup only; anything odd draws the fallback disc.
std::string emblem_of(const Json& obj) { return json::str(obj, "emblem", "shield").substr(0, 16); }

// A missing colour reads as one that cannot be read: the first banner colour.
Color banner_of(const Json& obj) { return banner_color(json::str(obj, "bannerColor", "")); }

}  // namespace

AllianceSummary read_summary(const Json& entry) {
    AllianceSummary a;
    a.id = text_field(entry, "id", "");
    a.name = shown(entry, "name", "?", SHOWN_NAME_CHARS);
    a.tag = shown(entry, "tag", "", SHOWN_TAG_CHARS);
    a.banner = banner_of(entry);
    a.emblem = emblem_of(entry);
    const Json* count = json::field(entry, "memberCount");
    // An integer "memberCount" comes first, then the length of a "members" array, and last
    // "members" read as a number. With a count of 12 and an array of 3 the result is 12.
    if (count && json::as_integer(*count)) {
        a.members = json::integer_in(entry, "memberCount", 0, MAX_COUNT);
    } else if (const Json* m = json::field(entry, "members"); m && m->is_array()) {
        a.members = static_cast<int64_t>(std::min<size_t>(m->size(), MAX_COUNT));
    } else {
        a.members = json::integer_in(entry, "members", 0, MAX_COUNT);
    }
    return a;
}

std::vector<AllianceSummary> read_alliance_list(const Json& data) {
    const Json list = data.is_array() ? data : json::list(data, "alliances");
    std::vector<AllianceSummary> out;
    for (const Json& entry : list) {
        if (entry.is_object()) out.push_back(read_summary(entry));
    }
    return out;
}

AllianceDocument read_alliance(const Json& doc) {
    AllianceDocument a;
    a.id = text_field(doc, "id", "");
    a.name = shown(doc, "name", "?", SHOWN_NAME_CHARS);
    a.tag = shown(doc, "tag", "", SHOWN_TAG_CHARS);
    a.banner = banner_of(doc);
    a.emblem = emblem_of(doc);
    const Json members = json::list(doc, "members");
    // Taken before entries are skipped: 20 entries of which one is null give 20 here and 19 in
    // `members`.
    a.member_entries = members.size();
    for (const Json& m : members) {
        if (!m.is_object()) continue;
        AllianceMember member;
        member.name = shown(m, "name", "?", SHOWN_NAME_CHARS);
        member.role = json::str(m, "role", "member").substr(0, 32);
        member.power = json::integer_in(m, "power", 0, MAX_POWER);
        a.members.push_back(std::move(member));
    }
    // Equal power keeps the server's order.
    std::stable_sort(
        a.members.begin(), a.members.end(),
        [](const AllianceMember& x, const AllianceMember& y) { return x.power > y.power; });
    // The raw list is kept beside the parsed one because can_help and helpable read the server's
    // own fields.
    a.help_list = json::list(doc, "helpRequests");
    for (const Json& r : a.help_list) {
        if (!r.is_object()) continue;
        HelpRequest h;
        h.id = text_field(r, "id", "");
        h.player_name = shown(r, "playerName", "?", SHOWN_NAME_CHARS);
        h.building = json::str(r, "building").substr(0, 32);
        h.level = json::integer_in(r, "level", 0, MAX_COUNT, 1);
        h.helps_received = json::integer_in(r, "helpsReceived", 0, MAX_COUNT);
        h.helps_max = json::integer_in(r, "helpsMax", 0, MAX_COUNT);
        h.helped_by_me = json::boolean(r, "helpedByMe");
        h.raw = r;
        a.help_requests.push_back(std::move(h));
    }
    return a;
}

Json chat_page(const Json& data) {
    if (data.is_array()) return data;
    return json::list(data, "messages");
}

// --- The screen's rules ------------------------------------------------------------

std::string percent_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // The unsigned value keeps the table index in range, as a plain char may be negative for
        // bytes above 0x7F. Byte 0xC3 splits into 0xC and 0x3 and becomes "%C3".
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

std::string_view create_error(std::string_view name, std::string_view tag) {
    // Length is counted in characters, so three accented letters pass although they take six
    // bytes.
    if (utf8::length(name) < NAME_MIN_CHARS) return "alliance.err_name";
    // ASCII letters and digits only, so bytes are characters here.
    bool tag_ok =
        tag.size() >= TAG_MIN_CHARS && tag.size() <= TAG_MAX_CHARS &&
        std::all_of(tag.begin(), tag.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
    if (!tag_ok) return "alliance.err_tag";
    return "";
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    // Changes ASCII letters only, whatever the locale, so the bytes of longer UTF-8 sequences pass
    // unchanged.
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

Color banner_color(std::string_view text) {
    const Color fallback = palette::social::BANNERS.front();
    // This only picks out texts worth parsing. "purple" has 6 characters and goes to Color::parse,
    // where a failed read gives the fallback; "abc" has neither the "#" nor the length and gets it
    // at once.
    bool code = (!text.empty() && text.front() == '#') || text.size() == 6 || text.size() == 8;
    if (!code) return fallback;
    return Color::parse(text).value_or(fallback);
}

std::string hex_rgb(Color c) {
    auto byte = [](float v) {
        // Clamping holds each channel to 0..255 and so to two digits; 0.75 gives 191.25, rounded
        // to 191, written "bf". The six digits and the ending zero fit in `buf`.
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

std::string chat_time(int64_t ts_ms) {
    if (ts_ms <= 0) return "";
    int64_t seconds = ts_ms / 1000;
    // The remainder drops whole days: 90,061,000 ms is 90,061 s, which leaves 3,661 s of the day
    // and reads "01:01".
    int64_t of_day = seconds % 86400;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(of_day / 3600),
                  static_cast<int>(of_day % 3600 / 60));
    return buf;
}

bool is_own_message(const ChatMessage& m, std::string_view my_id, std::string_view my_name) {
    // The sender's id must not be empty, or a message without one would match a player whose own
    // id is unknown.
    if (!m.playerId.empty() && m.playerId == my_id) return true;
    return !my_name.empty() && m.playerName == my_name;
}

}  // namespace AllianceLogic
}  // namespace tw
