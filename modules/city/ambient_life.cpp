#include "modules/city/ambient_life.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/canvas.hpp"
#include "platform/random.hpp"
#include "platform/texture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

constexpr std::array<Vec2, 4> PUFFS{Vec2{-40, 0}, Vec2{0, -14}, Vec2{40, 0}, Vec2{10, 10}};
constexpr Vec2 PUFF_SCALE{1.8f, 1.4f};
constexpr Color CLOUD_WHITE = palette::city::CLOUD;
constexpr Color CLOUD_SHADOW = palette::city::CLOUD_SHADOW;
constexpr Vec2 SHADOW_OFFSET{-30, 260};
constexpr float PUFF_RADIUS = 40;  // of the drawn puff when the picture is missing

// A 16-sided circle, made once.
const std::array<Vec2, 16>& unit_circle() {
    static const std::array<Vec2, 16> pts = [] {
        std::array<Vec2, 16> p;
        for (size_t i = 0; i < p.size(); ++i) {
            float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 16;
            p[i] = {std::cos(a), std::sin(a)};
        }
        return p;
    }();
    return pts;
}

struct WorkerDef {
    const char* picture;
    std::vector<Vec2> path;
};

const std::array<Vec2, 3> BIRD_V{Vec2{-12, 0}, Vec2{0, -6}, Vec2{12, 0}};
constexpr Color BIRD_INK = palette::city::BIRD;
constexpr double FLAP_HALF_S = 0.25;

// A triangle wave: `hi` at 0, `lo` at `half`, `hi` again at 2 * half.
float bob(double t, double half, float hi, float lo) {
    double u = std::fmod(t, 2 * half) / half;  // 0..2
    double k = u <= 1 ? u : 2 - u;
    return hi + (lo - hi) * static_cast<float>(k);
}

}  // namespace

// --- Clouds ---------------------------------------------------------------------------------

AmbientLife::Cloud::Cloud(int index, std::shared_ptr<Texture> puff)
    : puff_(std::move(puff)), speed_(20 + 6 * static_cast<float>(index)) {
    name = "cloud" + std::to_string(index);
    position = {CLOUD_START_X, static_cast<float>(random::uniform(80, 520))};
    set_process(true);
}

void AmbientLife::Cloud::process(double dt) {
    position.x += speed_ * static_cast<float>(dt);
    // Back to the start once across, keeping what was travelled past the end.
    while (position.x >= CLOUD_END_X) position.x -= CLOUD_END_X - CLOUD_START_X;
}

void AmbientLife::Cloud::draw_puffs(Canvas& canvas, Vec2 offset, float squash, Color color) const {
    for (Vec2 p : PUFFS) {
        Vec2 at = offset + Vec2{p.x, p.y * squash};
        if (puff_) {
            canvas.sprite(*puff_, at, {PUFF_SCALE.x, PUFF_SCALE.y * squash}, color);
            continue;
        }
        std::array<Vec2, 16> pts;
        const auto& c = unit_circle();
        for (size_t i = 0; i < pts.size(); ++i)
            pts[i] = at + Vec2{c[i].x, c[i].y * squash} * PUFF_RADIUS;
        canvas.polygon(pts, color);
    }
}

void AmbientLife::Cloud::draw(Canvas& canvas) {
    // The shadow first: it lies on the ground under the cloud.
    draw_puffs(canvas, SHADOW_OFFSET, 0.5f, CLOUD_SHADOW);
    draw_puffs(canvas, {0, 0}, 1, CLOUD_WHITE);
}

// --- Workers --------------------------------------------------------------------------------

AmbientLife::Worker::Worker(std::shared_ptr<Texture> picture, std::vector<Vec2> path)
    : picture_(std::move(picture)), path_(std::move(path)) {
    position = path_.front();
    scale = {WORKER_SCALE, WORKER_SCALE};
    start_leg();
    set_process(true);
}

void AmbientLife::Worker::start_leg() {
    if (path_.size() < 2) return;
    // Turn at either end of the path.
    if (static_cast<long>(at_) + dir_ < 0 || at_ + dir_ >= path_.size()) dir_ = -dir_;
    next_ = at_ + dir_;
    from_ = position;
    Vec2 to = path_[next_];
    flip_ = to.x < position.x;
    leg_s_ = from_.distance_to(to) / WORKER_SPEED;
    leg_time_ = 0;
}

void AmbientLife::Worker::process(double dt) {
    if (path_.size() < 2) return;
    leg_time_ += dt;
    // A long frame may finish a leg and start the next at once.
    while (leg_time_ >= leg_s_) {
        double left = leg_time_ - leg_s_;
        position = path_[next_];
        at_ = next_;
        start_leg();
        leg_time_ = left;
        if (leg_s_ <= 0) break;
    }
    float k = leg_s_ > 0 ? static_cast<float>(leg_time_ / leg_s_) : 1;
    position = Vec2::lerp(from_, path_[next_], k);
    scale.y = bob(leg_time_, WORKER_BOB_HALF_S, WORKER_SCALE, WORKER_BOB_SCALE);
}

void AmbientLife::Worker::draw(Canvas& canvas) {
    if (picture_) canvas.sprite(*picture_, {0, 0}, {1, 1}, WHITE, flip_);
}

// --- Birds ----------------------------------------------------------------------------------

AmbientLife::Bird::Bird(Vec2 start, double seconds)
    : speed_(static_cast<float>((BIRD_END_X - start.x) / seconds)) {
    position = start;
    set_process(true);
}

void AmbientLife::Bird::process(double dt) {
    t_ += dt;
    position.x += speed_ * static_cast<float>(dt);
    scale.y = bob(t_, FLAP_HALF_S, 1, 0.5f);
    if (position.x >= BIRD_END_X) {
        position.x = BIRD_END_X;
        set_process(false);
        queue_free();
    }
}

void AmbientLife::Bird::draw(Canvas& canvas) {
    canvas.polyline(BIRD_V, BIRD_INK, 3, false, true, true);
}

// --- The whole ---------------------------------------------------------------------------------

AmbientLife::AmbientLife() {
    name = "ambient_life";
    // Everything here drifts, walks or flaps slowly: the ambient frame rate does.
    set_ambient(true);
    auto puff = Texture::load(std::string(PARTICLE_DIR) + "circle_05.png");
    for (int i = 0; i < CLOUD_COUNT; ++i) clouds_.push_back(add<Cloud>(i, puff));

    const std::array<WorkerDef, 3> defs{{
        {"medievalUnit_03.png", {{560, 680}, {780, 560}, {980, 640}}},
        {"medievalUnit_13.png", {{480, 900}, {700, 1000}, {980, 1080}}},
        {"medievalUnit_19.png", {{1120, 680}, {1180, 860}}},
    }};
    for (const auto& d : defs) {
        std::string path = std::string(UNIT_DIR) + d.picture;
        // A figure without its picture stays at home.
        if (!Texture::exists(path)) continue;
        workers_.push_back(add<Worker>(Texture::load(path), d.path));
    }

    birds_ = add<Node>();
    birds_->name = "birds";
    flock_conn_ = flock_timer_.timeout.connect([this] { send_flock(); });
    // Flocks are sent only while the city is on screen: birds sleep on a
    // hidden screen and would otherwise pile up until it is shown.
    awake_changed.connect(lifetime(), [this](bool awake) {
        if (!awake)
            flock_timer_.stop();
        else if (!flock_timer_.running())
            flock_timer_.start();
    });
    send_flock();
}

AmbientLife::~AmbientLife() = default;

void AmbientLife::send_flock() {
    float y = static_cast<float>(random::uniform(80, 360));
    for (int i = 0; i < 3; ++i) {
        Vec2 start{-60 - 40 * static_cast<float>(i), y + 18 * static_cast<float>(i)};
        birds_->add<Bird>(start, random::uniform(7, 10));
    }
}

size_t AmbientLife::bird_count() const {
    size_t n = 0;
    for (auto& b : birds_->children()) n += b->is_queued_for_free() ? 0 : 1;
    return n;
}

}  // namespace tw
