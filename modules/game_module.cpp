/*
 * Names a module's stand-alone panel after its id and centres the translated title in it, both
 * drawn from the virtual module_id.
 */
#include "modules/game_module.hpp"

#include <cctype>

#include "core/i18n.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"

namespace tw {

std::string GameModule::root_name() const {
    std::string name = module_id();
    // An empty id has no first letter and gives just "Module"; toupper is undefined for negative
    // chars.
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name + "Module";
}

std::unique_ptr<Control> GameModule::build_root() const {
    auto root = std::make_unique<PanelContainer>();
    root->name = root_name();
    auto* title = root->add<Label>(I18n::instance().t(title_key()));
    title->name = "title";
    title->h_flag = SizeFlag::Center;
    title->v_flag = SizeFlag::Center;
    title->set_align(HAlign::Center, VAlign::Center);
    return root;
}

}  // namespace tw
