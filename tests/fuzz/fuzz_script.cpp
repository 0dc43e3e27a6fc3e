// The --script parser: any text gives actions in order of time with sane
// numbers, or an error naming a line.

#include <cmath>

#include "platform/script.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptParse p = parse_script(fuzz::text_of(data, size));
    if (!p.ok()) {
        TW_FUZZ_CHECK(p.error.rfind("line ", 0) == 0);
        return 0;
    }
    for (size_t i = 0; i < p.actions.size(); ++i) {
        const ScriptAction& a = p.actions[i];
        TW_FUZZ_CHECK(std::isfinite(a.at) && a.at >= 0);
        TW_FUZZ_CHECK(std::isfinite(a.a.x) && std::isfinite(a.a.y));
        TW_FUZZ_CHECK(std::isfinite(a.b.x) && std::isfinite(a.b.y));
        TW_FUZZ_CHECK(std::isfinite(a.duration) && a.duration >= 0);
        TW_FUZZ_CHECK(std::isfinite(a.factor));
        TW_FUZZ_CHECK(a.line >= 1);
        if (i > 0) TW_FUZZ_CHECK(p.actions[i - 1].at <= a.at);
    }
    return 0;
}
