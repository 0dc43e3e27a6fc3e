// Whether an answer counts as a success, and the player's text for a failure.

#include "core/api_outcome.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/i18n.hpp"
#include "platform/http.hpp"
#include "platform/utf8.hpp"

namespace tw {
namespace {

// Fills the result as for an answer that arrived: 200 to 299 is ok, and another status also sets
// an error such as "http_404", which the player must not get to see.
ApiResult answer(int status, Json data, bool is_text = false) {
    ApiResult r;
    r.status = status;
    r.ok = status >= 200 && status <= 299;
    r.data = std::move(data);
    r.data_is_text = is_text;
    if (!r.ok) r.error = "http_" + std::to_string(status);
    return r;
}

// Sets nothing but the error, so status, ok and data keep the defaults of ApiResult, as when no
// answer came at all.
ApiResult no_answer(std::string error) {
    ApiResult r;
    r.error = std::move(error);
    return r;
}

// The two prefixes separate a request that could not be sent from one that failed on the way.
// failure_number supplies the digits, so the tests follow the enum if its numbers change.
std::string local(HttpFailure f) { return "request_failed:" + std::to_string(failure_number(f)); }
std::string network(HttpFailure f) { return "network:" + std::to_string(failure_number(f)); }

// One answer is held against three expectations. The body decides as well as the status: a 200
// with an HTML page, a plain number or an error report fails all three.
TEST(ApiOutcome, SuccessNeedsAnAnswerOfTheExpectedKind) {
    using api::Expect;
    const Json object = {{"building", "quarry"}};
    const Json list = Json::array({1, 2});
    struct Case {
        const char* what;
        ApiResult r;
        bool object, list, command;
    } cases[] = {
        {"an object", answer(200, object), true, true, true},
        {"a list", answer(200, list), false, true, false},
        {"no body", answer(204, nullptr), false, false, true},
        {"an HTML page", answer(200, "<html><body>Welcome</body></html>", true), false, false,
         false},
        {"plain text", answer(200, "ok", true), false, false, false},
        {"an error report", answer(200, {{"error", "no"}}), false, false, false},
        {"a number", answer(200, 3), false, false, false},
        {"a refusal", answer(409, {{"building", "quarry"}}), false, false, false},
        {"no answer", no_answer(network(HttpFailure::Connect)), false, false, false},
        // An "error" that is not text is no error report.
        {"an object with a null error", answer(201, {{"error", nullptr}}), true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(api::succeeded(c.r, Expect::Object), c.object) << c.what;
        // An object is also accepted where a list is expected, hence the "or"; a list is not
        // accepted where an object is.
        EXPECT_EQ(api::succeeded(c.r, Expect::List), c.list || c.object) << c.what;
        // An empty 204 satisfies a command and nothing else, while a bare list does not satisfy a
        // command.
        EXPECT_EQ(api::succeeded(c.r, Expect::Command), c.command) << c.what;
    }
}

// Starts the shared I18n instance before the test body runs, because the case table there looks up
// its wanted texts while it is being built. The wanted texts are lookups and not literals, so
// rewording a table does not break the test.
class FailureText : public testing::Test {
  protected:
    void SetUp() override { I18n::instance().start(); }
    static std::string t(const char* key) { return I18n::instance().t(key); }
    static std::string tf(const char* key, int n) { return I18n::instance().tf(key, "n", n); }
};

// The order is the server's "error", then its "message", then a text chosen by the failure. Blank
// or non-text reasons are passed over. Statuses 401, 403, 429 and 504 have texts of their own;
// 500, 502 and 503 share one that carries the number, as do 404 and 422.
TEST_F(FailureText, TheServersReasonComesFirstElseATextForTheKindOfFailure) {
    struct Case {
        const char* what;
        ApiResult r;
        std::string want;
    } cases[] = {
        {"the server's error", answer(409, {{"error", "that name is taken"}}),
         "that name is taken"},
        {"its message", answer(400, {{"message", "bad name"}}), "bad name"},
        {"error before message", answer(400, {{"message", "m"}, {"error", "e"}}), "e"},
        {"a reason that is no text", answer(422, {{"error", {{"code", 3}}}}),
         tf("net.refused", 422)},
        {"a blank reason", answer(500, {{"error", " \n "}}), tf("net.serverError", 500)},
        {"a 200 error report", answer(200, {{"error", "not today"}}), "not today"},
        {"a 200 HTML page", answer(200, "<html>hi</html>", true), t("net.badAnswer")},
        {"an HTML error page", answer(502, "<html>Bad gateway</html>", true),
         tf("net.serverError", 502)},
        {"a redirect", answer(302, nullptr), t("net.badAnswer")},
        {"a refused login", answer(401, nullptr), t("net.loginRefused")},
        {"a forbidden login", answer(403, nullptr), t("net.loginRefused")},
        {"too many requests", answer(429, nullptr), t("net.busy")},
        {"a gateway time-out", answer(504, nullptr), t("net.timeout")},
        {"a server failure", answer(503, nullptr), tf("net.serverError", 503)},
        {"another refusal", answer(404, nullptr), tf("net.refused", 404)},
        {"not an address", no_answer(local(HttpFailure::BadUrl)), t("net.badAddress")},
        {"plain http elsewhere", no_answer(local(HttpFailure::Insecure)), t("net.plainHttp")},
        {"not startable", no_answer(local(HttpFailure::CannotStart)), t("net.cannotSend")},
        {"refused connection", no_answer(network(HttpFailure::Connect)), t("net.offline")},
        {"no answer in time", no_answer(network(HttpFailure::Timeout)), t("net.timeout")},
        {"an untrusted server", no_answer(network(HttpFailure::Tls)), t("net.untrusted")},
        {"an endless answer", no_answer(network(HttpFailure::TooLarge)), t("net.badAnswer")},
        {"a screen's own offline", no_answer("offline"), t("net.offline")},
    };
    for (const auto& c : cases) {
        std::string text = api::failure_text(c.r);
        EXPECT_EQ(text, c.want) << c.what;
        EXPECT_FALSE(text.empty()) << c.what;
        // The internal codes from answer() and network() must not show through, whichever text was
        // chosen.
        EXPECT_EQ(text.find("http_"), std::string::npos) << c.what;
        EXPECT_EQ(text.find("network:"), std::string::npos) << c.what;
    }
    // Only failures found in the address itself count. A 400 does not, because there a server was
    // reached and answered.
    EXPECT_TRUE(api::address_refused(no_answer(local(HttpFailure::BadUrl))));
    EXPECT_TRUE(api::address_refused(no_answer(local(HttpFailure::Insecure))));
    EXPECT_FALSE(api::address_refused(no_answer(network(HttpFailure::Connect))));
    EXPECT_FALSE(api::address_refused(answer(400, nullptr)));
    // The texts read as sentences, not as keys.
    EXPECT_NE(t("net.badAnswer"), "net.badAnswer");
}

TEST(ServerText, IsCleanedAndShortened) {
    using api::clean_server_text;
    // Tabs, line breaks and repeated spaces shrink to one space, and the ends are trimmed.
    EXPECT_EQ(clean_server_text("  not\tenough\r\n\n stone  "), "not enough stone");
    // Bell, escape and delete vanish without leaving a space. Only the escape character of the
    // colour sequence goes; its printable rest, "[31m", stays.
    EXPECT_EQ(clean_server_text("bell\a and\x1b[31m colour\x7f"), "bell and[31m colour");
    // Invisible characters that would reorder or hide what follows are dropped.
    EXPECT_EQ(clean_server_text("abc\u202Eevil\u200B!"), "abcevil!");
    EXPECT_EQ(clean_server_text("Oraș plin"), "Oraș plin");
    EXPECT_EQ(clean_server_text(" \n\t"), "");

    const std::string flood(20'000, 'x');
    std::string cut = clean_server_text(flood);
    // The length is counted in characters and includes the ellipsis, which alone takes three bytes
    // in UTF-8.
    EXPECT_EQ(utf8::length(cut), api::MAX_SERVER_TEXT_CHARS);
    EXPECT_TRUE(cut.ends_with("…"));
    std::string words;
    for (int i = 0; i < 5000; ++i) words += "ș ";
    cut = clean_server_text(words);
    // At most, not exactly: this text alternates letters and spaces, and a space left just before
    // the ellipsis is dropped, which can make the result one shorter.
    EXPECT_LE(utf8::length(cut), api::MAX_SERVER_TEXT_CHARS);
    EXPECT_FALSE(cut.ends_with(" …"));
    const std::string exact(api::MAX_SERVER_TEXT_CHARS, 'y');
    EXPECT_EQ(clean_server_text(exact), exact);  // nothing to cut
}

}  // namespace
}  // namespace tw
