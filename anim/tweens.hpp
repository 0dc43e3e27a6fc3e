#pragma once
// The shared motion effects, so that every screen pops, slides, shakes and
// fades the same way. Each function starts one tween on its target, beside
// any already running there, and gives it back so the caller can chain on its
// end (t->finished) or stop it (t->kill()). The tween dies with its target.
//
// Scaling: a control scales about its centre (its pivot is kept at the
// centre while the effect runs); any other node (a sprite of the city or map
// world) scales about its own origin. The scales of pop, squash, celebrate and
// jump_to_value are multiples of the target's resting scale `rest` and end
// exactly on it: 1 for widgets and labels, larger for scaled world sprites.
//
// Offsets are in screen units with y growing downward.

#include "platform/geometry.hpp"
#include "platform/tween.hpp"

namespace tw {

class Node;
class Label;

namespace Tweens {

// Up to `scale` in time/2, back to rest in time/2; back ease-out both ways.
TweenPtr pop(Node& target, float scale = 1.15f, double time = 0.18, float rest = 1);
// Down to `amount` in 40 % of time, back in 60 %; back ease-out.
TweenPtr squash(Node& target, float amount = 0.9f, double time = 0.12, float rest = 1);
// Up to `scale` in 35 % of time, back in 65 %; elastic ease-out.
TweenPtr celebrate(Node& target, float scale = 1.4f, double time = 0.5, float rest = 1);
// Up by `amount` in `time`, back down to where it started in `time`, for ever; sine in-out.
TweenPtr idle_bounce(Node& target, float amount = 8, double time = 0.9);
// Jumps at once to its place + from_offset, fully transparent, then moves back
// and becomes opaque together; cubic ease-out.
TweenPtr slide_in(Node& widget, Vec2 from_offset = {0, 60}, double time = 0.28);
// Moves by to_offset and becomes transparent together; cubic ease-in. The
// widget is neither hidden nor removed.
TweenPtr slide_out(Node& widget, Vec2 to_offset = {0, 60}, double time = 0.22);
// Opacity set to 0 at once, then to 1; linear.
TweenPtr fade_in(Node& target, double time = 0.25);
// Opacity to 0; linear. The target is neither hidden nor removed.
TweenPtr fade_out(Node& target, double time = 0.2);
// Seven horizontal moves of time/6 each about the position it has now:
// +a, -5a/6, +4a/6, -3a/6, +2a/6, -a/6, then exactly back. Lasts 7/6 * time.
TweenPtr shake(Node& target, float amount = 10, double time = 0.3);
// Counts the label's text from `from` to `to` over `time` in whole numbers,
// while it grows to 1.25 (40 % of time) and holds; then it shrinks back to
// rest over 60 % of time. Back ease-out on the scale. Lasts 1.6 * time.
TweenPtr jump_to_value(Label& label, double from, double to, double time = 0.4, float rest = 1);

}  // namespace Tweens
}  // namespace tw
