// The server's command line and environment as an operator meets them: every
// option read from either, the command line over the environment, mistakes
// named, and a help that lists every option with its default.

#include "server/app/options.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/command_line.hpp"

namespace tw::server {
namespace {

using Env = std::map<std::string, std::string>;

// Parses against a map instead of the process's own environment, so variables set on the machine
// cannot change a result. Like getenv, the lookup gives null for a missing name; a variable set to
// nothing comes through as "", which is a different case. The pointers belong to env, which
// outlives the call.
ParsedOptions parse(const std::vector<std::string>& args, const Env& env = {}) {
    return parse_options(args, [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(ServerOptions, EveryOptionIsReadFromTheCommandLineAndFromTheEnvironment) {
    // One list drives both runs: it is passed as it stands, then turned into variables by the loop
    // below. A new option added here is tested in both forms, but needs its own check further
    // down.
    const std::vector<std::string> args = {
        "--listen", "[::1]:9001", "--db", "w.db", "--rules", "r.json", "--tls-cert", "c.pem",
        "--tls-key", "k.pem", "--week-seconds", "3600", "--time-scale", "60", "--rate-limit",
        "0", "--network-rate-limit", "250", "--new-players-per-hour", "2.5",
        "--new-players-per-second", "0", "--max-connections", "500", "--token-idle-seconds",
        "3600", "--reclaim-idle-seconds", "0", "--threads", "3", "--seed", "7",
        "--read-timeout-ms", "250", "--log-level", "warn", "--log-requests"};
    // The same as variables: TW_SERVER_ and the name in capitals.
    Env env;
    // At the top of each round i stands on an option name, never on a value. "--tls-cert" loses
    // its dashes and becomes TW_SERVER_TLS_CERT.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string var = "TW_SERVER_";
        for (char c : args[i].substr(2)) var += c == '-' ? '_' : static_cast<char>(std::toupper(c));
        // An option that is last, or is followed by another "--" name, has no value and gets
        // "yes". Otherwise ++i takes the value and steps over it. This holds only while no value
        // in the list starts with two dashes.
        const bool flag = i + 1 == args.size() || args[i + 1].starts_with("--");
        env[var] = flag ? "yes" : args[++i];
    }
    for (const ParsedOptions& p : {parse(args), parse({}, env)}) {
        ASSERT_TRUE(p.options) << p.error;
        const ServerOptions& o = *p.options;
        // The brackets around an IPv6 address are removed and the port is what follows them:
        // "[::1]:9001" gives "::1" and 9001.
        EXPECT_EQ(o.host, "::1");
        EXPECT_EQ(o.port, 9001);
        EXPECT_EQ(o.db_path, "w.db");
        EXPECT_EQ(o.rules_path, "r.json");
        EXPECT_EQ(o.tls_cert, "c.pem");
        EXPECT_EQ(o.tls_key, "k.pem");
        EXPECT_EQ(o.week_seconds, 3600);
        EXPECT_EQ(o.time_scale, 60);
        EXPECT_EQ(o.rate_limit, 0);
        EXPECT_EQ(o.network_rate_limit, 250);
        EXPECT_EQ(o.new_players_per_hour, 2.5);
        EXPECT_EQ(o.new_players_per_second, 0);
        EXPECT_EQ(o.max_connections, 500);
        EXPECT_EQ(o.token_idle_seconds, 3600);
        EXPECT_EQ(o.reclaim_idle_seconds, 0);
        EXPECT_EQ(o.threads, 3);
        EXPECT_EQ(o.seed, 7u);
        EXPECT_EQ(o.read_timeout_ms, 250);
        EXPECT_EQ(o.log_level, log::Level::warn);
        EXPECT_TRUE(o.log_requests);
    }
}

TEST(ServerOptions, TheCommandLineWinsAndAnEmptyVariableCountsAsUnset) {
    // Each entry tests a different clash: an address and a seed that the command line replaces, an
    // empty file name that must fall back to the default, and an "off" that the bare flag must
    // beat.
    const Env env = {{"TW_SERVER_LISTEN", "0.0.0.0:81"},
                     {"TW_SERVER_DB", ""},
                     {"TW_SERVER_LOG_REQUESTS", "off"},
                     {"TW_SERVER_SEED", "5"}};
    // Also covers the --name=value form. Port 0 is a real choice here: taking it for "not given"
    // would let 81 through from the environment.
    ParsedOptions p = parse({"--listen", "127.0.0.1:0", "--log-requests", "--seed=9"}, env);
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->port, 0);
    EXPECT_EQ(p.options->db_path, ServerOptions{}.db_path);
    EXPECT_TRUE(p.options->log_requests);
    EXPECT_EQ(p.options->seed, 9u);
    // The last of a repeated option counts; a value may start with one dash.
    p = parse({"--db", "a.db", "--db", "-b.db"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->db_path, "-b.db");
}

// Each row is one wrong command line or environment, with a part of the message it must produce.
// Only that part is compared, so the rest of the wording is free to change.
TEST(ServerOptions, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        Env env;
        std::string said;
    };
    // The wording separates two mistakes: "needs" means no value was given, "takes" means the
    // value does not fit. So "--db=" needs a file, while "--db" followed by an empty argument
    // takes one. "--db --seed 1" counts as a missing value, because a word with two dashes is not
    // used as one. Port 70000 is past the limit of 65535.
    const Case cases[] = {
        {{"--bogus"}, {}, "--bogus"},
        {{"stray"}, {}, "stray"},
        {{"--listen", "nonsense"}, {}, "--listen takes HOST:PORT"},
        {{"--listen", "127.0.0.1:70000"}, {}, "--listen takes"},
        {{"--listen"}, {}, "--listen needs HOST:PORT"},
        {{"--db", "--seed", "1"}, {}, "--db needs a file"},
        {{"--db="}, {}, "--db needs a file"},
        {{"--db", ""}, {}, "--db takes a file"},
        {{"--log-requests=1"}, {}, "--log-requests takes no value"},
        {{"--version=2"}, {}, "--version takes no value"},
        {{"--time-scale", "0"}, {}, "--time-scale takes a number above 0"},
        {{"--time-scale", "inf"}, {}, "--time-scale takes"},
        {{"--week-seconds", "0"}, {}, "--week-seconds takes a whole number from 1"},
        {{"--threads", "1000"}, {}, "--threads takes a whole number from 1 to 256"},
        {{"--log-level", "loud"}, {}, "--log-level takes debug, info, warn or error"},
        {{"--tls-cert", "c.pem"}, {}, "--tls-cert and --tls-key go together"},
        {{}, {{"TW_SERVER_TIME_SCALE", "-2"}}, "TW_SERVER_TIME_SCALE (for --time-scale) takes"},
        {{}, {{"TW_SERVER_LOG_REQUESTS", "maybe"}}, "TW_SERVER_LOG_REQUESTS (for --log-requests)"},
        // A mistake counts even beside --help.
        {{"--help", "--bogus"}, {}, "--bogus"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parse(c.args, c.env);
        // Labels a failure with the first argument, or with the variable's name when there are no
        // arguments. Every row therefore needs at least one of the two; with both empty, begin()
        // would have nothing to point at.
        const std::string what = c.args.empty() ? c.env.begin()->first : c.args[0];
        EXPECT_FALSE(p.options) << what;
        EXPECT_NE(p.error.find(c.said), std::string::npos) << what << ": " << p.error;
    }
}

TEST(ServerOptions, HelpListsEveryOptionWithItsDefaultAndItsVariable) {
    // Asking for help or the version yields neither options nor an error, only text. A caller must
    // therefore look at error before treating missing options as a failure.
    for (const char* flag : {"--help", "-h", "--version"}) {
        ParsedOptions p = parse({flag});
        EXPECT_FALSE(p.options) << flag;
        EXPECT_TRUE(p.error.empty()) << flag << ": " << p.error;
        // The std::string makes this compare characters; two plain char pointers would be compared
        // by address.
        EXPECT_EQ(p.text, flag == std::string("--version") ? version_text() : help_text());
    }
    const std::string help = help_text();
    EXPECT_EQ(help.rfind("Usage: tarnwick-server", 0), 0u) << help;
    // Names are searched together with their placeholder, so renaming either one shows here. The
    // default 604800 is seven days in seconds and 2592000 is thirty; the latter's bracket is left
    // open so that more text may follow the number.
    for (const char* shown : {"--listen HOST:PORT", "(default: 127.0.0.1:8080)",
                              "TW_SERVER_LISTEN", "--db FILE", "(default: tarnwick.db)",
                              "--rules FILE", "--tls-cert FILE", "--tls-key FILE",
                              "--week-seconds N", "(default: 604800)", "--time-scale N",
                              "--rate-limit N", "(default: 20)", "--network-rate-limit N",
                              "(default: 100)", "--new-players-per-hour N",
                              "--new-players-per-second N", "--max-connections N",
                              "--token-idle-seconds N", "(default: 2592000",
                              "--reclaim-idle-seconds N", "--threads N", "--seed N",
                              "--read-timeout-ms N", "(default: 10000)", "--log-level LEVEL",
                              "(default: info)", "--log-requests", "TW_SERVER_LOG_REQUESTS",
                              "-h,--help", "--version", "Exit status"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << " in\n" << help;
    // getline drops the newline, so 79 counts only the visible line and fits a terminal of 80
    // columns.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    // Three newlines in a row would mean two blank lines together.
    EXPECT_EQ(help.find("\n\n\n"), std::string::npos);

    // The same version as the game's.
    const std::string game = command_line::version_text("tarnwick");
    // Everything from the game's first space on is reused, so "tarnwick X" must correspond to
    // "tarnwick-server X". Without a space in the game's text, substr would throw and the test
    // would fail.
    EXPECT_EQ(version_text(), "tarnwick-server" + game.substr(game.find(' ')));
}

}  // namespace
}  // namespace tw::server
