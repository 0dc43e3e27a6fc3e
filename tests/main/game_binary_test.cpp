// The game binary itself, run as a player or a script would run it: start-up
// with per-user "files" that are no files, screenshots that cannot be
// written, and SIGTERM or SIGINT in the middle of a long script.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/recording_server.hpp"

extern char** environ;

namespace tw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class GameBinary : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tw_binary_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    // Starts the game headless against a server that is not there.
    void start(std::vector<std::string> args) {
        std::vector<std::string> all = {
            TW_GAME_BINARY, "--headless",
            "--size",       "540x960",
            "--data-dir",   (dir / "data").string(),
            "--server",     "http://127.0.0.1:" + std::to_string(test::unused_port()) + "/api"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        const std::string err = (dir / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&io, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&io);
    }
    // The exit status once the game has ended within `seconds`; nullopt if it has not.
    std::optional<int> wait_exit(double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            pid_t got = ::waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                pid = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return 1000 + WTERMSIG(status);  // ended by a signal it did not handle
            }
            if (Clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool wait_for_file(const fs::path& p, double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!fs::exists(p)) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::string err_text() const {
        std::ifstream in(dir / "stderr.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A script that takes its first screenshot, then taps `taps` times at once.
    fs::path long_script(const fs::path& started, int taps) {
        fs::path script = dir / "script.txt";
        std::ofstream out(script);
        out << "at 0 screenshot " << started.string() << "\n";
        for (int i = 0; i < taps; ++i) out << "at 0 tap 540 900\n";
        return script;
    }

    fs::path dir;
    pid_t pid = -1;
};

TEST_F(GameBinary, PerUserFilesThatAreNoFilesDelayNothingAndFailedScreenshotsFailTheRun) {
    for (const char* name :
         {"auth.json", "device.json", "server_url.txt", "lang.txt", "sfx.json", "onboarded.json"})
        ASSERT_EQ(::mkfifo((dir / "data" / name).c_str(), 0600), 0) << name;
    fs::path script = dir / "shots.txt";
    std::ofstream(script) << "at 0.2 screenshot /nonexistent/dir/in_script.png\n";
    start({"--script", script.string(), "--run-for", "1", "--screenshot",
           "/nonexistent/dir/at_end.png"});
    std::optional<int> code = wait_exit(60);
    ASSERT_TRUE(code.has_value()) << "the game hung at start-up";
    EXPECT_EQ(*code, 1);
    const std::string err = err_text();
    EXPECT_NE(err.find("/nonexistent/dir/in_script.png"), std::string::npos) << err;
    EXPECT_NE(err.find("/nonexistent/dir/at_end.png"), std::string::npos) << err;
}

// The game ends well within a second of the signal (a watchdog makes sure of
// it); the bounds here are wide so a loaded test machine cannot fail them,
// yet a run that ignores the signal (minutes of taps) still does.
TEST_F(GameBinary, SigtermEndsALongScript) {
    fs::path started = dir / "started.png";
    start({"--script", long_script(started, 300'000).string()});
    ASSERT_TRUE(wait_for_file(started, 60)) << err_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into the taps
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    std::optional<int> code = wait_exit(10.0);
    ASSERT_TRUE(code.has_value()) << "still running long after SIGTERM";
    EXPECT_EQ(*code, 128 + SIGTERM);
}

TEST_F(GameBinary, SigintEndsAnIdleRunAtOnce) {
    fs::path started = dir / "started.png";
    fs::path script = dir / "idle.txt";
    std::ofstream(script) << "at 0 screenshot " << started.string() << "\nat 120 quit\n";
    start({"--script", script.string()});
    ASSERT_TRUE(wait_for_file(started, 60)) << err_text();
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    std::optional<int> code = wait_exit(10.0);
    ASSERT_TRUE(code.has_value()) << "still running long after SIGINT";
    EXPECT_EQ(*code, 128 + SIGINT);
}

}  // namespace
}  // namespace tw
