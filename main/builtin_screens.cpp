/*
 * Ties each tab id to a maker for its screen class, so the shell can build screens by id alone.
 */
#include "main/builtin_screens.hpp"

#include <memory>
#include <type_traits>

#include "main/screen_registry.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/city/city_screen.hpp"
#include "modules/events/events_screen.hpp"
#include "modules/map/map_screen.hpp"
#include "modules/shop/shop_screen.hpp"
#include "platform/control.hpp"

namespace tw {

namespace {

template <class T>
void add_screen(const char* tab_id) {
    // The shell swaps a made node that is no Control for a placeholder at run time; here such a
    // type fails to build.
    static_assert(std::is_base_of_v<Control, T> && std::is_default_constructible_v<T>,
                  "a tab's screen is a control made without arguments");
    // No screen is built here: the lambda runs when the registry is asked to make that tab.
    if (!ScreenRegistry::has(tab_id))
        ScreenRegistry::add(tab_id, [] { return std::unique_ptr<Node>(std::make_unique<T>()); });
}

}  // namespace

// Runs before the shell is created, since a tab opened without a maker keeps its placeholder until
// the player is reloaded.
void register_builtin_screens() {
    add_screen<CityScreen>("city");
    add_screen<MapScreen>("map");
    add_screen<AllianceScreen>("alliance");
    add_screen<EventsScreen>("events");
    add_screen<ShopScreen>("shop");
}

}  // namespace tw
