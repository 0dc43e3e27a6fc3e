#pragma once
// The descriptor of the shop module.

#include "modules/game_module.hpp"

namespace tw {

class ShopModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
