#include "platform/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/canvas.hpp"
#include "platform/loop.hpp"
#include "platform/random.hpp"
#include "platform/texture.hpp"

namespace tw {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180;
// Shortest lifespan accepted, so a zero lifespan cannot make a cycle spin;
// the longest, so that birth times stay finite.
constexpr double MIN_LIFESPAN = 1e-3;
constexpr double MAX_LIFESPAN = 1e6;
// Births per cycle are capped: an emitter is decoration, and a mistaken
// amount must not fill memory.
constexpr int MAX_AMOUNT = 10000;

// The lifespan in use: clamped, and the default when it is not a number.
double life_of(double lifespan) {
    if (std::isnan(lifespan)) return 1.0;
    return std::clamp(lifespan, MIN_LIFESPAN, MAX_LIFESPAN);
}

float between(float lo, float hi) {
    if (hi <= lo) return lo;
    return static_cast<float>(random::uniform(lo, hi));
}
}  // namespace

Particles::Particles() = default;
Particles::~Particles() = default;

void Particles::set_emitting(bool on) {
    if (on == emitting_) return;
    emitting_ = on;
    if (on) {
        cycle_time_ = 0;
        next_birth_ = 0;
        cycle_open_ = one_shot;
        keep_stepping();
    } else {
        // A one-shot stopped early still ends with its last particle.
    }
}

void Particles::restart() {
    if (!particles_.empty()) queue_redraw();
    particles_.clear();
    emitting_ = false;
    set_emitting(true);
}

void Particles::keep_stepping() {
    if (frame_.connected()) return;
    // The connection is a member: it ends with this emitter. On a hidden
    // node the emitter sleeps with its particles where they are; outside the
    // App's tree (tests) it runs as it always did.
    frame_ = Loop::get().on_frame(
        [this](double dt) { advance(dt); },
        [this] { return is_inside_tree() ? motion_demand() : Motion::Display; });
}

double Particles::birth_time(int index) const {
    double e =
        std::isnan(explosiveness) ? 0.0 : std::clamp(static_cast<double>(explosiveness), 0.0, 1.0);
    double span = life_of(lifespan) * (1.0 - e);
    return span * index / std::clamp(amount, 1, MAX_AMOUNT);
}

void Particles::advance(double dt) {
    if (!(dt >= 0) || std::isinf(dt)) dt = 0;
    // Particles alive or being born move on screen (first: `finished` below
    // may free this emitter).
    if (emitting_ || !particles_.empty()) queue_redraw();
    double life = life_of(lifespan);
    for (auto& p : particles_) {
        p.velocity += gravity * static_cast<float>(dt);
        p.position += p.velocity * static_cast<float>(dt);
        p.angle += p.spin * static_cast<float>(dt);
        p.age += dt;
    }
    std::erase_if(particles_, [life](const Particle& p) { return p.age >= life; });

    if (emitting_) emit_due(dt);

    if (!emitting_ && particles_.empty()) {
        frame_.disconnect();
        if (cycle_open_) {
            cycle_open_ = false;
            finished.emit();  // may free this emitter: nothing follows
        }
    }
}

void Particles::emit_due(double dt) {
    const double life = life_of(lifespan);
    const int count = std::clamp(amount, 0, MAX_AMOUNT);
    double end = cycle_time_ + dt;
    while (true) {
        for (; next_birth_ < count; ++next_birth_) {
            double at = birth_time(next_birth_);
            if (at >= end) break;
            ++emitted_;
            // Born part-way through this frame: it has already aged since.
            double age = end - at;
            if (age < life) spawn(age);
        }
        if (end < life) {
            cycle_time_ = end;
            return;
        }
        if (one_shot) {
            emitting_ = false;
            return;
        }
        end -= life;
        next_birth_ = 0;
        // A long frame (a suspended machine, a short lifespan): every cycle
        // that ends a whole lifespan before the frame does has only dead
        // births, so they are counted rather than spawned one by one.
        if (end >= 2 * life) {
            double skipped = std::floor(end / life) - 1;
            emitted_ += static_cast<size_t>(skipped) * static_cast<size_t>(count);
            end -= skipped * life;
        }
    }
}

void Particles::spawn(double age) {
    Particle p;
    if (emission_radius > 0) {
        // Uniform over the disc's area, not crowded at its centre.
        float r = emission_radius * std::sqrt(static_cast<float>(random::uniform(0, 1)));
        float a = static_cast<float>(random::uniform(0, 2 * std::numbers::pi));
        p.position = {r * std::cos(a), r * std::sin(a)};
    }
    Vec2 dir = direction.normalized();
    float heading = (dir.x == 0 && dir.y == 0) ? 0.f : std::atan2(dir.y, dir.x);
    heading += between(-spread_deg, spread_deg) * DEG;
    float speed = between(speed_min, speed_max);
    p.velocity = Vec2{std::cos(heading), std::sin(heading)} * speed;
    p.spin = between(spin_min_deg, spin_max_deg) * DEG;
    p.scale = between(scale_min, scale_max);
    // Catch up on the time since its birth within the frame.
    float t = static_cast<float>(age);
    p.position += p.velocity * t + gravity * (0.5f * t * t);
    p.velocity += gravity * t;
    p.angle = p.spin * t;
    p.age = age;
    particles_.push_back(p);
}

void Particles::draw(Canvas& canvas) {
    if (particles_.empty() || color.a <= 0) return;
    if (texture) {
        const Transform2D base = canvas.transform();
        for (const auto& p : particles_) {
            canvas.set_transform(base * Transform2D::translate(p.position) *
                                 Transform2D::rotate(p.angle));
            canvas.sprite(*texture, {0, 0}, {p.scale, p.scale}, color);
        }
        canvas.set_transform(base);
        return;
    }
    // Untextured: a faint halo around a brighter core reads as a soft dot.
    Color halo = color.with_alpha(color.a * 0.35f);
    for (const auto& p : particles_) {
        float r = disc_radius * p.scale;
        canvas.disc(p.position, r, halo);
        canvas.disc(p.position, r * 0.6f, color);
    }
}

}  // namespace tw
