#pragma once
// The screens of the tabs, by tab id: a screen's module registers how to make
// it, and the shell asks here, the first time a tab is selected, whether a
// screen exists and makes it. A tab without a maker (or whose maker gives
// nothing that is a control) gets the shell's placeholder.
//
// Register at start-up (register_builtin_screens does it for the game's own
// screens) or in a test. A registrar object in a screen's source alone is not
// enough: the game library is static, so an object file nobody references is
// never linked in.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Node;

using ScreenMaker = std::function<std::unique_ptr<Node>()>;

class ScreenRegistry {
  public:
    // Sets (or replaces) the maker of a tab's screen.
    static void add(std::string tab_id, ScreenMaker maker);
    static void remove(std::string_view tab_id);
    static bool has(std::string_view tab_id);
    // A new screen of the tab; nullptr when there is no maker.
    static std::unique_ptr<Node> make(std::string_view tab_id);
    static std::vector<std::string> ids();
    // Forgets every maker (tests).
    static void clear();
};

}  // namespace tw
