#pragma once
// Registers the makers of the game's own tab screens that are part of this
// build (a screen whose module is not built yet leaves its tab to the
// placeholder). Makers already registered are kept.

namespace tw {

void register_builtin_screens();

}  // namespace tw
