/*
 * Supplies the fixed text id by which the alliance module is known.
 */
#include "modules/alliance/alliance_module.hpp"

namespace tw {

std::string AllianceModule::module_id() const { return "alliance"; }

}  // namespace tw
