#pragma once
// Registers the makers of the game's own five tab screens. Makers already
// registered (a test's own) are kept.

namespace tw {

void register_builtin_screens();

}  // namespace tw
