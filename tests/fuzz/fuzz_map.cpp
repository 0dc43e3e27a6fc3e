// The map document (GET /map) and the season's week as the map screen
// reads them: the entities through the cache, every one on the world.

#include "modules/map/map_documents.hpp"
#include "modules/map/map_math.hpp"
#include "core/api_outcome.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    const ApiResult r = h.fetch("/map?x=25&y=25&r=11", fuzz::text_of(data, size));
    // A refused answer is worth checking too: the player has to be shown something, so the failure
    // text may not be empty.
    if (!api::succeeded(r)) {
        TW_FUZZ_CHECK(!api::failure_text(r).empty());
        (void)MapDocs::attack_failure_text(r, "fallback");
        return 0;
    }
    EntityCache cache;
    for (const MapEntity& e : MapDocs::read_map_tiles(r.data)) {
        // Valid coordinates run from 0 to WORLD_SIZE - 1.
        TW_FUZZ_CHECK(e.x >= 0 && e.x < MapMath::WORLD_SIZE && e.y >= 0 && e.y < MapMath::WORLD_SIZE);
        TW_FUZZ_CHECK(e.level >= 0 && e.level <= MapDocs::MAX_LEVEL);
        // The limit is in characters but size() counts bytes, and a UTF-8 character takes up to
        // four of them; three more bytes are allowed on top.
        TW_FUZZ_CHECK(e.name.size() <= 4 * MapDocs::MAX_NAME_CHARS + 3);
        if (e.power) TW_FUZZ_CHECK(*e.power >= 0 && *e.power <= MapDocs::MAX_POWER);
        (void)e.key();
        cache.apply(e);
    }
    // At most one entity per tile, however many entries in the document name the same one.
    TW_FUZZ_CHECK(cache.size() <= static_cast<size_t>(MapMath::WORLD_SIZE * MapMath::WORLD_SIZE));
    // Compares pointers, not contents: looking up an entity's tile must lead back to that very
    // entity, so the ordered list can't hold a stale or second one.
    for (const MapEntity* e : cache.in_order()) TW_FUZZ_CHECK(cache.at(e->x, e->y) == e);
    if (auto week = MapDocs::read_season_week(r.data)) {
        TW_FUZZ_CHECK(*week >= 1 && *week <= MapDocs::MAX_WEEK);
    }
    return 0;
}
