#pragma once
// The descriptor of the alliance module.

#include "modules/game_module.hpp"

namespace tw {

class AllianceModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
