/*
 * Turns raw JSON replies into plain records, clamping numbers and cleaning names on the way. The
 * screen reads the events and season replies directly, while a board reply first passes through
 * leaderboard_entries to find its list and then through read_leaderboard. The running event's own
 * ranking takes that last step too, so both kinds of ranking obey the same limits.
 */
#include "modules/events/events_documents.hpp"

#include <algorithm>

#include "platform/utf8.hpp"

namespace tw {

// The running event wins over the next one. Its end time, total waves and ranking take no part, so
// a document that differs only in those compares equal; a field that must cause a rebuild has to
// be added here.
EventSignature EventsDocument::signature() const {
    if (active) {
        return {EventSignature::Kind::Active, active->id, active->wave, active->alliance_score};
    }
    if (next) return {EventSignature::Kind::Next, next->kind, next->starts_at, 0};
    return {};
}

namespace EventsDocs {

namespace {

// An id or kind compared and shown as text, whatever JSON kind it came as.
std::string text_field(const Json& obj, std::string_view key, std::string_view def) {
    const Json* f = json::field(obj, key);
    return f ? json::text_of(*f) : std::string(def);
}

}  // namespace

EventsDocument read_events(const Json& doc) {
    EventsDocument out;
    if (const Json* a = json::field(doc, "active"); a && a->is_object()) {
        InvasionEvent e;
        e.id = text_field(*a, "id", "");
        e.wave = json::integer_in(*a, "wave", 0, MAX_WAVES);
        e.total_waves = json::integer_in(*a, "totalWaves", 0, MAX_WAVES);
        e.ends_at = json::integer_in(*a, "endsAt", 0, MAX_TIME_MS);
        e.alliance_score = json::integer_in(*a, "allianceScore", -MAX_SCORE, MAX_SCORE);
        e.leaderboard = read_leaderboard(json::list(*a, "leaderboard"));
        // Returning here keeps `next` empty whenever an event runs, even if the reply holds both.
        out.active = std::move(e);
        return out;
    }
    if (const Json* n = json::field(doc, "next"); n && n->is_object()) {
        NextEvent e;
        // The record's own default is the fallback; text_field copies it before the assignment
        // overwrites it.
        e.kind = text_field(*n, "kind", e.kind);
        e.starts_at = json::integer_in(*n, "startsAt", 0, MAX_TIME_MS);
        out.next = std::move(e);
    }
    return out;
}

SeasonDocument read_season(const Json& doc) {
    SeasonDocument s;
    s.week = json::integer_in(doc, "week", 1, MAX_WEEK, 1);  // weeks count from 1
    s.number = json::integer_in(doc, "number", 1, MAX_SEASON, 1);
    return s;
}

Json leaderboard_entries(const Json& data, std::string_view key) {
    if (data.is_array()) return data;
    if (!data.is_object()) return Json::array();
    for (std::string_view k : {key, std::string_view("entries"), std::string_view("leaderboard")}) {
        auto it = data.find(std::string(k));
        if (it == data.end()) continue;
        // The first name present decides, even with a useless value: {"players": null, "entries":
        // [...]} asked for "players" gives an empty list.
        return it->is_array() ? *it : Json::array();
    }
    return Json::array();
}

std::vector<LeaderboardRow> read_leaderboard(const Json& entries) {
    if (!entries.is_array()) return {};
    const Json* list = &entries;
    Json cut;
    // The order of entries is the ranking, so the cut drops the lowest places. The copy is made
    // only for lists over the limit.
    if (entries.size() > MAX_ROWS) {
        cut = Json::array();
        for (size_t i = 0; i < MAX_ROWS; ++i) cut.push_back(entries[i]);
        list = &cut;
    }
    std::vector<LeaderboardRow> rows = EventsLogic::format_leaderboard(*list);
    for (LeaderboardRow& row : rows) {
        row.name = utf8::clean_untrusted(row.name, SHOWN_NAME_CHARS);
        if (row.name.empty()) row.name.push_back('?');  // (GCC 12 warns falsely on = "?")
        const int64_t kept = std::clamp(row.score, -MAX_SCORE, MAX_SCORE);
        // format_leaderboard wrote the label from the unclamped score, so the label must be made
        // anew whenever the score moves.
        if (kept != row.score) {
            row.score = kept;
            row.scoreLabel = EventsLogic::format_score(kept);
        }
    }
    return rows;
}

}  // namespace EventsDocs
}  // namespace tw
