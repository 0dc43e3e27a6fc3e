#pragma once
// The descriptor of the events module.

#include "modules/game_module.hpp"

namespace tw {

class EventsModule : public GameModule {
  public:
    std::string module_id() const override;
};

}  // namespace tw
