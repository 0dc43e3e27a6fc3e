#pragma once
// Short fixed texts for resource amounts and times, as the heads-up display,
// the building plots and the building sheet show them. Not translated.

#include <cstdint>
#include <string>

namespace tw::NumFmt {

// 999 -> "999", 1234 -> "1.2k", 12345 -> "12k", 1500000 -> "1.5M"; the
// thresholds apply to the amount after rounding it to a whole number.
std::string compact(double v);
// At most two units: "45s", "3m 07s", "25h 00m" (no days). Negative counts as 0.
std::string duration(int64_t total_seconds);
// The duration left until end_ms, any started second counted whole.
std::string countdown(int64_t end_ms, int64_t now_ms);

}  // namespace tw::NumFmt
