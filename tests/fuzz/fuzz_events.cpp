// The events screen's documents: the events document (GET /events), the
// season (GET /season) and both leaderboards (GET /leaderboard), read and
// formatted as the screen's cards show them.

#include "core/api_outcome.hpp"
#include "modules/events/events_documents.hpp"
#include "modules/events/events_logic.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

namespace {

// Shared by the event's own leaderboard and by both boards of the leaderboard route, so all of
// them keep the same row and score limits.
void check_rows(const std::vector<LeaderboardRow>& rows) {
    TW_FUZZ_CHECK(rows.size() <= EventsDocs::MAX_ROWS);
    for (const LeaderboardRow& r : rows) {
        // Scores may be negative, so the range is symmetric around zero.
        TW_FUZZ_CHECK(r.score >= -EventsDocs::MAX_SCORE && r.score <= EventsDocs::MAX_SCORE);
        (void)EventsLogic::ordinal(r.rank);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    const std::string_view body = fuzz::text_of(data, size);

    const ApiResult events = h.fetch("/events", body);
    // A failed result skips only its own block; the season and the boards still get the same
    // bytes.
    if (api::succeeded(events)) {
        const EventsDocument doc = EventsDocs::read_events(events.data);
        (void)doc.signature();
        // The active event and the next one are both optional and checked apart, so a document may
        // have either, both or neither.
        if (doc.active) {
            const InvasionEvent& e = *doc.active;
            // The two wave numbers are bounded separately and not against each other: wave 5 of 3
            // passes, and format_wave has to cope with it.
            TW_FUZZ_CHECK(e.wave >= 0 && e.wave <= EventsDocs::MAX_WAVES);
            TW_FUZZ_CHECK(e.total_waves >= 0 && e.total_waves <= EventsDocs::MAX_WAVES);
            // This range also keeps the subtraction for the countdown below from overflowing. An
            // end of 0 gives -1,800,000,000,000 ms, an event long over.
            TW_FUZZ_CHECK(e.ends_at >= 0 && e.ends_at <= EventsDocs::MAX_TIME_MS);
            (void)EventsLogic::format_wave(e.wave, e.total_waves);
            (void)EventsLogic::format_score(e.alliance_score);
            (void)EventsLogic::format_countdown(e.ends_at - 1'800'000'000'000);
            check_rows(e.leaderboard);
        }
        if (doc.next) TW_FUZZ_CHECK(doc.next->starts_at >= 0 && doc.next->starts_at <= EventsDocs::MAX_TIME_MS);
    }

    const ApiResult season = h.fetch("/season", body);
    if (api::succeeded(season)) {
        const SeasonDocument s = EventsDocs::read_season(season.data);
        // Week and season count from 1, so a document without usable numbers must still give at
        // least 1 for both.
        TW_FUZZ_CHECK(s.week >= 1 && s.week <= EventsDocs::MAX_WEEK);
        TW_FUZZ_CHECK(s.number >= 1 && s.number <= EventsDocs::MAX_SEASON);
        (void)EventsLogic::season_phase(s.week);
        (void)EventsLogic::season_timeline(s.week);
    }

    // The kind goes into the request and also picks the entries out of the answer, so the same
    // body is read once under each kind.
    for (const char* kind : {"players", "alliances"}) {
        const ApiResult board = h.fetch(std::string("/leaderboard?kind=") + kind, body);
        if (api::succeeded(board, api::Expect::List))
            check_rows(EventsDocs::read_leaderboard(EventsDocs::leaderboard_entries(board.data, kind)));
    }
    return 0;
}
