// The error envelope, HTTP limits, methods and paths, the rate limit and
// keep-alive.

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "server/http/rate_limiter.hpp"
#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

class ErrorsTest : public ServerFixture {
protected:
    void SetUp() override {
        start();
        p = login("errors");
    }
    std::string head(const std::string& method, const std::string& path, const std::string& extra = {}) {
        return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + p.token + "\r\n" +
               extra;
    }
    Player p;
};

TEST_F(ErrorsTest, EveryFailureIsAJsonErrorWithItsStatus) {
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        int status;
    } cases[] = {
        {"POST", "/api/city/build", "{not json", 400},
        {"POST", "/api/city/build", "[1, 2]", 400},
        {"POST", "/api/city/build", "\"text\"", 400},
        {"POST", "/api/me/name", "{\"name\": \"\xff\xfe\"}", 400},  // not UTF-8
        {"GET", "/api/nowhere", "", 404},
        {"GET", "/elsewhere", "", 404},
        {"GET", "/api/reports/12abc", "", 404},
        {"GET", "/api/reports/-3", "", 404},
        {"POST", "/api/alliances/x/join", "{}", 404},
        {"GET", "/api/city/build", "", 405},
        {"DELETE", "/api/me/state", "", 405},
        {"PUT", "/api/alliances", "{}", 405},
        {"GET", "/api/map?x=1", "", 400},
        {"GET", "/api/map?x=a&y=2", "", 400},
        {"GET", "/api/map?x=1&y=2&r=1.5", "", 400},
        {"GET", "/api/alliances?q=%zz", "", 400},
    };
    for (const Case& c : cases) {
        ClientResponse r = http_request(port(), c.method, c.path, c.body, p.token);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
        EXPECT_TRUE(r.json.is_object()) << c.path;
        EXPECT_FALSE(json::str(r.json, "error").empty()) << c.path;
        EXPECT_NE(r.header("Content-Type").find("application/json"), std::string::npos);
    }
    ClientResponse wrong = http_request(port(), "GET", "/api/alliances/1/join", "", p.token);
    EXPECT_EQ(wrong.status, 405);
    EXPECT_EQ(wrong.header("Allow"), "POST");
}

TEST_F(ErrorsTest, MapSquareIsClampedToTheWorldAndToFiftyTiles) {
    ClientResponse all = get("/map?x=25&y=25&r=500", p);
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(json::integer(all.json, "r"), 50);
    size_t everything = json::list(all.json, "tiles").size();
    EXPECT_GT(everything, 50u);  // camps, computer cities, the citadel, this player
    ClientResponse corner = get("/map?x=0&y=0&r=3", p);
    for (const Json& e : json::list(corner.json, "tiles")) {
        EXPECT_LE(json::integer(e, "x"), 3);
        EXPECT_LE(json::integer(e, "y"), 3);
    }
    EXPECT_TRUE(json::list(get("/map?x=-100&y=-100&r=5", p).json, "tiles").empty());
    // Only computer-run cities carry a power.
    for (const Json& e : json::list(all.json, "tiles"))
        if (json::str(e, "kind") == "city") {
            EXPECT_EQ(json::has(e, "power"), json::boolean(e, "bot"));
        }
}

TEST_F(ErrorsTest, BodiesOverTheLimitAre413WhateverTheirFraming) {
    // Announced too long: refused before a byte of the body is read.
    ClientResponse sized = raw_exchange(port(), head("POST", "/api/me/name",
                                                     "Content-Type: application/json\r\nContent-Length: 70000\r\n\r\n"));
    EXPECT_EQ(sized.status, 413);
    EXPECT_EQ(json::str(sized.json, "error"), "request body too large");
    // Chunked: one chunk larger than the limit.
    ClientResponse chunked = raw_exchange(port(), head("POST", "/api/me/name", "Transfer-Encoding: chunked\r\n\r\n") +
                                                      "11170\r\n" + std::string(1000, 'a'));
    EXPECT_EQ(chunked.status, 413);
    // Many small chunks adding up past the limit.
    std::string many = head("POST", "/api/me/name", "Transfer-Encoding: chunked\r\n\r\n");
    for (int i = 0; i < 70; ++i) many += "400\r\n" + std::string(1024, 'a') + "\r\n";
    EXPECT_EQ(raw_exchange(port(), many).status, 413);
    // Just under the limit is read (and then refused as JSON).
    std::string body = "{\"name\": \"" + std::string(60000, 'a') + "\"}";
    ClientResponse fits = post_raw("/me/name", body, p);
    EXPECT_EQ(fits.status, 400);
    // Headers beyond their own limit.
    ClientResponse big_header = raw_exchange(port(), head("GET", "/api/me/state", "X-Big: " + std::string(9000, 'h') + "\r\n\r\n"));
    EXPECT_EQ(big_header.status, 431);
    // Negative or broken chunk sizes and garbage are refused, never read as a body.
    EXPECT_EQ(raw_exchange(port(), head("POST", "/api/me/name", "Transfer-Encoding: chunked\r\n\r\n") + "-5\r\nabc\r\n")
                  .status,
              400);
    EXPECT_EQ(raw_exchange(port(), "GARBAGE\r\n\r\n").status, 400);
}

TEST_F(ErrorsTest, ARequestThatNeverFinishesIsDroppedAfterTheReadTime) {
    ServerOptions o = options_;
    o.read_timeout_ms = 300;
    start(o);
    // Half a request line and then silence: the server must give up on its
    // own (the client here would wait far longer).
    auto started = std::chrono::steady_clock::now();
    ClientResponse r = raw_exchange(port(), "GET /api/me/sta", 10000);
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(ErrorsTest, AClientThatExpectsContinueIsToldToGoOn) {
    std::string body = R"({"name":"Patient"})";
    ClientResponse r = raw_exchange(port(), head("POST", "/api/me/name",
                                                 "Expect: 100-continue\r\nContent-Type: application/json\r\n"
                                                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
    // The interim answer comes before any body was sent.
    EXPECT_EQ(r.status, 100);
}

TEST_F(ErrorsTest, KeepAliveServesSeveralRequestsOnOneConnection) {
    HttpConnection c(port());
    for (int i = 0; i < 3; ++i) {
        ClientResponse r = c.request("GET", "/api/me/state", {}, p.token);
        EXPECT_EQ(r.status, 200);
        if (i > 0) {
            EXPECT_TRUE(c.reused());
        }
    }
    // A failure does not end the connection either.
    EXPECT_EQ(c.request("GET", "/api/nowhere", {}, p.token).status, 404);
    EXPECT_EQ(c.request("GET", "/api/me/state", {}, p.token).status, 200);
    EXPECT_TRUE(c.reused());
}

TEST_F(ErrorsTest, OneLoginSendingTooFastGets429) {
    ServerOptions o = options_;
    o.rate_limit = 5;  // bursts of 10
    start(o);
    Player fast = login("fast"), calm = login("calm");
    HttpConnection c(port());
    int limited = 0;
    for (int i = 0; i < 20; ++i) limited += c.request("GET", "/api/season", {}, fast.token).status == 429;
    EXPECT_GE(limited, 5);
    EXPECT_EQ(get("/season", calm).status, 200);  // others are not slowed
    ClientResponse r = c.request("GET", "/api/season", {}, fast.token);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(json::str(r.json, "error"), "too many requests");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(c.request("GET", "/api/season", {}, fast.token).status, 200);
}

// The default limit against the client at its busiest: the state poll every
// 5 s, the chat poll every 3 s and the events poll every 10 s all at once,
// a help-all through 19 requests 0.12 s apart with the reload after it, and
// a fling across the map that fetches every few tiles, one fetch at a time,
// followed by the state and the season. Not one request may be refused.
TEST(RateLimitTest, TheClientsBusiestPlayIsNeverLimited) {
    using std::chrono::milliseconds;
    RouterOptions ro = router_options(ServerOptions{});
    RateLimiter limiter(ro.rate_per_second, ro.rate_burst);
    std::vector<milliseconds> sends;
    for (int t = 0; t < 120'000; t += 5000) sends.emplace_back(t);
    for (int t = 0; t < 120'000; t += 3000) sends.emplace_back(t);
    for (int t = 0; t < 120'000; t += 10'000) sends.emplace_back(t);
    for (int i = 0; i <= 19; ++i) sends.emplace_back(30'000 + 120 * i);
    for (int i = 0; i < 12; ++i) sends.emplace_back(30'500 + 40 * i);
    sends.emplace_back(31'000);
    sends.emplace_back(31'000);
    std::sort(sends.begin(), sends.end());
    const std::chrono::steady_clock::time_point start{};
    for (milliseconds t : sends) EXPECT_TRUE(limiter.allow("client", start + t)) << "at " << t.count() << " ms";
}

}  // namespace
}  // namespace tw::server::test
