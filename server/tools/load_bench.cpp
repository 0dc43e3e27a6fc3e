// Load benchmark of the game server: many concurrent clients on loopback,
// each logging in and then alternating GET /me/state and POST /city/build.
// Reports requests per second and latency percentiles per endpoint.
//
//   tarnwick-load-bench [--clients 50] [--seconds 5] [--port P] [--new-connections]
//
// Without --port it starts its own server in-process (temporary database,
// rate limit off, real clock).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/app/server_app.hpp"
#include "server/tools/http_client.hpp"

namespace {

using Steady = std::chrono::steady_clock;
using namespace tw::server;

struct Sample {
    int endpoint;  // 0 state, 1 build
    int status;
    double ms;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i =
        std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 50;
    double seconds = 5;
    int port = 0;
    bool fresh_connections = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](double lo, double hi) {
            double v = i + 1 < argc ? std::atof(argv[++i]) : lo;
            return std::clamp(v, lo, hi);
        };
        if (a == "--clients")
            clients = static_cast<int>(next(1, 200));
        else if (a == "--seconds")
            seconds = next(0.5, 60);
        else if (a == "--port")
            port = static_cast<int>(next(1, 65535));
        else if (a == "--new-connections")
            fresh_connections = true;
        else {
            std::fprintf(stderr,
                         "usage: tarnwick-load-bench [--clients N] [--seconds S] [--port P] "
                         "[--new-connections]\n");
            return 2;
        }
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tw_load_bench_" + std::to_string(std::random_device{}()));
    std::unique_ptr<ServerApp> app;
    std::thread server_thread;
    ScaledClock game_clock(1.0);
    if (port == 0) {
        std::filesystem::create_directories(dir);
        ServerOptions o;
        o.port = 0;
        o.db_path = (dir / "bench.db").string();
        // Fifty players from one loopback address: no limits.
        o.rate_limit = 0;
        o.network_rate_limit = 0;
        o.new_players_per_hour = 0;
        o.new_players_per_second = 0;
        o.seed = 1;
        std::string error;
        app = ServerApp::start(o, game_clock, error);
        if (!app) {
            std::fprintf(stderr, "cannot start the server: %s\n", error.c_str());
            return 1;
        }
        port = app->port();
        server_thread = std::thread([&] { app->run(); });
    }

    std::vector<std::string> tokens(static_cast<size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        ClientResponse r = http_request(static_cast<uint16_t>(port), "POST", "/api/auth/guest",
                                        "{\"deviceId\":\"bench-device-" + std::to_string(c) + "-" +
                                            std::to_string(std::random_device{}()) + "\"}");
        tokens[static_cast<size_t>(c)] = tw::json::str(r.json, "token");
    }

    std::mutex mu;
    std::vector<Sample> samples;
    std::atomic<bool> go{false};
    auto deadline = Steady::now() +
                    std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)) +
                    std::chrono::milliseconds(100);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            std::vector<Sample> mine;
            HttpConnection conn(static_cast<uint16_t>(port));
            while (!go.load()) std::this_thread::yield();
            const std::string& token = tokens[static_cast<size_t>(c)];
            for (int n = 0; Steady::now() < deadline; ++n) {
                int ep = n % 2;
                auto t0 = Steady::now();
                ClientResponse r;
                if (fresh_connections) {
                    r = ep == 0
                            ? http_request(static_cast<uint16_t>(port), "GET", "/api/me/state", {},
                                           token)
                            : http_request(static_cast<uint16_t>(port), "POST", "/api/city/build",
                                           "{\"building\":\"lumberMill\"}", token);
                } else {
                    r = ep == 0 ? conn.request("GET", "/api/me/state", {}, token)
                                : conn.request("POST", "/api/city/build",
                                               "{\"building\":\"lumberMill\"}", token);
                }
                double ms = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
                mine.push_back({ep, r.status, ms});
            }
            std::lock_guard lock(mu);
            samples.insert(samples.end(), mine.begin(), mine.end());
        });
    auto started = Steady::now();
    go = true;
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Steady::now() - started).count();

    const char* names[] = {"GET /me/state", "POST /city/build"};
    std::printf("%d clients, %.1f s, %s connections\n", clients, elapsed,
                fresh_connections ? "one per request" : "keep-alive");
    std::printf("%-18s %9s %9s %8s %8s %8s  statuses\n", "endpoint", "requests", "req/s", "p50 ms",
                "p99 ms", "max ms");
    std::vector<double> all;
    for (int ep = 0; ep < 2; ++ep) {
        std::vector<double> lat;
        std::map<int, int> statuses;
        for (const Sample& s : samples)
            if (s.endpoint == ep) {
                lat.push_back(s.ms);
                all.push_back(s.ms);
                statuses[s.status]++;
            }
        std::string st;
        for (auto [code, n] : statuses) st += std::to_string(code) + ":" + std::to_string(n) + " ";
        std::printf("%-18s %9zu %9.0f %8.2f %8.2f %8.2f  %s\n", names[ep], lat.size(),
                    static_cast<double>(lat.size()) / elapsed, percentile(lat, 50),
                    percentile(lat, 99), percentile(lat, 100), st.c_str());
    }
    std::printf("%-18s %9zu %9.0f %8.2f %8.2f %8.2f\n", "all", all.size(),
                static_cast<double>(all.size()) / elapsed, percentile(all, 50), percentile(all, 99),
                percentile(all, 100));

    if (app) {
        app->stop();
        server_thread.join();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return 0;
}
