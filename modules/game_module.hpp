#pragma once
// The descriptor every module directory carries: the module's id, the
// translation key of its title, and a stand-alone root for the module (a
// plain panel named after it, such as "CityModule", with the title centred).
// The shell does not consult descriptors; it works from its own tab list.

#include <memory>
#include <string>

namespace tw {

class Control;

class GameModule {
  public:
    virtual ~GameModule() = default;

    virtual std::string module_id() const { return "base"; }
    // "module." followed by the id.
    std::string title_key() const { return "module." + module_id(); }
    // The panel's name: the id capitalised, followed by "Module".
    std::string root_name() const;
    // A plain panel holding the translated title, centred.
    std::unique_ptr<Control> build_root() const;
};

}  // namespace tw
