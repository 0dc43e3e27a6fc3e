// The error envelope, HTTP limits and framing, methods and paths, bodies and
// keep-alive.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// A chunk size as HTTP writes it.
std::string hex(size_t n) {
    char buf[32];
    // Writes lower-case digits without a 0x prefix, as a chunk header needs: 47 becomes "2f". The
    // buffer has ample room for the 16 digits of a 64-bit size.
    std::snprintf(buf, sizeof buf, "%zx", n);
    return buf;
}

class ErrorsTest : public ServerFixture {
  protected:
    void SetUp() override {
        start();
        p = login("errors");
    }
    // Builds a request line and the first headers with the player's token, but does not close the
    // header block. Each line in extra must end in CRLF, and extra must also bring the blank line,
    // as in "X: y\r\n\r\n"; this lets a test send a head that is incomplete or odd.
    std::string head(const std::string& method, const std::string& path,
                     const std::string& extra = {}) {
        return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
               p.token + "\r\n" + extra;
    }
    Player p;
};

TEST_F(ErrorsTest, EveryFailureIsAJsonErrorWithItsStatus) {
    // Each case is sent exactly as written, with a valid token, so that the status comes from the
    // fault in the case and not from a missing login.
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
    // The checks are EXPECTs, so one wrong case does not hide the ones after it.
    for (const Case& c : cases) {
        ClientResponse r = http_request(port(), c.method, c.path, c.body, p.token);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
        EXPECT_TRUE(r.json.is_object()) << c.path;
        EXPECT_FALSE(json::str(r.json, "error").empty()) << c.path;
        // Looks for the type inside the header instead of comparing it whole, so a charset
        // parameter after it is accepted.
        EXPECT_NE(r.header("Content-Type").find("application/json"), std::string::npos);
    }
    ClientResponse wrong = http_request(port(), "GET", "/api/alliances/1/join", "", p.token);
    // The path exists for another method, which makes this 405 and not 404, and the Allow header
    // has to name that method. No alliance is founded in this test, so the answer does not depend
    // on one.
    EXPECT_EQ(wrong.status, 405);
    EXPECT_EQ(wrong.header("Allow"), "POST");
}

TEST_F(ErrorsTest, MapSquareIsClampedToTheWorldAndToFiftyTiles) {
    ClientResponse all = get("/map?x=25&y=25&r=500", p);
    ASSERT_EQ(all.status, 200);
    // The answer states the radius that was used, not the 500 that was asked for.
    EXPECT_EQ(json::integer(all.json, "r"), 50);
    size_t everything = json::list(all.json, "tiles").size();
    EXPECT_GT(everything, 50u);  // camps, computer cities, the citadel, this player
    // A square around the corner reaches from -3 to 3 on both axes, and the part below zero lies
    // outside the world. Entries up to 3 may come back.
    ClientResponse corner = get("/map?x=0&y=0&r=3", p);
    for (const Json& e : json::list(corner.json, "tiles")) {
        EXPECT_LE(json::integer(e, "x"), 3);
        EXPECT_LE(json::integer(e, "y"), 3);
    }
    // The square from -105 to -95 lies wholly outside the world and gives an empty list.
    EXPECT_TRUE(json::list(get("/map?x=-100&y=-100&r=5", p).json, "tiles").empty());
    // Only computer-run cities carry a power.
    for (const Json& e : json::list(all.json, "tiles"))
        if (json::str(e, "kind") == "city") {
            // Compares both directions at once: a computer city without a power fails, and so does
            // a player's city that shows one.
            EXPECT_EQ(json::has(e, "power"), json::boolean(e, "bot"));
        }
}

TEST_F(ErrorsTest, BodiesOverTheLimitAre413WhateverTheirFraming) {
    // Announced too long: refused before a byte of the body is read.
    ClientResponse sized = raw_exchange(
        port(), head("POST", "/api/me/name",
                     "Content-Type: application/json\r\nContent-Length: 70000\r\n\r\n"));
    // The head announces 70000 bytes and none follow, so the refusal can rest on the announced
    // length alone.
    EXPECT_EQ(sized.status, 413);
    EXPECT_EQ(json::str(sized.json, "error"), "request body too large");
    // Chunked: one chunk larger than the limit.
    ClientResponse chunked =
        raw_exchange(port(), head("POST", "/api/me/name", "Transfer-Encoding: chunked\r\n\r\n") +
                                 "11170\r\n" + std::string(1000, 'a'));
    EXPECT_EQ(chunked.status, 413);
    // Many small chunks adding up past the limit.
    std::string many = head("POST", "/api/me/name", "Transfer-Encoding: chunked\r\n\r\n");
    // 400 is hexadecimal for 1024, so the 70 chunks carry 71680 bytes. Each is far below the
    // limit, and a check of single chunks would let them all through; the sum has to be counted.
    for (int i = 0; i < 70; ++i) many += "400\r\n" + std::string(1024, 'a') + "\r\n";
    EXPECT_EQ(raw_exchange(port(), many).status, 413);
    // Just under the limit is read (and then refused as JSON).
    std::string body = "{\"name\": \"" + std::string(60000, 'a') + "\"}";
    ClientResponse fits = post_raw("/me/name", body, p);
    // The body is 60012 bytes long. A 400 in place of a 413 shows that it passed the size check
    // and was refused for its content.
    EXPECT_EQ(fits.status, 400);
    // Headers beyond their own limit.
    ClientResponse big_header = raw_exchange(
        port(), head("GET", "/api/me/state", "X-Big: " + std::string(9000, 'h') + "\r\n\r\n"));
    // Headers have a status of their own, 431, and a limit well below that for bodies: some 9000
    // bytes are too many here, while a body of 60000 is read.
    EXPECT_EQ(big_header.status, 431);
    // Negative or broken chunk sizes and garbage are refused, never read as a body.
    EXPECT_EQ(
        raw_exchange(port(), head("POST", "/api/me/name", "Transfer-Encoding: chunked\r\n\r\n") +
                                 "-5\r\nabc\r\n")
            .status,
        400);
    // The first line has neither a path nor a version, so there is no request to route and the
    // answer is a plain 400.
    EXPECT_EQ(raw_exchange(port(), "GARBAGE\r\n\r\n").status, 400);
}

TEST_F(ErrorsTest, ARequestThatNeverFinishesIsDroppedAfterTheReadTime) {
    // A copy of the fixture's options with a short read time; the second start puts it into effect
    // before the request is sent.
    ServerOptions o = options_;
    o.read_timeout_ms = 300;
    start(o);
    // Half a request line and then silence: the server must give up on its
    // own (the client here would wait far longer).
    auto started = std::chrono::steady_clock::now();
    ClientResponse r = raw_exchange(port(), "GET /api/me/sta", 10000);
    // Status 0 stands for no answer at all: the server drops the connection without sending an
    // error.
    EXPECT_EQ(r.status, 0);
    // Five seconds lie well between the server's 300 ms and the client's wait of 10000 ms. Without
    // this check, a client that merely ran out of patience would look the same as a server that
    // gave up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(ErrorsTest, AClientThatExpectsContinueIsToldToGoOn) {
    // Used for its length alone. The head announces it, but the body is never sent, so a server
    // that waited for it first would leave the client without an answer.
    std::string body = R"({"name":"Patient"})";
    ClientResponse r =
        raw_exchange(port(), head("POST", "/api/me/name",
                                  "Expect: 100-continue\r\nContent-Type: application/json\r\n"
                                  "Content-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n"));
    // The interim answer comes before any body was sent.
    EXPECT_EQ(r.status, 100);
}

TEST_F(ErrorsTest, KeepAliveServesSeveralRequestsOnOneConnection) {
    HttpConnection c(port());
    for (int i = 0; i < 3; ++i) {
        ClientResponse r = c.request("GET", "/api/me/state", {}, p.token);
        EXPECT_EQ(r.status, 200);
        // The first request has to open the connection, so reuse can be expected from the second
        // one on.
        if (i > 0) {
            EXPECT_TRUE(c.reused());
        }
    }
    // A failure does not end the connection either.
    EXPECT_EQ(c.request("GET", "/api/nowhere", {}, p.token).status, 404);
    EXPECT_EQ(c.request("GET", "/api/me/state", {}, p.token).status, 200);
    // Speaks for the request after the 404, and so shows that the error left the connection open.
    EXPECT_TRUE(c.reused());
}

// A body whose length two readers could see differently would let the rest
// of it pass as a request of its own (request smuggling): each such request
// is refused and its connection closed, so nothing after it is read.
TEST_F(ErrorsTest, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
    // A complete request of 47 bytes, hidden in the bodies below. If the server took it for a
    // request of its own, it would send a second answer, which the loop looks for.
    const std::string smuggled = "GET /api/me/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The same bytes as one sound chunk: the size line "2f", the 47 bytes, then the closing chunk
    // of size 0.
    const std::string chunked_body = hex(smuggled.size()) + "\r\n" + smuggled + "\r\n0\r\n\r\n";
    // The 400 cases leave it unclear where the body ends or contradict themselves. In "gzip,
    // chunked" the chunked coding comes last and marks the end clearly, so the framing is sound
    // and just the coding is not supported, hence 501.
    struct Case {
        const char* what;
        std::string framing;
        std::string body;
        int status;
    } cases[] = {
        {"a coding other than chunked", "Transfer-Encoding: gzip\r\n", smuggled, 400},
        {"chunked not last", "Transfer-Encoding: chunked, gzip\r\n", chunked_body, 400},
        {"chunked not last, in two fields",
         "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", chunked_body, 400},
        {"a coding beside a length", "Transfer-Encoding: gzip\r\nContent-Length: 2\r\n",
         "{}" + smuggled, 400},
        {"a length, then chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
         chunked_body, 400},
        {"chunked, then a length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
         chunked_body, 400},
        {"two lengths that differ", "Content-Length: 2\r\nContent-Length: 40\r\n", "{}" + smuggled,
         400},
        {"an empty coding list", "Transfer-Encoding: ,\r\n", smuggled, 400},
        {"a coding not served, then chunked", "Transfer-Encoding: gzip, chunked\r\n", chunked_body,
         501},
    };
    for (const Case& c : cases) {
        // Filled in by raw_stream, which reports whether the server closed the connection.
        bool closed = false;
        std::string got =
            raw_stream(port(),
                       head("POST", "/api/me/name",
                            "Content-Type: application/json\r\n" + c.framing + "\r\n") +
                           c.body,
                       closed);
        // "HTTP/1.1 " has nine characters and the status three, so the first twelve hold both.
        EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status))
            << c.what << ": " << got;
        // The search starts at 1 to step over the first answer's own status line; a further match
        // would mean that the rest of the body was read as a request.
        EXPECT_EQ(got.find("HTTP/1.1", 1), std::string::npos) << c.what << ": a second answer came";
        EXPECT_TRUE(closed) << c.what;
    }
    // HTTP/1.0 knows no chunked coding: a Transfer-Encoding there is broken framing.
    bool closed = false;
    std::string old =
        raw_stream(port(),
                   "POST /api/me/name HTTP/1.0\r\nAuthorization: Bearer " + p.token +
                       "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                       chunked_body,
                   closed);
    // Compares the three status digits alone and leaves open which HTTP version the server answers
    // with.
    EXPECT_EQ(old.substr(9, 3), "400") << old;
    EXPECT_TRUE(closed);
    // Sound chunked framing is served, and the connection stays open for the next request.
    std::string name = R"({"name":"Chunky"})";
    // The JSON text has 17 bytes and is sent as chunks of 5 and 12, with the sizes "5" and "c", so
    // the cut falls inside the key. The second request follows in the same bytes and asks for the
    // connection to be closed, which gives the stream an end.
    std::string chunked =
        head("POST", "/api/me/name",
             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n") +
        "5\r\n" + name.substr(0, 5) + "\r\n" + hex(name.size() - 5) + "\r\n" + name.substr(5) +
        "\r\n0\r\n\r\n" + head("GET", "/api/season", "Connection: close\r\n\r\n");
    std::string both = raw_stream(port(), chunked, closed);
    EXPECT_EQ(both.substr(0, 12), "HTTP/1.1 200") << both;
    // Searches from 12, past the first status line, for the answer to the season request.
    EXPECT_NE(both.find("HTTP/1.1 200", 12), std::string::npos) << both;
    // The name can be right only if the two chunks were put back together without a gap.
    EXPECT_EQ(json::str(json::object(state(p), "player"), "name"), "Chunky");
}

TEST_F(ErrorsTest, HeadersAndBodiesMustSayOneThingClearly) {
    std::string body = R"({"name":"Typed"})";
    // Sends the same valid body each time and adds its length and the blank line, so the headers
    // of the case alone decide the outcome.
    auto with = [&](const std::string& headers) {
        return raw_exchange(
            port(), head("POST", "/api/me/name",
                         headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") +
                        body);
    };
    // "application/jsonp" shows that a matching beginning is not enough, and the last case that
    // letter case and parameters do not matter. The case with an Authorization line makes two of
    // them, since head already writes one.
    struct Case {
        std::string headers;
        int status;
        const char* error;
    } cases[] = {
        {"", 415, "the body must be application/json"},
        {"Content-Type: text/plain\r\n", 415, "the body must be application/json"},
        {"Content-Type: application/jsonp\r\n", 415, "the body must be application/json"},
        {"Content-Type: application/x-www-form-urlencoded\r\n", 415,
         "the body must be application/json"},
        {"Content-Type: application/json\r\nAuthorization: Bearer someone-else\r\n", 400,
         "more than one Authorization header"},
        {"Content-Type: Application/JSON; charset=utf-8\r\n", 200, ""},
    };
    for (const Case& c : cases) {
        ClientResponse r = with(c.headers);
        EXPECT_EQ(r.status, c.status) << c.headers;
        // An empty text is expected for the accepted case, whose answer carries no error.
        EXPECT_EQ(json::str(r.json, "error"), c.error) << c.headers;
    }
    // A POST without a body needs no Content-Type (the client marks a
    // report read that way).
    ClientResponse bare = raw_exchange(port(), head("POST", "/api/alliance/leave", "\r\n"));
    // A 409 in place of a 415 shows that the request passed the Content-Type check and reached the
    // alliance rule.
    EXPECT_EQ(bare.status, 409);
    EXPECT_EQ(json::str(bare.json, "error"), "you are not in an alliance");
    ClientResponse read = http_request(port(), "POST", "/api/reports/1/read", {}, p.token);
    EXPECT_EQ(read.status, 404);
    EXPECT_EQ(json::str(read.json, "error"), "unknown report");
}

TEST_F(ErrorsTest, KeysGivenTwiceAndCountsWithAFractionAreRefused) {
    // Barracks, resources and troops are provided so that a refusal below comes from the body and
    // not from something the player lacks.
    set_levels(p, {{"barracks", 1}});
    give_resources(p, 5000, 5000, 5000);
    give_troops(p, 10, 0, 0);
    // Cutting off the fraction would turn 1.9 into 1 and -0.5 into 0, and 1e300 fits no integer
    // type; all of them have to be refused instead of rounded.
    struct Case {
        const char* path;
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {"/city/build", R"({"building":"lumberMill","building":"quarry"})", 400,
         "a key appears twice in the JSON body"},
        {"/attack",
         R"({"targetType":"camp","targetId":"camp-1","troops":{"spearmen":1,"spearmen":10}})", 400,
         "a key appears twice in the JSON body"},
        {"/city/train", R"({"troop":"spearmen","count":1.9})", 400, "count must be a whole number"},
        {"/city/train", R"({"troop":"spearmen","count":-0.5})", 400,
         "count must be a whole number"},
        {"/city/train", R"({"troop":"spearmen","count":1e300})", 400,
         "count must be a whole number"},
        {"/city/train", R"({"troop":"spearmen","count":"3"})", 400, "count must be a whole number"},
        {"/tutorial", R"({"step":2.5})", 400, "step must be a whole number"},
        {"/attack", R"({"targetType":"camp","targetId":"camp-1","troops":{"spearmen":0.5}})", 400,
         "troop counts must be whole numbers"},
        // The same key in two objects is no repetition; 2.0 is the number 2.
        {"/city/train", R"({"troop":"spearmen","count":2.0,"x":{"count":1}})", 200, ""},
        {"/tutorial", R"({"step":3.0})", 200, ""},
    };
    for (const Case& c : cases) {
        // The body goes out as raw text, because a Json object holds each key once and would lose
        // the repetition before it was sent.
        ClientResponse r = post_raw(c.path, c.body, p);
        EXPECT_EQ(r.status, c.status) << c.body << ": " << r.body;
        EXPECT_EQ(json::str(r.json, "error"), c.error) << c.body;
    }
    Json queue = json::list(json::object(state(p), "city"), "trainingQueue");
    // Of all the cases just the one with 2.0 may train, so a second batch would mean that a
    // refused order was carried out. ASSERT also keeps the next line from reading an empty queue.
    ASSERT_EQ(queue.size(), 1u);
    // The batch has the outer count of 2, not the 1 that stands under "x".
    EXPECT_EQ(json::integer(queue[0], "count"), 2);
}

}  // namespace
}  // namespace tw::server::test
