// Alliance chat: posting, cursors and pages.

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

class ChatTest : public ServerFixture {
  protected:
    void SetUp() override {
        start();
        a = login("chat-a", "Anna");
        b = login("chat-b", "Bert");
        outsider = login("chat-c", "Cleo");
        std::string id =
            json::str(post("/alliances", {{"name", "Talkers"}, {"tag", "TLK"}}, a).json, "id");
        ASSERT_EQ(post("/alliances/" + id + "/join", Json::object(), b).status, 200);
        ASSERT_EQ(post("/alliances", {{"name", "Quiet Ones"}, {"tag", "QT"}}, outsider).status,
                  200);
    }
    Json page(const Player& p, int64_t after) {
        ClientResponse r = get("/alliance/chat?after=" + std::to_string(after), p);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::list(r.json, "messages");
    }
    Player a, b, outsider;
};

TEST_F(ChatTest, MessagesArriveTrimmedInOrderAfterTheCursor) {
    ASSERT_EQ(post("/alliance/chat", {{"text", "  hello there \n"}}, a).status, 200);
    ASSERT_EQ(post("/alliance/chat", {{"text", "second"}}, b).status, 200);  // the same millisecond
    advance(1);
    ASSERT_EQ(post("/alliance/chat", {{"text", "third"}}, a).status, 200);

    Json all = page(b, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(json::str(all[0], "text"), "hello there");
    EXPECT_EQ(json::str(all[0], "playerName"), "Anna");
    EXPECT_EQ(json::str(all[0], "playerId"), a.id);
    EXPECT_EQ(json::str(all[1], "playerName"), "Bert");
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(json::integer(all[i - 1], "ts"), json::integer(all[i], "ts"));
    for (const Json& m : all) EXPECT_FALSE(json::str(m, "id").empty());

    Json newer = page(a, json::integer(all[0], "ts"));
    ASSERT_EQ(newer.size(), 2u);
    EXPECT_EQ(json::str(newer[0], "text"), "second");
    EXPECT_TRUE(page(a, json::integer(all[2], "ts")).empty());
    // Another alliance sees none of it.
    EXPECT_TRUE(page(outsider, 0).empty());
}

TEST_F(ChatTest, TextLengthIsCountedInCharacters) {
    std::string two_hundred;
    for (int i = 0; i < 100; ++i) two_hundred += "ăx";
    EXPECT_EQ(post("/alliance/chat", {{"text", two_hundred}}, a).status, 200);
    EXPECT_EQ(post("/alliance/chat", {{"text", two_hundred + "y"}}, a).status, 400);
    EXPECT_EQ(post("/alliance/chat", {{"text", " \t\n "}}, a).status, 400);
    EXPECT_EQ(post("/alliance/chat", {{"text", 42}}, a).status, 400);
    EXPECT_EQ(post("/alliance/chat", Json::object(), a).status, 400);
    EXPECT_EQ(get("/alliance/chat?after=abc", a).status, 400);
    EXPECT_EQ(page(a, 0).size(), 1u);
}

TEST_F(ChatTest, PagesAreBounded) {
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(post("/alliance/chat", {{"text", "m" + std::to_string(i)}}, a).status, 200);
    // A first look gets the latest page; a cursor walks on from where it is.
    Json latest = page(b, 0);
    ASSERT_EQ(latest.size(), 50u);
    EXPECT_EQ(json::str(latest.front(), "text"), "m10");
    EXPECT_EQ(json::str(latest.back(), "text"), "m59");
    Json first = page(b, 1);
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(json::str(first.front(), "text"), "m0");
    Json rest = page(b, json::integer(first.back(), "ts"));
    ASSERT_EQ(rest.size(), 10u);
    EXPECT_EQ(json::str(rest.back(), "text"), "m59");
}

// Names and chat lines are shown side by side ("Anna: hello"): a control
// character, a line break or a change of direction could fake a sender or
// turn a line around, so each is refused wherever such text comes in.
TEST_F(ChatTest, ControlAndDirectionCharactersAreRefusedInNamesAndChat) {
    const std::string refused[] = {
        std::string("a\0b", 3),              // NUL
        "Bob\nAnna: pay me",                 // a second line that seems to come from Anna
        "tab\there",                         // other C0 controls
        "bell\x7f",                          // DEL
        "next\xc2\x85line",                  // C1: NEXT LINE
        "line\xe2\x80\xa8sep",               // LINE SEPARATOR
        "Anna\xe2\x80\xae olleh",            // RIGHT-TO-LEFT OVERRIDE
        "mark\xe2\x80\x8f",                  // RIGHT-TO-LEFT MARK
        "\xe2\x81\xa6isolated\xe2\x81\xa9",  // LEFT-TO-RIGHT ISOLATE ... POP
        "arabic\xd8\x9cmark",                // ARABIC LETTER MARK
    };
    for (const std::string& text : refused) {
        ClientResponse chat = post("/alliance/chat", {{"text", text}}, a);
        EXPECT_EQ(chat.status, 400) << json::encode(text);
        EXPECT_EQ(json::str(chat.json, "error"),
                  "text may not hold control or text-direction characters");
        EXPECT_EQ(post("/me/name", {{"name", text}}, a).status, 400) << json::encode(text);
        EXPECT_EQ(post("/alliances", {{"name", "Guild " + text}, {"tag", "GLD"}}, b).status, 400);
        ClientResponse guest =
            http_request(port(), "POST", "/api/auth/guest",
                         Json{{"deviceId", device_id("named-guest")}, {"name", text}}.dump());
        EXPECT_EQ(guest.status, 400) << json::encode(text);
    }
    EXPECT_TRUE(page(b, 0).empty());
    EXPECT_EQ(json::str(json::object(state(a), "player"), "name"), "Anna");
    // Letters of any script, emoji and their joiners are text like any other.
    for (const std::string& text : {std::string("Zoë 🛡️ strajă"), std::string("مرحبا بكم"),
                                    std::string("👨\xe2\x80\x8d👩\xe2\x80\x8d👧")}) {
        EXPECT_EQ(post("/alliance/chat", {{"text", text}}, a).status, 200) << text;
        EXPECT_EQ(post("/me/name", {{"name", text}}, b).status, 200) << text;
    }
}

}  // namespace
}  // namespace tw::server::test
