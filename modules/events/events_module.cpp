/*
 * Answers the module's id query with the fixed text "events".
 */
#include "modules/events/events_module.hpp"

namespace tw {

std::string EventsModule::module_id() const { return "events"; }

}  // namespace tw
