#include "core/game_data.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tw {

namespace {

// A whole number of milliseconds no clock reaches in this game's lifetime;
// rule values beyond it (a broken factor) are held there.
constexpr double MS_CEILING = 9.0e15;

// What the server can report at most, building by building, as it works its
// numbers out from these same definitions.
RuleLimits limits_of(const Json& data) {
    RuleLimits out;
    const Json* all = json::field(data, "buildings");
    if (!all || !all->is_object()) return out;
    const Json economy = json::object(data, "economy");
    ResourceAmounts production;
    double capacity =
        static_cast<double>(std::max<int64_t>(0, json::integer(economy, "baseStorageCapacity")));
    for (const auto& [id, def] : all->items()) {
        if (!def.is_object()) continue;
        // A definition without its own top level leaves that building's open.
        if (!json::has(def, "maxLevel")) continue;
        const int64_t top = json::integer_in(def, "maxLevel", 1, GameData::LEVEL_CEILING, 1);
        out.max_level[id] = top;
        if (json::has(def, "buildTime")) {
            // A factor below 1 makes the first level the longest.
            int64_t s = std::max(Formulas::build_time_seconds(def, 1),
                                 Formulas::build_time_seconds(def, top));
            out.longest_build_s[id] =
                std::clamp<int64_t>(s, 0, static_cast<int64_t>(MS_CEILING / 1000));
        }
        const std::string produces = json::str(def, "produces");
        if (json::has(def, "production") && !produces.empty()) {
            double p = Formulas::production_per_hour(def, top);
            p = std::isfinite(p) ? std::max(0.0, p) : MS_CEILING;
            production.set(produces, production.get(produces) + p);
        }
        if (json::has(def, "capacity")) {
            capacity =
                std::max(capacity, static_cast<double>(Formulas::storage_capacity(def, top)));
        }
    }
    out.max_production = production;
    out.max_capacity = capacity;
    if (const Json* hours = json::field(economy, "newPlayerShieldHours")) {
        if (auto h = json::as_real(*hours))
            out.shield_ms = static_cast<int64_t>(std::clamp(*h * 3'600'000.0, 0.0, MS_CEILING));
    }
    return out;
}

}  // namespace

void GameData::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "GameData: cannot open %s\n", path.c_str());
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        std::fprintf(stderr, "GameData: cannot open %s\n", path.c_str());
        return;
    }
    load_text(text.str(), path);
}

void GameData::load_text(const std::string& text, const std::string& /*path_for_log*/) {
    // Text that does not parse at all is reported like any other non-object:
    // either way there is no document to hand out.
    auto doc = json::decode(text);
    if (!doc || !doc->is_object()) {
        std::fprintf(stderr, "GameData: game.json is not a JSON object\n");
        return;
    }
    data_ = std::move(*doc);
    limits_ = limits_of(data_);
    ready_ = true;
    loaded.emit();
}

Json GameData::buildings() const { return json::object(data_, "buildings"); }

Json GameData::troops() const { return json::object(data_, "troops"); }

Json GameData::building(std::string_view id) const {
    const Json* all = json::field(data_, "buildings");
    return all ? json::object(*all, id) : Json::object();
}

Json GameData::troop(std::string_view id) const {
    const Json* all = json::field(data_, "troops");
    return all ? json::object(*all, id) : Json::object();
}

Json GameData::section(std::string_view key) const { return json::object(data_, key); }

ResourceAmounts GameData::starting_resources() const {
    return ResourceAmounts::from_json(
        json::object(json::object(data_, "economy"), "startingResources"));
}

int64_t GameData::base_storage() const {
    return json::integer(json::object(data_, "economy"), "baseStorageCapacity");
}

}  // namespace tw
