// The shop document (GET /shop) as the shop screen reads it: the offer, its
// perks and their emblems, and the dynasty of a state document.

#include "core/api_outcome.hpp"
#include "modules/shop/shop_logic.hpp"
#include "tests/fuzz/client_harness.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClientHarness& h = fuzz::ClientHarness::get();
    const ApiResult r = h.fetch("/shop", fuzz::text_of(data, size));
    if (!api::succeeded(r)) return 0;
    const ShopOffer offer = ShopLogic::read_offer(r.data);
    TW_FUZZ_CHECK(offer.perks.size() <= ShopLogic::MAX_PERKS);
    for (const std::string& key : ShopLogic::perk_keys(offer, &h.rules.data()))
        TW_FUZZ_CHECK(!ShopLogic::perk_icon(key).empty());
    const Dynasty d = ShopLogic::read_dynasty(r.data);
    TW_FUZZ_CHECK(d.level >= 1 && d.level <= ShopLogic::MAX_DYNASTY_LEVEL);
    return 0;
}
