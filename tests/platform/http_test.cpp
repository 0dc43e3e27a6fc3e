/*
 * Runs real exchanges between a CurlTransport and a RecordingServer on this machine, then compares
 * both ends: the response given to the callback and the request the server recorded. Replies are
 * registered on the server first, to() builds a request, and exchange() sends it and drives the
 * transport until the callback fires. Where the moment between send and completion matters, tests
 * call send() and poll() or test::drive() themselves. A failed exchange is expected to carry a
 * failure kind, status 0 and an empty body, while an HTTP error status counts as a normal answer.
 */
#include "platform/http.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/recording_server.hpp"

namespace tw {
namespace {

using test::RecordingServer;
using test::Reply;

// Sends one request and drives the transport until its callback ran.
HttpResponse exchange(CurlTransport& t, HttpRequest req, double limit_s = 15.0) {
    std::optional<HttpResponse> got;
    t.send(std::move(req), [&](HttpResponse r) { got = std::move(r); });
    // The default limit of 15 s is longer than the 10 s timeout set by to(), so a stuck request
    // should end through the transport's own timeout before the wait here gives up.
    EXPECT_TRUE(test::drive(
        t, [&] { return got.has_value(); }, limit_s))
        << "no completion";
    // If nothing arrived, the failed expectation is already recorded and the caller gets a default
    // response instead of reading an empty optional.
    return got.value_or(HttpResponse{});
}

HttpRequest to(const std::string& url, std::string method = "GET") {
    HttpRequest r;
    r.method = std::move(method);
    r.url = url;
    r.timeout_s = 10;
    return r;
}

// GoogleTest builds a new fixture for each test, so recorded requests, registered replies and open
// connections do not carry over from one test to the next.
class HttpTest : public testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to talk to
    // a server that did not start.
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }
    CurlTransport transport;
    RecordingServer server;
};

// A blocking name lookup would stall whoever calls poll() and hold up the other exchanges on the
// same transport. It needs no server, hence the plain TEST.
TEST(HttpResolver, NameResolutionDoesNotBlockTheLoop) {
    EXPECT_TRUE(CurlTransport::resolver_is_asynchronous());
}

TEST_F(HttpTest, StatusHeadersAndBodiesTravelBothWays) {
    Reply answer = Reply::json(201, R"({"made":true})");
    answer.headers.emplace_back("X-Answer", "yes");
    server.on("POST", "/things", answer);

    // The query holds an escaped space on purpose: the target must reach the server exactly as
    // written, neither decoded nor escaped again.
    HttpRequest req = to(server.url() + "/things?x=1&y=%20", "POST");
    // X-Empty is the delicate one: libcurl takes a header line with nothing after the colon as an
    // order to leave that header out, so an empty value needs its own form to be sent.
    req.headers = {
        {"X-First", "1"}, {"Content-Type", "application/json"}, {"X-Empty", ""}, {"X-Last", "z"}};
    req.body = R"({"a":1})";
    HttpResponse r = exchange(transport, req);

    EXPECT_EQ(r.failure, HttpFailure::None) << r.failure_detail;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, R"({"made":true})");
    // The server sent "X-Answer"; looking it up in lower case shows that header() ignores case.
    EXPECT_EQ(r.header("x-answer"), "yes");
    EXPECT_EQ(r.header("content-type"), "application/json");

    auto rec = server.last_request();
    EXPECT_EQ(rec.method, "POST");
    EXPECT_EQ(rec.target, "/things?x=1&y=%20");
    EXPECT_EQ(rec.body, R"({"a":1})");
    std::vector<std::string> ours;
    // The client library adds headers of its own, such as Host, so only the caller's are kept.
    // Comparing them as a vector checks their order and that none is missing or doubled.
    for (const auto& [k, v] : rec.headers) {
        if (k.starts_with("X-") || k == "Content-Type") ours.push_back(k + "=" + v);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"X-First=1", "Content-Type=application/json",
                                              "X-Empty=", "X-Last=z"}));
    // libcurl can add "Expect: 100-continue" to an upload by itself and then hold the body back
    // while it waits for the server's go-ahead.
    EXPECT_EQ(rec.header_count("Expect"), 0u);
}

TEST_F(HttpTest, EveryMethodWithAndWithoutBody) {
    struct Case {
        const char* method;
        std::optional<std::string> body;
        const char* length;  // Content-Length the server must see; "" for none
    };
    // POST and PUT without a body must still announce length 0, whereas GET and DELETE without one
    // send no length. With a body the byte count is expected: {"k":2} is 7 bytes, so "7".
    const Case cases[] = {
        {"GET", std::nullopt, ""},  {"DELETE", std::nullopt, ""}, {"POST", std::nullopt, "0"},
        {"POST", "{\"k\":2}", "7"}, {"PUT", "[]", "2"},           {"PUT", std::nullopt, "0"},
        {"PATCH", "{}", "2"},       {"DELETE", "{}", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.body ? " with body" : " without body"));
        HttpRequest req = to(server.url() + "/m", c.method);
        req.body = c.body;
        HttpResponse r = exchange(transport, req);
        EXPECT_EQ(r.failure, HttpFailure::None) << r.failure_detail;
        auto rec = server.last_request();
        EXPECT_EQ(rec.method, c.method);
        EXPECT_EQ(rec.body, c.body.value_or(""));
        // A missing header reads as "" here, which matches the cases that expect no length.
        EXPECT_EQ(rec.header("Content-Length").value_or(""), c.length);
        // No type is invented for the caller, not even for an empty POST.
        EXPECT_FALSE(rec.header("Content-Type").has_value());
    }
}

TEST_F(HttpTest, EveryStatusIsAnAnswerAndRedirectsAreNotFollowed) {
    server.on("GET", "/missing", Reply::text(404, "nope"));
    server.on("GET", "/broken", Reply::text(500, "oops"));
    Reply moved = Reply::text(302, "");
    // The redirect points back at this same server, so following it would show up as an extra
    // recorded request.
    moved.headers.emplace_back("Location", server.url() + "/elsewhere");
    server.on("GET", "/moved", moved);

    for (auto [path, status] : {std::pair{"/missing", 404}, {"/broken", 500}, {"/moved", 302}}) {
        HttpResponse r = exchange(transport, to(server.url() + path));
        EXPECT_EQ(r.failure, HttpFailure::None) << path;
        EXPECT_EQ(r.status, status) << path;
    }
    // This count has to come before the next exchange, which adds a fourth request.
    EXPECT_EQ(server.request_count(), 3u);  // nobody went to /elsewhere
    EXPECT_EQ(exchange(transport, to(server.url() + "/missing")).body, "nope");
}

TEST_F(HttpTest, RequestsThatCannotStartFailLaterWithoutSendingAnything) {
    struct Case {
        HttpRequest req;
        HttpFailure want;
    };
    auto with_header = [&](std::string name, std::string value) {
        HttpRequest r = to(server.url() + "/h");
        r.headers = {{std::move(name), std::move(value)}};
        return r;
    };
    // Three groups: methods and headers the transport refuses, URLs it cannot use, and plain http
    // to another machine. Methods are matched with their case, so "get" is refused. A line break
    // inside a header value would end that header and start a second one, so it must be refused as
    // a whole.
    const Case cases[] = {
        {to(server.url() + "/x", "HEAD"), HttpFailure::CannotStart},
        {to(server.url() + "/x", "get"), HttpFailure::CannotStart},
        {with_header("Authorization", "Bearer abc\r\nX-Injected: 1"), HttpFailure::CannotStart},
        {with_header("Bad Name", "v"), HttpFailure::CannotStart},
        {to("ftp://127.0.0.1/file"), HttpFailure::BadUrl},
        {to("file:///etc/passwd"), HttpFailure::BadUrl},
        {to("not an address"), HttpFailure::BadUrl},
        {to(""), HttpFailure::BadUrl},
        {to("http://192.0.2.7/api"), HttpFailure::Insecure},
        {to("http://example.invalid:80/api"), HttpFailure::Insecure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.req.method + " " + c.req.url);
        bool called = false;
        HttpResponse got;
        // exchange() would hide the state between send() and poll(), which is what is checked
        // here.
        transport.send(c.req, [&](HttpResponse r) {
            called = true;
            got = std::move(r);
        });
        EXPECT_FALSE(called) << "callbacks never run inside send";
        // A refused request counts as in flight until poll() has delivered its failure, just like
        // one that was really started.
        EXPECT_EQ(transport.in_flight(), 1u);
        transport.poll();
        // A single poll() must be enough to deliver a local failure; without the callback the
        // checks on got would only see a default response.
        ASSERT_TRUE(called);
        EXPECT_EQ(got.failure, c.want);
        EXPECT_EQ(got.status, 0);
        EXPECT_TRUE(failure_is_local(got.failure));
        // A refused header's value may be a credential: it is never echoed.
        EXPECT_EQ(got.failure_detail.find("abc"), std::string::npos) << got.failure_detail;
    }
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(HttpTest, PlainHttpToThisMachineIsAllowedAndElsewhereOnlyOnRequest) {
    std::string port = std::to_string(server.port());
    for (std::string url : {"http://127.0.0.1:" + port, "http://localhost:" + port,
                            "http://127.0.0.1:" + port + "/a"}) {
        EXPECT_FALSE(http_url_is_cleartext_remote(url)) << url;
        EXPECT_EQ(exchange(transport, to(url)).failure, HttpFailure::None) << url;
    }
    for (const char* url :
         {"http://127.9.8.7/", "http://[::1]:9/", "https://example.org/", "nonsense"}) {
        EXPECT_FALSE(http_url_is_cleartext_remote(url)) << url;
    }
    // The scheme is compared without case and the host as a whole: a name that merely begins with
    // "localhost", or with something that looks like a loopback number, is still remote.
    for (const char* url : {"http://example.org/", "HTTP://10.0.0.1/api", "http://[::2]/",
                            "http://localhost.evil.org/", "http://0x7f.example/"}) {
        EXPECT_TRUE(http_url_is_cleartext_remote(url)) << url;
    }
    // With the caller's explicit consent the exchange is attempted (and, with
    // nothing listening on that port of the unresolvable name, fails otherwise).
    HttpRequest req = to("http://tw-test.invalid:9/");
    req.allow_cleartext_remote = true;
    req.timeout_s = 5;
    // Only Insecure is ruled out, because which other failure comes back depends on how the local
    // resolver treats the name.
    EXPECT_NE(exchange(transport, req).failure, HttpFailure::Insecure);
}

TEST_F(HttpTest, EachKindOfFailureHasItsOwnNumber) {
    // The lambda is called on the spot, so on() receives a finished Reply and not a function.
    server.on("GET", "/slow", [] {
        Reply r = Reply::text(200, "late");
        r.delay_s = 3;
        return r;
    }());
    server.on("GET", "/hang-up", [] {
        Reply r;
        r.close_without_answer = true;
        return r;
    }());
    server.on("GET", "/garbage", [] {
        Reply r;
        r.raw = "this is not HTTP at all\r\n\r\n";
        return r;
    }());
    server.on("GET", "/cut-off", [] {
        Reply r;
        // The header promises 100 bytes but only 9 follow, so the answer breaks off after a valid
        // 200 status line. It must still end as Dropped with status 0, not as a short success.
        r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part";
        return r;
    }());

    struct Case {
        const char* name;
        HttpRequest req;
        HttpFailure want;
    };
    HttpRequest slow = to(server.url() + "/slow");
    // Far below the 3 s delay of the reply, so the timeout surely comes first.
    slow.timeout_s = 0.3;
    std::vector<Case> cases = {
        {"refused", to("http://127.0.0.1:" + std::to_string(test::unused_port()) + "/"),
         HttpFailure::Connect},
        {"unresolvable", to("https://tw-test.invalid/"), HttpFailure::Resolve},
        {"time-out", slow, HttpFailure::Timeout},
        {"hang-up", to(server.url() + "/hang-up"), HttpFailure::Dropped},
        {"not http", to(server.url() + "/garbage"), HttpFailure::Dropped},
        {"cut off", to(server.url() + "/cut-off"), HttpFailure::Dropped},
        {"tls to plain", to("https://127.0.0.1:" + std::to_string(server.port()) + "/"),
         HttpFailure::Tls},
        {"bad url", to("gopher://127.0.0.1/"), HttpFailure::BadUrl},
        {"bad method", to(server.url(), "TRACE"), HttpFailure::CannotStart},
        {"insecure", to("http://203.0.113.5/"), HttpFailure::Insecure},
    };
    std::set<int> numbers;
    for (const auto& c : cases) {
        HttpResponse r = exchange(transport, c.req);
        EXPECT_EQ(r.failure, c.want) << c.name << ": " << r.failure_detail;
        // Holds even for the cut-off reply, whose status and partial body had already arrived: a
        // failed exchange hands over nothing of them.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_TRUE(r.body.empty()) << c.name;
        EXPECT_FALSE(r.failure_detail.empty()) << c.name;
        numbers.insert(failure_number(r.failure));
    }
    HttpRequest big = to(server.url() + "/big");
    server.on("GET", "/big", Reply::text(200, std::string(MAX_BODY_BYTES + 1, 'b')));
    numbers.insert(failure_number(exchange(transport, big).failure));
    // Kinds that share a number could not be told apart in an error text.
    EXPECT_EQ(numbers.size(), 9u);
    // Zero is kept free, so a failure number can be told from no failure.
    EXPECT_EQ(numbers.count(0), 0u);
}

TEST_F(HttpTest, ACommandIsNeverSentTwice) {
    // A server that carries out a command and hangs up before answering: the
    // client must report the failure, not quietly send the command again.
    Reply hang_up;
    hang_up.close_without_answer = true;
    server.on("POST", "/build", hang_up);
    server.on("GET", "/ok", Reply::text(200, "fine"));
    // The GET before each POST can leave an open connection for the POST to reuse. That is the
    // case in which libcurl may resend a request whose connection closed without any answer.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(exchange(transport, to(server.url() + "/ok")).failure, HttpFailure::None);
        HttpRequest post = to(server.url() + "/build", "POST");
        post.body = "{}";
        EXPECT_EQ(exchange(transport, post).failure, HttpFailure::Dropped);
    }
    size_t posts = 0;
    // Only POSTs are counted, as the GETs are recorded too. Three rounds must give exactly three;
    // one silent resend would make it four or more.
    for (const auto& r : server.requests()) posts += r.method == "POST" ? 1 : 0;
    EXPECT_EQ(posts, 3u);
}

TEST_F(HttpTest, BodiesAndHeadersAreCappedWhetherOrNotTheirLengthIsAnnounced) {
    const std::string exact(MAX_BODY_BYTES, 'a');
    const std::string over(MAX_BODY_BYTES + 1, 'a');
    server.on("GET", "/exact", Reply::text(200, exact));
    server.on("GET", "/over", Reply::text(200, over));
    // Without a length the count in the write path is all that stops it.
    server.on("GET", "/stream", [&] {
        Reply r;
        // With no Content-Length the body lasts until the connection closes, and it is two bytes
        // more than twice the cap.
        r.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + over + over;
        return r;
    }());
    // Headers without end are cut off the same way.
    server.on("GET", "/headers", [&] {
        Reply r;
        r.raw = "HTTP/1.1 200 OK\r\n";
        // Adds numbered headers until the block is more than 1000 bytes over the cap. The first
        // one, for instance, is 111 bytes: 9 for the name and separator, 100 of padding and 2 for
        // the line end.
        for (size_t i = 0; r.raw->size() < MAX_HEADER_BYTES + 1000; ++i) {
            r.raw->append("X-Pad-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n");
        }
        // The reply is otherwise complete, with a tiny body, so only the size of the headers can
        // be the reason for TooLarge.
        r.raw->append("Content-Length: 2\r\nConnection: close\r\n\r\nok");
        return r;
    }());
    server.on("GET", "/small", Reply::text(200, "small"));

    HttpResponse ok = exchange(transport, to(server.url() + "/exact"));
    EXPECT_EQ(ok.failure, HttpFailure::None) << ok.failure_detail;
    // The cap is inclusive: a body of exactly MAX_BODY_BYTES passes, and one byte more, as in
    // /over, fails.
    EXPECT_EQ(ok.body.size(), MAX_BODY_BYTES);
    for (const char* path : {"/over", "/stream", "/headers"}) {
        HttpResponse r = exchange(transport, to(server.url() + path));
        EXPECT_EQ(r.failure, HttpFailure::TooLarge) << path;
        EXPECT_EQ(r.status, 0) << path;
        EXPECT_TRUE(r.body.empty()) << path;
    }
    // The transport is still usable afterwards.
    EXPECT_EQ(exchange(transport, to(server.url() + "/small")).body, "small");
}

TEST_F(HttpTest, TlsTrustsTheGivenAuthorityOnlyForThatRequest) {
    RecordingServer tls(RecordingServer::Scheme::Https);
    // Only the NO_TLS error leads to a skip; any other start-up error still fails the test on the
    // next line.
    if (!tls.ok() && tls.error() == RecordingServer::NO_TLS) GTEST_SKIP() << tls.error();
    ASSERT_TRUE(tls.ok()) << tls.error();
    tls.on("GET", "/hello", Reply::text(200, "secure hello"));

    HttpRequest trusted = to(tls.url() + "/hello");
    trusted.ca_file = tls.ca_file();
    HttpResponse r = exchange(transport, trusted);
    EXPECT_EQ(r.failure, HttpFailure::None) << r.failure_detail;
    EXPECT_EQ(r.body, "secure hello");

    // The same server reached by name instead of by its url(): the certificate has to verify for
    // localhost too.
    HttpRequest by_name = to("https://localhost:" + std::to_string(tls.port()) + "/hello");
    by_name.ca_file = tls.ca_file();
    EXPECT_EQ(exchange(transport, by_name).failure, HttpFailure::None);

    // The next request, without the authority, must not ride on what the
    // previous one trusted (no reuse of the verified connection either).
    HttpResponse untrusted = exchange(transport, to(tls.url() + "/hello"));
    EXPECT_EQ(untrusted.failure, HttpFailure::Tls) << untrusted.failure_detail;
    EXPECT_EQ(untrusted.status, 0);

    // Plain http to a TLS port gets no answer either.
    HttpResponse plain =
        exchange(transport, to("http://127.0.0.1:" + std::to_string(tls.port()) + "/hello"));
    EXPECT_EQ(plain.failure, HttpFailure::Dropped) << plain.failure_detail;
}

TEST_F(HttpTest, ExchangesRunTogetherAndEndInAnyOrder) {
    server.on("GET", "/slow", [] {
        Reply r = Reply::text(200, "slow");
        r.delay_s = 0.4;
        return r;
    }());
    server.on("GET", "/fast", Reply::text(200, "fast"));
    std::vector<std::string> order;
    // The slow request goes first, so the expected order can only come about if the second does
    // not wait for the first.
    transport.send(to(server.url() + "/slow"), [&](HttpResponse r) { order.push_back(r.body); });
    transport.send(to(server.url() + "/fast"), [&](HttpResponse r) { order.push_back(r.body); });
    // Both count as soon as send() returns, before anything has driven the transport.
    EXPECT_EQ(transport.in_flight(), 2u);
    ASSERT_TRUE(test::drive(transport, [&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_EQ(transport.in_flight(), 0u);
}

TEST_F(HttpTest, ADestroyedTransportRunsNoCallbacks) {
    server.on("GET", "/slow", [] {
        Reply r = Reply::text(200, "late");
        r.delay_s = 0.3;
        return r;
    }());
    bool called = false;
    {
        CurlTransport t;
        t.send(to(server.url() + "/slow"), [&](HttpResponse) { called = true; });
        // Waits until the server has seen the request, so the transport is destroyed in the middle
        // of an exchange while the reply is still held back for 0.3 s.
        ASSERT_TRUE(test::drive(t, [&] { return server.request_count() == 1; }));
    }
    EXPECT_FALSE(called);

    // A callback may destroy the transport that runs it; the rest go quiet.
    auto owned = std::make_unique<CurlTransport>();
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        // An unusable URL fails locally, so all three completions are due in the same poll()
        // without any network traffic.
        owned->send(to("bad url"), [&](HttpResponse) {
            ++calls;
            // This destroys the transport while its own poll() is still running, so poll() must
            // not touch its members or start another callback once this one returns.
            owned.reset();
        });
    }
    owned->poll();
    // Only the first of the three callbacks ran; the other two were dropped along with the
    // transport.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owned, nullptr);
}

}  // namespace
}  // namespace tw
