#pragma once
// The server's log: one line for each event on the standard error,
//   2026-03-01T12:00:00.125Z info  stopped by SIGTERM
// with the time in UTC to the millisecond, then the level. When the standard
// error is the journal (JOURNAL_STREAM names it) the time is left out and the
// line starts with the journal's priority instead ("<6>info  ..."), since the
// journal stamps each line itself and can then filter by level. A message of
// several lines gives several log lines; other control characters become
// '?', so no text from outside can forge a line. Lines written by several
// threads at once never mix.
//
// Nothing secret goes in: no login token, device id, request body, query or
// chat text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tw::server::log {

enum class Level { debug, info, warn, error };

const char* level_name(Level level);  // "debug", "info", "warn", "error"
bool parse_level(std::string_view text, Level& out);

// Messages below this level are dropped; info at first.
void set_level(Level level);
bool enabled(Level level);

void write(Level level, std::string_view message);
inline void debug(std::string_view message) { write(Level::debug, message); }
inline void info(std::string_view message) { write(Level::info, message); }
inline void warn(std::string_view message) { write(Level::warn, message); }
inline void error(std::string_view message) { write(Level::error, message); }

// The lines of one message as written, each ending in a newline: stamped with
// `unix_ms`, or with the journal's priority when `unix_ms` is below 0.
std::string format(Level level, int64_t unix_ms, std::string_view message);

// Sends the formatted lines to `sink` instead of the standard error (with the
// time, whatever the standard error is); an empty one goes back to it. For
// the tests.
void set_sink(std::function<void(const std::string& lines)> sink);

}  // namespace tw::server::log
