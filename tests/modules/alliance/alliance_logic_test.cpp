/*
 * Feeds small JSON literals to the rule functions behind the alliance screens and compares the
 * values they return, with no app, network or clock set up. The chat tests follow a page of
 * messages through merging into a held list and then to the cursor derived from that list. The
 * help tests check the decision on a single request first, then the filter over a list of
 * requests. The remaining tests cover text typed by the player, display values such as colours and
 * times, and the reading of server documents that may hold wrong kinds or extreme numbers.
 */
#include "modules/alliance/alliance_logic.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace AllianceLogic;

// The decoded result is dereferenced unchecked, so the literal passed in must be valid JSON.
Json J(const char* text) { return *json::decode(text); }

// Reducing a list to its ids lets one comparison catch a wrong order, a missing message and a
// duplicate together.
std::vector<std::string> ids(const std::vector<ChatMessage>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.id);
    return out;
}

TEST(AllianceChat, MergeReplacesByIdDropsIdlessAndOrdersByTime) {
    Json held =
        J(R"([{"id": "a", "ts": 100, "text": "hi"}, {"id": "b", "ts": 200, "text": "yo"}])");
    // Here "b" replaces the held text at time 200, and "c" at 150 lands between "a" at 100 and
    // "b". The entry without an id would sort last with its 999 if it were kept, and the bare 7
    // and "text" are not objects, so they are skipped.
    Json page = J(R"json([{"id": "b", "ts": 200, "text": "yo (edited)"},
                      {"id": "c", "ts": 150, "text": "first"}, {"id": "c", "ts": 150, "text": "second"},
                      {"ts": 999, "text": "no id"}, 7, "text"])json");
    auto merged = merge_chat(held, page);
    EXPECT_EQ(ids(merged), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(merged[2].text, "yo (edited)");
    EXPECT_EQ(merged[1].text, "second");  // the later of two equal ids in one page wins
    // Merging onto the normalised list gives the same result.
    EXPECT_EQ(merge_chat(merge_chat(held, Json::array()), page), merged);
}

TEST(AllianceChat, LongIdsReplacedManyTimes) {
    // Forty characters exceed the inline buffer of the common std::string implementations, so
    // these ids live on the heap while entries are replaced and moved.
    const std::string a(40, 'a'), b(40, 'b');
    Json page = Json::array();
    for (int i = 0; i < 5; ++i) {
        page.push_back({{"id", b}, {"ts", 10}, {"text", "b" + std::to_string(i)}});
        page.push_back({{"id", a}, {"ts", 10}, {"text", std::string(30, 'x') + std::to_string(i)}});
    }
    // The same ten entries come in as held list and as page, and twenty entries shrink to two. The
    // last text for an id wins, hence the endings "4". Both times are 10, so "a" comes first by id
    // although "b" was added first.
    auto merged = merge_chat(page, page);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].id, a);
    EXPECT_EQ(merged[0].text, std::string(30, 'x') + "4");
    EXPECT_EQ(merged[1].text, "b4");
}

TEST(AllianceChat, EqualTimesAreOrderedByIdCodePoints) {
    // Time comes before id, so "z" at 4 leads. Among the rest "Z" (0x5A) precedes "a" (0x61), and
    // "é" comes last because its code point lies above ASCII; comparing its bytes as signed values
    // would put it first.
    auto merged = merge_chat(J(R"([{"id": "b", "ts": 5}, {"id": "é", "ts": 5}, {"id": "a", "ts": 5},
                                    {"id": "Z", "ts": 5}, {"id": "z", "ts": 4}])"),
                             Json::array());
    EXPECT_EQ(ids(merged), (std::vector<std::string>{"z", "Z", "a", "b", "é"}));
}

TEST(AllianceChat, NormalisesFieldsToText) {
    struct Case {
        const char* in;
        ChatMessage out;
    };
    // Numbers and booleans become text, and 1.9 is cut to 1. A "playerName" wins over "name",
    // which serves when the former is absent. A null name ends as "?", and the time "5" counts as
    // 0 because text is not parsed as a number.
    for (const auto& c : {
             Case{R"({"id": 42, "ts": 1.9, "playerId": 7, "name": "Bo", "text": true})",
                  {"42", 1, "7", "Bo", "true"}},
             Case{R"({"id": "x", "playerName": "Ann", "name": "Bo"})", {"x", 0, "", "Ann", ""}},
             Case{R"({"id": "y", "playerName": null, "ts": "5"})", {"y", 0, "", "?", ""}},
         }) {
        auto merged = merge_chat(Json::array({J(c.in)}), Json::array());
        ASSERT_EQ(merged.size(), 1u) << c.in;
        EXPECT_EQ(merged[0], c.out) << c.in;
    }
    for (const char* dropped :
         {R"({"id": null, "ts": 1})", R"({"id": "", "ts": 1})", R"({"ts": 1})"}) {
        EXPECT_TRUE(merge_chat(Json::array({J(dropped)}), Json::array()).empty()) << dropped;
    }
}

TEST(AllianceChat, CursorIsTheNewestTime) {
    EXPECT_EQ(after_cursor(J(R"([{"ts": 100}, {"ts": 350}, {"ts": 200}])")), 350);
    EXPECT_EQ(after_cursor(Json::array()), 0);
    // Neither a negative time nor an entry without a usable time pulls the cursor below 0.
    EXPECT_EQ(after_cursor(J(R"([{"ts": -50}, 9, {"id": "a"}])")), 0);
    auto held = merge_chat(J(R"([{"id": "a", "ts": 100}, {"id": "b", "ts": 200}])"), Json::array());
    EXPECT_EQ(after_cursor(held), 200);
    EXPECT_EQ(after_cursor(merge_chat(held, J(R"([{"id": "c", "ts": 300}])"))), 300);
}

TEST(AllianceHelp, EligibilityRulesInOrder) {
    struct Case {
        const char* request;
        const char* my_id;
        const char* my_name;
        bool ok;
    };
    // A request with a player id is compared by id when the own id is known; otherwise the name
    // decides, and an empty own name matches nothing. A limit of 0 or an absent one means no
    // limit, so 99 helps received still pass, while 5 of 5 does not. A request that is not an
    // object is refused.
    for (auto c : {
             Case{R"({"playerId": "me", "helpsReceived": 0, "helpsMax": 5})", "me", "", false},
             Case{R"({"playerId": "you", "helpsReceived": 2, "helpsMax": 5})", "me", "", true},
             Case{R"({"playerId": "you", "helpsReceived": 5, "helpsMax": 5})", "me", "", false},
             Case{R"({"playerId": "you", "helpsReceived": 1, "helpsMax": 5, "helpedByMe": true})",
                  "me", "", false},
             Case{R"({"playerId": "you", "helpsReceived": 1, "helpsMax": 5, "helpedByMe": false})",
                  "me", "", true},
             Case{R"({"playerName": "Me"})", "", "Me", false},
             Case{R"({"playerName": "Me"})", "me", "Me", false},
             Case{R"({"playerId": "you", "playerName": "Me"})", "me", "Me",
                  true},  // the id decides
             Case{R"({"playerId": "", "playerName": "Me"})", "", "", true},
             Case{R"({"playerId": "me"})", "", "", true},  // no own id known
             Case{R"({"playerId": "you", "helpsReceived": 99, "helpsMax": 0})", "me", "", true},
             Case{R"({"playerId": "you", "helpsReceived": 99})", "me", "", true},
             Case{R"([1])", "me", "", false},
         }) {
        EXPECT_EQ(can_help(J(c.request), c.my_id, c.my_name), c.ok)
            << c.request << " as " << c.my_id;
    }
}

TEST(AllianceHelp, HelpableKeepsOrder) {
    Json requests = J(R"([{"id": 1, "playerId": "me", "helpsMax": 5},
                          {"id": 2, "playerId": "you", "helpsReceived": 2, "helpsMax": 5},
                          {"id": 3, "playerId": "you", "helpsReceived": 5, "helpsMax": 5},
                          {"id": 4, "playerName": "Me"}])");
    // Request 1 is the player's own by id, 3 is full at 5 of 5, and 4 is the player's own by name,
    // which leaves the second entry.
    EXPECT_EQ(helpable(requests, "me", "Me"), Json::array({requests[1]}));
    Json two = J(R"([{"id": 5, "helpedByMe": true}, {"id": 6}, {"id": 7}])");
    EXPECT_EQ(helpable(two, "me", "Me"), Json::array({two[1], two[2]}));
    // An object in place of the list gives an empty array.
    EXPECT_EQ(helpable(Json::object(), "me"), Json::array());
}

TEST(AllianceChat, SanitizeTrimsAndCutsCodePoints) {
    std::string letters(250, 'x');
    // Trimming comes before the cut: cutting to 200 first would spend two places on the leading
    // spaces and leave 198 letters.
    EXPECT_EQ(sanitize_message("  " + letters + "  "), std::string(200, 'x'));
    EXPECT_EQ(sanitize_message("   "), "");
    EXPECT_EQ(sanitize_message("\t\n hello world \r\x01"), "hello world");
    // A cut right after a space keeps the space.
    std::string spaced = std::string(199, 'a') + " bcd";
    EXPECT_EQ(sanitize_message(spaced), std::string(199, 'a') + " ");

    // 250 two-byte and four-byte characters: 200 characters are kept, never half of one.
    std::string accents;
    for (int i = 0; i < 250; ++i) accents += "ă";
    std::string kept = sanitize_message(accents);
    // 200 characters of two bytes make 400 bytes; the castles below make 200 times four, 800.
    EXPECT_EQ(kept.size(), 400u);
    EXPECT_EQ(kept.substr(0, 2), "ă");
    std::string castles;
    for (int i = 0; i < 201; ++i) castles += "🏰";
    EXPECT_EQ(sanitize_message(castles).size(), 800u);
    EXPECT_EQ(sanitize_message(" ăîș "), "ăîș");
    // Exactly 200 characters stay whole.
    std::string mixed;
    for (int i = 0; i < 100; ++i) mixed += "aț";
    EXPECT_EQ(sanitize_message(mixed), mixed);
}

// --- The screen's rules ----------------------------------------------------------

TEST(AllianceScreenRules, QueryEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(percent_encode("a b&c"), "a%20b%26c");
    EXPECT_EQ(percent_encode(""), "");
    EXPECT_EQ(percent_encode("Az09-._~"), "Az09-._~");
    // "ș" is the two bytes C8 99 in UTF-8, and each is escaped separately in upper-case hex. "%"
    // is escaped too, so decoding gives back the original text.
    EXPECT_EQ(percent_encode("ș/?#=+%"), "%C8%99%2F%3F%23%3D%2B%25");
}

TEST(AllianceScreenRules, CreateChecksTheNameFirstThenTheTag) {
    struct Case {
        const char* name;
        const char* tag;
        std::string_view error;
    };
    // The error is a translation key, or empty when both fields pass. The tags show the limits:
    // two and five characters pass, one and six fail, and a hyphen fails whatever the length.
    for (const auto& c : {
             Case{"ab", "AB", "alliance.err_name"},
             Case{"ab", "x", "alliance.err_name"},  // both wrong: only the name is reported
             Case{"abc", "AB", ""},
             Case{"Ață", "ab1", ""},  // three characters, however many bytes
             Case{"abc", "a", "alliance.err_tag"},
             Case{"abc", "ab-c", "alliance.err_tag"},
             Case{"abc", "abcdef", "alliance.err_tag"},
             Case{"abc", "aș", "alliance.err_tag"},  // a letter outside ASCII
             Case{"abc", "AbC12", ""},
         }) {
        EXPECT_EQ(create_error(c.name, c.tag), c.error) << c.name << " / " << c.tag;
    }
    EXPECT_EQ(upper_ascii("ab1ș"), "AB1ș");
}

TEST(AllianceScreenRules, BannerColoursReadOnlyCodesAndFallBackToTheFirstSwatch) {
    const Color first = Color::hex("#c0392b");
    struct Case {
        const char* text;
        Color colour;
    };
    // In the eight-digit code the last pair is alpha, 0x80 giving 128/255. The short form doubles
    // its digits, so "#abc" reads as "#aabbcc".
    for (const auto& c : {
             Case{"#2980b9", Color::hex("#2980b9")},
             Case{"2980b9", Color::hex("#2980b9")},
             Case{"#0000ff80", Color{0, 0, 1, 128 / 255.0f}},
             Case{"#abc", Color::hex("#aabbcc")},
             Case{"abc", first},      // three characters without "#" are no code
             Case{"#zzzzzz", first},  // a code that does not read
             Case{"", first},
             Case{"blue", first},
         }) {
        EXPECT_EQ(banner_color(c.text), c.colour) << c.text;
    }
    EXPECT_EQ(hex_rgb(first), "c0392b");
    EXPECT_EQ(hex_rgb(Color::hex("#F2C14E")), "f2c14e");
}

TEST(AllianceScreenRules, ChatTimesAreUtcHoursAndMinutes) {
    EXPECT_EQ(chat_time(0), "");
    EXPECT_EQ(chat_time(-5), "");
    EXPECT_EQ(chat_time(3'600'000), "01:00");
    // The whole day drops out, and the 59.999 seconds are cut off, not rounded up to midnight.
    EXPECT_EQ(chat_time(86'400'000 + 23 * 3'600'000 + 59 * 60'000 + 59'999), "23:59");
    // 1,800,000,000 seconds are 20,833 days plus 28,800 seconds, which is 08:00.
    EXPECT_EQ(chat_time(1'800'000'000'000), "08:00");
}

TEST(AllianceScreenRules, OwnMessagesByIdOrByName) {
    ChatMessage m{"1", 5, "p1", "Mira", "hi"};
    EXPECT_TRUE(is_own_message(m, "p1", ""));
    EXPECT_FALSE(is_own_message(m, "p2", ""));
    // The name decides whatever the id says, but an empty name matches nothing.
    EXPECT_TRUE(is_own_message(m, "p2", "Mira"));
    // Two empty ids do not match either, so a message without a sender is not taken for the
    // player's own.
    EXPECT_FALSE(is_own_message(ChatMessage{"2", 5, "", "", "x"}, "", ""));
    EXPECT_FALSE(is_own_message(ChatMessage{"3", 5, "", "?", "x"}, "", "Mira"));
}

TEST(AllianceDocuments, SummariesCountMembersAndCleanTheirTexts) {
    auto list = read_alliance_list(J(R"({"alliances": [
        {"id": 1, "name": "North", "tag": "NO", "memberCount": 7, "members": [1, 2]},
        {"id": "2", "name": "South", "members": [{}, {}, {}]},
        {"name": "East\u202e\u0007", "members": 4, "bannerColor": "nonsense"},
        {"name": "West", "memberCount": "lots", "members": 1e300},
        "not an alliance"]})"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, "1");
    EXPECT_EQ(list[0].members, 7);
    EXPECT_EQ(list[1].members, 3);
    EXPECT_EQ(list[2].name, "East");
    EXPECT_EQ(list[2].members, 4);
    EXPECT_EQ(list[2].banner, Color::hex("#c0392b"));
    EXPECT_EQ(list[2].emblem, "shield");
    // "lots" is ignored, so 1e300 is used and held at the maximum.
    EXPECT_EQ(list[3].members, MAX_COUNT);  // a count of the wrong kind counts as absent
    EXPECT_EQ(read_alliance_list(J(R"([{"name": "Bare"}])")).size(), 1u);
    EXPECT_TRUE(read_alliance_list(J(R"({"rows": [{"name": "x"}]})")).empty());
    EXPECT_TRUE(read_alliance_list(J(R"("text")")).empty());
}

TEST(AllianceDocuments, TheAllianceSortsMembersByPowerAndKeepsRequestsInOrder) {
    AllianceDocument a = read_alliance(J(R"({"name": "Hawks", "tag": "HWK",
        "members": [{"name": "Five", "power": 5}, {"name": "Fifty", "power": 50, "role": "leader"},
                    "odd", {"name": "Big", "power": 1e30}, {"power": 500}],
        "helpRequests": [{"id": 9, "playerName": "Ana", "building": "quarry", "helpsReceived": -4,
                          "helpsMax": 5}, 3, {"id": "x"}]})"));
    EXPECT_EQ(a.member_entries, 5u);  // the header counts every entry
    // "odd" is not an object and gets no row. The rest run from highest power to lowest: the
    // capped 1e30, the nameless 500, then 50 and 5.
    ASSERT_EQ(a.members.size(), 4u);
    EXPECT_EQ(a.members[0].power, MAX_POWER);
    EXPECT_EQ(a.members[1].name, "?");
    EXPECT_EQ(a.members[1].power, 500);
    EXPECT_EQ(a.members[2].role, "leader");
    EXPECT_EQ(a.members[3].role, "member");
    ASSERT_EQ(a.help_requests.size(), 2u);
    EXPECT_EQ(a.help_requests[0].id, "9");
    // A negative count is raised to 0, and the missing level below reads as 1.
    EXPECT_EQ(a.help_requests[0].helps_received, 0);
    EXPECT_EQ(a.help_requests[0].level, 1);
    EXPECT_EQ(a.help_requests[1].player_name, "?");
    // This list still holds the bare 3 that the typed requests leave out, so the two sizes differ
    // and their indexes do not line up.
    EXPECT_EQ(a.help_list.size(), 3u);
    EXPECT_EQ(read_alliance(J("[]")).name, "?");
}

TEST(AllianceDocuments, ChatPagesAreBareOrUnderMessages) {
    EXPECT_EQ(chat_page(J(R"([{"id": "a"}])")).size(), 1u);
    EXPECT_EQ(chat_page(J(R"({"messages": [{"id": "a"}, {"id": "b"}]})")).size(), 2u);
    // An object under "messages" is not taken as a single message; the page comes out empty.
    EXPECT_TRUE(chat_page(J(R"({"messages": {"id": "a"}})")).empty());
    EXPECT_TRUE(chat_page(J("null")).empty());
}

}  // namespace
}  // namespace tw
