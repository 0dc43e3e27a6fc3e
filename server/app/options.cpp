/*
 * Turns command-line arguments and environment variables into ServerOptions, or into an error or a
 * text to print. One table, option_lines, describes the options: Parser registers them from it
 * with CLI11, which only collects the raw strings, and parse_options then walks the same table and
 * hands each string to its line's reader for checking and storing. The help and the error messages
 * draw on the same table, so a new option needs a new entry there and a field to store it in.
 */
#include "server/app/options.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/command_line.hpp"

namespace tw::server {
namespace {

// Takes the whole string or nothing: strtoll stops at the first character it cannot use, so "12x"
// leaves *end at x and fails, and "abc" fails at its first letter. errno is cleared first because
// strtoll sets it on overflow but never resets it; out is written only on success.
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
    // strtod accepts "nan" and "inf" without an error. NaN must be stopped here, since every range
    // comparison in real() is false for it and would let it through.
    if (errno || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Reads a value into the options; false when it is not one the option takes.
using Reader = std::function<bool(const std::string& text, ServerOptions& o)>;

// Makes a reader for an int64_t field, both bounds included. The member pointer and bounds are
// captured by value, because the reader lives on in the table after this call returns.
Reader whole(int64_t ServerOptions::*field, int64_t lo, int64_t hi) {
    return [=](const std::string& text, ServerOptions& o) {
        int64_t n = 0;
        if (!to_int(text, n) || n < lo || n > hi) return false;
        o.*field = n;
        return true;
    };
}

// A number from `lo` (above it when `above`) to `hi`.
Reader real(double ServerOptions::*field, double lo, double hi, bool above = false) {
    return [=](const std::string& text, ServerOptions& o) {
        double d = 0;
        // With lo 0 and above set, as for time-scale, 0 is refused and 0.5 taken; without above, 0
        // passes and can mean "off".
        if (!to_real(text, d) || d < lo || (above && d == lo) || d > hi) return false;
        o.*field = d;
        return true;
    };
}

Reader file(std::string ServerOptions::*field) {
    return [=](const std::string& text, ServerOptions& o) {
        if (text.empty()) return false;
        o.*field = text;
        return true;
    };
}

// %g drops trailing zeros, so 20.0 shows as "20" where std::to_string would give "20.000000".
std::string shown(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}

constexpr const char* SERVING = "Serving";
constexpr const char* GAME = "The game";
constexpr const char* LIMITS = "Traffic limits";
constexpr const char* LOGGING = "Logging";

// One option of the command line (and of the environment).
struct OptionLine {
    std::string name;  // "listen": --listen, TW_SERVER_LISTEN
    const char* type;  // the value's name in the help; nullptr for a flag
    const char* group;
    std::string help;  // one paragraph, wrapped for the help
    std::string default_text;
    std::string takes;  // what a value must be: "--listen takes HOST:PORT, …"
    // On failure a reader returns false and leaves the options as they were; parse_options then
    // builds its message from takes.
    Reader read;
};

// Bounds keep times in milliseconds far inside 64 bits.
const std::vector<OptionLine>& option_lines() {
    // A default-constructed ServerOptions supplies most of the defaults shown in the help, so they
    // follow the struct. It stands before the table because the table's initialiser reads it.
    static const ServerOptions d;
    static const std::vector<OptionLine> lines = {
        {"listen", "HOST:PORT", SERVING,
         "the address and port to listen on; port 0 picks a free one, an IPv6 address goes in "
         "brackets ([::1]:8080)",
         d.host + ":" + std::to_string(d.port), "HOST:PORT, such as 127.0.0.1:8080",
         [](const std::string& text, ServerOptions& o) {
             // One option fills two fields, which the field-pointer readers cannot do.
             return split_host_port(text, o.host, o.port);
         }},
        {"db", "FILE", SERVING,
         "the SQLite database, made with a new world when missing, or a postgresql:// address "
         "of a database that several servers share",
         d.db_path, "a file", file(&ServerOptions::db_path)},
        {"tls-cert", "FILE", SERVING,
         "serve HTTPS with this PEM certificate chain (with --tls-key); serve other machines only "
         "so, since over plain HTTP a login travels readable",
         "none: plain HTTP", "a file", file(&ServerOptions::tls_cert)},
        {"tls-key", "FILE", SERVING, "the private key of --tls-cert, in PEM", "none", "a file",
         file(&ServerOptions::tls_key)},
        {"threads", "N", SERVING, "network threads", "one per core, at least 2",
         "a whole number from 1 to 256",
         [](const std::string& text, ServerOptions& o) {
             int64_t n = 0;
             // The range is checked on the 64-bit value, before the cast to int could cut it down.
             if (!to_int(text, n) || n < 1 || n > 256) return false;
             o.threads = static_cast<int>(n);
             return true;
         }},
        {"read-timeout-ms", "N", SERVING, "the time allowed to read one whole request",
         std::to_string(d.read_timeout_ms), "a whole number of at least 1",
         whole(&ServerOptions::read_timeout_ms, 1, 3'600'000'000)},
        {"rules", "FILE", GAME, "the game rules document", "the one installed with the server",
         "a file", file(&ServerOptions::rules_path)},
        {"week-seconds", "N", GAME, "the length of a season week in game seconds",
         std::to_string(d.week_seconds), "a whole number from 1 to 1000000000",
         whole(&ServerOptions::week_seconds, 1, 1'000'000'000)},
        {"time-scale", "N", GAME,
         "run the game clock N times faster: build times, marches, production, weeks and events "
         "speed up together",
         shown(d.time_scale), "a number above 0, at most 1000000",
         real(&ServerOptions::time_scale, 0, 1e6, true)},
        {"seed", "N", GAME, "the seed of a new world's layout", "random",
         "a whole number of at least 0",
         [](const std::string& text, ServerOptions& o) {
             // Read as a signed number, so a seed goes up to 2^63 - 1 although it is stored
             // unsigned.
             int64_t n = 0;
             if (!to_int(text, n) || n < 0) return false;
             o.seed = static_cast<uint64_t>(n);
             return true;
         }},
        {"token-idle-seconds", "N", GAME,
         "a login token unused this long (game time) stops working; 0: never",
         std::to_string(d.token_idle_seconds) + ", 30 days", "a whole number of at least 0",
         whole(&ServerOptions::token_idle_seconds, 0, 100'000'000'000)},
        {"reclaim-idle-seconds", "N", GAME,
         "a guest who never sent a command and was not seen this long (game time) loses the "
         "city; 0: never",
         std::to_string(d.reclaim_idle_seconds) + ", 7 days", "a whole number of at least 0",
         whole(&ServerOptions::reclaim_idle_seconds, 0, 100'000'000'000)},
        {"rate-limit", "N", LIMITS,
         "requests per second allowed per player, in bursts of twice that; 0: off",
         shown(d.rate_limit), "a number of at least 0",
         real(&ServerOptions::rate_limit, 0, 1e9)},
        {"network-rate-limit", "N", LIMITS,
         "requests per second per client network (an IPv4 address or an IPv6 /64), in bursts of "
         "twice that, a tenth of it without a valid login; 0: off",
         shown(d.network_rate_limit), "a number of at least 0",
         real(&ServerOptions::network_rate_limit, 0, 1e9)},
        {"new-players-per-hour", "N", LIMITS,
         "new players one client network may make per hour; 0: off",
         shown(d.new_players_per_hour), "a number of at least 0",
         real(&ServerOptions::new_players_per_hour, 0, 1e9)},
        {"new-players-per-second", "N", LIMITS,
         "new players the whole server admits per second, in bursts of ten times that; 0: off",
         shown(d.new_players_per_second), "a number of at least 0",
         real(&ServerOptions::new_players_per_second, 0, 1e9)},
        {"max-connections", "N", LIMITS, "connections open at once; more are refused",
         "the open-file limit less 64", "a whole number from 1 to 1000000",
         whole(&ServerOptions::max_connections, 1, 1'000'000)},
        {"log-level", "LEVEL", LOGGING, "the least level logged: debug, info, warn or error",
         log::level_name(d.log_level), "debug, info, warn or error",
         [](const std::string& text, ServerOptions& o) {
             return log::parse_level(text, o.log_level);
         }},
        {"log-requests", nullptr, LOGGING,
         "log the method, path (without its query), status and time of each request, at the "
         "level info",
         "off", "1 or 0 (also yes or no, true or false, on or off)",
         [](const std::string& text, ServerOptions& o) {
             const bool yes = text == "1" || text == "yes" || text == "true" || text == "on";
             const bool no = text == "0" || text == "no" || text == "false" || text == "off";
             // Stores only a recognised word; anything else leaves log_requests alone and is
             // reported as an error.
             if (yes || no) o.log_requests = yes;
             return yes || no;
         }},
    };
    return lines;
}

// Gives "week-seconds" the variable TW_SERVER_WEEK_SECONDS.
std::string env_name(const std::string& name) {
    std::string env = "TW_SERVER_";
    for (char c : name) env += c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return env;
}

// Words wrapped to lines of `width`.
std::string wrap(const std::string& text, size_t width) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // Counts the joining space too. At width 10, "one two three" breaks after "one two", since
        // 7 + 1 + 5 is 13. A word longer than the width gets a line of its own, unbroken.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line carries no newline; Parser adds one before the variable's name.
    return out + line;
}

constexpr size_t NAME_COLUMN = 30;
// Leaves 49 columns for the help text, so that it ends within 79 beside the name column.
constexpr size_t HELP_WIDTH = 79 - NAME_COLUMN;

const char* const USAGE =
    "Usage: tarnwick-server [OPTIONS]\n"
    "       tarnwick-server --help | --version\n";

// The precedence promised here, command line first and empty variables ignored, is carried out by
// the loop in parse_options; change the two together.
const char* const FOOTER =
    "Each option can also be set by the environment variable under it; the\n"
    "command line wins, and an empty variable counts as unset. Every option also\n"
    "takes the form --name=value.\n"
    "\n"
    "The first line printed on the standard output is the address the server\n"
    "listens on, such as http://127.0.0.1:8080. Log lines go to the standard\n"
    "error: the time in UTC, the level and the message; under the journal\n"
    "(JOURNAL_STREAM) the journal's priority takes the place of the time.\n"
    "\n"
    "Exit status: 0 when stopped by SIGINT or SIGTERM (the database closed, no\n"
    "answered write lost) or after --help or --version; 1 when it could not\n"
    "start (no rules document, the database or the address unusable); 2 for a\n"
    "mistake in the options.";

// Holds the CLI11 app together with the variables it writes to. The app keeps references to
// values, help, version and flag, so those must stay in place as long as it is used: values gets
// its full size in the constructor and must not grow afterwards.
struct Parser {
    CLI::App app;
    std::vector<std::string> values;
    bool help = false, version = false;
    bool flag = false;  // a flag's presence is read from its count

    Parser() : values(option_lines().size()) {
        app.description(
            "The reference game server of Tarnwick: it decides every rule of the game\n"
            "and keeps the world in a SQLite database. It serves until SIGINT or\n"
            "SIGTERM.\n");
        // --help is an option like the others: the caller prints the help.
        app.set_help_flag();
        command_line::use_help_layout(app, USAGE, NAME_COLUMN);
        // values[i] belongs to option_lines()[i]; parse_options relies on the same index to find
        // an option's text.
        for (size_t i = 0; i < option_lines().size(); ++i) {
            const OptionLine& line = option_lines()[i];
            const std::string desc = wrap(line.help + " (default: " + line.default_text + ")",
                                          HELP_WIDTH) +
                                     "\n" + env_name(line.name);
            // An entry with a type takes a value, and when it is given twice the last one counts:
            // --db a --db b gives b. An entry without a type becomes a flag.
            CLI::Option* o =
                line.type ? app.add_option("--" + line.name, values[i], desc)
                                ->type_name(line.type)
                                ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                          : app.add_flag("--" + line.name, flag, desc);
            o->group(line.group);
        }
        app.add_flag("-h,--help", help, "show this help and exit")->group("Other");
        app.add_flag("--version", version, "show the version and exit")->group("Other");
        app.footer(FOOTER);
    }
};

// The pointer stays valid, as the table is static and never changes. Flags outside the table, such
// as --version, give nullptr.
const OptionLine* line_named(const std::string& flag) {
    for (const OptionLine& line : option_lines())
        if (flag == "--" + line.name) return &line;
    return nullptr;
}

}  // namespace

std::string help_text() { return Parser().app.help("tarnwick-server"); }

std::string version_text() { return command_line::version_text("tarnwick-server"); }

// Splits at the last colon, so the colons inside a bracketed IPv6 address stay with the host:
// "[::1]:8080" gives ::1 and 8080. An empty host, empty brackets or a missing port fail. host and
// port are written only once both parts have passed.
bool split_host_port(const std::string& text, std::string& host, uint16_t& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    int64_t p = 0;
    // Checked as a 64-bit number first; cast straight to 16 bits, 65536 would wrap to 0 and pass
    // for "pick a free port".
    if (!to_int(text.substr(colon + 1), p) || p < 0 || p > 65535) return false;
    host = h;
    port = static_cast<uint16_t>(p);
    return true;
}

// Runs in stages, each of which may return early: the command line's syntax, then help or version,
// then the values, then the rule that spans two options. The caller gets error, text or options
// filled in, according to where it stopped.
ParsedOptions parse_options(const std::vector<std::string>& args, const Environment& env) {
    Parser p;
    ParsedOptions out;
    // The callback words the complaint from the table, such as "--threads needs a whole number
    // from 1 to 256".
    out.error = command_line::parse(p.app, args, [](const std::string& flag) {
        const OptionLine* line = line_named(flag);
        return flag + " needs " + (line ? line->takes : "a value");
    });
    if (!out.error.empty()) return out;
    // Comes before the environment is read, so a bad variable cannot keep --help from working.
    // Help wins when both are given.
    if (p.help || p.version) {
        out.text = p.help ? help_text() : version_text();
        return out;
    }
    ServerOptions o;
    // Starts from the defaults and overwrites only what was set. A variable is looked at only when
    // its option is absent from the command line, so a bad value in an overridden variable goes
    // unnoticed.
    for (size_t i = 0; i < option_lines().size(); ++i) {
        const OptionLine& line = option_lines()[i];
        const std::string flag = "--" + line.name, var = env_name(line.name);
        std::string text, source;
        if (p.app.count(flag) > 0) {
            // A flag has no text of its own, so its presence is read as "1" by the same reader
            // that takes "0" or "off" from the variable.
            text = line.type ? p.values[i] : "1";
            source = flag;
        } else if (const char* value = env(var.c_str()); value && *value) {
            text = value;
            // Names both, so the message shows where the value came from: "TW_SERVER_THREADS (for
            // --threads) takes a whole number from 1 to 256".
            source = var + " (for " + flag + ")";
        } else {
            continue;
        }
        // The first bad value ends the parse. out.options is not assigned until the end, so no
        // half-read settings reach the caller.
        if (!line.read(text, o)) {
            out.error = source + " takes " + line.takes;
            return out;
        }
    }
    // Checked after the loop because the two may come from different places, one from the command
    // line and one from the environment.
    if (o.tls_cert.empty() != o.tls_key.empty()) {
        out.error = "--tls-cert and --tls-key go together";
        return out;
    }
    out.options = o;
    return out;
}

}  // namespace tw::server
