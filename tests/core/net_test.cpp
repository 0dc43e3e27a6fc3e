/*
 * Runs Net, the HTTP client of the game, against a local RecordingServer and checks four things:
 * what arrived on the wire, what came back as an ApiResult, which signals fired and what was left
 * in the per-user files. A typical test sets up files and server replies first, builds a Net with
 * make(), then drives the transport until a callback has stored its result. The order matters,
 * because stored logins and addresses are read when a Net is constructed. Where a test needs to
 * hold an answer back or pick the kind of failure, FakeTransport takes the place of the real
 * transport.
 */
#include "core/net.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/files.hpp"
#include "tests/support/recording_server.hpp"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;

// Gives the same token and player that log_in() stores by default, so expectations read alike for
// a fresh and a stored login.
const char* const LOGIN_OK = R"({"token":"tok-123","playerId":"p-9"})";

// A transport that keeps what it is given and answers when the test says.
struct FakeTransport : HttpTransport {
    // Entries stay in the list after being answered, so an index is the order of sending and tests
    // may use fixed ones.
    struct Sent {
        HttpRequest request;
        std::function<void(HttpResponse)> done;
    };
    std::vector<Sent> sent;
    // The continuation is not run here, so an exchange stays under way until answer() ends it.
    // This is what lets a test destroy a Net in between.
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        sent.push_back({std::move(request), std::move(done)});
    }
    // Runs the continuation before returning, so a test can look at the result at once without
    // driving anything. Answer each entry only once, since its continuation is moved away; an
    // index out of range throws.
    void answer(size_t i, HttpResponse r) {
        // Moved out before it runs: a continuation may send again, and the push_back in send()
        // could then reallocate the vector under the function being run.
        auto done = std::move(sent.at(i).done);
        done(std::move(r));
    }
};

// An exchange that ended without an HTTP answer. The detail text must not show up in
// ApiResult::error, which the tests compare in full with a prefix and a number.
HttpResponse failed(HttpFailure f) {
    HttpResponse r;
    r.failure = f;
    r.failure_detail = "detail";
    return r;
}

// Gives each test its own server, its own temporary folder and a Net that is built only when the
// test calls make().
class NetTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tw-net-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Stored before a Net exists, so that make() finds the local server. Without this file a
        // Net takes DEFAULT_SERVER_URL.
        put("server_url.txt", api());
    }
    void TearDown() override {
        // The Net goes first, so that none is alive while its folder is being deleted.
        net.reset();
        // With an error code remove_all reports trouble without throwing. It also copes with the
        // tests that leave a plain file where the folder was.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Replies are registered with the /api prefix, while call() takes paths without it: "/doc" is
    // answered by what is set for "/api/doc".
    std::string api() const { return server.url() + "/api"; }
    // A failed ASSERT here returns from this helper only; the test goes on with the failure
    // recorded.
    void put(const std::string& name, const std::string& content) {
        ASSERT_TRUE(files::write_file_atomic(dir + "/" + name, content));
    }
    // Nothing is returned for a missing file, which is how tests tell "not stored" from "stored
    // empty".
    std::optional<std::string> file(const std::string& name) const {
        return files::read_file(dir + "/" + name);
    }
    // Permission bits only, without the file type. A file that cannot be examined gives 0, so
    // comparing with 0600 fails for a missing file too.
    unsigned mode(const std::string& name) const {
        struct stat st {};
        return ::stat((dir + "/" + name).c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // Stands for a new run of the game: what was held in memory is gone and only the files in the
    // folder carry over. References to the earlier Net are dead after this.
    Net& make() {
        // Assignment alone would build the new Net, and let it read the folder, while the old one
        // still lived.
        net.reset();
        net = std::make_unique<Net>(transport, dir);
        return *net;
    }
    // Only writes the file, so it takes effect at the next make(). It names no server, which makes
    // it a login for whatever address the run starts with.
    void log_in(const std::string& token = "tok-123") {
        put("auth.json", json::encode(Json{{"token", token}, {"playerId", "p-9"}}));
    }

    // Turns the asynchronous request into a plain call: it drives the transport until the callback
    // has filled the result. Needs a Net from make().
    ApiResult call(std::string method, std::string path, std::optional<Json> body = std::nullopt) {
        std::optional<ApiResult> got;
        net->request(std::move(method), std::move(path), std::move(body),
                     [&](ApiResult r) { got = std::move(r); });
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A
        // request that did not end gives a default ApiResult.
        EXPECT_TRUE(test::drive(
            transport, [&] { return got.has_value(); }, 30))
            << "request never ended";
        return got.value_or(ApiResult{});
    }

    // Header names the client chose, in order (the transport's Host and
    // Content-Length are the protocol's, not the client's).
    static std::vector<std::string> client_headers(const RecordedRequest& r) {
        // Tests compare the whole list, so a header that should not be there fails them just as a
        // missing one does.
        std::vector<std::string> out;
        for (const auto& [k, v] : r.headers) {
            if (k != "Host" && k != "Content-Length") out.push_back(k);
        }
        return out;
    }

    CurlTransport transport;
    RecordingServer server;
    std::string dir;
    // Declared last and so destroyed first: the Net refers to the transport above and must not
    // outlive it.
    std::unique_ptr<Net> net;
};

// --- Request envelope ---------------------------------------------------------------

TEST_F(NetTest, HeaderSetsOfGetAndPost) {
    make();
    call("GET", "/me/state?x=1");
    auto get = server.last_request();
    // The path is appended to the base address and the query string goes through unchanged.
    EXPECT_EQ(get.target, "/api/me/state?x=1");
    EXPECT_EQ(client_headers(get), (std::vector<std::string>{"Accept"}));
    EXPECT_EQ(get.header("Accept"), "application/json");

    // The stored login is picked up by the new Net only; the one above keeps sending without
    // Authorization.
    log_in();
    make();
    call("GET", "/me/state");
    EXPECT_EQ(client_headers(server.last_request()),
              (std::vector<std::string>{"Accept", "Authorization"}));
    EXPECT_EQ(server.last_request().header("Authorization"), "Bearer tok-123");

    call("POST", "/city/build", Json{{"b", "x"}, {"a", Json::array({1, 2.5})}});
    auto post = server.last_request();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(client_headers(post),
              (std::vector<std::string>{"Accept", "Authorization", "Content-Type"}));
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    // The body is compact with its keys sorted: "b" was given first but "a" comes out first, and 1
    // stays an integer beside 2.5.
    EXPECT_EQ(post.body, R"({"a":[1,2.5],"b":"x"})");

    // A POST without a body has an empty one and no Content-Type.
    call("POST", "/reports/r1/read");
    auto bare = server.last_request();
    EXPECT_EQ(bare.method, "POST");
    EXPECT_EQ(bare.body, "");
    EXPECT_EQ(client_headers(bare), (std::vector<std::string>{"Accept", "Authorization"}));
}

// Five methods are recognised in whatever case they are given. Anything else, an empty string
// included, goes out as GET.
TEST_F(NetTest, MethodsAreUpperCasedAndUnknownOnesSentAsGet) {
    make();
    // HEAD stands here in both cases to show that upper-casing does not make an unsupported method
    // pass.
    const std::pair<const char*, const char*> cases[] = {
        {"get", "GET"},     {"post", "POST"},     {"Put", "PUT"},
        {"pAtCh", "PATCH"}, {"delete", "DELETE"}, {"HEAD", "GET"},
        {"head", "GET"},    {"OPTIONS", "GET"},   {"", "GET"},
    };
    for (auto [given, sent] : cases) {
        call(given, "/m");
        EXPECT_EQ(server.last_request().method, sent) << given;
    }
}

// The error is the "error" field if that is text, else "message" if that is text, else "http_" and
// the status. For example 418 with an error of 7 and a message gives the message, while 422 with
// an object as its error gives "http_422".
TEST_F(NetTest, BodyDecodingAndErrorForms) {
    // The first two fields make up the reply of the server, the others are the ApiResult expected
    // from it.
    struct Case {
        int status;
        std::string body;
        bool ok;
        // Null is expected only where the body is empty. A body of "null" arrives as the text
        // "null", so the two can be told apart.
        Json data;
        // True when the body was kept as it came, spaces included. The JSON string "hi" decodes to
        // text as well but counts as decoded, so it is false there.
        bool is_text;
        std::string error;
    };
    const Case cases[] = {
        {204, "", true, nullptr, false, ""},
        {200, R"({"a":1})", true, Json{{"a", 1}}, false, ""},
        {200, "[1,2]", true, Json::array({1, 2}), false, ""},
        {200, "42", true, 42, false, ""},
        {200, "\"hi\"", true, "hi", false, ""},
        {200, "false", true, false, false, ""},
        {200, "null", true, "null", true, ""},
        {200, " not json ", true, " not json ", true, ""},
        {500, "Internal oops", false, "Internal oops", true, "http_500"},
        {404, R"({"error":"no such city"})", false, Json{{"error", "no such city"}}, false,
         "no such city"},
        {400, R"({"message":"bad input"})", false, Json{{"message", "bad input"}}, false,
         "bad input"},
        {400, R"({"message":"m","error":"e"})", false, Json{{"message", "m"}, {"error", "e"}},
         false, "e"},
        {409, R"({"error":null,"message":"m"})", false, Json{{"error", nullptr}, {"message", "m"}},
         false, "m"},
        // A reason that is not text is no reason: never its JSON spelled out.
        {422, R"({"error":{"code":3}})", false, Json{{"error", {{"code", 3}}}}, false, "http_422"},
        {418, R"({"error":7,"message":"short and stout"})", false,
         Json{{"error", 7}, {"message", "short and stout"}}, false, "short and stout"},
        {500, "[\"error\"]", false, Json::array({"error"}), false, "http_500"},
        {403, R"({"detail":"x"})", false, Json{{"detail", "x"}}, false, "http_403"},
        {401, "", false, nullptr, false, "http_401"},
        {302, "", false, nullptr, false, "http_302"},
    };
    make();
    // Stays 0 to the end: a Net starts out online, and an answer with any of these statuses, 500
    // and 401 included, proves that the server was reached.
    int changes = 0;
    auto c1 = net->connection_changed.connect([&](bool) { ++changes; });
    for (const auto& c : cases) {
        // Names the case in failure output, since all of them run through the same lines.
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        server.on("GET", "/api/doc", Reply::json(c.status, c.body));
        ApiResult r = call("GET", "/doc");
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.data_is_text, c.is_text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(net->online());
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(NetTest, HostileBodiesEndAsTextOrAsAFailedExchange) {
    make();
    // Not UTF-8: kept as text, with the broken bytes replaced so the text is safe to show.
    server.on("GET", "/api/bytes", Reply::json(200, "{\"a\":\"\xff\xfe\"}"));
    // The body has two broken bytes, FF and FE, and each becomes one replacement character, EF BF
    // BD in UTF-8.
    ApiResult bytes = call("GET", "/bytes");
    EXPECT_TRUE(bytes.ok);
    EXPECT_TRUE(bytes.data_is_text);
    EXPECT_EQ(bytes.data, "{\"a\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    // Encoding the text again must work, which needs the replacement to have left valid UTF-8
    // behind.
    EXPECT_NO_THROW((void)bytes.data.dump());

    // Well-formed JSON, but 100000 levels deep. Decoding that recursed once per level could
    // exhaust the stack, so it is expected back as plain text with ok still true.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    server.on("GET", "/api/deep", Reply::json(200, deep));
    ApiResult nested = call("GET", "/deep");
    EXPECT_TRUE(nested.ok);
    EXPECT_TRUE(nested.data_is_text);
    EXPECT_EQ(nested.data, deep);

    // Ten bytes above the limit. The whole answer is given up, not cut short: the status is 0
    // although the server sent 200, and there is no data.
    server.on("GET", "/api/huge", Reply::json(200, std::string(MAX_BODY_BYTES + 10, ' ')));
    ApiResult huge = call("GET", "/huge");
    EXPECT_FALSE(huge.ok);
    EXPECT_EQ(huge.status, 0);
    EXPECT_TRUE(huge.data.is_null());
    EXPECT_EQ(huge.error, "network:" + std::to_string(failure_number(HttpFailure::TooLarge)));
    // An answer that was too large counts as a failed exchange, so it takes the client offline
    // like a lost connection.
    EXPECT_FALSE(net->online());
}

// --- Connectivity and failures ------------------------------------------------------

TEST_F(NetTest, OfflineAndOnlineAnnounceEachChangeOnce) {
    make();
    std::vector<bool> seen;
    auto c = net->connection_changed.connect([&](bool online) { seen.push_back(online); });

    // Nothing listens on this port, so the connection is refused.
    net->set_server_url("http://127.0.0.1:" + std::to_string(test::unused_port()) + "/api");
    ApiResult refused = call("GET", "/me/state");
    EXPECT_EQ(refused.status, 0);
    EXPECT_TRUE(refused.data.is_null());
    EXPECT_EQ(refused.error, "network:" + std::to_string(failure_number(HttpFailure::Connect)));
    EXPECT_FALSE(net->online());
    // Fails in the same way while already offline, which must not add a second entry to the list.
    call("GET", "/me/state");
    EXPECT_EQ(seen, std::vector<bool>{false});

    net->set_server_url(api());
    // An error status still brings the client back online, because what counts is that an answer
    // came at all.
    server.on("GET", "/api/me/state", Reply::text(500, "down for maintenance"));
    EXPECT_EQ(call("GET", "/me/state").status, 500);
    EXPECT_TRUE(net->online());
    call("GET", "/me/state");
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// Uses a fake transport because most of these kinds are hard to provoke on demand. No server is
// needed, hence no fixture.
TEST(NetFailures, EachKindGivesItsOwnErrorAndTakesTheClientOffline) {
    const HttpFailure kinds[] = {
        HttpFailure::CannotStart, HttpFailure::BadUrl,  HttpFailure::Insecure,
        HttpFailure::Resolve,     HttpFailure::Connect, HttpFailure::Tls,
        HttpFailure::Timeout,     HttpFailure::Dropped, HttpFailure::TooLarge};
    char tmpl[] = "/tmp/tw-net-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    FakeTransport fake;
    auto net = std::make_unique<Net>(fake, tmpl);
    std::set<std::string> errors;
    for (HttpFailure kind : kinds) {
        std::optional<ApiResult> got;
        net->request("GET", "/x", [&](ApiResult r) { got = r; });
        // The newest entry is the request just made, as each round adds one and answers it.
        fake.answer(fake.sent.size() - 1, failed(kind));
        // Set without any driving, since answer() runs the callback before it returns. ASSERT
        // guards the dereferences below.
        ASSERT_TRUE(got);
        // Failures that failure_is_local() reports get a prefix of their own, yet they too make
        // online() false.
        std::string prefix = failure_is_local(kind) ? "request_failed:" : "network:";
        EXPECT_EQ(got->error, prefix + std::to_string(failure_number(kind)));
        EXPECT_EQ(got->status, 0);
        EXPECT_FALSE(got->ok);
        EXPECT_FALSE(net->online());
        errors.insert(got->error);
    }
    // As many different texts as kinds means that no two kinds share an error.
    EXPECT_EQ(errors.size(), std::size(kinds));
    // Destroyed before the folder is removed, and before the transport, which is declared earlier
    // and so lives longer.
    net.reset();
    fs::remove_all(tmpl);
}

TEST_F(NetTest, RealFailuresAndTheTokenNeverInAnErrorText) {
    const std::string secret = "SECRET-tok-42";
    log_in(secret);
    make();
    // Searches for the start of the token only, so that a shortened copy of it is caught as well.
    auto must_not_leak = [&](const ApiResult& r) {
        EXPECT_EQ(r.error.find("SECRET"), std::string::npos) << r.error;
        EXPECT_EQ(json::text_of(r.data).find("SECRET"), std::string::npos);
    };
    struct Case {
        std::string base;
        std::string error;
    };
    const std::string port = std::to_string(server.port());
    // The numbers are written out here, whereas other tests ask failure_number() for them, so
    // renumbering the kinds shows up in this test. The last case speaks TLS to a port that serves
    // plain HTTP, which ends as a failed handshake.
    const Case cases[] = {
        {"not an address", "request_failed:2"},
        {"http://192.0.2.10/api", "request_failed:9"},  // the token would travel in the clear
        {"http://127.0.0.1:" + std::to_string(test::unused_port()) + "/api", "network:4"},
        {"https://127.0.0.1:" + port + "/api", "network:5"},
    };
    for (const auto& c : cases) {
        net->set_server_url(c.base);
        ApiResult r = call("GET", "/me/state");
        EXPECT_EQ(r.error, c.error) << c.base;
        must_not_leak(r);
    }
    // None of the four got as far as an HTTP request, not even the one aimed at this server's own
    // port.
    EXPECT_EQ(server.request_count(), 0u);
    // Also puts the address back in server_url.txt. Otherwise the next make() would start with the
    // https address of the last case.
    net->set_server_url(api());

    // A stored token that would break the header is no login: the request
    // goes without it (and the client logs in again) rather than failing forever.
    log_in("tok\r\nX-Injected: 1");
    make();
    EXPECT_FALSE(net->has_auth());
    call("GET", "/me/state");
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_FALSE(server.last_request().header("Authorization").has_value());
    EXPECT_FALSE(server.last_request().header("X-Injected").has_value());

    // An answer of 401 keeps the login: the same token goes with the next request.
    log_in(secret);
    make();
    server.on("GET", "/api/me/state", Reply::json(401, R"({"error":"unauthorized"})"));
    ApiResult denied = call("GET", "/me/state");
    EXPECT_EQ(denied.error, "unauthorized");
    must_not_leak(denied);
    // Keeping the login is deliberate in the checks here: only the answer is refused, and
    // has_auth() stays true.
    EXPECT_TRUE(net->has_auth());
    call("GET", "/me/state");
    EXPECT_EQ(server.last_request().header("Authorization"), "Bearer " + secret);
}

TEST_F(NetTest, HttpsWithTheTestAuthority) {
    RecordingServer tls(RecordingServer::Scheme::Https);
    // Skips only when the server reports NO_TLS; any other trouble in starting it is a failure of
    // the test.
    if (!tls.ok() && tls.error() == RecordingServer::NO_TLS) GTEST_SKIP() << tls.error();
    ASSERT_TRUE(tls.ok()) << tls.error();
    tls.on("GET", "/api/me/state", Reply::json(200, R"({"ok":true})"));
    make();
    net->use_server_url_for_run(tls.url() + "/api");
    // The certificate comes from the test's own authority, which is unknown until set_ca_file()
    // names it, so the first request must fail.
    EXPECT_EQ(call("GET", "/me/state").error,
              "network:" + std::to_string(failure_number(HttpFailure::Tls)));
    net->set_ca_file(tls.ca_file());
    // The same Net is used again: the authority file applies from the next request on, without
    // building a new one.
    ApiResult r = call("GET", "/me/state");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data, (Json{{"ok", true}}));
    EXPECT_TRUE(net->online());
}

TEST_F(NetTest, PlainHttpElsewhereNeedsExplicitConsent) {
    FakeTransport fake;
    // The transport is declared first and so outlives both Nets of this test. Nothing leaves the
    // machine, because the fake only records.
    Net strict(fake, dir);
    strict.set_server_url("http://192.0.2.10/api");
    strict.request("GET", "/x", [](ApiResult) {});
    ASSERT_EQ(fake.sent.size(), 1u);
    // Net does not refuse the request itself; it passes the lack of consent along as a flag and
    // leaves acting on it to the transport.
    EXPECT_FALSE(fake.sent[0].request.allow_cleartext_remote);
    strict.set_allow_insecure_http(true);
    strict.request("GET", "/x", [](ApiResult) {});
    // The setting counts from the next request on. The one recorded before it keeps its flag.
    EXPECT_TRUE(fake.sent[1].request.allow_cleartext_remote);

    ::setenv(Net::ALLOW_INSECURE_ENV, "1", 1);
    // The variable is read during construction: it is unset again right afterwards, yet the
    // requests that follow still carry the consent.
    Net consenting(fake, dir);
    ::unsetenv(Net::ALLOW_INSECURE_ENV);
    consenting.request("GET", "/x", [](ApiResult) {});
    // Index 2 because both Nets share one transport and the strict one has already sent two
    // requests.
    EXPECT_TRUE(fake.sent[2].request.allow_cleartext_remote);
    consenting.request("POST", "/city/build", Json{{"building", "quarry"}}, [](ApiResult) {});
    consenting.request("DELETE", "/x", [](ApiResult) {});
    // Every exchange, whatever its method, gives up after 20 seconds in all.
    ASSERT_EQ(fake.sent.size(), 5u);
    for (const auto& sent : fake.sent) EXPECT_DOUBLE_EQ(sent.request.timeout_s, 20.0);
}

// --- Guest login ----------------------------------------------------------------------

TEST_F(NetTest, TwoCallersShareOneGuestLogin) {
    server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    make();
    std::vector<std::string> ready;
    auto c = net->auth_ready.connect([&](const std::string& id) { ready.push_back(id); });
    std::optional<bool> first, second;
    net->ensure_auth([&](bool ok) { first = ok; });
    net->ensure_auth([&](bool ok) { second = ok; });
    // Still true here, because the exchange makes no progress until drive() runs the transport.
    EXPECT_TRUE(net->login_in_progress());
    ASSERT_TRUE(test::drive(transport, [&] { return first && second; }));

    EXPECT_EQ(server.request_count(), 1u);
    auto login = server.last_request();
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.target, "/api/auth/guest");
    EXPECT_FALSE(login.header("Authorization").has_value());
    // The whole body is compared, so this also shows that no name is sent when none was given.
    EXPECT_EQ(json::decode(login.body), (Json{{"deviceId", net->device_id()}}));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    EXPECT_EQ(ready, std::vector<std::string>{"p-9"});
    EXPECT_TRUE(net->has_auth());
    EXPECT_FALSE(net->login_in_progress());
    EXPECT_EQ(net->player_id(), "p-9");
    // The stored login records the address that gave it, which later decides where the token may
    // go.
    EXPECT_EQ(json::decode(file("auth.json").value_or("")),
              (Json{{"token", "tok-123"}, {"playerId", "p-9"}, {"server", api()}}));
    EXPECT_EQ(mode("auth.json"), 0600u);

    // Logged in: resumes at once, without a request or a notification.
    bool now = false;
    net->ensure_auth([&](bool ok) { now = ok; });
    // Checked without driving: with a login held, the callback runs inside ensure_auth() itself.
    EXPECT_TRUE(now);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(ready.size(), 1u);

    call("GET", "/me/state");
    EXPECT_EQ(server.last_request().header("Authorization"), "Bearer tok-123");

    // A new run reads the stored login.
    make();
    EXPECT_TRUE(net->has_auth());
    EXPECT_EQ(net->player_id(), "p-9");
}

TEST_F(NetTest, LoginSendsTheNameOnlyWhenGiven) {
    server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    make();
    bool done = false;
    net->ensure_auth("Ana", [&](bool) { done = true; });
    ASSERT_TRUE(test::drive(transport, [&] { return done; }));
    EXPECT_EQ(json::decode(server.last_request().body),
              (Json{{"deviceId", net->device_id()}, {"name", "Ana"}}));
}

TEST_F(NetTest, LoginAnswerWithoutAUsableTokenIsAFailedLogin) {
    const std::string cases[] = {
        R"({"playerId":"p-1"})",
        R"({"token":"","playerId":"p-1"})",
        R"({"token":{"a":1},"playerId":"p-1"})",
        R"({"token":12345,"playerId":"p-1"})",
        R"({"token":"tok\r\nX-Injected: 1","playerId":"p-1"})",
        R"({"token":"tok\u0000nul","playerId":"p-1"})",
        R"({"token":"two words","playerId":"p-1"})",
        R"({"token":"caf\u00e9","playerId":"p-1"})",
        json::encode(Json{{"token", std::string(Net::MAX_TOKEN_CHARS + 1, 't')}}),
    };
    for (const auto& body : cases) {
        SCOPED_TRACE(body);
        server.clear_requests();
        // The status is a success on purpose, so that the token alone makes the login fail.
        // last_login_failure() then shows 201 with ok false.
        server.on("POST", "/api/auth/guest", Reply::json(201, body));
        make();
        std::optional<bool> got;
        // Tells a signal that did not fire from one that fired with an empty player, which is how
        // a failed guest login is announced.
        std::string ready = "unset";
        auto c = net->auth_ready.connect([&](const std::string& id) { ready = id; });
        net->ensure_auth([&](bool ok) { got = ok; });
        ASSERT_TRUE(test::drive(transport, [&] { return got.has_value(); }));
        EXPECT_FALSE(*got);
        EXPECT_FALSE(net->has_auth());
        EXPECT_EQ(ready, "");
        EXPECT_FALSE(file("auth.json").has_value());
        EXPECT_FALSE(net->last_login_failure().ok);
        EXPECT_EQ(net->last_login_failure().status, 201);
        // Nothing of it ever goes out in a header.
        call("GET", "/me/state");
        EXPECT_FALSE(server.last_request().header("Authorization").has_value());
    }
    // The longest token that may be sent is taken.
    server.on("POST", "/api/auth/guest",
              Reply::json(200, json::encode(Json{{"token", std::string(Net::MAX_TOKEN_CHARS, 't')},
                                                 {"playerId", "p"}})));
    // The bound is inclusive: MAX_TOKEN_CHARS characters pass, one more was refused above.
    make();
    bool done = false;
    net->ensure_auth([&](bool ok) { done = ok; });
    ASSERT_TRUE(test::drive(transport, [&] { return done; }));
    EXPECT_TRUE(net->has_auth());
}

TEST_F(NetTest, ALoginGoesOnlyToTheServerThatGaveIt) {
    RecordingServer other;
    ASSERT_TRUE(other.ok()) << other.error();
    const std::string other_api = other.url() + "/api";
    server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    other.on("POST", "/api/auth/guest", Reply::json(200, R"({"token":"tok-B","playerId":"b-1"})"));
    make();
    // Kept to show that the device identifier, unlike the token, is the same for both servers.
    const std::string device = net->device_id();
    bool done = false;
    net->ensure_auth([&](bool ok) { done = ok; });
    ASSERT_TRUE(test::drive(transport, [&] { return done; }));

    // The settings point the game at another server: the token stays behind.
    net->set_server_url(other_api + "/");
    // The login is dropped as soon as the address changes, before any request is made.
    EXPECT_FALSE(net->has_auth());
    EXPECT_EQ(net->player_id(), "");
    std::optional<ApiResult> got;
    net->request("GET", "/me/state", [&](ApiResult r) { got = r; });
    ASSERT_TRUE(test::drive(transport, [&] { return got.has_value(); }));
    EXPECT_FALSE(other.last_request().header("Authorization").has_value());
    // There the same device logs in anew.
    done = false;
    net->ensure_auth([&](bool ok) { done = ok; });
    ASSERT_TRUE(test::drive(transport, [&] { return done; }));
    EXPECT_EQ(json::str(json::decode(other.last_request().body).value_or(Json()), "deviceId"),
              device);
    EXPECT_EQ(net->player_id(), "b-1");
    got.reset();
    net->request("GET", "/me/state", [&](ApiResult r) { got = r; });
    ASSERT_TRUE(test::drive(transport, [&] { return got.has_value(); }));
    EXPECT_EQ(other.last_request().header("Authorization"), "Bearer tok-B");
    // Stored without the slash that was given above, so it compares equal to the address in use.
    EXPECT_EQ(json::str(json::decode(file("auth.json").value_or("")).value_or(Json()), "server"),
              other_api);

    // Back home, and in a new run: B's token is not sent to A either.
    net->set_server_url(api());
    // Only one login is held at a time. Logging in at the other server replaced the first one, so
    // coming back finds none.
    EXPECT_FALSE(net->has_auth());
    make();
    EXPECT_FALSE(net->has_auth());
    call("GET", "/me/state");
    EXPECT_FALSE(server.last_request().header("Authorization").has_value());

    // A login stored before logins named their server belongs to the address
    // the run starts with; once it went there, a change of address leaves it.
    put("auth.json", R"({"token":"old-tok","playerId":"p-0"})");
    make();
    EXPECT_TRUE(net->has_auth());
    // No request has been made yet, so the unnamed login is not tied to an address and goes along
    // to this one.
    net->use_server_url_for_run(other_api);
    EXPECT_TRUE(net->has_auth());
    got.reset();
    net->request("GET", "/me/state", [&](ApiResult r) { got = r; });
    ASSERT_TRUE(test::drive(transport, [&] { return got.has_value(); }));
    EXPECT_EQ(other.last_request().header("Authorization"), "Bearer old-tok");
    net->use_server_url_for_run(api());
    EXPECT_FALSE(net->has_auth());
    make();
    net->set_server_url(other_api);
    EXPECT_FALSE(net->has_auth());
}

// A recovery code is the other way to a login: what it gives replaces the
// login held, goes to the caller without its token, and a refusal or an
// answer without a usable token leaves the login as it was.
TEST_F(NetTest, ARecoveredLoginReplacesTheHeldOneAndStaysWithNet) {
    log_in("tok-old");
    make();
    std::string ready = "unset";
    auto c = net->auth_ready.connect([&](const std::string& id) { ready = id; });
    // The counterpart of call() for recovery: sends the code and drives until its result is there.
    auto recover = [&](const std::string& code) {
        std::optional<ApiResult> got;
        net->recover_login(code, [&](ApiResult r) { got = std::move(r); });
        EXPECT_TRUE(test::drive(transport, [&] { return got.has_value(); }));
        return got.value_or(ApiResult{});
    };
    // Both answers have status 200, yet neither is a login: the first has no token and the second
    // has one with a space in it.
    for (const char* refusal : {R"({"playerId":"p-2"})", R"({"token":"two words"})"}) {
        server.on("POST", "/api/auth/recover", Reply::json(200, refusal));
        EXPECT_FALSE(recover("ABCD").ok) << refusal;
    }
    server.on("POST", "/api/auth/recover",
              Reply::json(401, R"({"error":"unknown or expired recovery code"})"));
    ApiResult refused = recover("ABCD");
    EXPECT_EQ(refused.error, "unknown or expired recovery code");
    // A refused recovery is not announced at all, unlike a failed guest login, because the old
    // login still holds.
    EXPECT_EQ(ready, "unset");
    EXPECT_EQ(net->player_id(), "p-9");
    call("GET", "/me/state");
    EXPECT_EQ(server.last_request().header("Authorization"), "Bearer tok-old");

    server.on("POST", "/api/auth/recover",
              Reply::json(200, R"({"token":"tok-moved","playerId":"p-2"})"));
    ApiResult moved = recover("abcd-efgh");
    Json sent = json::decode(server.last_request().body).value_or(Json());
    // The code goes out as it was typed, with neither the case changed nor the dash removed.
    EXPECT_EQ(json::str(sent, "code"), "abcd-efgh");
    EXPECT_EQ(json::str(sent, "deviceId"), net->device_id());
    EXPECT_TRUE(moved.ok);
    // The whole of the data is searched, so the token may not come back under another key either.
    EXPECT_EQ(json::encode(moved.data).find("tok-moved"), std::string::npos);
    EXPECT_EQ(ready, "p-2");
    EXPECT_EQ(net->player_id(), "p-2");
    // The token that was kept from the caller is on disk, so a later run can use the recovered
    // login.
    EXPECT_NE(file("auth.json").value_or("").find("tok-moved"), std::string::npos);
    EXPECT_EQ(mode("auth.json"), 0600u);
    call("GET", "/me/state");
    EXPECT_EQ(server.last_request().header("Authorization"), "Bearer tok-moved");
}

TEST_F(NetTest, FailedLoginStoresNothingAndTheNextCallTriesAgain) {
    struct Case {
        const char* name;
        Reply reply;
    };
    Reply hang_up;
    hang_up.close_without_answer = true;
    const Case cases[] = {
        {"server error", Reply::json(500, R"({"error":"db"})")},
        {"not an object", Reply::json(200, R"(["tok"])")},
        {"not json", Reply::text(200, "token=abc")},
        {"no answer", hang_up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count at the end of each round is for that case alone, so earlier requests must go.
        server.clear_requests();
        server.on("POST", "/api/auth/guest", c.reply);
        make();
        std::vector<std::string> ready;
        auto conn = net->auth_ready.connect([&](const std::string& id) { ready.push_back(id); });
        std::optional<bool> first, second;
        net->ensure_auth([&](bool ok) { first = ok; });
        net->ensure_auth([&](bool ok) { second = ok; });
        ASSERT_TRUE(test::drive(transport, [&] { return first && second; }));
        EXPECT_FALSE(*first);
        EXPECT_FALSE(*second);
        // One entry for two callers: a failed login is announced once, with an empty player.
        EXPECT_EQ(ready, std::vector<std::string>{""});
        EXPECT_FALSE(file("auth.json").has_value());
        EXPECT_FALSE(net->has_auth());

        std::optional<bool> again;
        net->ensure_auth([&](bool ok) { again = ok; });
        ASSERT_TRUE(test::drive(transport, [&] { return again.has_value(); }));
        // One exchange shared by the first two callers and one for the retry. A remembered failure
        // would leave this at 1.
        EXPECT_EQ(server.request_count(), 2u);
    }
}

TEST_F(NetTest, LogoutStoresTheEmptyLoginAndKeepsTheDevice) {
    server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    log_in();
    make();
    const std::string device = net->device_id();
    net->logout();
    EXPECT_FALSE(net->has_auth());
    EXPECT_EQ(net->player_id(), "");
    // The file is overwritten with empty fields and not deleted, and it names no server.
    EXPECT_EQ(file("auth.json"), R"({"playerId":"","token":""})");
    EXPECT_EQ(mode("auth.json"), 0600u);

    bool done = false;
    net->ensure_auth([&](bool) { done = true; });
    ASSERT_TRUE(test::drive(transport, [&] { return done; }));
    EXPECT_EQ(json::str(json::decode(server.last_request().body).value_or(Json()), "deviceId"),
              device);
    // Read by a new Net, so the identifier has survived the logout on disk and not just in memory.
    EXPECT_EQ(make().device_id(), device);
}

// --- Per-user files -------------------------------------------------------------------

TEST_F(NetTest, StoredServerAddress) {
    const std::string def(Net::DEFAULT_SERVER_URL);
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"  http://127.0.0.1:1/api/ \n", "http://127.0.0.1:1/api"},
        {"http://h/api//", "http://h/api/"},
        {"https://h/api", "https://h/api"},
        {"", def},
        {" \n\t", def},
        {"/", def},
        {std::nullopt, def},
    };
    for (const auto& [content, want] : cases) {
        // Removed every time, so that the case without content really runs with no file.
        fs::remove(dir + "/server_url.txt");
        if (content) put("server_url.txt", *content);
        EXPECT_EQ(make().base_url(), want) << content.value_or("(no file)");
    }

    const std::pair<const char*, std::string> changes[] = {
        {" https://x/api/ ", "https://x/api"},
        {"https://x/api//", "https://x/api/"},
        {"   ", def},
        {"", def},
    };
    for (const auto& [given, want] : changes) {
        net->set_server_url(given);
        EXPECT_EQ(net->base_url(), want) << given;
        // What is stored is the address after trimming; a blank one writes the default out in
        // full.
        EXPECT_EQ(file("server_url.txt"), want) << given;
    }

    // An address for this run only leaves the stored one alone.
    net->set_server_url("https://stored/api");
    net->use_server_url_for_run(" http://127.0.0.1:5/api/ ");
    EXPECT_EQ(net->base_url(), "http://127.0.0.1:5/api");
    EXPECT_EQ(file("server_url.txt"), "https://stored/api");
    EXPECT_EQ(make().base_url(), "https://stored/api");
}

TEST_F(NetTest, TheAddressIsASettingAndTheLoginAndDeviceAreData) {
    // The two folders apart, as the XDG folders are: the address is read
    // and stored beside the other settings, the rest in the data folder.
    const std::string config = dir + "/config", data = dir + "/data";
    // A decoy in the parent folder: reading it would show up as the wrong address below.
    ASSERT_TRUE(files::write_file_atomic(dir + "/server_url.txt", "https://wrong/api"));
    fs::create_directories(config);
    ASSERT_TRUE(files::write_file_atomic(config + "/server_url.txt", "https://right/api"));
    // The data folder does not exist yet, unlike the config folder, so the files checked below
    // also show that it gets created.
    net = std::make_unique<Net>(transport, data, config);
    EXPECT_EQ(net->base_url(), "https://right/api");
    net->set_server_url("https://new/api");
    EXPECT_EQ(files::read_file(config + "/server_url.txt"), "https://new/api");
    // Writes auth.json even though no login was held, which gives the test a file to look for.
    net->logout();
    EXPECT_TRUE(fs::exists(data + "/auth.json"));
    EXPECT_TRUE(fs::exists(data + "/device.json"));
    for (const char* name : {"auth.json", "device.json"})
        EXPECT_FALSE(fs::exists(config + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(data + "/server_url.txt"));
}

TEST_F(NetTest, DeviceIdentifierIsMadeWhenUnusableAndKeptWhenValid) {
    // The form of a generated identifier: 32 lower-case hex digits, four bits each, so 128 bits.
    auto is_new_id = [](const std::string& id) {
        return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    const std::optional<std::string> unusable[] = {
        std::nullopt,
        "",
        "   ",
        "not json",
        "[\"abc\"]",
        R"({"deviceId":""})",
        R"({"deviceId":5})",
        R"({"other":"x"})",
    };
    std::set<std::string> made;
    for (const auto& content : unusable) {
        SCOPED_TRACE(content.value_or("(no file)"));
        fs::remove(dir + "/device.json");
        if (content) put("device.json", *content);
        std::string id = make().device_id();
        EXPECT_TRUE(is_new_id(id)) << id;
        EXPECT_EQ(file("device.json"), json::encode(Json{{"deviceId", id}}));
        // As good as a password for this player's guest login.
        EXPECT_EQ(mode("device.json"), 0600u);
        // A second run must read back the identifier that the first one stored, not make another.
        EXPECT_EQ(make().device_id(), id);
        made.insert(id);
    }
    // Each unusable file led to a different identifier, so none of them is a fixed fallback.
    EXPECT_EQ(made.size(), std::size(unusable));

    put("device.json", " {\"deviceId\":\"my-phone\"} \n");
    // A stored identifier need not have the generated form; a text that is not empty is enough
    // here.
    EXPECT_EQ(make().device_id(), "my-phone");
    EXPECT_EQ(file("device.json"), " {\"deviceId\":\"my-phone\"} \n");  // not rewritten

    // A data folder that cannot be written still gives an identifier for the run.
    fs::remove_all(dir);
    // With a plain file at this path, nothing can be created beneath it.
    ASSERT_TRUE(files::write_file_atomic(dir, "a file where the folder should be"));
    EXPECT_TRUE(is_new_id(make().device_id()));
}

TEST_F(NetTest, StoredLoginIsReadOnlyFromAnObject) {
    // Encoded as a JSON string with its quotes, so it can be pasted into the raw text of a case
    // below.
    const std::string here = json::encode(api());
    // Each file content is paired with the token and player expected from it. Without a usable
    // token the player is dropped as well: a file with only "playerId" gives two empty texts.
    const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
        {"[\"tok\",\"p\"]", {"", ""}},
        {"", {"", ""}},
        {"  \n", {"", ""}},
        {"{\"token\":\"t\"", {"", ""}},
        {"null", {"", ""}},
        {"\"tok\"", {"", ""}},
        {R"({"playerId":"p"})", {"", ""}},
        {R"({"token":"t"})", {"t", ""}},
        {" {\"token\":\"t\",\"playerId\":\"p\"}\n", {"t", "p"}},
        // Text fields are text only.
        {R"({"token":{"a":1},"playerId":"p"})", {"", ""}},
        {R"({"token":123,"playerId":"p"})", {"", ""}},
        {R"({"token":"t","playerId":7})", {"t", ""}},
        {R"({"token":"bad\ttoken","playerId":"p"})", {"", ""}},
        // The server that gave it.
        {R"({"token":"t","playerId":"p","server":)" + here + "}", {"t", "p"}},
        {R"({"token":"t","playerId":"p","server":"https://elsewhere/api"})", {"", ""}},
    };
    for (const auto& [content, want] : cases) {
        SCOPED_TRACE(content);
        put("auth.json", content);
        make();
        EXPECT_EQ(net->has_auth(), !want.first.empty());
        EXPECT_EQ(net->player_id(), want.second);
        // Goes out on the wire to show that has_auth() and the header sent agree.
        call("GET", "/m");
        if (net->has_auth()) {
            EXPECT_EQ(server.last_request().header("Authorization"), "Bearer " + want.first);
        } else {
            EXPECT_FALSE(server.last_request().header("Authorization").has_value());
        }
    }
}

TEST_F(NetTest, PerUserFilesThatAreNoFilesAreNeverWaitedOn) {
    // A FIFO waits for a writer when opened for reading; the game must not.
    for (const char* name : {"auth.json", "device.json", "server_url.txt"}) {
        fs::remove(dir + "/" + name);
        ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
    }
    // If one of these opens waited, the test would hang here. A FIFO is expected to count like a
    // missing file: no login, a new device identifier and the default address.
    make();
    EXPECT_FALSE(net->has_auth());
    EXPECT_EQ(net->device_id().size(), 32u);
    EXPECT_EQ(net->base_url(), Net::DEFAULT_SERVER_URL);
}

TEST_F(NetTest, AnUnwritableFolderKeepsOneDeviceForTheRun) {
    server.on("POST", "/api/auth/guest", Reply::json(200, LOGIN_OK));
    // A file where the folder should be: nothing can be written there (the
    // same for a full disk or a read-only folder, and for root too).
    fs::remove_all(dir);
    ASSERT_TRUE(files::write_file_atomic(dir, "not a folder"));
    // Compared before and after, since the counter may already have counted failures from earlier
    // tests.
    const size_t failed_before = files::failed_user_writes();
    make();
    // The stored address went away with the folder, so the Net would otherwise use the default
    // one.
    net->use_server_url_for_run(api());
    EXPECT_TRUE(net->storage_failed());
    EXPECT_GT(files::failed_user_writes(), failed_before);
    const std::string device = net->device_id();
    for (int login = 0; login < 2; ++login) {
        bool done = false;
        net->ensure_auth([&](bool ok) { done = ok; });
        // Becomes true only if the login succeeds, so being unable to store it must not make it
        // fail.
        ASSERT_TRUE(test::drive(transport, [&] { return done; }));
        EXPECT_EQ(json::str(json::decode(server.last_request().body).value_or(Json()), "deviceId"),
                  device);
        // Without this the second round would find a login held and send nothing.
        net->logout();
    }
}

// --- Lifetime ---------------------------------------------------------------------------

TEST_F(NetTest, ANetDestroyedWithExchangesUnderWayRunsNoCallbacks) {
    FakeTransport fake;
    bool called = false, authed = false;
    {
        // The transport outlives this block and still holds both continuations, so they are run
        // after their Net is gone.
        Net doomed(fake, dir);
        doomed.request("GET", "/x", [&](ApiResult) { called = true; });
        doomed.ensure_auth([&](bool) { authed = true; });
    }
    HttpResponse r;
    r.status = 200;
    r.body = LOGIN_OK;
    // Both answers would count as successes for a living Net, so the flags stay false only because
    // it was destroyed.
    fake.answer(0, r);
    fake.answer(1, r);
    EXPECT_FALSE(called);
    EXPECT_FALSE(authed);

    // A caller may end the Net from its own continuation; the other waiting
    // login callers still resume.
    auto owned = std::make_unique<Net>(fake, dir);
    int resumed = 0;
    // Destroys the Net while it is still going through its waiting callers, so that walk must not
    // depend on members of the Net.
    owned->ensure_auth([&](bool) {
        ++resumed;
        owned.reset();
    });
    owned->ensure_auth([&](bool ok) { resumed += ok ? 10 : 100; });
    // Index 2, after the two exchanges of the first Net. Both callers here share this one login.
    fake.answer(2, r);
    EXPECT_EQ(owned, nullptr);
    // 1 from the first caller and 10 from the second, told of a success. 1 alone would mean it was
    // forgotten, and 101 that it was told of a failure.
    EXPECT_EQ(resumed, 11);
}

}  // namespace
}  // namespace tw
