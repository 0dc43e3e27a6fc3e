/*
 * Gives the map module its id, the fixed string "map".
 */
#include "modules/map/map_module.hpp"

namespace tw {

std::string MapModule::module_id() const { return "map"; }

}  // namespace tw
