#pragma once
// The game rules document, loaded once at start-up and handed out by section.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/formulas.hpp"
#include "platform/json.hpp"
#include "platform/signal.hpp"

namespace tw {

// The largest values the rules allow, worked out once when the document is
// loaded. The state store clamps the server's numbers to them, so a screen
// never shows a level, a rate or a time that no rule can produce. What the
// rules leave open has no entry (nullopt): the caller keeps its own bound.
struct RuleLimits {
    // By building id: its maxLevel, and its longest build in seconds.
    std::map<std::string, int64_t, std::less<>> max_level;
    std::map<std::string, int64_t, std::less<>> longest_build_s;
    std::optional<ResourceAmounts> max_production;  // per hour, every producer at its top level
    std::optional<double> max_capacity;             // the largest storage of any level
    std::optional<int64_t> shield_ms;               // the new player's protection
};

class GameData {
  public:
    // Levels beyond this are never believed, whatever a document says.
    static constexpr int64_t LEVEL_CEILING = 1000;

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
    // The bounds of the loaded document (all open before it is loaded).
    const RuleLimits& limits() const { return limits_; }

    Signal<> loaded;

  private:
    Json data_ = Json::object();
    bool ready_ = false;
    RuleLimits limits_;
};

}  // namespace tw
