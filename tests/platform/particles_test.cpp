/*
 * Checks the particle emitter through counts, value ranges and simple motion instead of exact
 * random values. Each test sets the emitter up, switches emission on and moves time, either
 * through the loop in fixed frames or by calling the emitter's own advance, and then reads the
 * living particles and the running total of births. The random generator and the loop are shared
 * between tests, so the fixture sets the seed and the clock each time. The last test draws through
 * a headless app and compares triangle counts.
 */
#include "platform/particles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <SDL.h>

#include "platform/app.hpp"
#include "platform/loop.hpp"
#include "platform/node.hpp"
#include "platform/random.hpp"
#include "platform/texture.hpp"

namespace tw {
namespace {

constexpr double FRAME = 1.0 / 60;

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::get().use_manual_clock();
        random::seed(7);
    }
    static void run(double seconds) { Loop::get().advance(seconds, FRAME); }

    // The sparks of a finished building: one burst of 20.
    static void sparks(Particles& p) {
        p.amount = 20;
        p.lifespan = 1.0;
        p.one_shot = true;
        // Births spread over the part of the lifespan that is left: (1 - 0.9) * 1.0 s is 0.1 s, so
        // 20 particles come 0.005 s apart and the last one at 0.095 s.
        p.explosiveness = 0.9f;
        p.direction = {0, -1};
        p.speed_min = 60;
        p.speed_max = 120;
        p.gravity = {0, -10};
        p.spin_min_deg = -40;
        p.spin_max_deg = 40;
        p.scale_min = 0.3f;
        p.scale_max = 0.7f;
    }
};

TEST_F(ParticlesTest, ABurstEmitsItsAmountOnceAndFinishesWhenTheLastDies) {
    Particles p;
    sparks(p);
    int finished = 0;
    auto c = p.finished.connect([&] { ++finished; });
    p.set_emitting(true);
    // Explosiveness 0.9: all births within the first tenth of a second.
    run(0.1);
    EXPECT_EQ(p.emitted_count(), 20u);
    EXPECT_EQ(p.particle_count(), 20u);
    run(0.95);  // 1.05 s: the first ones have died, the last are still alive
    EXPECT_GT(p.particle_count(), 0u);
    // Particles born before 0.05 s have passed their one second by now, which is about half of
    // them.
    EXPECT_LT(p.particle_count(), 20u);
    EXPECT_EQ(finished, 0);
    run(0.1);  // the last was born at 0.095 s and lives 1 s
    EXPECT_EQ(p.particle_count(), 0u);
    EXPECT_EQ(finished, 1);
    // A one-shot emitter switches itself off; nobody called set_emitting(false).
    EXPECT_FALSE(p.emitting());
    // Longer than another whole cycle, so a second burst or a repeated finished signal would show.
    run(2);
    EXPECT_EQ(p.emitted_count(), 20u);
    EXPECT_EQ(finished, 1);
}

TEST_F(ParticlesTest, ContinuousEmissionKeepsAboutAmountAliveUntilSwitchedOff) {
    Particles p;
    p.amount = 10;
    p.lifespan = 2.4;
    p.speed_min = 9;
    p.speed_max = 18;
    p.direction = {0, -1};
    p.set_emitting(true);
    run(6);
    // Ten particles over 2.4 s is one birth every 0.24 s. Each lives 2.4 s, so ten are alive, or
    // nine between a death and the birth that replaces it.
    EXPECT_GE(p.particle_count(), 9u);
    EXPECT_LE(p.particle_count(), 10u);
    size_t born = p.emitted_count();
    // 6 / 2.4 * 10 is 25; the margin covers a birth falling just inside or outside the interval.
    EXPECT_NEAR(static_cast<double>(born), 6 / 2.4 * 10, 1.5);

    p.set_emitting(false);
    run(1);
    EXPECT_EQ(p.emitted_count(), born);  // no new births
    EXPECT_GT(p.particle_count(), 0u);   // those born live on
    // 2.5 s after the switch-off, more than one lifespan, so even the youngest particle has died.
    run(1.5);
    EXPECT_EQ(p.particle_count(), 0u);
}

TEST_F(ParticlesTest, StartValuesStayWithinTheirRanges) {
    Particles p;
    p.amount = 200;
    p.lifespan = 10;
    p.explosiveness = 1;  // all born in the first frame
    p.emission_radius = 90;
    p.direction = {0, -1};
    p.spread_deg = 70;
    p.speed_min = 40;
    p.speed_max = 120;
    p.scale_min = 0.1f;
    p.scale_max = 0.3f;
    p.spin_min_deg = -40;
    p.spin_max_deg = 40;
    p.set_emitting(true);
    // A step this short brings the births but practically no motion, so the loop below reads the
    // start values.
    p.advance(1e-9);
    ASSERT_EQ(p.particle_count(), 200u);
    const float max_turn = 70 * 3.14159265f / 180 + 1e-4f;
    for (const auto& q : p.particles()) {
        EXPECT_LE(q.position.length(), 90.01f);
        // The speed is at least 40, so dividing by it is fine. Up is negative y, which makes
        // -velocity.y / speed the cosine of the angle; it is clamped because rounding could push
        // it just past 1, where acos gives NaN.
        float speed = q.velocity.length();
        EXPECT_GE(speed, 39.99f);
        EXPECT_LE(speed, 120.01f);
        // Angle from straight up.
        float off = std::acos(std::clamp(-q.velocity.y / speed, -1.f, 1.f));
        EXPECT_LE(off, max_turn);
        EXPECT_GE(q.scale, 0.1f);
        EXPECT_LE(q.scale, 0.3f);
        // The spin is set in degrees but stored in radians, hence the conversion.
        EXPECT_LE(std::abs(q.spin), 40 * 3.14159265f / 180 + 1e-4f);
    }
}

TEST_F(ParticlesTest, GravityAndMotionFollowTheFrameClock) {
    Particles p;
    p.amount = 1;
    p.lifespan = 5;
    p.one_shot = true;
    p.explosiveness = 1;
    p.direction = {1, 0};
    p.speed_min = p.speed_max = 100;
    p.gravity = {0, 120};
    p.set_emitting(true);
    // The particle is born here, so that the 60 frames that follow give it exactly one second of
    // motion.
    p.advance(1e-9);
    for (int i = 0; i < 60; ++i) p.advance(FRAME);
    ASSERT_EQ(p.particle_count(), 1u);
    const auto& q = p.particles()[0];
    EXPECT_NEAR(q.position.x, 100, 0.01);
    EXPECT_NEAR(q.velocity.y, 120, 0.01);
    // Stepping 60 times gives 59 or 61 instead of 60, depending on whether position or velocity is
    // updated first; the tolerance admits both.
    EXPECT_NEAR(q.position.y, 60, 1.5);  // 0.5 g t^2, stepped
}

TEST_F(ParticlesTest, ASeededRunRepeats) {
    auto positions = [this] {
        // Reseeding inside the lambda makes the two calls start alike; otherwise the second would
        // carry on with the generator's sequence.
        random::seed(99);
        Particles p;
        sparks(p);
        p.emission_radius = 30;
        p.set_emitting(true);
        for (int i = 0; i < 30; ++i) p.advance(FRAME);
        std::vector<float> xs;
        // The sum lets one number stand for both coordinates, and comparing the vectors compares
        // the number of particles as well.
        for (const auto& q : p.particles()) xs.push_back(q.position.x + q.position.y);
        return xs;
    };
    EXPECT_EQ(positions(), positions());
}

TEST_F(ParticlesTest, AFreedEmitterStopsAndAnEmitterMayBeFreedFromFinished) {
    auto p = std::make_unique<Particles>();
    p->amount = 5;
    p->set_emitting(true);
    run(0.5);
    p.reset();
    run(1);  // nothing left to step (the sanitizers watch)

    // The usual end of a burst: the emitter removes itself when it is done.
    Node parent;
    auto* q = parent.add<Particles>();
    sparks(*q);
    // The signal comes while the emitter is being stepped, so destroying it right there would pull
    // the object out from under its own code. queue_free() puts that off until the step's fixed
    // point. The parent belongs to no app, so the loop step alone applies it.
    q->finished.connect(q->lifetime(), [q] { q->queue_free(); });
    q->set_emitting(true);
    run(1.5);
    EXPECT_TRUE(parent.children().empty());
    run(0.5);
}

TEST_F(ParticlesTest, RestartBeginsAFreshBurst) {
    Particles p;
    sparks(p);
    p.set_emitting(true);
    run(0.5);
    p.restart();
    // The particles in flight are dropped at once, without waiting for their lifespan to end.
    EXPECT_EQ(p.particle_count(), 0u);
    run(0.1);
    // The birth total is not cleared by a restart: 20 from the first burst and 20 from the second.
    EXPECT_EQ(p.emitted_count(), 40u);
    EXPECT_EQ(p.particle_count(), 20u);
}

// Drawing goes through the canvas: discs without a texture, quads with one.
TEST(ParticlesDrawing, EmittersDrawTheirParticlesWithOrWithoutATexture) {
    Loop::get().reset();
    App app;
    AppOptions o;
    o.headless = true;
    o.width = 108;
    o.height = 192;
    o.manual_clock = true;
    o.audio = false;
    ASSERT_TRUE(app.init(o));
    app.frame(FRAME);
    // Triangles of a scene without emitters, the baseline for the two comparisons below.
    size_t empty = app.last_triangle_count();

    auto* soft = app.root().add<Particles>();
    soft->position = {540, 960};
    soft->amount = 10;
    soft->explosiveness = 1;
    soft->set_emitting(true);
    app.frame(FRAME);
    size_t with_discs = app.last_triangle_count();
    EXPECT_GE(with_discs, empty + 10 * 2 * 8);  // two discs per particle, several triangles each
    // Removed so that the second measurement counts only the textured emitter.
    soft->queue_free();

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0xffffffff);
    auto tex = Texture::from_surface(s);
    // The surface goes before anything is drawn, so the texture must not depend on it afterwards.
    SDL_FreeSurface(s);
    ASSERT_NE(tex, nullptr);
    auto* sprites = app.root().add<Particles>();
    sprites->texture = tex;
    sprites->amount = 10;
    sprites->explosiveness = 1;
    sprites->spin_min_deg = sprites->spin_max_deg = 90;
    sprites->set_emitting(true);
    app.frame(FRAME);
    // The free queued above is applied during a frame, so the count is taken from a second one,
    // drawn wholly without the first emitter.
    app.frame(FRAME);
    EXPECT_GE(app.last_triangle_count(), empty + 10 * 2);  // a quad each, at least
    // A quad is two triangles where the discs took at least sixteen per particle, so falling back
    // to discs would fail here.
    EXPECT_LT(app.last_triangle_count(), with_discs);
    Loop::get().reset();
}

}  // namespace
}  // namespace tw
