// The command line as a player or a packager meets it: --help and --version,
// the edges of the values the parser hands on, and which window the options
// ask for. (The options themselves and their mistakes: script_test.cpp; the
// exit statuses of the binary: tests/main/game_binary_test.cpp.)
#include "platform/cli.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tw {
namespace {

TEST(CliHelp, NamesEveryOptionTheKeysTheFoldersAndTheExitStatuses) {
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    ::setenv("XDG_CONFIG_HOME", "/c", 1);
    ::setenv("XDG_DATA_HOME", "/d", 1);
    ::setenv("XDG_STATE_HOME", "/s", 1);
    const std::string help = cli_help();
    for (const auto& [name, value] : saved)
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);

    EXPECT_EQ(help.rfind(cli_usage(), 0), 0u) << help;
    for (const char* shown : {"--size WxH",
                              "--safe-area TOP,BOTTOM",
                              "--gallery",
                              "--server URL",
                              "--data-dir DIR",
                              "--lang CODE",
                              "--headless",
                              "--script FILE",
                              "--screenshot PATH",
                              "--run-for SECONDS",
                              "-h,--help",
                              "--version",
                              "--name=value",
                              "F11",
                              "Escape",
                              "Enter",
                              "/c/tarnwick",
                              "/d/tarnwick",
                              "/s/tarnwick",
                              "Exit status",
                              "128 + N"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << " in\n" << help;
    // It reads in a terminal of 80 columns, one blank line between its parts.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(help.find("\n\n\n"), std::string::npos);
}

TEST(CliHelp, VersionNamesTheProgramAndItsLicences) {
    const std::string v = cli_version();
    EXPECT_EQ(v.rfind("tarnwick ", 0), 0u) << v;
    EXPECT_TRUE(v.size() > 9 && v[9] >= '0' && v[9] <= '9') << v;
    EXPECT_NE(v.find("MIT"), std::string::npos);
    EXPECT_NE(v.find("CC BY-SA 4.0"), std::string::npos);
}

TEST(Cli, HelpAndVersionAreFlagsLikeTheOthers) {
    struct Case {
        std::vector<std::string_view> args;
        bool ok, help, version;
    };
    const Case cases[] = {
        {{"--help"}, true, true, false},
        {{"-h", "--headless"}, true, true, false},
        {{"--version"}, true, false, true},
        {{"--version=2"}, false, false, false},
        {{"--help", "--bogus"}, false, false, false},  // a mistake is still one
    };
    for (const Case& c : cases) {
        CliParse p = parse_cli(c.args);
        EXPECT_EQ(p.ok(), c.ok) << c.args[0] << ": " << p.error;
        if (!p.ok()) continue;
        EXPECT_EQ(p.options.help, c.help) << c.args[0];
        EXPECT_EQ(p.options.version, c.version) << c.args[0];
    }
}

TEST(Cli, ValuesAtTheEdges) {
    // The last of a repeated option counts; a value with one dash is a value.
    CliParse p = parse_cli({"--size", "100x200", "--size=300x400", "--data-dir", "-odd",
                            "--run-for", "0", "--headless", "--headless", "--lang", "pseudo"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.width, 300);
    EXPECT_EQ(p.options.height, 400);
    EXPECT_EQ(p.options.data_dir, "-odd");
    EXPECT_DOUBLE_EQ(p.options.run_for, 0);
    EXPECT_EQ(p.options.lang, "pseudo");

    const std::vector<std::vector<std::string_view>> bad = {
        {"--server=", "http://127.0.0.1/api"},  // "=" with nothing gives nothing
        {"--server", ""},
        {"--", "--headless"},
        {"-x"},
        {"--run-for", "inf"},
        {"--size", "9000x100"},
        {"--lang", "de"},  // only the languages the game has
        {"--lang=EN"},
    };
    for (const auto& args : bad) {
        CliParse b = parse_cli(args);
        EXPECT_FALSE(b.ok()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
    EXPECT_NE(parse_cli({"--server=", "x"}).error.find("--server"), std::string::npos);
}

TEST(Cli, OnlyAWindowAskedForNoSizeRemembersItsSize) {
    auto remembers = [](std::vector<std::string_view> args) {
        return app_options(parse_cli(args).options).remember_size;
    };
    EXPECT_TRUE(remembers({}));
    EXPECT_TRUE(remembers({"--gallery"}));
    EXPECT_FALSE(remembers({"--size", "720x1280"}));
    EXPECT_FALSE(remembers({"--headless"}));
}

}  // namespace
}  // namespace tw
