#pragma once
// Controls that an overlay standing over the screens (the tutorial's advisor)
// must not cover: while one is shown, the overlay keeps above its top edge.
// A screen puts the controls a player needs near the bottom of the screen
// (its main buttons, a card across the bottom) into this group.

namespace tw::OverlayClearance {

inline constexpr const char* GROUP = "overlay_keeps_clear";

}  // namespace tw::OverlayClearance
