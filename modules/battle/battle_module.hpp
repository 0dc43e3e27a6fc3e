#pragma once
// The descriptor of the battle module. It has no tab: the replay opens from the map's reports.

#include "modules/game_module.hpp"

namespace tw {

class BattleModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
