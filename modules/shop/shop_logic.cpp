/*
 * Turns the shop and state documents into small plain structs, and picks the perk list and emblems
 * that the shop screen shows. Each reader starts from a default struct and fills in what it finds,
 * so a missing part keeps its default. Text taken from a document is cleaned and cut to a length
 * before it is stored.
 */
#include "modules/shop/shop_logic.hpp"

#include "platform/utf8.hpp"

namespace tw::ShopLogic {

namespace {

// A list of perk keys: each element's key as text, at most MAX_PERKS.
std::vector<std::string> keys_of(const Json& list, bool objects) {
    std::vector<std::string> keys;
    if (!list.is_array()) return keys;
    for (const Json& e : list) {
        if (keys.size() >= MAX_PERKS) break;
        std::string key;
        if (objects && e.is_object()) {
            const Json* f = json::field(e, "key");
            if (!f) f = json::field(e, "id");
            key = f ? json::text_of(*f) : std::string();
        } else {
            key = json::text_of(e);
        }
        // An object with neither field still adds an entry here, which makes the list count as
        // non-empty in perk_keys.
        keys.push_back(utf8::clean_untrusted(key, SHOWN_KEY_CHARS));
    }
    return keys;
}

}  // namespace

ShopOffer read_offer(const Json& doc) {
    ShopOffer offer;
    const Json* crown = json::field(doc, "crown");
    if (!crown || !crown->is_object()) return offer;
    offer.has_crown = true;
    offer.price_label = utf8::clean_untrusted(json::str(*crown, "priceLabel"), SHOWN_PRICE_CHARS);
    offer.perks = keys_of(json::list(*crown, "perks"), true);
    return offer;
}

Dynasty read_dynasty(const Json& state_doc) {
    Dynasty d;
    const Json dynasty = json::object(json::object(state_doc, "player"), "dynasty");
    d.level = json::integer_in(dynasty, "level", 1, MAX_DYNASTY_LEVEL, 1);
    if (const Json* t = json::field(dynasty, "title"); t && t->is_string()) {
        std::string title = utf8::clean_untrusted(t->get<std::string>(), SHOWN_TITLE_CHARS);
        // A title that cleaning empties stays unset, so the screen shows its default title instead
        // of a blank.
        if (!title.empty()) d.title = std::move(title);
    }
    return d;
}

std::vector<std::string> perk_keys(const ShopOffer& offer, const Json* rules) {
    if (!offer.perks.empty()) return offer.perks;
    if (rules) {
        const Json crown = json::object(json::object(*rules, "subscription"), "crown");
        // With `objects` false, an element is taken as its text form and not searched for a key.
        std::vector<std::string> keys = keys_of(json::list(crown, "perks"), false);
        if (!keys.empty()) return keys;
    }
    return {BUILT_IN_PERKS.begin(), BUILT_IN_PERKS.end()};
}

std::string_view perk_icon(std::string_view key) {
    for (const auto& [perk, icon] : PERK_ICONS)
        if (perk == key) return icon;
    return "star";
}

}  // namespace tw::ShopLogic
