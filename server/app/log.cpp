/*
 * Formats log messages and writes them to the standard error, or to a sink when one is set. write
 * drops a message below min_level, takes the current time and has format build the whole text,
 * which goes out in one call under sink_mutex. The same mutex guards test_sink, whereas min_level
 * is atomic, so the level check needs no lock.
 */
#include "server/app/log.hpp"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace tw::server::log {
namespace {

std::atomic<Level> min_level{Level::info};
std::mutex sink_mutex;
std::function<void(const std::string&)> test_sink;

// JOURNAL_STREAM holds "DEVICE:INODE" of the journal's socket; the standard
// error is the journal only when it is that very file (a child whose stderr
// was redirected inherits the variable all the same).
bool stderr_is_journal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || fstat(2, &st) != 0) return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
    return dev == static_cast<unsigned long long>(st.st_dev) &&
           ino == static_cast<unsigned long long>(st.st_ino);
}

// Priorities of syslog(3): debug 7, info 6, warning 4, err 3.
char journal_priority(Level level) {
    switch (level) {
        case Level::debug: return '7';
        case Level::info: return '6';
        case Level::warn: return '4';
        case Level::error: return '3';
    }
    return '6';
}

// Seconds go through strftime and the rest is added as three digits: 1500 gives
// 1970-01-01T00:00:01.500Z.
std::string stamp(int64_t unix_ms) {
    std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03uZ",
                  static_cast<unsigned>(unix_ms % 1000) % 1000u);
    return text;
}

}  // namespace

const char* level_name(Level level) {
    switch (level) {
        case Level::debug: return "debug";
        case Level::info: return "info";
        case Level::warn: return "warn";
        case Level::error: return "error";
    }
    return "info";
}

bool parse_level(std::string_view text, Level& out) {
    for (Level l : {Level::debug, Level::info, Level::warn, Level::error}) {
        if (text == level_name(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

void set_level(Level level) { min_level = level; }
bool enabled(Level level) { return level >= min_level.load(); }

// A negative unix_ms picks the journal form. The prefix is repeated after each newline, so a
// message of two lines, a and b, at warn becomes "<4>warn  a" and "<4>warn  b".
std::string format(Level level, int64_t unix_ms, std::string_view message) {
    std::string prefix = unix_ms >= 0 ? stamp(unix_ms) + " " : std::string("<") +
                                                                 journal_priority(level) + ">";
    std::string name = level_name(level);
    // Pads to the length of "debug" and "error" so that messages line up.
    name.resize(5, ' ');
    prefix += name + " ";
    std::string out = prefix;
    for (char c : message) {
        if (c == '\n') {
            out += "\n" + prefix;
        } else {
            // Without the cast, where char is signed, UTF-8 bytes from 0x80 up would be negative,
            // count as below 0x20 and turn into '?'.
            const auto u = static_cast<unsigned char>(c);
            out += u < 0x20 || u == 0x7f ? '?' : c;
        }
    }
    return out + "\n";
}

void write(Level level, std::string_view message) {
    if (!enabled(level)) return;
    // Looked up once, at the first message that passes the level check, then kept for the life of
    // the process.
    static const bool journal = stderr_is_journal();
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::lock_guard lock(sink_mutex);
    if (test_sink) {
        // Runs with sink_mutex held, and std::mutex is not recursive, so a sink must not call
        // set_sink or write an enabled message.
        test_sink(format(level, now, message));
        return;
    }
    const std::string lines = format(level, journal ? -1 : now, message);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void set_sink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(sink_mutex);
    test_sink = std::move(sink);
}

}  // namespace tw::server::log
