#include "modules/city/city_land.hpp"

#include <algorithm>
#include <string>

#include "modules/city/building_defs.hpp"
#include "platform/canvas.hpp"
#include "platform/texture.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace {

using CityDefs::LAND_MARGIN;
using CityDefs::WORLD;

constexpr float LEFT = -LAND_MARGIN.x, TOP = -LAND_MARGIN.y;
constexpr float RIGHT = WORLD.x + LAND_MARGIN.x, BOTTOM = WORLD.y + LAND_MARGIN.y;

// How far a corner of the field grid strays from its line, so the patchwork
// looks worked by hand rather than ruled.
constexpr float JITTER = 26;
constexpr float FURROW_STEP = 18;
constexpr float FURROW_WIDTH = 4;
constexpr Vec2 TREE_SHADOW_OFFSET{6, 22};
constexpr float TREE_SHADOW_SQUASH = 0.4f;

// A small fixed generator: the land is the same on every run.
float next(unsigned& s) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xffff) / 65535.0f;
}
float between(unsigned& s, float lo, float hi) { return lo + (hi - lo) * next(s); }

// The crops, in the order the fields take them.
constexpr std::array<Color, 5> CROPS{palette::city::FIELD_WHEAT, palette::city::FIELD_GREEN,
                                     palette::city::FIELD_PLOUGHED, palette::city::FIELD_MEADOW,
                                     palette::city::FIELD_WHEAT};

// The trees of the woods, from the environment pictures.
constexpr std::array<const char*, 3> TREES{"medievalEnvironment_02.png", "medievalEnvironment_01.png",
                                           "medievalEnvironment_04.png"};

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

}  // namespace

// It meets the ring road between the barracks and the walls and runs south
// along a hedge line of the southern fields.
const std::array<Vec2, 6> CityLand::TRACK{Vec2{840, 1100}, Vec2{868, 1250}, Vec2{892, 1420},
                                          Vec2{900, 1600}, Vec2{905, 1860}, Vec2{900, BOTTOM + 40}};

CityLand::CityLand() {
    unsigned seed = 20261230u;
    // North of the city, between the west woods and the river.
    lay_fields({LEFT - 40, 60, 380, 700, 1000, 1250, 1470}, {TOP - 40, -330, -50}, seed);
    // South of it; the column line at 900 carries the track.
    lay_fields({LEFT - 40, 120, 480, 900, 1180, 1450}, {1570, 1850, BOTTOM + 40}, seed);
    // Woods along the west edge, and on the far bank of the river.
    plant({LEFT - 30, -120, LAND_MARGIN.x - 20, WORLD.y + 220}, 74, seed);
    plant({WORLD.x + 115, TOP - 30, LAND_MARGIN.x - 120, CityDefs::LAND.y + 60}, 70, seed);
    // A copse in a corner of each band.
    plant({LEFT - 30, TOP - 30, 330, 280}, 70, seed);
    plant({1180, BOTTOM - 250, 280, 290}, 70, seed);
    // Lower trees stand in front of higher ones.
    std::stable_sort(trees_.begin(), trees_.end(),
                     [](const Tree& a, const Tree& b) { return a.pos.y < b.pos.y; });
}

CityLand::~CityLand() = default;

void CityLand::lay_fields(const std::vector<float>& xs, const std::vector<float>& ys,
                          unsigned& seed) {
    // One grid of corners, shared by neighbouring fields, so the hedges meet.
    std::vector<std::vector<Vec2>> grid(ys.size(), std::vector<Vec2>(xs.size()));
    for (size_t r = 0; r < ys.size(); ++r)
        for (size_t c = 0; c < xs.size(); ++c) {
            // Corners past the land's edge stay put; the rest wander, also
            // along the hedge that faces the city.
            const bool outside = xs[c] < LEFT || ys[r] < TOP || ys[r] > BOTTOM;
            const float j = outside ? 0 : JITTER;
            grid[r][c] = {xs[c] + between(seed, -j, j), ys[r] + between(seed, -j, j)};
        }
    // Keep the track's column straight where it runs.
    for (size_t r = 0; r < ys.size(); ++r)
        for (size_t c = 0; c < xs.size(); ++c)
            if (xs[c] == 900) grid[r][c].x = 900;
    size_t crop = static_cast<size_t>(seed % CROPS.size());
    for (size_t r = 0; r + 1 < ys.size(); ++r)
        for (size_t c = 0; c + 1 < xs.size(); ++c) {
            Field f;
            f.corners = {grid[r][c], grid[r][c + 1], grid[r + 1][c + 1], grid[r + 1][c]};
            f.color = CROPS[crop % CROPS.size()];
            crop += 2;
            f.furrows = f.color != palette::city::FIELD_MEADOW;
            f.along_x = next(seed) < 0.5f;
            fields_.push_back(f);
        }
}

void CityLand::plant(Rect area, float spacing, unsigned& seed) {
    std::array<std::shared_ptr<Texture>, TREES.size()> pictures;
    for (size_t i = 0; i < TREES.size(); ++i)
        pictures[i] = Texture::load(std::string(CityDefs::ENV) + TREES[i]);
    for (float y = area.y; y < area.bottom(); y += spacing)
        for (float x = area.x; x < area.right(); x += spacing) {
            // A few gaps, so the wood has clearings rather than rows.
            if (next(seed) < 0.12f) continue;
            Tree t;
            // Mostly pines, some broadleaf.
            const float pick = next(seed);
            t.texture = pictures[pick < 0.6f ? 0 : (pick < 0.85f ? 1 : 2)];
            t.pos = {x + between(seed, -0.35f, 0.35f) * spacing,
                     y + between(seed, -0.35f, 0.35f) * spacing};
            t.scale = between(seed, 1.7f, 2.3f);
            trees_.push_back(t);
        }
}

void CityLand::paint_fields(Canvas& canvas) const {
    for (const Field& f : fields_) {
        canvas.polygon(f.corners, f.color);
        if (!f.furrows) continue;
        // Rows between two opposite edges of the field.
        const auto& k = f.corners;
        // Rows left to right run from the west edge to the east edge; rows
        // top to bottom from the north edge to the south edge.
        const Vec2 a0 = k[0], a1 = f.along_x ? k[3] : k[1];
        const Vec2 b0 = f.along_x ? k[1] : k[3], b1 = k[2];
        const float span = std::max(a0.distance_to(a1), b0.distance_to(b1));
        const int rows = std::max(1, static_cast<int>(span / FURROW_STEP));
        for (int i = 1; i < rows; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rows);
            canvas.line(lerp(a0, a1, t), lerp(b0, b1, t), palette::city::FURROW, FURROW_WIDTH);
        }
    }
    for (const Field& f : fields_)
        canvas.polyline(f.corners, palette::city::HEDGE, HEDGE_WIDTH, true, true, true);
    canvas.polyline(TRACK, palette::city::ROAD_EDGE, TRACK_EDGE_WIDTH, false, true, true);
    canvas.polyline(TRACK, palette::city::ROAD, TRACK_WIDTH, false, true, true);
}

void CityLand::paint_woods(Canvas& canvas, const Rect& area) const {
    for (const Tree& t : trees_) {
        if (!t.texture) continue;
        const Vec2 half = Vec2{static_cast<float>(t.texture->width()),
                               static_cast<float>(t.texture->height())} * (t.scale / 2);
        const Rect box{t.pos - half, half * 2 + TREE_SHADOW_OFFSET};
        if (box.right() < area.x || box.x > area.right() || box.bottom() < area.y ||
            box.y > area.bottom())
            continue;
        canvas.sprite(*t.texture, t.pos + TREE_SHADOW_OFFSET,
                      {t.scale, t.scale * TREE_SHADOW_SQUASH}, palette::city::DECOR_SHADOW);
        canvas.sprite(*t.texture, t.pos, {t.scale, t.scale});
    }
}

}  // namespace tw
