#pragma once
// The descriptor of the map module.

#include "modules/game_module.hpp"

namespace tw {

class MapModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
