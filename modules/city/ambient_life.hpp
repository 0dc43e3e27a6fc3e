#pragma once
// What moves in the city by itself: three clouds drifting across with their
// shadows on the ground, three workers walking their paths to and fro, and a
// flock of three birds crossing now and then. Each moves by the frame time in
// its own process(), so a frame of ambient life allocates nothing; birds free
// themselves once they have crossed. All of it is ambient motion (stepped at
// the ambient frame rate) and sleeps while the city is hidden.

#include <array>
#include <memory>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/loop.hpp"
#include "platform/node.hpp"

namespace tw {

class Texture;

class AmbientLife : public Node {
  public:
    static constexpr std::string_view UNIT_DIR =
        "assets/quillon/quillon_medieval-rts/PNG/Default size/Unit/";
    static constexpr std::string_view PARTICLE_DIR =
        "assets/quillon/quillon_particle-pack/PNG (Transparent)/";
    static constexpr int CLOUD_COUNT = 3;
    static constexpr float CLOUD_START_X = -150;
    static constexpr float CLOUD_END_X = 1750;  // the world's width plus 150
    static constexpr float WORKER_SPEED = 42;   // units per second
    static constexpr float WORKER_SCALE = 1.4f;
    static constexpr float WORKER_BOB_SCALE = 1.32f;
    static constexpr double WORKER_BOB_HALF_S = 0.25;
    static constexpr double FLOCK_SECONDS = 7;
    static constexpr float BIRD_END_X = 1720;  // the world's width plus 120

    // A cloud drifting right; its shadow is drawn with it.
    class Cloud : public Node {
      public:
        Cloud(int index, std::shared_ptr<Texture> puff);
        float speed() const { return speed_; }
        void process(double dt) override;
        void draw(Canvas& canvas) override;

      private:
        void draw_puffs(Canvas& canvas, Vec2 offset, float squash, Color color) const;
        std::shared_ptr<Texture> puff_;
        float speed_;
    };

    // A figure walking its path back and forth, bobbing as it goes.
    class Worker : public Node {
      public:
        Worker(std::shared_ptr<Texture> picture, std::vector<Vec2> path);
        bool mirrored() const { return flip_; }
        size_t next_point() const { return next_; }
        void process(double dt) override;
        void draw(Canvas& canvas) override;

      private:
        void start_leg();
        std::shared_ptr<Texture> picture_;
        std::vector<Vec2> path_;
        size_t at_ = 0, next_ = 0;
        int dir_ = 1;
        Vec2 from_;
        double leg_s_ = 0, leg_time_ = 0;
        bool flip_ = false;
    };

    // A small V flying right until it has crossed the world, flapping.
    class Bird : public Node {
      public:
        Bird(Vec2 start, double seconds);
        void process(double dt) override;
        void draw(Canvas& canvas) override;

      private:
        float speed_;
        double t_ = 0;
    };

    AmbientLife();
    ~AmbientLife() override;

    // Sends one flock (the screen sends one at start and the timer every 7 s).
    void send_flock();

    const std::vector<Cloud*>& clouds() const { return clouds_; }
    const std::vector<Worker*>& workers() const { return workers_; }
    size_t bird_count() const;

  private:
    std::vector<Cloud*> clouds_;
    std::vector<Worker*> workers_;
    Node* birds_ = nullptr;
    Timer flock_timer_{FLOCK_SECONDS, true};
    Connection flock_conn_;
};

}  // namespace tw
