#pragma once
// CPU particle emitters: smoke over a chimney, dust under scaffolding, a burst
// of sparks, sparkles behind a crown. Particles live in the emitter's own
// coordinates (they move with it) and are drawn, front to back in the order
// they were born, as textured quads or, without a texture, as small soft discs.
//
// Emission follows a cycle of one particle lifespan: `amount` particles are
// born per cycle, so a continuous emitter keeps about `amount` alive. With
// explosiveness e the births of a cycle are squeezed into its first (1 - e)
// part: 0 spreads them evenly, 1 releases them all at once. A one-shot emitter
// runs a single cycle and emits `finished` once its last particle has died.
//
// Random values come from the shared uniform source (tw::random), so a seeded
// run repeats exactly. The emitter steps itself on the loop's frame callbacks
// while it emits or has particles alive and is awake (a hidden emitter and its
// particles wait where they are), and stops with its own destruction.

#include <memory>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/node.hpp"
#include "platform/signal.hpp"

namespace tw {

class Texture;

class Particles : public Node {
  public:
    struct Particle {
        Vec2 position;    // emitter's local units
        Vec2 velocity;    // units per second
        float angle = 0;  // radians
        float spin = 0;   // radians per second
        float scale = 1;
        double age = 0;  // seconds since birth
    };

    Particles();
    ~Particles() override;

    // --- Configuration (read at each birth; amount and lifespan at each cycle).
    int amount = 8;             // births per cycle
    double lifespan = 1.0;      // seconds each particle lives ("lifetime" is the node's guard)
    bool one_shot = false;      // a single cycle, then finished
    float explosiveness = 0;    // 0..1, see above
    float emission_radius = 0;  // 0: born at the origin; else uniformly within this circle
    Vec2 direction{1, 0};       // central direction of the start velocity
    float spread_deg = 0;       // start directions lie up to this many degrees either side
    float speed_min = 0, speed_max = 0;        // start speed, units per second
    Vec2 gravity;                              // acceleration, units per second squared
    float spin_min_deg = 0, spin_max_deg = 0;  // angular velocity, degrees per second
    float scale_min = 1, scale_max = 1;        // of the texture's size, or of the disc
    Color color = WHITE;                       // tint and opacity of every particle
    std::shared_ptr<Texture> texture;          // nullptr: soft discs
    float disc_radius = 4;                     // radius of an untextured particle at scale 1

    // --- Running.
    // Starts (a fresh cycle) or stops births; particles already born live on.
    void set_emitting(bool on);
    bool emitting() const { return emitting_; }
    // Drops every particle and starts a fresh cycle.
    void restart();
    // A one-shot emitter's last particle has died (after a full cycle).
    Signal<> finished;

    // --- Inspection.
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particle_count() const { return particles_.size(); }
    // Particles born since construction.
    size_t emitted_count() const { return emitted_; }

    // Advances the emitter by dt (the frame callback calls it; tests may too).
    void advance(double dt);

    void draw(Canvas& canvas) override;

  private:
    void spawn(double age);
    void emit_due(double dt);
    void keep_stepping();
    double birth_time(int index) const;

    std::vector<Particle> particles_;
    bool emitting_ = false;
    bool cycle_open_ = false;  // a one-shot cycle whose particles may still be alive
    double cycle_time_ = 0;
    int next_birth_ = 0;
    size_t emitted_ = 0;
    Connection frame_;
};

}  // namespace tw
