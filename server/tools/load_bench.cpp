// Load benchmark of the game server: many concurrent clients on loopback,
// each logged in as a player of its own. Reports requests per second and
// latency percentiles per endpoint.
//
//   tarnwick-load-bench [--clients 50] [--seconds 5] [--mix alternate|polls|mixed]
//                       [--threads N] [--db FILE] [--port P[,P...]] [--new-connections]
//                       [--standard]
//
// Mixes: "alternate" (GET /me/state and POST /city/build in turn), "polls"
// (GET /me/state only), "mixed" (of every 20 requests: 17 polls, one build,
// one training and one attack; most commands are refused with 409 once the
// first build runs, which takes the same write path as an accepted one).
// Without --port it starts its own server in-process (a temporary database
// unless --db names one, traffic limits off, real clock, --threads network
// threads). With several ports the clients are spread over those servers
// round-robin. --standard runs the set of figures the server's README
// records: polls at 10, 50 and 200 clients, the mixed load at 50, and polls
// at 50 clients with 1, 2, 4 and 8 server threads.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/app/server_app.hpp"
#include "server/tools/http_client.hpp"

namespace {

using Steady = std::chrono::steady_clock;
using namespace tw::server;

// The values index ENDPOINT_NAMES and the paths and bodies in send(), so a new endpoint goes
// before ENDPOINTS, which is the count, and needs an entry in each of those arrays at the same
// position.
enum Endpoint { STATE, BUILD, TRAIN, ATTACK, ENDPOINTS };
const char* const ENDPOINT_NAMES[ENDPOINTS] = {"GET /me/state", "POST /city/build",
                                               "POST /city/train", "POST /attack"};

// One finished request; status 0 means that no answer came.
struct Sample {
    int endpoint;
    int status;
    double ms;
};

struct Run {
    int clients = 50;
    double seconds = 5;
    std::string mix = "alternate";
    int threads = 0;  // the in-process server's; 0: its default
    std::string db;   // "": a temporary file
    // Servers that are already running; when it is empty, main starts one in-process.
    std::vector<uint16_t> ports;
    bool fresh_connections = false;
};

// Takes the value at the nearest position without interpolating, on a sorted copy so that the
// caller's order stays. Of 10 samples, p = 50 gives index 5, the sixth smallest; p = 100 would
// give index 10 and is held at 9, the maximum. No samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i =
        std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())));
    return v[i];
}

// Depends only on the mix and the client's running request number n, so the sequence is
// repeatable. In the mixed load n = 25 gives 25 % 20 = 5, a build. A name other than the first two
// is treated as "mixed"; main has refused unknown ones by then.
Endpoint pick(const std::string& mix, int n) {
    if (mix == "polls") return STATE;
    if (mix == "alternate") return n % 2 == 0 ? STATE : BUILD;
    switch (n % 20) {
        case 5: return BUILD;
        case 10: return TRAIN;
        case 15: return ATTACK;
        default: return STATE;
    }
}

// A null conn asks for a connection just for this request; port is used only in that case. The
// body for STATE is empty, so the GET carries none.
ClientResponse send(HttpConnection* conn, uint16_t port, Endpoint ep, const std::string& token) {
    static const std::string paths[ENDPOINTS] = {"/api/me/state", "/api/city/build",
                                                 "/api/city/train", "/api/attack"};
    static const std::string bodies[ENDPOINTS] = {
        "", "{\"building\":\"lumberMill\"}", "{\"troop\":\"spearmen\",\"count\":1}",
        "{\"targetType\":\"camp\",\"targetId\":\"camp-1\",\"troops\":{\"spearmen\":1}}"};
    const char* method = ep == STATE ? "GET" : "POST";
    const std::string& path = paths[ep];
    if (conn) return conn->request(method, path, bodies[ep], token);
    return http_request(port, method, path, bodies[ep], token);
}

struct Result {
    double elapsed = 0;
    std::vector<Sample> samples;
};

// Logs every client in one after the other, then releases one thread per client at the same moment
// and collects their samples. The logins are not part of the measurement. run.ports must not be
// empty, as port_of divides by its size.
Result drive(const Run& run) {
    const size_t clients = static_cast<size_t>(run.clients);
    // Used for the login and for the load alike, so each client's token goes back to the server
    // that issued it. With two ports, client 3 goes to the second.
    auto port_of = [&](size_t c) { return run.ports[c % run.ports.size()]; };
    std::vector<std::string> tokens(clients);
    // Makes the device ids differ from run to run, so that repeating the benchmark on the same
    // database logs in with new ones.
    const std::string salt = std::to_string(std::random_device{}());
    for (size_t c = 0; c < clients; ++c) {
        ClientResponse r =
            http_request(port_of(c), "POST", "/api/auth/guest",
                         "{\"deviceId\":\"bench-device-" + std::to_string(c) + "-" + salt + "\"}");
        tokens[c] = tw::json::str(r.json, "token");
    }

    std::mutex mu;
    Result result;
    std::atomic<bool> go{false};
    // Fixed before the threads exist, with 100 ms added to cover starting them. Requests under way
    // at the deadline are still finished, which is why rates are worked out from the measured time
    // and not from run.seconds.
    auto deadline = Steady::now() +
                    std::chrono::milliseconds(static_cast<int64_t>(run.seconds * 1000)) +
                    std::chrono::milliseconds(100);
    std::vector<std::thread> threads;
    for (size_t c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // Each thread gathers its own samples and takes the lock once, at the end, so that the
            // clients do not wait for each other while they are being timed.
            std::vector<Sample> mine;
            HttpConnection conn(port_of(c));
            while (!go.load()) std::this_thread::yield();
            // Clients start at different points of the mix.
            for (int n = static_cast<int>(c); Steady::now() < deadline; ++n) {
                Endpoint ep = pick(run.mix, n);
                auto t0 = Steady::now();
                ClientResponse r =
                    send(run.fresh_connections ? nullptr : &conn, port_of(c), ep, tokens[c]);
                // With a new connection per request this includes the time to connect.
                double ms = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
                mine.push_back({ep, r.status, ms});
            }
            std::lock_guard lock(mu);
            result.samples.insert(result.samples.end(), mine.begin(), mine.end());
        });
    // Taken just before the threads are let go, so creating them does not count as load time.
    auto started = Steady::now();
    go = true;
    // After the joins no thread touches the result any more, so it can be read without the lock.
    for (auto& t : threads) t.join();
    result.elapsed = std::chrono::duration<double>(Steady::now() - started).count();
    return result;
}

void print_detail(const Run& run, const Result& res) {
    std::printf("%d clients, %.1f s, %s, mix %s, %zu server(s)\n", run.clients, res.elapsed,
                run.fresh_connections ? "a connection per request" : "keep-alive",
                run.mix.c_str(), run.ports.size());
    std::printf("%-18s %9s %9s %8s %8s %8s  statuses\n", "endpoint", "requests", "req/s",
                "p50 ms", "p99 ms", "max ms");
    std::vector<double> all;
    for (int ep = 0; ep < ENDPOINTS; ++ep) {
        std::vector<double> lat;
        std::map<int, int> statuses;
        for (const Sample& s : res.samples)
            if (s.endpoint == ep) {
                lat.push_back(s.ms);
                all.push_back(s.ms);
                statuses[s.status]++;
            }
        // An endpoint that the mix does not use gets no row, which also keeps percentile() from
        // reporting zeros for it.
        if (lat.empty()) continue;
        std::string st;
        // The map is ordered by code, so the column reads like "200:12 409:30 ".
        for (auto [code, n] : statuses) st += std::to_string(code) + ":" + std::to_string(n) + " ";
        std::printf("%-18s %9zu %9.0f %8.2f %8.2f %8.2f  %s\n", ENDPOINT_NAMES[ep], lat.size(),
                    static_cast<double>(lat.size()) / res.elapsed, percentile(lat, 50),
                    percentile(lat, 99), percentile(lat, 100), st.c_str());
    }
    std::printf("%-18s %9zu %9.0f %8.2f %8.2f %8.2f\n", "all", all.size(),
                static_cast<double>(all.size()) / res.elapsed, percentile(all, 50),
                percentile(all, 99), percentile(all, 100));
}

// One line of the standard set.
void print_row(const char* what, const Run& run, const Result& res) {
    std::vector<double> all;
    int failed = 0;
    for (const Sample& s : res.samples) {
        all.push_back(s.ms);
        // Only missing answers and server errors count as failed. A 409 is a normal reply to most
        // commands of the mixed load, so it is left out, as are all other 4xx codes.
        if (s.status == 0 || s.status >= 500) ++failed;
    }
    std::printf("%-28s %7d %7d %9.0f %8.2f %8.2f %6d\n", what, run.clients, run.threads,
                static_cast<double>(all.size()) / res.elapsed, percentile(all, 50),
                percentile(all, 99), failed);
}

// An in-process server for one run, on a database of its own.
class LocalServer {
  public:
    // The directory has a random name so that two benchmarks running at once do not share a
    // database. On failure the object still exists, with app_ null and the reason in error;
    // callers must check ok() before port().
    LocalServer(const Run& run, std::string& error)
        : dir_(std::filesystem::temp_directory_path() /
               ("tw_load_bench_" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(dir_);
        ServerOptions o;
        // Port 0 lets the system pick a free one; port() tells which.
        o.port = 0;
        // A file named with --db is used where it is, not copied into the temporary directory that
        // the destructor removes.
        o.db_path = run.db.empty() ? (dir_ / "bench.db").string() : run.db;
        // Many players from one loopback address: no limits.
        o.rate_limit = 0;
        o.network_rate_limit = 0;
        o.new_players_per_hour = 0;
        o.new_players_per_second = 0;
        // A fixed seed, the same for every run, so that results are easier to compare.
        o.seed = 1;
        o.threads = run.threads;
        app_ = ServerApp::start(o, clock_, error);
        // run() blocks until the server stops, so it gets its own thread and leaves this one free
        // to drive the load.
        if (app_) thread_ = std::thread([this] { app_->run(); });
    }
    // The order matters: stop() makes run() return, the join waits for that, and the app is
    // destroyed before the directory with its database goes. Without a started app there is no
    // thread to join.
    ~LocalServer() {
        if (app_) {
            app_->stop();
            thread_.join();
            app_.reset();
        }
        std::error_code ec;
        // The form with an error code, because a destructor must not throw over a file that cannot
        // be removed.
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return app_ != nullptr; }
    uint16_t port() const { return app_->port(); }

  private:
    std::filesystem::path dir_;
    // Declared before app_, so that it exists when the constructor passes it to start() and is
    // destroyed only after the app.
    ScaledClock clock_{1.0};
    std::unique_ptr<ServerApp> app_;
    std::thread thread_;
};

// Takes the Run by value because it fills in the port of its own server. A row name asks for one
// line of the standard table, null for the detailed report. The server is shut down when this
// returns.
bool run_local(Run run, const char* row) {
    std::string error;
    LocalServer server(run, error);
    if (!server.ok()) {
        std::fprintf(stderr, "cannot start the server: %s\n", error.c_str());
        return false;
    }
    run.ports = {server.port()};
    Result res = drive(run);
    if (row)
        print_row(row, run, res);
    else
        print_detail(run, res);
    return true;
}

// Entries that are not a port number from 1 to 65535 are skipped without a message: "8080,x,70000"
// gives just 8080. If nothing is left, main starts its own server as if --port had not been given.
std::vector<uint16_t> parse_ports(const std::string& text) {
    std::vector<uint16_t> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        int p = std::atoi(part.c_str());
        if (p > 0 && p < 65536) out.push_back(static_cast<uint16_t>(p));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    bool standard = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value, so the loop does not read it as an option. A missing value at
        // the end of the line gives "".
        auto next_text = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        auto next = [&](double lo, double hi) {
            // atof gives 0 for text that is not a number, and the clamp lifts that to the lower
            // bound: "--clients abc" runs one client, "--clients 5000" runs 1000.
            return std::clamp(std::atof(next_text().c_str()), lo, hi);
        };
        if (a == "--clients")
            run.clients = static_cast<int>(next(1, 1000));
        else if (a == "--seconds")
            run.seconds = next(0.5, 60);
        else if (a == "--threads")
            run.threads = static_cast<int>(next(1, 256));
        else if (a == "--mix")
            run.mix = next_text();
        else if (a == "--db")
            run.db = next_text();
        else if (a == "--port")
            run.ports = parse_ports(next_text());
        else if (a == "--new-connections")
            run.fresh_connections = true;
        else if (a == "--standard")
            standard = true;
        else
            run.mix = "?";
        // Checked after every argument, not once at the end, because an unknown option is marked
        // by setting the mix to "?" and a later --mix would overwrite the mark.
        if (run.mix != "alternate" && run.mix != "polls" && run.mix != "mixed") {
            std::fprintf(stderr,
                         "usage: tarnwick-load-bench [--clients N] [--seconds S] "
                         "[--mix alternate|polls|mixed] [--threads N] [--db FILE] "
                         "[--port P[,P...]] [--new-connections] [--standard]\n");
            return 2;
        }
    }

    // The rows set clients, mix and threads themselves, so --clients and --mix have no effect
    // here. --threads holds for the first four rows, while --seconds, --db, --port and
    // --new-connections hold for all.
    if (standard) {
        std::printf("%-28s %7s %7s %9s %8s %8s %6s\n", "run", "clients", "threads", "req/s",
                    "p50 ms", "p99 ms", "failed");
        struct Row {
            const char* name;
            int clients;
            const char* mix;
            int threads;
        };
        const Row rows[] = {{"polls", 10, "polls", run.threads},
                            {"polls", 50, "polls", run.threads},
                            {"polls", 200, "polls", run.threads},
                            {"mixed", 50, "mixed", run.threads},
                            {"polls, thread curve", 50, "polls", 1},
                            {"polls, thread curve", 50, "polls", 2},
                            {"polls, thread curve", 50, "polls", 4},
                            {"polls, thread curve", 50, "polls", 8}};
        for (const Row& r : rows) {
            Run one = run;
            one.clients = r.clients;
            one.mix = r.mix;
            one.threads = r.threads;
            // With --port no server is started, so the row's thread count is only printed and does
            // not change the servers being measured.
            if (!one.ports.empty()) {
                one.ports = run.ports;
                print_row(r.name, one, drive(one));
            } else if (!run_local(one, r.name)) {
                // A server that cannot start ends the whole set; the rows already printed remain.
                return 1;
            }
        }
        return 0;
    }
    if (!run.ports.empty()) {
        print_detail(run, drive(run));
        return 0;
    }
    return run_local(run, nullptr) ? 0 : 1;
}
