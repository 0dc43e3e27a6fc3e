#include "server/app/options.hpp"

#include <cerrno>
#include <cstdlib>

namespace tw::server {
namespace {

bool to_int(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

bool to_real(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (errno || *end) return false;
    out = v;
    return true;
}

// The field of a traffic limit's flag, or nullptr for another flag.
double* rate_flag(ServerOptions& o, const std::string& flag) {
    if (flag == "--rate-limit") return &o.rate_limit;
    if (flag == "--network-rate-limit") return &o.network_rate_limit;
    if (flag == "--new-players-per-hour") return &o.new_players_per_hour;
    if (flag == "--new-players-per-second") return &o.new_players_per_second;
    return nullptr;
}

}  // namespace

std::string usage_text() {
    return "usage: tarnwick-server [--listen HOST:PORT] [--db FILE] [--rules FILE]\n"
           "                       [--tls-cert FILE --tls-key FILE] [--week-seconds N] "
           "[--time-scale N]\n"
           "                       [--rate-limit N] [--network-rate-limit N] "
           "[--new-players-per-hour N]\n"
           "                       [--new-players-per-second N] [--max-connections N] "
           "[--token-idle-seconds N]\n"
           "                       [--reclaim-idle-seconds N] [--threads N] [--seed N] "
           "[--read-timeout-ms N]\n"
           "                       [--log-requests]\n"
           "  --listen        address to listen on (default 127.0.0.1:8080; port 0 picks a free "
           "one)\n"
           "  --db            SQLite database file, created when missing (default tarnwick.db),\n"
           "                  or a postgresql:// address shared by several servers\n"
           "  --rules         the game rules document (default: the one installed with the server)\n"
           "  --tls-cert/key  serve HTTPS with this PEM certificate chain and private key\n"
           "  --week-seconds  length of a season week in game seconds (default 604800)\n"
           "  --time-scale    run the game clock this many times faster (default 1)\n"
           "  --rate-limit    requests per second allowed per player, bursts of twice that (0: "
           "off; default 20)\n"
           "  --network-rate-limit  requests per second per client network (IPv4 address or IPv6 "
           "/64), bursts\n"
           "                  of twice that; a tenth of it without a valid login (0: off; default "
           "100)\n"
           "  --new-players-per-hour  new players one client network may make per hour (0: off; "
           "default 10)\n"
           "  --new-players-per-second  new players the whole server admits per second, bursts of "
           "ten times\n"
           "                  that (0: off; default 1)\n"
           "  --max-connections  connections open at once; more are refused (default: the "
           "open-file limit\n"
           "                  less 64)\n"
           "  --token-idle-seconds  a login token unused this long (game time) expires (0: never;\n"
           "                  default 2592000, 30 days)\n"
           "  --reclaim-idle-seconds  a guest who never sent a command and was not seen this long "
           "(game\n"
           "                  time) loses the city (0: never; default 604800, 7 days)\n"
           "  --threads       network threads (default: one per core, at least 2)\n"
           "  --seed          seed of the world's layout on first start (default: random)\n"
           "  --read-timeout-ms  time allowed to read one whole request (default 10000)\n"
           "  --log-requests  log method, path and status of every request to stderr\n"
           "The first line printed is the address the server listens on, e.g. "
           "http://127.0.0.1:8080\n";
}

bool split_host_port(const std::string& text, std::string& host, uint16_t& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    int64_t p = 0;
    if (!to_int(text.substr(colon + 1), p) || p < 0 || p > 65535) return false;
    host = h;
    port = static_cast<uint16_t>(p);
    return true;
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ServerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return {std::nullopt, ""};
        if (a == "--log-requests") {
            o.log_requests = true;
            continue;
        }
        if (i + 1 >= args.size()) return {std::nullopt, a + " needs a value"};
        const std::string& v = args[++i];
        int64_t n = 0;
        double d = 0;
        if (a == "--listen") {
            if (!split_host_port(v, o.host, o.port))
                return {std::nullopt, "--listen takes HOST:PORT"};
        } else if (a == "--db") {
            o.db_path = v;
        } else if (a == "--rules") {
            o.rules_path = v;
        } else if (a == "--tls-cert") {
            o.tls_cert = v;
        } else if (a == "--tls-key") {
            o.tls_key = v;
        } else if (a == "--week-seconds") {
            // Bounded so that a season in milliseconds stays far inside 64 bits.
            if (!to_int(v, n) || n < 1 || n > 1'000'000'000)
                return {std::nullopt, "--week-seconds takes a whole number from 1 to 1000000000"};
            o.week_seconds = n;
        } else if (a == "--time-scale") {
            if (!to_real(v, d) || !(d > 0) || d > 1e6)
                return {std::nullopt, "--time-scale takes a number above 0"};
            o.time_scale = d;
        } else if (double* limit = rate_flag(o, a)) {
            if (!to_real(v, d) || !(d >= 0) || d > 1e9)
                return {std::nullopt, a + " takes a number of at least 0"};
            *limit = d;
        } else if (a == "--max-connections") {
            if (!to_int(v, n) || n < 1 || n > 1'000'000)
                return {std::nullopt, "--max-connections takes a whole number from 1 to 1000000"};
            o.max_connections = n;
        } else if (a == "--token-idle-seconds" || a == "--reclaim-idle-seconds") {
            // Bounded so that the time in milliseconds stays far inside 64 bits.
            if (!to_int(v, n) || n < 0 || n > 100'000'000'000)
                return {std::nullopt, a + " takes a whole number of at least 0"};
            if (a == "--token-idle-seconds")
                o.token_idle_seconds = n;
            else
                o.reclaim_idle_seconds = n;
        } else if (a == "--threads") {
            if (!to_int(v, n) || n < 1 || n > 256)
                return {std::nullopt, "--threads takes 1 to 256"};
            o.threads = static_cast<int>(n);
        } else if (a == "--read-timeout-ms") {
            if (!to_int(v, n) || n < 1)
                return {std::nullopt, "--read-timeout-ms takes a whole number of at least 1"};
            o.read_timeout_ms = n;
        } else if (a == "--seed") {
            if (!to_int(v, n) || n < 0) return {std::nullopt, "--seed takes a whole number"};
            o.seed = static_cast<uint64_t>(n);
        } else {
            return {std::nullopt, "unknown option " + a};
        }
    }
    if (o.tls_cert.empty() != o.tls_key.empty())
        return {std::nullopt, "--tls-cert and --tls-key go together"};
    return {o, ""};
}

}  // namespace tw::server
