// The JSON decode entry point and the defensive readers over whatever it
// accepts. What decode accepts, encode writes back and decode reads again
// as the same value; no reader throws or leaves its range.

#include <cmath>

#include "platform/json.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

namespace {

void read_every_way(const Json& v) {
    static const char* const KEYS[] = {"a", "", "error", "token", "x"};
    for (const char* k : KEYS) {
        (void)json::field(v, k);
        (void)json::has(v, k);
        (void)json::str(v, k, "d");
        const double r = json::real(v, k, 0.5);
        TW_FUZZ_CHECK(std::isfinite(r));
        (void)json::integer(v, k, 7);
        (void)json::boolean(v, k, true);
        const int64_t i = json::integer_in(v, k, -5, 5, 99);
        TW_FUZZ_CHECK(i == 99 || (i >= -5 && i <= 5));
        const double d = json::real_in(v, k, -1.5, 1.5, 9);
        TW_FUZZ_CHECK(d == 9 || (d >= -1.5 && d <= 1.5));
        TW_FUZZ_CHECK(json::object(v, k).is_object());
        TW_FUZZ_CHECK(json::list(v, k).is_array());
    }
    (void)json::as_real(v);
    (void)json::as_integer(v);
    (void)json::as_str(v);
    (void)json::text_of(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = json::decode(fuzz::text_of(data, size));
    if (!doc) return 0;
    read_every_way(*doc);
    if (doc->is_structured()) {
        int n = 0;
        for (const Json& child : *doc) {
            read_every_way(child);
            if (++n == 64) break;
        }
    }
    const std::string text = json::encode(*doc);
    auto again = json::decode(text);
    TW_FUZZ_CHECK(again.has_value());
    TW_FUZZ_CHECK(json::encode(*again) == text);
    return 0;
}
