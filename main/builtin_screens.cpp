#include "main/builtin_screens.hpp"

#include <memory>
#include <type_traits>

#include "main/screen_registry.hpp"
#include "platform/control.hpp"

// Declared here so that the names exist whether or not a module's screen is
// in the tree yet; a screen whose header is present completes its class.
namespace tw {
class CityScreen;
class MapScreen;
class AllianceScreen;
class EventsScreen;
class ShopScreen;
}  // namespace tw

#if __has_include("modules/city/city_screen.hpp")
#include "modules/city/city_screen.hpp"
#endif
#if __has_include("modules/map/map_screen.hpp")
#include "modules/map/map_screen.hpp"
#endif
#if __has_include("modules/alliance/alliance_screen.hpp")
#include "modules/alliance/alliance_screen.hpp"
#endif
#if __has_include("modules/events/events_screen.hpp")
#include "modules/events/events_screen.hpp"
#endif
#if __has_include("modules/shop/shop_screen.hpp")
#include "modules/shop/shop_screen.hpp"
#endif

namespace tw {

namespace {

// Registers T for the tab when T is complete here (its header was found), is
// a control and can be made without arguments.
template <class T>
void add_screen(const char* tab_id) {
    if constexpr (requires { sizeof(T); }) {
        if constexpr (std::is_base_of_v<Control, T> && std::is_default_constructible_v<T>) {
            if (!ScreenRegistry::has(tab_id))
                ScreenRegistry::add(tab_id,
                                    [] { return std::unique_ptr<Node>(std::make_unique<T>()); });
        }
    }
}

}  // namespace

void register_builtin_screens() {
    add_screen<CityScreen>("city");
    add_screen<MapScreen>("map");
    add_screen<AllianceScreen>("alliance");
    add_screen<EventsScreen>("events");
    add_screen<ShopScreen>("shop");
}

}  // namespace tw
