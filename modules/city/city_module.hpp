#pragma once
// The descriptor of the city module.

#include "modules/game_module.hpp"

namespace tw {

class CityModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
