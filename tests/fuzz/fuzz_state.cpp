// The state document (GET /me/state) as the client takes it: answered to
// the state store's refresh, then read through every accessor the screens
// call, the map's and the shop's readers and the notices' plan. Every number
// an accessor gives stays within the rules' bounds.

#include <cmath>

#include "core/notice_schedule.hpp"
#include "modules/map/map_documents.hpp"
#include "modules/shop/shop_logic.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

namespace {

// Infinity and NaN must not reach the screens, and an amount may not be negative even where
// production or stock in the document is.
void check_amounts(const ResourceAmounts& r, double hi) {
    for (double v : {r.wood, r.stone, r.gold}) TW_FUZZ_CHECK(std::isfinite(v) && v >= 0 && v <= hi);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    // There is no success test here: if the refresh is refused, the accessors still have to keep
    // their bounds with whatever the store holds.
    GameState& s = h.refreshed_state(fuzz::text_of(data, size));
    const RuleLimits& limits = h.rules.limits();

    (void)s.player_name();
    (void)s.alliance_tag();
    (void)s.in_alliance();
    const int64_t doc_time = s.document_time_ms();
    // The document's time is used again below to build the season, so its range matters beyond
    // this check.
    TW_FUZZ_CHECK(doc_time >= 0 && doc_time <= GameState::MAX_TIME_MS);
    const int64_t shield = s.shield_until();
    TW_FUZZ_CHECK(shield >= 0 && shield <= GameState::MAX_TIME_MS);
    TW_FUZZ_CHECK(s.tutorial_step() >= 0 && s.tutorial_step() <= GameState::MAX_COUNT);
    TW_FUZZ_CHECK(s.unread_reports() >= 0 && s.unread_reports() <= GameState::MAX_COUNT);
    // The types come from the rules and not from the document, so a building the document leaves
    // out is asked for as well.
    for (const auto& [type, top] : limits.max_level) {
        const int64_t level = s.building_level(type);
        // The top level differs by type, which is why it is taken from the table and not from one
        // constant.
        TW_FUZZ_CHECK(level >= 0 && level <= top);
        // No end time is a normal answer for a building that isn't under construction.
        if (auto end = s.construction_end_ms(type)) {
            TW_FUZZ_CHECK(*end >= 0 && *end <= GameState::MAX_TIME_MS);
        }
        (void)s.is_building(type);
        (void)s.building_entry(type);
    }
    (void)s.building_level("no-such-building");
    (void)s.building_map();
    (void)s.building_level_map();
    check_amounts(s.production(), GameState::MAX_AMOUNT);
    const double cap = s.capacity();
    // Capacity is one number, not a set of amounts, so it is checked here by hand to the same
    // bounds.
    TW_FUZZ_CHECK(std::isfinite(cap) && cap >= 0 && cap <= GameState::MAX_AMOUNT);
    check_amounts(s.stored_resources(), GameState::MAX_AMOUNT);
    // Stored amounts are those of the document and live ones are worked out from them, so staying
    // in range in one doesn't prove the other.
    check_amounts(s.live_resources(), GameState::MAX_AMOUNT);
    (void)s.resources_at_ms();
    (void)s.troops();
    (void)s.training_queue();
    (void)s.marches();
    (void)s.current_construction();
    // One ordinary price, one far beyond any integer type and one negative, so the comparison and
    // the shortfall meet all three.
    const Json cost = Json{{"wood", 100}, {"stone", 1e300}, {"gold", -3}};
    (void)s.can_afford(cost);
    (void)s.missing_resources(cost);

    // The map and the shop read the same raw document with readers of their own, so their limits
    // are checked apart from the store's.
    const MapStateView view = MapDocs::read_state(s.state());
    for (int64_t n : view.troops) TW_FUZZ_CHECK(n >= 0 && n <= MapDocs::MAX_COUNT);
    TW_FUZZ_CHECK(view.marches.size() <= MapDocs::MAX_MARCHES);
    TW_FUZZ_CHECK(view.unread_reports >= 0 && view.unread_reports <= MapDocs::MAX_UNREAD);
    const Dynasty d = ShopLogic::read_dynasty(s.state());
    TW_FUZZ_CHECK(d.level >= 1 && d.level <= ShopLogic::MAX_DYNASTY_LEVEL);

    // The week ends one second after the document's own time, so it is still ahead for the plan
    // whatever time the input claims: a time of 0 gives an end of 1000.
    const Json season = Json{{"week", 3}, {"weekEndsAt", doc_time + 1000}, {"season", 2}};
    const auto notices = NoticeSchedule::plan(s, &season);
    TW_FUZZ_CHECK(notices.size() <= NoticeSchedule::MAX_NOTICES);
    // Each notice is tested against the same state it was planned from.
    for (const Notice& n : notices) (void)NoticeSchedule::fulfilled(n, s);
    return 0;
}
