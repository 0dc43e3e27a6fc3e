/*
 * Keeps a single process-wide map from tab id to maker function, shared by all the static methods.
 * The map holds makers and no screens, so two calls to make run the maker twice.
 */
#include "main/screen_registry.hpp"

#include <map>

#include "platform/node.hpp"

namespace tw {

namespace {
std::map<std::string, ScreenMaker, std::less<>>& makers() {
    static std::map<std::string, ScreenMaker, std::less<>> m;
    return m;
}
}  // namespace

void ScreenRegistry::add(std::string tab_id, ScreenMaker maker) {
    // An empty function is ignored and leaves an earlier maker in place, so make never calls an
    // empty one, which would throw.
    if (!maker) return;
    makers()[std::move(tab_id)] = std::move(maker);
}

void ScreenRegistry::remove(std::string_view tab_id) {
    if (auto it = makers().find(tab_id); it != makers().end()) makers().erase(it);
}

bool ScreenRegistry::has(std::string_view tab_id) {
    return makers().find(tab_id) != makers().end();
}

std::unique_ptr<Node> ScreenRegistry::make(std::string_view tab_id) {
    auto it = makers().find(tab_id);
    if (it == makers().end()) return nullptr;
    // Copied: a maker may register others while it runs.
    ScreenMaker maker = it->second;
    return maker();
}

std::vector<std::string> ScreenRegistry::ids() {
    std::vector<std::string> out;
    for (auto& [id, maker] : makers()) out.push_back(id);
    return out;
}

void ScreenRegistry::clear() { makers().clear(); }

}  // namespace tw
