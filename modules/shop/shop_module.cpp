/*
 * Gives the shop module its id, "shop", through GameModule.
 */
#include "modules/shop/shop_module.hpp"

namespace tw {

std::string ShopModule::module_id() const { return "shop"; }

}  // namespace tw
