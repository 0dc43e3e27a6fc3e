/*
 * Supplies the fixed identifier that the battle module reports for itself.
 */
#include "modules/battle/battle_module.hpp"

namespace tw {

std::string BattleModule::module_id() const { return "battle"; }

}  // namespace tw
