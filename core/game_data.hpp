#pragma once
// The game rules document, loaded once at start-up and handed out by section.

#include <string>

#include "core/formulas.hpp"
#include "platform/json.hpp"
#include "platform/signal.hpp"

namespace tw {

class GameData {
  public:
    // Reads and parses the document at `path` (a plain file path). On failure
    // logs one of the two error lines to stderr and stays not ready.
    void load(const std::string& path);
    // Same, from text already read (the server and the tests use it).
    void load_text(const std::string& text, const std::string& path_for_log = "data/game.json");

    const Json& data() const { return data_; }
    bool is_ready() const { return ready_; }

    Json buildings() const;                    // "buildings" or {}
    Json troops() const;                       // "troops" or {}
    Json building(std::string_view id) const;  // a definition or {}
    Json troop(std::string_view id) const;     // a definition or {}
    // Any top-level section ("alliance", "world", "march", …) or {}.
    Json section(std::string_view key) const;
    ResourceAmounts starting_resources() const;
    int64_t base_storage() const;

    Signal<> loaded;

  private:
    Json data_ = Json::object();
    bool ready_ = false;
};

}  // namespace tw
