#pragma once
// Easing curves: pure maps of normalised time t in [0, 1] to progress. An eased
// animation only remaps its time through one of these; the end points are
// exact (f(0) == 0, f(1) == 1) so an animation always lands on its target.
// Overshooting curves (back, elastic) leave [0, 1] in between.

namespace tw {

using Ease = float (*)(float);

namespace ease {

float linear(float t);

float quad_in(float t);
float quad_out(float t);
float quad_in_out(float t);

float sine_in(float t);
float sine_out(float t);
float sine_in_out(float t);

float cubic_in(float t);
float cubic_out(float t);
float cubic_in_out(float t);

// Overshoots its target by about 10 % before settling.
float back_out(float t);
// Springs past its target and rings down.
float elastic_out(float t);

}  // namespace ease
}  // namespace tw
