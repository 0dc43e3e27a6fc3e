// Moving a guest's login with a recovery code: the move itself, single use,
// expiry, a newer code voiding the older, wrong codes, the limits on
// attempts, and codes kept only as hashes.

#include "server/game/recovery.hpp"

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

#include "server/http/traffic_limits.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

constexpr double DAY = 24 * 3600;

class RecoveryTest : public ServerFixture {
  protected:
    void SetUp() override { start(); }

    std::string issue(const Player& p) {
        ClientResponse r = post("/me/recovery-code", Json::object(), p);
        EXPECT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(json::integer(r.json, "expiresInSeconds"), 24 * 3600);
        return json::str(r.json, "code");
    }
    ClientResponse redeem(const std::string& code, const std::string& device,
                          const std::string& from = "127.0.0.1") {
        HttpConnection c(port(), "127.0.0.1", from);
        return c.request("POST", "/api/auth/recover",
                         Json{{"code", code}, {"deviceId", device_id(device)}}.dump());
    }
    // The player a redemption logged in, or "" when it was refused.
    std::string redeemed(const std::string& code, const std::string& device) {
        ClientResponse r = redeem(code, device);
        return r.status == 200 ? json::str(r.json, "playerId") : "";
    }
};

TEST_F(RecoveryTest, ACodeMovesTheCityToTheOtherDeviceAndLogsTheOldOneOut) {
    Player home = login("phone-old", "Mira");
    ASSERT_EQ(post("/city/build", {{"building", "lumberMill"}}, home).status, 200);
    std::string code = issue(home);
    EXPECT_TRUE(std::regex_match(code, std::regex("([A-HJKMNP-Z]{4}-){3}[A-HJKMNP-Z]{4}"))) << code;
    Player other = login("phone-new");  // the new device's own fresh city

    // Typed as a person would: lower case, spaces instead of dashes.
    std::string typed;
    for (char c : code) typed += c == '-' ? ' ' : static_cast<char>(std::tolower(c));
    ClientResponse r = redeem(" " + typed + " ", "phone-new");
    ASSERT_EQ(r.status, 200) << r.body;
    Player moved{json::str(r.json, "token"), json::str(r.json, "playerId")};
    EXPECT_EQ(moved.id, home.id);
    Json s = state(moved);
    EXPECT_EQ(json::str(json::object(s, "player"), "name"), "Mira");
    EXPECT_GT(json::integer(building_of(s, "lumberMill"), "upgradeEndsAt"), 0);

    // The old device's login and the new device's earlier one both end.
    EXPECT_EQ(get("/me/state", home).status, 401);
    EXPECT_EQ(get("/me/state", other).status, 401);
    // From now on the new device is this player's; the old one starts afresh.
    EXPECT_EQ(login("phone-new").id, home.id);
    Player fresh = login("phone-old");
    EXPECT_NE(fresh.id, home.id);
    EXPECT_NE(fresh.id, other.id);
    // Spent: a second use fails as any unknown code does.
    ClientResponse again = redeem(code, "phone-third");
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(json::str(again.json, "error"), "unknown or expired recovery code");
}

TEST_F(RecoveryTest, ACodeLastsADayAndANewerOneVoidsTheOlder) {
    Player p = login("mover");
    std::string first = issue(p);
    std::string second = issue(p);
    EXPECT_NE(first, second);
    EXPECT_EQ(redeemed(first, "other-1"), "");
    advance(DAY - 1);
    EXPECT_EQ(redeemed(second, "other-1"), p.id);

    Player now = login("other-1");
    std::string late = issue(now);
    advance(DAY);
    EXPECT_EQ(redeemed(late, "other-2"), "");
    // The refusal changed nothing: the login still works.
    EXPECT_EQ(get("/me/state", now).status, 200);
}

TEST_F(RecoveryTest, WrongCodesTellNothingAndNeverLockTheOwnerOut) {
    Player owner = login("owner");
    std::string code = issue(owner);
    struct Case {
        Json body;
        int status;
    } cases[] = {
        {Json::object(), 400},
        {{{"code", 12}, {"deviceId", device_id("x")}}, 400},
        {{{"code", code}}, 400},
        {{{"code", code}, {"deviceId", "short"}}, 400},
        {{{"code", ""}, {"deviceId", device_id("x")}}, 400},
        {{{"code", code.substr(0, 14)}, {"deviceId", device_id("x")}}, 400},
        {{{"code", code + "A"}, {"deviceId", device_id("x")}}, 400},
        // Look-alikes are not in the alphabet, so never part of a code.
        {{{"code", "OOOO-IIII-LLLL-0000"}, {"deviceId", device_id("x")}}, 400},
        {{{"code", "AAAA-AAAA-AAAA-AAAA"}, {"deviceId", device_id("x")}}, 401},
    };
    for (const Case& c : cases) {
        ClientResponse r = http_request(port(), "POST", "/api/auth/recover", c.body.dump());
        EXPECT_EQ(r.status, c.status) << c.body.dump() << " " << r.body;
    }
    // However many guesses, the owner's code and login are untouched.
    for (int i = 0; i < 50; ++i) {
        std::string guess = "ABCD-EFGH-JKMN-" + std::string(1, RECOVERY_ALPHABET[i % 23]) + "QRS";
        if (guess != code) {
            EXPECT_EQ(redeem(guess, "guesser").status, 401);
        }
    }
    EXPECT_EQ(get("/me/state", owner).status, 200);
    EXPECT_EQ(redeemed(code, "owner-new"), owner.id);
}

TEST_F(RecoveryTest, AttemptsAreLimitedPerNetworkAndForTheWholeServer) {
    ServerOptions o = options_;
    o.recoveries_per_network_minute = 1;  // bursts of 5
    start(o);
    int refused = 0;
    ClientResponse last;
    for (int i = 0; i < 8; ++i) {
        last = redeem("AAAA-AAAA-AAAA-AAAA", "guesser", "127.0.0.2");
        refused += last.status == 429;
    }
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(json::str(last.json, "error"), "too many recovery attempts; try again later");
    EXPECT_GE(std::stoi(last.header("Retry-After")), 1);
    // Another network is not slowed, and logins go on as before.
    EXPECT_EQ(redeem("AAAA-AAAA-AAAA-AAAA", "guesser", "127.0.0.3").status, 401);
    EXPECT_EQ(post("/me/recovery-code", Json::object(), login("owner")).status, 200);

    // The server's own limit: bursts of 20 across all networks, then 2 a second.
    TrafficSettings s;
    s.recoveries_per_network_minute = 1;
    s.recoveries_per_second = 2;
    TrafficLimits limits(s);
    auto t0 = TrafficLimits::Clock::now();
    int admitted = 0;
    for (int i = 0; i < 40; ++i)
        admitted += !limits.recovery("net-" + std::to_string(i), t0).has_value();
    EXPECT_EQ(admitted, 20);
    auto t1 = t0 + std::chrono::seconds(1);
    EXPECT_FALSE(limits.recovery("net-a", t1).has_value());
    EXPECT_FALSE(limits.recovery("net-b", t1).has_value());
    EXPECT_TRUE(limits.recovery("net-c", t1).has_value());
}

TEST_F(RecoveryTest, CodesAreNotStoredInClear) {
    Player p = login("keeper", "Keeper");
    std::string code = issue(p);
    std::string canonical = canonical_recovery_code(code);
    ASSERT_EQ(canonical.size(), 16u);
    stop();
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    EXPECT_NE(all.find("Keeper"), std::string::npos);  // the files were read
    EXPECT_EQ(all.find(code), std::string::npos);
    EXPECT_EQ(all.find(canonical), std::string::npos);
    start();
    EXPECT_EQ(redeemed(code, "elsewhere"), p.id);  // and it still works after a restart
}

}  // namespace
}  // namespace tw::server::test
