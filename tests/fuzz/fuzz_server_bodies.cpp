// Every JSON body a route reads: the first byte picks the route (as a
// digit: "3" is /city/build), the rest is the body, sent as the listener
// would hand it over with the guest's login. Whatever the body, the answer
// is a JSON envelope and never an internal error.

#include "platform/json.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "tests/fuzz/server_harness.hpp"

using namespace tw;

namespace {

constexpr const char* ROUTES[] = {
    "/api/auth/guest",  "/api/me/name",  "/api/tutorial",
    "/api/city/build",  "/api/city/train", "/api/attack",
    "/api/alliances",   "/api/alliance/help-request", "/api/alliance/chat",
    "/api/alliance/leave",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::ServerHarness& h = fuzz::ServerHarness::get();
    const size_t route = static_cast<uint8_t>(data[0] - '0') % std::size(ROUTES);
    const server::HttpResponse res =
        h.handle("POST", ROUTES[route], std::string(fuzz::text_of(data + 1, size - 1)));
    TW_FUZZ_CHECK(res.status != 500);
    auto doc = json::decode(res.body);
    TW_FUZZ_CHECK(doc && doc->is_object());
    if (res.status != 200) TW_FUZZ_CHECK(json::has(*doc, "error"));
    // Game time goes on a little, so that work ends and marches land.
    h.clock.advance_ms(1000);
    return 0;
}
