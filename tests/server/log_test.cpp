// The server's log lines: their form, the level that drops lines, the journal's
// form, and that a request's secrets never reach them.

#include "server/app/log.hpp"

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// Collects what the server logs while it lives.
class LogCapture {
  public:
    // Points the shared log sink at this object. The lambda keeps a raw this, so the capture has
    // to outlive everything that may log through it. Lines can come from server threads while a
    // test reads, hence the lock.
    LogCapture() {
        log::set_sink([this](const std::string& lines) {
            std::lock_guard lock(mu_);
            text_ += lines;
        });
    }
    ~LogCapture() {
        // Takes the lambda off before mu_ and text_ are destroyed, then puts the level back to
        // info, so a test that raised it does not silence the ones that follow.
        log::set_sink({});
        log::set_level(log::Level::info);
    }
    std::string text() {
        std::lock_guard lock(mu_);
        return text_;
    }

  private:
    std::mutex mu_;
    std::string text_;
};

// Fixed millisecond times make the expected text exact: ...000'125 ends in .125, and ...000'005
// must keep its zeros as .005. Level names are padded to five characters, so "warn" is followed by
// two spaces and "error" by one.
TEST(ServerLog, LinesCarryTheTimeInUtcAndTheLevelAndCannotBeForged) {
    // 2023-11-14 22:13:20.125 UTC
    EXPECT_EQ(log::format(log::Level::warn, 1'700'000'000'125, "cannot accept"),
              "2023-11-14T22:13:20.125Z warn  cannot accept\n");
    EXPECT_EQ(log::format(log::Level::error, 1'700'000'000'005, "rules: no file\n  /a: gone"),
              "2023-11-14T22:13:20.005Z error rules: no file\n"
              "2023-11-14T22:13:20.005Z error   /a: gone\n");
    // The carriage return and the escape byte each become "?", leaving "[2J" as harmless text.
    // Time 0 is a real time, the epoch; the journal form is chosen by -1.
    EXPECT_EQ(log::format(log::Level::info, 0, "GET /x\r\x1b[2J 200"),
              "1970-01-01T00:00:00.000Z info  GET /x??[2J 200\n");
    // For the journal: its priorities, no time.
    EXPECT_EQ(log::format(log::Level::debug, -1, "a\nb"), "<7>debug a\n<7>debug b\n");
    EXPECT_EQ(log::format(log::Level::info, -1, "x"), "<6>info  x\n");
    EXPECT_EQ(log::format(log::Level::warn, -1, "x"), "<4>warn  x\n");
    EXPECT_EQ(log::format(log::Level::error, -1, "x"), "<3>error x\n");
}

TEST(ServerLog, TheLevelDropsWhatIsBelowIt) {
    LogCapture capture;
    log::Level level = log::Level::info;
    ASSERT_TRUE(log::parse_level("warn", level));
    // Names match in lower case only. A failed parse must also leave level at warn, because that
    // value is set below and the later checks depend on it.
    EXPECT_FALSE(log::parse_level("WARN", level));
    EXPECT_FALSE(log::parse_level("", level));
    log::set_level(level);
    log::debug("d");
    log::info("i");
    log::warn("w");
    log::error("e");
    const std::string text = capture.text();
    EXPECT_EQ(text.find(" debug "), std::string::npos) << text;
    EXPECT_EQ(text.find(" info "), std::string::npos) << text;
    EXPECT_NE(text.find("Z warn  w\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z error e\n"), std::string::npos) << text;
}

class RequestLogTest : public ServerFixture {};

TEST_F(RequestLogTest, RequestsAreLoggedWithoutTokenDeviceQueryBodyOrChat) {
    LogCapture capture;
    ServerOptions o = options_;
    o.log_requests = true;
    start(o);
    Player p = login("secretive", "Quiet");
    ASSERT_EQ(post("/alliances", {{"name", "Hushers"}, {"tag", "HSH"}}, p).status, 200);
    ASSERT_EQ(post("/alliance/chat", {{"text", "whisper-text-42"}}, p).status, 200);
    ASSERT_EQ(get("/alliance/chat?after=987654321", p).status, 200);
    // Twelve characters and 52 z's make 64, as long as the tokens the persistence test uses.
    // Searching for the z's alone also finds a token logged in part.
    ASSERT_EQ(get("/me/state", Player{"not-a-token-" + std::string(52, 'z'), ""}).status, 401);
    stop();

    const std::string text = capture.text();
    // The status follows the path directly, so a logged query such as "?after=987654321" would
    // break the match.
    EXPECT_NE(text.find(" info  POST /api/alliance/chat 200 "), std::string::npos) << text;
    EXPECT_NE(text.find(" info  GET /api/alliance/chat 200 "), std::string::npos) << text;
    EXPECT_NE(text.find(" info  GET /api/me/state 401 "), std::string::npos) << text;
    for (const std::string& secret :
         {p.token, device_id("secretive"), std::string("whisper-text-42"),
          std::string("987654321"), std::string("Hushers"), std::string(52, 'z')})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
}

#ifdef TW_SERVER_BINARY

// An unreadable file gives an empty string, which the caller's check of the first characters then
// rejects.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ServerLogBinary, UnderTheJournalLinesCarryItsPriorityInsteadOfTheTime) {
    TempDir dir;
    const std::string err = dir.file("journal.err");
    // The file has to exist before the launch, since its device and inode numbers form the
    // JOURNAL_STREAM value.
    std::ofstream(err).put('\n');
    struct stat st {};
    ASSERT_EQ(stat(err.c_str(), &st), 0);
    const std::string stream = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    for (bool journal : {true, false}) {
        ChildLaunch launch;
        launch.stderr_path = err;
        // A stream of another file is not the journal.
        launch.env = {{"JOURNAL_STREAM", journal ? stream : "1:2"}};
        ChildServer s({"--listen", "127.0.0.1:0", "--db", dir.file("j.db")}, launch);
        ASSERT_EQ(s.first_line().rfind("http://127.0.0.1:", 0), 0u);
        ASSERT_EQ(s.stop_with(SIGTERM), 0);
        const std::string text = slurp(err);
        // rfind at position 0 tests how the text begins, so the launch must have emptied the file
        // of the newline and of the earlier run. "20" is the start of the year.
        EXPECT_EQ(text.rfind(journal ? "<6>info  serving http://127.0.0.1:" : "20", 0), 0u)
            << text;
        EXPECT_EQ(text.find(journal ? "Z info " : "<6>"), std::string::npos) << text;
    }
}

#endif

}  // namespace
}  // namespace tw::server::test
