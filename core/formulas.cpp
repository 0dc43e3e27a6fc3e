/*
 * Turns a building definition and a level into costs, build times, production and storage, and
 * troop speeds into march times. Cost, time, production and capacity share one curve, a base value
 * times factor^(level - 1), each with the factor of its own section. Costs, times and capacities
 * are rounded after the multiplication, while production stays a real number. The unlock functions
 * compare a definition's requirements with the levels passed in, and no function keeps state
 * between calls.
 */
#include "core/formulas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

double ResourceAmounts::get(std::string_view resource) const {
    if (resource == "wood") return wood;
    if (resource == "stone") return stone;
    if (resource == "gold") return gold;
    return 0;
}

// An unknown name changes nothing, which matches get answering 0 for it.
void ResourceAmounts::set(std::string_view resource, double v) {
    if (resource == "wood")
        wood = v;
    else if (resource == "stone")
        stone = v;
    else if (resource == "gold")
        gold = v;
}

Json ResourceAmounts::to_json() const {
    return Json{{"wood", wood}, {"stone", stone}, {"gold", gold}};
}

ResourceAmounts ResourceAmounts::from_json(const Json& obj) {
    return {json::real(obj, "wood"), json::real(obj, "stone"), json::real(obj, "gold")};
}

namespace Formulas {
namespace {

// A rounded real as a whole number. Values beyond the 64-bit range (only a
// broken document gets there) saturate instead of overflowing.
int64_t to_whole(double v) {
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // As a double this literal is 2^63, one more than the largest int64_t, so equality must
    // saturate too.
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// factor^(level - 1), with levels 0 and 1 both giving the base value.
double growth(const Json& section, int64_t level) {
    double factor = json::real(section, "factor", 1.0);
    // With factor 1.5, level 3 gives 1.5^2 = 2.25, so a base of 100 becomes 225. A section without
    // a factor stays flat at its base.
    int64_t exponent = std::max<int64_t>(0, level - 1);
    return std::pow(factor, static_cast<double>(exponent));
}

}  // namespace

double round_half_away(double v) { return std::round(v); }

ResourceAmounts building_cost(const Json& def, int64_t level) {
    Json cost = json::object(def, "cost");
    Json base = json::object(cost, "base");
    double g = growth(cost, level);
    ResourceAmounts out;
    // Each resource is rounded by itself: base 75 at factor 1.5 and level 2 is 112.5, which
    // becomes 113.
    for (const char* r : RESOURCES) out.set(r, round_half_away(json::real(base, r) * g));
    return out;
}

int64_t build_time_seconds(const Json& def, int64_t level) {
    Json time = json::object(def, "buildTime");
    return to_whole(round_half_away(json::real(time, "baseSeconds") * growth(time, level)));
}

double production_per_hour(const Json& def, int64_t level) {
    // Growth treats level 0 like level 1, so a building not yet built must be stopped here or it
    // would produce its base amount.
    if (!json::has(def, "production") || level < 1) return 0.0;
    Json prod = json::object(def, "production");
    return json::real(prod, "basePerHour") * growth(prod, level);
}

double production_per_second(const Json& def, int64_t level) {
    return production_per_hour(def, level) / 3600.0;
}

int64_t storage_capacity(const Json& def, int64_t level) {
    if (!json::has(def, "capacity") || level < 1) return 0;
    Json cap = json::object(def, "capacity");
    return to_whole(round_half_away(json::real(cap, "basePerResource") * growth(cap, level)));
}

int64_t max_allowed_level(const Json& def, std::string_view id, int64_t town_hall_level) {
    int64_t max_level = json::integer(def, "maxLevel");
    // The town hall is not capped by its own level, or it could never rise. With a town hall at 3
    // and maxLevel 10, another building stops at 3.
    if (id == "townHall") return max_level;
    return std::min(max_level, town_hall_level);
}

bool is_unlocked(const Json& def, const Json& levels) {
    if (json::boolean(def, "startsUnlocked")) return true;
    const Json* unlock = json::field(def, "unlock");
    if (!unlock || !unlock->is_object()) return true;
    for (auto it = unlock->begin(); it != unlock->end(); ++it) {
        // A requirement that is not a whole number counts as 0.
        int64_t required = json::as_integer(it.value()).value_or(0);
        if (json::integer(levels, it.key()) < required) return false;
    }
    return true;
}

std::optional<Requirement> missing_requirement(const Json& def, const Json& levels) {
    if (is_unlocked(def, levels)) return std::nullopt;
    // The dereference relies on the check above: is_unlocked returns true when "unlock" is absent
    // or not an object.
    const Json& unlock = *json::field(def, "unlock");
    auto unmet = [&](const std::string& id) {
        int64_t required = json::as_integer(unlock.at(id)).value_or(0);
        return json::integer(levels, id) < required ? std::optional<Requirement>({id, required})
                                                    : std::nullopt;
    };
    // The town hall comes first: it is what every other building waits for.
    if (unlock.contains("townHall"))
        if (auto r = unmet("townHall")) return r;
    for (auto it = unlock.begin(); it != unlock.end(); ++it)
        if (auto r = unmet(it.key())) return r;
    return std::nullopt;
}

double seconds_per_tile(double speed_tiles_per_minute, double fallback) {
    // A speed of 2 tiles per minute gives 30 seconds per tile; zero or negative speeds take the
    // fallback instead of being divided by.
    return speed_tiles_per_minute > 0 ? 60.0 / speed_tiles_per_minute : fallback;
}

int64_t march_seconds(const std::array<double, 3>& per_tile, const std::array<int64_t, 3>& sent,
                      double fallback_per_tile, int64_t distance, int64_t min_seconds,
                      int64_t max_seconds) {
    // The slowest type has the most seconds per tile, hence the maximum. With per_tile {30, 10,
    // 20} and sent {0, 5, 3} the pace is 20, and 7 tiles take 140 seconds.
    double pace = 0;
    for (size_t i = 0; i < per_tile.size(); ++i)
        if (sent[i] > 0) pace = std::max(pace, per_tile[i]);
    if (pace <= 0) pace = fallback_per_tile;
    const auto secs = static_cast<int64_t>(std::llround(pace * static_cast<double>(distance)));
    // std::clamp needs its upper bound no lower than its lower one, so the minimum wins if the two
    // are crossed.
    return std::clamp(secs, min_seconds, std::max(min_seconds, max_seconds));
}

}  // namespace Formulas
}  // namespace tw
