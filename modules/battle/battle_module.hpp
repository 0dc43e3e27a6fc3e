#pragma once
// The descriptor of the battle module. It has no tab: its screen, the battle
// replay, opens over the whole game from the map's reports (BattleReplay::open).

#include "modules/game_module.hpp"

namespace tw {

class BattleModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
