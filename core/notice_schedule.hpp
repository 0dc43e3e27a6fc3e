#pragma once
// NoticeSchedule: which moments the player's documents promise, and when —
// a construction's end, a training batch's end, a march's arrival and its
// return, the shield's end and the start of the next season week. It only
// reads (the state through GameState's accessors, which keep every number in
// range, and the season document defensively) and sends nothing, so the same
// plan serves the desktop's notices and a phone's local notifications alike.
//
// Every notice carries an id that names its event, not its time: the same
// construction, batch or march gives the same id in every document, also when
// its time moves, so whoever sends notices can tell each event once.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace tw {

class GameState;

enum class NoticeKind {
    Construction,  // subject: the building type; number: the level reached
    Training,      // subject: the troop type; number: the batch's count
    MarchArrival,  // subject: the target's name ("" when the document has none)
    MarchReturn,
    ShieldEnd,
    SeasonWeek,   // number: the week that begins
    SeasonStart,  // number: the season that begins
    CitadelWeek,  // number: the week that begins, the first with the citadel open
};

struct Notice {
    std::string id;  // the event's identity, stable across documents
    NoticeKind kind = NoticeKind::Construction;
    int64_t at_ms = 0;  // server time (ServerTimeMs) of the event
    std::string subject;
    int64_t number = 0;

    bool operator==(const Notice&) const = default;
};

namespace NoticeSchedule {

// No more notices than these are planned from one document (the nearest
// first): a document listing thousands of marches is not a thousand notices.
inline constexpr size_t MAX_NOTICES = 64;
// A target's name in a notice, at most this many characters.
inline constexpr size_t MAX_NAME_CHARS = 40;
// Ids taken from the document longer than this are not trusted as identities.
inline constexpr size_t MAX_ID_BYTES = 64;

// The events that `state`'s document and the season document (nullptr when
// not known) promise after the document's own time, earliest first (equal
// times by id). Events the document places at or before its own time are
// over, and not listed.
std::vector<Notice> plan(const GameState& state, const Json* season);

// Whether `notice`, which a later document no longer lists, came true rather
// than being called off: a construction whose building has reached its level
// (alliance help can end one early). Other events are judged by their time.
bool fulfilled(const Notice& notice, const GameState& state);

}  // namespace NoticeSchedule
}  // namespace tw
