#include "core/game_data.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tw {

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
