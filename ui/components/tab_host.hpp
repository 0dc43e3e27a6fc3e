#pragma once
// The shell as the screens see it: the member of the group "main_shell" that
// announces every opened tab. Screens created after the shell find it here
// instead of depending on the shell itself.

#include <string>

#include "platform/node.hpp"
#include "platform/signal.hpp"

namespace tw {

class TabHost {
public:
    static constexpr const char* GROUP = "main_shell";

    virtual ~TabHost() = default;

    // Emitted at every tab selection (also of the current tab) with the tab id.
    Signal<std::string> tab_opened;

    // The host of the running application (the first member of the group that
    // is one), or nullptr.
    static TabHost* find() {
        for (Node* n : Node::nodes_in_group(GROUP)) {
            if (auto* host = dynamic_cast<TabHost*>(n)) return host;
        }
        return nullptr;
    }
};

}  // namespace tw
