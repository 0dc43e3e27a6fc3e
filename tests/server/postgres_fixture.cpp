/*
 * Builds a throwaway PostgreSQL server for one test object. The constructor finds the programs,
 * runs initdb to its end, then tries to start the server on a free port. A failure is kept as text
 * in unavailable_ rather than thrown, so a caller has to look at that before asking for a
 * database. pid_ is above zero only while there is a server process to stop, and the destructor
 * relies on this.
 */
#include "tests/server/postgres_fixture.hpp"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "server/db/database.hpp"

namespace tw::server::test {
namespace {

// The newest installed server's programs (Debian: /usr/lib/postgresql/N/bin).
std::string find_bin_dir() {
    std::filesystem::path root = "/usr/lib/postgresql";
    std::error_code ec;
    std::string best;
    int best_version = -1;
    // With the error code given, a missing folder yields an empty range instead of an exception,
    // so the result stays "" and the caller reports that nothing is installed.
    for (const auto& e : std::filesystem::directory_iterator(root, ec)) {
        // Compared as numbers, since as text "9" would beat "15". A name that does not start with
        // digits counts as 0, so any numbered version wins over it.
        int v = std::atoi(e.path().filename().c_str());
        if (v > best_version && std::filesystem::exists(e.path() / "bin" / "postgres")) {
            best_version = v;
            best = (e.path() / "bin").string();
        }
    }
    return best;
}

// Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back. The
// socket is closed before returning, so the port is not reserved. Gives 0 when the bind or the
// lookup fails.
uint16_t free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Runs a program as "nobody" when we are root, with its output in `log`.
// Gives the child's pid.
pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
    // Looked up before the fork, so the child has only to read the result.
    passwd* nobody = getuid() == 0 ? getpwnam("nobody") : nullptr;
    pid_t pid = fork();
    if (pid != 0) return pid;
    // Opened before the change of user, with the rights of the caller. Appending keeps the output
    // of earlier start attempts in the same log.
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    // Descriptors of the test, such as its sockets, would otherwise stay open in the server for as
    // long as it runs.
    for (int f = 3; f < 1024; ++f) close(f);
    if (nobody) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0)
            _exit(126);
    }
    // A test that dies (a crash, a timeout) takes its server along (fast
    // shutdown); set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGINT);
    // execv wants writable, null-terminated pointers, while args is const. The strings in copy own
    // the memory and must outlive the call.
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit leaves out the exit handlers and buffered output that
    // the child inherited from the test.
    _exit(127);
}

// Gives at most the last 600 bytes, where the cause of a failure usually stands: of 1000 bytes,
// those from offset 400 on. A file that cannot be read gives "".
std::string tail_of(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    return s.size() > 600 ? s.substr(s.size() - 600) : s;
}

}  // namespace

TestPostgres::TestPostgres() {
    std::string bin = find_bin_dir();
    if (bin.empty()) {
        unavailable_ =
            "PostgreSQL is not installed (Debian package postgresql; ./test installs it)";
        return;
    }
    // Set before the steps that can still fail, so a caller can tell a machine without PostgreSQL
    // from one where it is present but does not start.
    installed_ = true;
    if (getuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            unavailable_ = "running as root and there is no user nobody to run PostgreSQL as";
            return;
        }
        // initdb and the server run as nobody and create their files in this folder, so that user
        // must own it.
        if (chown(dir_.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            unavailable_ = "cannot hand the test's folder to the user nobody";
            return;
        }
    }
    std::string log = dir_.file("initdb.log");
    pid_t init = spawn({bin + "/initdb", "-D", dir_.file("data"), "-U", "tw", "--auth=trust",
                        "-E", "UTF8", "--locale=C", "--no-sync"},
                       log);
    int status = 0;
    waitpid(init, &status, 0);
    // Also catches a child that never became initdb, as spawn ends it with 126 or 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        unavailable_ = "initdb failed: " + tail_of(log);
        return;
    }
    // A port found free may be taken before the server binds it: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt picks a new port. After the third failure the last reason stays in
        // unavailable_.
        unavailable_ = start(bin);
        if (unavailable_.empty()) return;
    }
}

std::string TestPostgres::start(const std::string& bin) {
    port_ = free_port();
    std::string log = dir_.file("postgres.log");
    pid_ = spawn({bin + "/postgres", "-D", dir_.file("data"), "-p", std::to_string(port_), "-k",
                  dir_.path().string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off",
                  "-c", "max_connections=300"},
                 log);
    // Asks for the database "postgres", which initdb creates, so it is there before any test
    // database.
    std::string probe = address("postgres");
    for (int i = 0; i < 300; ++i) {
        if (PQping(probe.c_str()) == PQPING_OK) return {};
        int status = 0;
        // WNOHANG gives 0 while the server still runs and its pid once it has ended. That also
        // reaps it, so pid_ is cleared: the number may be reused, and the destructor must not
        // signal a stranger.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "postgres did not start: " + tail_of(log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached after 300 rounds of 50 ms, which is the 15 s of the message.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return "postgres did not answer within 15 s: " + tail_of(log);
}

TestPostgres::~TestPostgres() {
    // The check matters beyond tidiness: kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) {
        // Fast shutdown: open sessions are ended at once.
        kill(pid_, SIGINT);
        // dir_ is destroyed after this body, so waiting here means the server has left its data
        // folder by then.
        waitpid(pid_, nullptr, 0);
    }
}

std::string TestPostgres::address(const std::string& database) const {
    // No password is needed, as initdb was run with --auth=trust.
    return "postgresql://tw@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

// The name goes into the statement unquoted, where PostgreSQL folds it to lower case, but into the
// address as given. Use a plain lower-case identifier, or the address will name another database.
std::string TestPostgres::create_database(const std::string& name) {
    // CREATE DATABASE takes no bound values; the name is the test's own.
    run_sql(address("postgres"), ("CREATE DATABASE " + name).c_str());
    return address(name);
}

void run_sql(const std::string& address, const char* sql) {
    Db db;
    if (std::string err = db.open(address); !err.empty()) throw DbError(err);
    db.exec(sql);
}

}  // namespace tw::server::test
