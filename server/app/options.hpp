#pragma once
// The command line of tarnwick-server.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
    std::string db_path = "tarnwick.db";
    std::string rules_path;  // "": the rules document installed with the server
    std::string tls_cert, tls_key;
    int64_t week_seconds = 7 * 24 * 3600;
    double time_scale = 1.0;
    // Every limit below: 0 turns it off.
    double rate_limit = 20;                        // requests per second per player
    double network_rate_limit = 100;               // requests per second per client network
    double new_players_per_hour = 10;              // new players per client network
    double new_players_per_second = 1;             // new players of the whole server
    int64_t max_connections = 0;                   // 0: the open-file limit less a reserve
    int64_t token_idle_seconds = 30 * 24 * 3600;   // game time
    int64_t reclaim_idle_seconds = 7 * 24 * 3600;  // game time
    int threads = 0;
    uint64_t seed = 0;
    bool log_requests = false;
    int64_t read_timeout_ms = 10'000;  // to read one whole request
    // How often due work of the world is settled in the background; 0: only
    // when requests come (the tests' manual clock).
    int64_t world_timer_ms = 250;
};

struct ParsedOptions {
    std::optional<ServerOptions> options;  // nothing: stop (help shown or error)
    std::string error;                     // "" with no options: help was asked for
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage_text();
// "HOST:PORT" or "[V6]:PORT"; nothing when malformed.
bool split_host_port(const std::string& text, std::string& host, uint16_t& port);

}  // namespace tw::server
