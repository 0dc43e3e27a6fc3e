// The module descriptors: ids, title keys and their stand-alone roots.

#include "modules/game_module.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "core/i18n.hpp"
#include "modules/alliance/alliance_module.hpp"
#include "modules/battle/battle_module.hpp"
#include "modules/city/city_module.hpp"
#include "modules/events/events_module.hpp"
#include "modules/map/map_module.hpp"
#include "modules/shop/shop_module.hpp"
#include "platform/containers.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"

namespace tw {
namespace {

// Runs the base module and six concrete ones through the same checks, using a table of expected
// values. Each row's module is asked for its id and title key, then builds a control tree whose
// root and title label are inspected. The language is set before any root is built, because the
// expected titles are English words.
TEST(GameModule, DescriptorsNameTheirModuleAndBuildATitledRoot) {
    // set_language stores the choice: in a folder of the test's own.
    files::set_data_dir(testing::TempDir() + "tw_game_module_test");
    I18n::instance().start();
    I18n::instance().set_language("en");
    struct Case {
        std::unique_ptr<GameModule> module;
        const char *id, *key, *root, *title;
    };
    // The base row expects its own key, "module.base", as the visible title, whereas the city row
    // turns "module.city" into "City".
    Case cases[] = {
        {std::make_unique<GameModule>(), "base", "module.base", "BaseModule", "module.base"},
        {std::make_unique<CityModule>(), "city", "module.city", "CityModule", "City"},
        {std::make_unique<MapModule>(), "map", "module.map", "MapModule", "Map"},
        {std::make_unique<AllianceModule>(), "alliance", "module.alliance", "AllianceModule",
         "Alliance"},
        {std::make_unique<EventsModule>(), "events", "module.events", "EventsModule", "Events"},
        {std::make_unique<ShopModule>(), "shop", "module.shop", "ShopModule", "Shop"},
        {std::make_unique<BattleModule>(), "battle", "module.battle", "BattleModule", "Battle"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.module->module_id(), c.id);
        EXPECT_EQ(c.module->title_key(), c.key);
        std::unique_ptr<Control> root = c.module->build_root();
        // A fatal check, since the lines below dereference root; a failure here also leaves the
        // remaining rows unchecked.
        ASSERT_NE(root, nullptr);
        EXPECT_NE(dynamic_cast<PanelContainer*>(root.get()), nullptr);
        EXPECT_EQ(root->name, c.root);
        auto* title = root->find_as<Label>("title");
        // Streams the id because the loop shares this line between rows, so a failure would not
        // otherwise tell which module lacks its label.
        ASSERT_NE(title, nullptr) << c.id;
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(title->h_flag, SizeFlag::Center);
        EXPECT_EQ(title->v_flag, SizeFlag::Center);
    }
}

}  // namespace
}  // namespace tw
