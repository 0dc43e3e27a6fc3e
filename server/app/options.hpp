#pragma once
// The command line of tarnwick-server, read with CLI11. Each option can also
// be set by an environment variable, TW_SERVER_ and its name in capitals
// (TW_SERVER_LISTEN for --listen, TW_SERVER_LOG_REQUESTS=1 for the flag), so
// that a service manager can set them from a settings file; the command line
// wins over the environment, and an empty variable counts as unset.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/app/log.hpp"

namespace tw::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
    // A SQLite file; kept a plain text so that other kinds of address may come.
    std::string db_path = "tarnwick.db";
    std::string rules_path;  // "": the rules document installed with the server
    std::string tls_cert, tls_key;
    int64_t week_seconds = 7 * 24 * 3600;
    double time_scale = 1.0;
    // Every limit below: 0 turns it off.
    double rate_limit = 20;             // requests per second per player
    double network_rate_limit = 100;    // requests per second per client network
    double new_players_per_hour = 10;   // new players per client network
    double new_players_per_second = 1;  // new players of the whole server
    // Recovery code attempts (server rules, no flag; tests change them).
    double recoveries_per_network_minute = 1;
    double recoveries_per_second = 2;
    int64_t max_connections = 0;                   // 0: the open-file limit less a reserve
    int64_t token_idle_seconds = 30 * 24 * 3600;   // game time
    int64_t reclaim_idle_seconds = 7 * 24 * 3600;  // game time
    int threads = 0;
    uint64_t seed = 0;
    bool log_requests = false;
    log::Level log_level = log::Level::info;
    int64_t read_timeout_ms = 10'000;  // to read one whole request
    // How often due work of the world is settled in the background; 0: only
    // when requests come (the tests' manual clock).
    int64_t world_timer_ms = 250;
};

struct ParsedOptions {
    // Nothing: stop, with `text` on the standard output and status 0 (--help,
    // --version), or with `error` and status 2.
    std::optional<ServerOptions> options;
    std::string error;
    std::string text;
};

// A variable of the environment, or nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

// `args` without the program's name.
ParsedOptions parse_options(const std::vector<std::string>& args,
                            const Environment& env = [](const char* name) {
                                return std::getenv(name);
                            });
std::string help_text();
std::string version_text();
// "HOST:PORT" or "[V6]:PORT"; false when malformed.
bool split_host_port(const std::string& text, std::string& host, uint16_t& port);

}  // namespace tw::server
