#pragma once
// The server's documents of the events screen, read once where they arrive:
// the events document (the running invasion, or the next one), the season
// and the two leaderboards. Every number is kept to the range the game can
// have and every text from the server is made safe to show, so the screen
// builds from these records alone. The change signature of an events
// document says whether a new one must rebuild the screen. No state, no screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/events/events_logic.hpp"
#include "platform/json.hpp"

namespace tw {

// The invasion now running.
struct InvasionEvent {
    std::string id;
    int64_t wave = 0;
    int64_t total_waves = 0;
    int64_t ends_at = 0;  // ServerTimeMs; 0 when not given
    int64_t alliance_score = 0;
    std::vector<LeaderboardRow> leaderboard;  // the event's own ranking, best first
};

// The event announced next.
struct NextEvent {
    std::string kind = "barbarian_invasion";
    int64_t starts_at = 0;  // ServerTimeMs; 0 when not given
};

// What decides whether a new events document rebuilds the screen: the kind
// of document and the fields that change what it shows.
struct EventSignature {
    enum class Kind { None, Active, Next };
    Kind kind = Kind::None;
    std::string text;    // the event's id, or the next event's kind
    int64_t first = 0;   // the wave, or the next start
    int64_t second = 0;  // the alliance score
    bool operator==(const EventSignature&) const = default;
};

struct EventsDocument {
    std::optional<InvasionEvent> active;
    std::optional<NextEvent> next;  // read only when no event runs
    EventSignature signature() const;
};

struct SeasonDocument {
    int64_t week = 1;
    int64_t number = 1;
};

namespace EventsDocs {

// Ranges the game's numbers keep to; anything beyond is the edge.
inline constexpr int64_t MAX_WAVES = 1000;
inline constexpr int64_t MAX_TIME_MS = 32'503'680'000'000;  // the year 3000
inline constexpr int64_t MAX_SCORE = 1'000'000'000'000'000;
inline constexpr int64_t MAX_WEEK = 1000;
inline constexpr int64_t MAX_SEASON = 1'000'000;
// The longest ranking shown, and how much of a name from the server is shown.
inline constexpr size_t MAX_ROWS = 10'000;
inline constexpr size_t SHOWN_NAME_CHARS = 40;
inline constexpr size_t SHOWN_KIND_CHARS = 40;

// GET /events: `active` when it is an object; `next` only when no event runs
// and it is an object.
EventsDocument read_events(const Json& doc);
// GET /season.
SeasonDocument read_season(const Json& doc);
// The entries of a leaderboard reply: the data itself when it is a list;
// in an object, the value under `key`, else under "entries", else under
// "leaderboard" (the first of them present); a value that is not a list, or
// anything else, gives an empty list.
Json leaderboard_entries(const Json& data, std::string_view key);
// The rows of a list of entries (format_leaderboard), at most MAX_ROWS, with
// names made safe to show and scores kept within ±MAX_SCORE.
std::vector<LeaderboardRow> read_leaderboard(const Json& entries);

}  // namespace EventsDocs
}  // namespace tw
