#pragma once
// The rules of the shop screen: reading the shop document and the player's
// dynasty, where the perks come from, and which emblem each perk gets.
// Texts from the server are made safe to show and numbers kept in range
// here, where they are read. Nothing is ever bought: no rule here leads to a
// purchase. No state, no screen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.hpp"

namespace tw {

// The subscription of the shop document (GET /shop, its `crown`).
struct ShopOffer {
    bool has_crown = false;
    std::string price_label;         // "" when the server gives none
    std::vector<std::string> perks;  // the server's, in its order; may be empty
};

// The player's dynasty (`dynasty` of the state document's `player`).
struct Dynasty {
    int64_t level = 1;
    std::optional<std::string> title;  // none: the default title is shown
};

namespace ShopLogic {

inline constexpr std::array<std::string_view, 5> BUILT_IN_PERKS{
    "scheduledQueue", "detailedReports", "notifications", "cosmetics", "allianceTools"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> PERK_ICONS{{
    {"scheduledQueue", "tower"},
    {"detailedReports", "flag"},
    {"notifications", "star"},
    {"cosmetics", "crown"},
    {"allianceTools", "shield"},
}};
// How much the screen takes from the server: perks, and the characters of a
// price, a title and a perk key shown as it came.
inline constexpr size_t MAX_PERKS = 12;
inline constexpr size_t SHOWN_PRICE_CHARS = 40;
inline constexpr size_t SHOWN_TITLE_CHARS = 40;
inline constexpr size_t SHOWN_KEY_CHARS = 40;
inline constexpr int64_t MAX_DYNASTY_LEVEL = 1000;

// GET /shop: `crown` when it is an object, its price label and its perks
// (an object gives its `key`, else its `id`, else ""; anything else its text
// form), at most MAX_PERKS.
ShopOffer read_offer(const Json& doc);
// The dynasty of a state document; level 1 and no title when absent.
Dynasty read_dynasty(const Json& state_doc);
// The perks shown, from the first source with any: the server's, the rules
// document's `subscription.crown.perks` (when `rules` is given), the built-in list.
std::vector<std::string> perk_keys(const ShopOffer& offer, const Json* rules);
// The emblem of a perk; "star" for a perk not in PERK_ICONS.
std::string_view perk_icon(std::string_view key);

}  // namespace ShopLogic
}  // namespace tw
