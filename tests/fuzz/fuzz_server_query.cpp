// Request targets: the path and query parser on any text, and every GET
// route with the query it reads (the map's x, y and r, the search's q, the
// chat's after, the leaderboard's kind, a report's id) through the router.

#include "platform/json.hpp"
#include "server/http/query.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "tests/fuzz/server_harness.hpp"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string target(fuzz::text_of(data, size));
    if (auto t = server::parse_target(target)) {
        for (const auto& [key, value] : t->query) {
            if (auto v = server::parse_int(value)) {
                TW_FUZZ_CHECK(server::parse_int(std::to_string(*v)) == v);
            }
        }
    }
    if (auto decoded = server::percent_decode(target)) TW_FUZZ_CHECK(decoded->size() <= target.size());

    fuzz::ServerHarness& h = fuzz::ServerHarness::get();
    const server::HttpResponse res = h.handle("GET", target, "");
    TW_FUZZ_CHECK(res.status != 500);
    auto doc = json::decode(res.body);
    TW_FUZZ_CHECK(doc.has_value());
    return 0;
}
