/*
 * Supplies the fixed id "city" through the GameModule interface.
 */
#include "modules/city/city_module.hpp"

namespace tw {

std::string CityModule::module_id() const { return "city"; }

}  // namespace tw
