#pragma once
// Timing of a march from the two instants the server sends (arrival at the
// target and return home): its phase, where it is between home and target and
// the countdown it shows. The outward leg is taken to last as long as the way
// back, since the server sends no start time. All times are ServerTimeMs.

#include <cstdint>
#include <string>
#include <string_view>

#include "modules/map/map_math.hpp"

namespace tw::MarchUtil {

inline constexpr std::string_view OUTBOUND = "outbound";
inline constexpr std::string_view RETURNING = "returning";
inline constexpr std::string_view DONE = "done";

int64_t depart_at(int64_t arrives, int64_t returns);
// The battle is instantaneous at arrival: there is no fighting phase.
std::string_view phase(int64_t now, int64_t arrives, int64_t returns);
double outbound_progress(int64_t now, int64_t arrives, int64_t returns);
double return_progress(int64_t now, int64_t arrives, int64_t returns);
MapMath::WorldPoint march_position(int64_t now, int64_t arrives, int64_t returns,
                                   MapMath::WorldPoint home, MapMath::WorldPoint target);
// Whole seconds, any started second counted; never negative.
int64_t seconds_until(int64_t now, int64_t t);
// "m:ss" toward arrival, then toward the return; minutes have no upper limit.
std::string countdown_label(int64_t now, int64_t arrives, int64_t returns);

}  // namespace tw::MarchUtil
