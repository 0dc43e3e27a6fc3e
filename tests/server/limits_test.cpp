// The server under a crowd: the rate limits per player and per client
// network, floods of made-up tokens and of guest logins, the connection limit
// and running out of file descriptors.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "server/http/traffic_limits.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

class LimitsTest : public ServerFixture {
  protected:
    // A guest login sent from another loopback address, which the server
    // counts as another client network.
    ClientResponse guest_from(const std::string& from, const std::string& label) {
        HttpConnection c(port(), "127.0.0.1", from);
        return c.request("POST", "/api/auth/guest", Json{{"deviceId", device_id(label)}}.dump());
    }
};

TEST_F(LimitsTest, APlayerIsLimitedWhicheverOfItsTokensItSends) {
    ServerOptions o = options_;
    o.rate_limit = 5;  // bursts of 10
    start(o);
    std::vector<Player> tokens;
    for (int i = 0; i < 5; ++i) tokens.push_back(login("fast"));
    Player calm = login("calm");
    HttpConnection c(port());
    int limited = 0;
    // Four requests a token: each alone would be within its burst.
    for (int i = 0; i < 20; ++i)
        limited += c.request("GET", "/api/season", {}, tokens[i % 5].token).status == 429;
    EXPECT_GE(limited, 5);
    EXPECT_EQ(get("/season", calm).status, 200);  // others are not slowed
    ClientResponse r = c.request("GET", "/api/season", {}, tokens[0].token);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(json::str(r.json, "error"), "too many requests");
    EXPECT_EQ(r.header("Retry-After"), "1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(c.request("GET", "/api/season", {}, tokens[3].token).status, 200);
}

TEST_F(LimitsTest, MadeUpTokensGet429SoonWhileTheNetworksPlayersGoOn) {
    ServerOptions o = options_;
    o.network_rate_limit = 50;  // without a valid login: 5 a second, bursts of 10
    start(o);
    Player p = login("neighbour");
    HttpConnection c(port());
    std::map<int, int> statuses;
    for (int i = 0; i < 40; ++i)
        ++statuses[c.request("GET", "/api/me/state", {}, "made-up-" + std::to_string(i)).status];
    EXPECT_LE(statuses[401], 10);
    EXPECT_GE(statuses[429], 25);
    EXPECT_EQ(statuses[401] + statuses[429], 40);
    ClientResponse missing = c.request("GET", "/api/me/state");
    EXPECT_EQ(missing.status, 429);
    EXPECT_FALSE(missing.header("Retry-After").empty());
    // A real player of the same network is counted by its own allowance.
    EXPECT_EQ(get("/me/state", p).status, 200);
}

TEST_F(LimitsTest, ALoginFloodFromOneNetworkLeavesTheWorldOpenToOthers) {
    ServerOptions o = options_;
    o.new_players_per_hour = 3;
    start(o);
    std::vector<std::string> admitted;
    ClientResponse refused;
    for (int i = 0; i < 30; ++i) {
        ClientResponse r = guest_from("127.0.0.1", "flood-" + std::to_string(i));
        if (r.status == 200)
            admitted.push_back(json::str(r.json, "playerId"));
        else
            refused = r;
    }
    ASSERT_EQ(admitted.size(), 3u);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(json::str(refused.json, "error"), "too many new players; try again later");
    int retry = std::stoi(refused.header("Retry-After"));
    EXPECT_GT(retry, 1000);  // three an hour: one every twenty minutes
    EXPECT_LE(retry, 1200);
    // A device that has a player gets it back, whatever the limit.
    EXPECT_EQ(json::str(guest_from("127.0.0.1", "flood-0").json, "playerId"), admitted[0]);
    // Another network still finds room.
    EXPECT_EQ(guest_from("127.0.0.2", "newcomer").status, 200);
}

TEST_F(LimitsTest, TheWholeServerAdmitsNewPlayersAtItsOwnPace) {
    ServerOptions o = options_;
    o.new_players_per_second = 0.05;  // bursts of one, then one every 20 s
    start(o);
    EXPECT_EQ(guest_from("127.0.0.3", "first").status, 200);
    ClientResponse r = guest_from("127.0.0.4", "second");
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.header("Retry-After"), "20");
    EXPECT_EQ(guest_from("127.0.0.3", "first").status, 200);
}

// The default limits against the client at its busiest: a first login, the
// state poll every 5 s, the chat poll every 3 s and the events poll every
// 10 s all at once, a help-all through 19 requests 0.12 s apart with the
// reload after it, a fling across the map that fetches every few tiles with
// the state and the season after it, and a login gone stale (four requests
// refused, a new login, the same four again). A household of four phones
// installs the game from the same address. Not one request may be refused.
TEST(TrafficLimitsTest, TheClientsBusiestPlayIsNeverLimited) {
    using std::chrono::milliseconds;
    TrafficLimits limits(router_options(ServerOptions{}).limits);
    const std::string home = "203.0.113.7";
    enum Kind { Player, WithoutLogin };
    std::multimap<int, Kind> sends;
    for (int t = 0; t < 120'000; t += 5000) sends.emplace(t, Player);
    for (int t = 0; t < 120'000; t += 3000) sends.emplace(t, Player);
    for (int t = 0; t < 120'000; t += 10'000) sends.emplace(t, Player);
    for (int i = 0; i <= 19; ++i) sends.emplace(30'000 + 120 * i, Player);
    for (int i = 0; i < 12; ++i) sends.emplace(30'500 + 40 * i, Player);
    sends.emplace(31'000, Player);
    sends.emplace(31'000, Player);
    for (int i = 0; i < 4; ++i) sends.emplace(60'000, WithoutLogin);
    sends.emplace(60'050, WithoutLogin);
    for (int i = 0; i < 4; ++i) sends.emplace(60'100, Player);
    const TrafficLimits::Clock::time_point start{};
    for (int phone = 0; phone < 4; ++phone) {
        EXPECT_FALSE(limits.network(home, start));
        EXPECT_FALSE(limits.anonymous(home, start));
        EXPECT_FALSE(limits.new_player(home, start)) << "phone " << phone;
    }
    for (const auto& [ms, kind] : sends) {
        auto t = start + milliseconds(ms);
        EXPECT_FALSE(limits.network(home, t)) << "at " << ms << " ms";
        EXPECT_FALSE(kind == Player ? limits.player(1, t) : limits.anonymous(home, t))
            << "at " << ms << " ms";
    }
}

TEST(ClientNetworkTest, OneHostsIpv6AddressesCountAsOneNetwork) {
    EXPECT_EQ(client_network("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(client_network("::ffff:203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(client_network("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), "2001:db8:1:2::/64");
    EXPECT_EQ(client_network("2001:db8:1:2::1"), client_network("2001:db8:1:2:ffff::9"));
    EXPECT_NE(client_network("2001:db8:1:2::1"), client_network("2001:db8:1:3::1"));
    EXPECT_EQ(client_network("::1"), "::/64");
    EXPECT_EQ(client_network("not an address"), "");
}

TEST(LimitOptionsTest, TheFlagsAreReadAndCheckedAndTheOldOnesStillWork) {
    ParsedOptions p =
        parse_options({"--rate-limit", "0", "--network-rate-limit", "250", "--new-players-per-hour",
                       "2.5", "--new-players-per-second", "0", "--max-connections", "500",
                       "--token-idle-seconds", "3600", "--reclaim-idle-seconds", "0"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->rate_limit, 0);
    EXPECT_EQ(p.options->network_rate_limit, 250);
    EXPECT_EQ(p.options->new_players_per_hour, 2.5);
    EXPECT_EQ(p.options->new_players_per_second, 0);
    EXPECT_EQ(p.options->max_connections, 500);
    EXPECT_EQ(p.options->token_idle_seconds, 3600);
    EXPECT_EQ(p.options->reclaim_idle_seconds, 0);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--network-rate-limit", "-1"},
          {"--new-players-per-hour", "nan"},
          {"--new-players-per-second", "fast"},
          {"--max-connections", "0"},
          {"--token-idle-seconds", "1.5"},
          {"--reclaim-idle-seconds", "-3"},
          {"--max-connections"}})
        EXPECT_FALSE(parse_options(bad).options) << bad[0];
}

TEST_F(LimitsTest, ConnectionsBeyondTheLimitAreRefusedAndTheOpenOnesServed) {
    start();
    Player p = login("connected");
    ServerOptions o = options_;
    o.max_connections = 2;
    start(o);
    auto a = std::make_unique<HttpConnection>(port());
    auto b = std::make_unique<HttpConnection>(port());
    ASSERT_EQ(a->request("GET", "/api/season", {}, p.token).status, 200);
    ASSERT_EQ(b->request("GET", "/api/season", {}, p.token).status, 200);

    ClientResponse third = raw_exchange(
        port(), "GET /api/season HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + p.token +
                    "\r\n\r\n");
    EXPECT_EQ(third.status, 503);
    EXPECT_EQ(json::str(third.json, "error"), "too many connections");
    EXPECT_EQ(third.header("Retry-After"), "1");
    EXPECT_EQ(a->request("GET", "/api/season", {}, p.token).status, 200);
    EXPECT_TRUE(a->reused());

    // Once one closes, a new one is served.
    b.reset();
    int status = 0;
    for (int i = 0; i < 100 && status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = http_request(port(), "GET", "/api/season", {}, p.token).status;
    }
    EXPECT_EQ(status, 200);
}

#ifdef TW_SERVER_BINARY

int connect_to(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// With every descriptor in use the server can accept nothing more: it must
// wait instead of trying again and again, serve the connections it holds,
// and take the waiting ones once descriptors are free.
TEST_F(LimitsTest, RunningOutOfFileDescriptorsNeitherSpinsNorStopsTheServer) {
    ChildServer s({"--listen", "127.0.0.1:0", "--db", dir_.file("fd.db"), "--seed", "3",
                   "--threads", "2", "--max-connections", "1000"},
                  {.max_open_files = 48});
    uint16_t port = ChildServer::port_from(s.first_line());
    ClientResponse login = http_request(port, "POST", "/api/auth/guest",
                                        Json{{"deviceId", device_id("descriptors")}}.dump());
    ASSERT_EQ(login.status, 200) << login.body;
    std::string token = json::str(login.json, "token");
    HttpConnection kept(port);
    ASSERT_EQ(kept.request("GET", "/api/me/state", {}, token).status, 200);

    std::vector<int> crowd;
    for (int i = 0; i < 80; ++i) crowd.push_back(connect_to(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double before = s.cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(s.cpu_seconds() - before, 0.3);

    EXPECT_EQ(kept.request("GET", "/api/me/state", {}, token).status, 200);
    EXPECT_TRUE(kept.reused());

    HttpConnection late(port);
    std::thread freeing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int fd : crowd)
            if (fd >= 0) close(fd);
    });
    auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(late.request("GET", "/api/me/state", {}, token).status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    freeing.join();
}

#endif

}  // namespace
}  // namespace tw::server::test
