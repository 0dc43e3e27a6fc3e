// The rules document: loaded as the client loads data/game.json, its limits
// worked out, and read by the parts that take their numbers from it (the
// march timing, the shop's perks, the state store's bounds over a fixed
// state document).

#include <cmath>

#include "core/formulas.hpp"
#include "core/game_data.hpp"
#include "modules/map/map_documents.hpp"
#include "modules/shop/shop_logic.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

namespace {

// A fixed document, so that only the rules vary between runs. Its serverTime equals the harness's
// manual clock, the resources were counted 10,000 ms earlier, and the upgrade and the shield end
// 100,000,000,000 ms later, so both are still running.
const char* const STATE = R"({"serverTime":1800000000000,"player":{"name":"A","shieldUntil":1900000000000},
 "city":{"x":3,"y":4,"resources":{"wood":500,"stone":400,"gold":90},"resourcesAt":1799999990000,
 "production":{"wood":1e9,"stone":120,"gold":5},"capacity":1e12,
 "buildings":[{"type":"townHall","level":50,"upgradeEndsAt":1900000000000},{"type":"farm","level":3}],
 "troops":{"spearmen":3}}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameData rules;
    // The input goes into a local GameData, leaving the harness's shipped rules untouched for
    // later runs.
    rules.load_text(std::string(fuzz::text_of(data, size)), "fuzz/game.json");
    (void)rules.starting_resources();
    (void)rules.base_storage();
    const RuleLimits& limits = rules.limits();
    // Checked for each building type, as the store's level bounds are taken from this table.
    for (const auto& [id, top] : limits.max_level) TW_FUZZ_CHECK(top >= 0 && top <= GameData::LEVEL_CEILING);
    if (limits.max_capacity) TW_FUZZ_CHECK(std::isfinite(*limits.max_capacity));

    const Json buildings = rules.buildings();
    // Iterators instead of a range-for, because the building's id is needed below and only an
    // object's iterator has a key; an array's entries go by "x".
    for (auto it = buildings.begin(); it != buildings.end(); ++it) {
        // Distance starts at 0, so up to 17 definitions are read before the loop stops. This keeps
        // a huge document from slowing the run.
        if (std::distance(buildings.begin(), it) > 16) break;
        const Json& def = *it;
        // Level 999 drives cost and time growth far up, where a formula with hostile factors
        // overflows first.
        for (int64_t level : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{999}}) {
            (void)Formulas::building_cost(def, level);
            (void)Formulas::build_time_seconds(def, level);
            (void)Formulas::production_per_hour(def, level);
            (void)Formulas::storage_capacity(def, level);
        }
        (void)Formulas::max_allowed_level(def, buildings.is_object() ? it.key() : "x", 5);
        (void)Formulas::is_unlocked(def, Json{{"townHall", 2}});
        (void)Formulas::missing_requirement(def, Json{{"townHall", 2}});
    }

    const MarchRules march = MapDocs::read_march_rules(rules.data());
    // From standing still to 2^40 tiles, about 1.1 trillion, where distance times a slow speed no
    // longer fits a sensible time; the result still may not be negative.
    for (int64_t distance : {int64_t{0}, int64_t{1}, int64_t{70}, int64_t{1} << 40}) {
        const int64_t t = march.travel_seconds(distance, {1, 0, 5});
        TW_FUZZ_CHECK(t >= 0);
    }
    const ShopOffer none;
    (void)ShopLogic::perk_keys(none, &rules.data());

    // The state store's bounds come from these rules.
    static const Json state_doc = *json::decode(STATE);
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    GameState& s = *h.state;
    // The store now points at a local object, so nothing between here and the restoring call may
    // return early.
    s.set_rules(&rules);
    s.apply(state_doc);
    (void)s.building_level("townHall");
    (void)s.construction_end_ms("townHall");
    (void)s.shield_until();
    (void)s.production();
    (void)s.capacity();
    (void)s.live_resources();
    // The harness outlives this function and its rules do not, so the shipped rules go back before
    // the local ones are destroyed.
    s.set_rules(&h.rules);
    return 0;
}
