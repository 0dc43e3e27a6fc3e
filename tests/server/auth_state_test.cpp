// Guest login, identity and the state document.

#include <fstream>
#include <sstream>

#include "modules/map/map_math.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Exercises guest login, token checks and the player state over HTTP against a server that SetUp
// starts anew for each test. login yields a Player whose token the later calls carry, state
// fetches the player's whole document, and the json helpers pick fields out of it. Expected
// numbers come from the running server's own rules where possible, so changed game data does not
// break them. Times are compared with now_ms() exactly. The last test stops the server itself and
// then reads the files it left behind.
class AuthStateTest : public ServerFixture {
protected:
    void SetUp() override { start(); }
};

TEST_F(AuthStateTest, GuestLoginFindsTheSamePlayerForTheSameDevice) {
    Player a = login("device-a", "Mira");
    Player again = login("device-a", "Ignored Name");
    Player b = login("device-b");
    EXPECT_EQ(a.token.size(), 64u);
    EXPECT_EQ(a.id, again.id);
    EXPECT_NE(a.token, again.token);
    EXPECT_NE(a.id, b.id);
    // Both tokens of the device stay valid; the name given first stays.
    EXPECT_EQ(json::str(json::object(state(a), "player"), "name"), "Mira");
    EXPECT_EQ(json::str(json::object(state(again), "player"), "id"), a.id);
    EXPECT_EQ(json::str(json::object(state(b), "player"), "id"), b.id);
}

TEST_F(AuthStateTest, BadLoginsAndMissingTokensAreRefused) {
    // Each row is a raw request body with the status it must get. The alphabet name has 25 letters
    // and is refused. The accepted name is also 25 characters as sent, but 22 once its outer
    // spaces are gone, so it passes only if trimming happens before the length is measured.
    struct Case {
        std::string body;
        int status;
    } cases[] = {
        {R"({})", 400},
        {R"({"deviceId": 12})", 400},
        {R"({"deviceId": "   "})", 400},
        {R"({"deviceId": "d", "name": 5})", 400},
        {R"({"deviceId": "d", "name": "   "})", 400},
        {R"({"deviceId": "d", "name": "abcdefghijklmnopqrstuvwxy"})", 400},
        {"{\"deviceId\": \"" + std::string(129, 'x') + "\"}", 400},
        {R"({"deviceId": "ok-device", "name": "  Twenty Four Characters "})", 200},
    };
    for (const Case& c : cases) {
        ClientResponse r = http_request(port(), "POST", "/api/auth/guest", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        if (c.status != 200) {
            // A refusal must also explain itself in the error field. Streaming the body into the
            // message shows which row failed.
            EXPECT_FALSE(json::str(r.json, "error").empty()) << c.body;
        }
    }
    EXPECT_EQ(get("/me/state", Player{}).status, 401);
    EXPECT_EQ(get("/me/state", Player{"0123456789abcdef", ""}).status, 401);
    ClientResponse lower = http_request(port(), "GET", "/api/me/state", {}, "");
    EXPECT_EQ(lower.status, 401);
    EXPECT_EQ(json::str(lower.json, "error"), "login required");
}

TEST_F(AuthStateTest, NewPlayerStartsWithTheRulesStartingCity) {
    Player p = login("fresh", "Aldric");
    Json s = state(p);
    const Rules& rules = app_->game().rules();
    // Exact equality needs a clock that stands still between the request and this line; with a
    // running clock the two readings could differ by some milliseconds.
    EXPECT_EQ(json::integer(s, "serverTime"), now_ms());
    Json player = json::object(s, "player");
    EXPECT_EQ(json::str(player, "id"), p.id);
    EXPECT_EQ(json::str(player, "name"), "Aldric");
    EXPECT_TRUE(player["allianceId"].is_null());
    EXPECT_EQ(json::integer(player, "tutorialStep"), 0);
    // Hours become milliseconds here. The product is cast to a whole number, so a fractional hour
    // setting still gives an integer timestamp.
    EXPECT_EQ(json::integer(player, "shieldUntil"), now_ms() + static_cast<int64_t>(rules.shield_hours * 3600000));
    EXPECT_EQ(json::integer(json::object(player, "dynasty"), "level"), 1);
    EXPECT_FALSE(json::str(json::object(player, "dynasty"), "title").empty());

    Json city = json::object(s, "city");
    EXPECT_DOUBLE_EQ(json::real(json::object(city, "resources"), "wood"), rules.starting_resources.wood);
    EXPECT_DOUBLE_EQ(json::real(json::object(city, "resources"), "gold"), rules.starting_resources.gold);
    EXPECT_EQ(json::integer(city, "resourcesAt"), now_ms());
    EXPECT_DOUBLE_EQ(json::real(city, "capacity"), static_cast<double>(rules.base_storage));
    // The list also holds buildings not yet built: the lumber mill below is found in it at level
    // 0.
    EXPECT_EQ(json::list(city, "buildings").size(), 7u);
    EXPECT_EQ(level_of(s, "townHall"), 1);
    EXPECT_EQ(level_of(s, "lumberMill"), 0);
    EXPECT_TRUE(building_of(s, "townHall")["upgradeEndsAt"].is_null());
    int x = static_cast<int>(json::integer(city, "x")), y = static_cast<int>(json::integer(city, "y"));
    EXPECT_NE(MapMath::terrain_at(x, y), "water");
    // Strictly more than two tiles, so a city at a distance of exactly 2 from the citadel fails.
    EXPECT_GT(MapMath::tile_distance(x, y, rules.citadel_x, rules.citadel_y), 2);
    EXPECT_EQ(json::object(city, "troops"), Json({{"spearmen", 0}, {"cavalry", 0}, {"archers", 0}}));
    EXPECT_TRUE(json::list(city, "trainingQueue").empty());
    EXPECT_TRUE(json::list(s, "marches").empty());
    EXPECT_EQ(json::integer(s, "unreadReports"), 0);
}

TEST_F(AuthStateTest, CitiesNeverShareATile) {
    // Coordinates are kept as pairs, so cities may share a column or a row but not both. insert
    // reports false in second when the pair is already there, which is how a collision shows up.
    std::set<std::pair<int64_t, int64_t>> tiles;
    for (int i = 0; i < 12; ++i) {
        Json city = json::object(state(login("many-" + std::to_string(i))), "city");
        EXPECT_TRUE(tiles.insert({json::integer(city, "x"), json::integer(city, "y")}).second);
    }
}

TEST_F(AuthStateTest, NameAndTutorialAreStored) {
    Player p = login("namer");
    EXPECT_EQ(post("/me/name", {{"name", "  Mira the Wise  "}}, p).status, 200);
    EXPECT_EQ(json::str(json::object(state(p), "player"), "name"), "Mira the Wise");
    // The refused bodies cover an empty name, one that is empty after trimming, one of 25
    // characters, a wrong type and a missing field.
    for (const Json& bad : {Json{{"name", ""}}, Json{{"name", "   "}}, Json{{"name", std::string(25, 'n')}},
                            Json{{"name", 3}}, Json::object()})
        EXPECT_EQ(post("/me/name", bad, p).status, 400) << bad.dump();
    // Twenty-four characters of several bytes each still fit.
    EXPECT_EQ(post("/me/name", {{"name", "ăîșțâăîșțâăîșțâăîșțâăîșț"}}, p).status, 200);

    EXPECT_EQ(post("/tutorial", {{"step", 3}}, p).status, 200);
    EXPECT_EQ(json::integer(json::object(state(p), "player"), "tutorialStep"), 3);
    // Steps may be skipped: 3 goes straight to 7. With 0 as the starting value and both -1 and 8
    // refused below, the accepted range is 0 to 7.
    EXPECT_EQ(post("/tutorial", {{"step", 7}}, p).status, 200);
    for (const Json& bad : {Json{{"step", -1}}, Json{{"step", 8}}, Json{{"step", "2"}}})
        EXPECT_EQ(post("/tutorial", bad, p).status, 400) << bad.dump();
    // Still 7, so none of the refused posts changed the stored step.
    EXPECT_EQ(json::integer(json::object(state(p), "player"), "tutorialStep"), 7);
}

TEST_F(AuthStateTest, TokensAndDeviceIdsAreNotStoredInClear) {
    Player p = login("secret-device-id-123", "Keeper");
    // The server is stopped before its files are read, so nothing is writing to them during the
    // scan.
    stop();
    std::string all;
    // The iterator does not descend into subdirectories, so only files directly in the data
    // directory are searched. They are opened as binary to compare the bytes unchanged.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    EXPECT_NE(all.find("Keeper"), std::string::npos);  // the files were read
    // A search that finds nothing would also succeed on empty input, so these two checks mean
    // something only together with the name found above.
    EXPECT_EQ(all.find(p.token), std::string::npos);
    EXPECT_EQ(all.find("secret-device-id-123"), std::string::npos);
}

}  // namespace
}  // namespace tw::server::test
