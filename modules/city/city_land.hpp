#pragma once
// The land around the city: a patchwork of fields with hedges north and south
// of it, woods along the west edge and over the river, and a cart track that
// leaves the ring road southward through the fields. It is part of the still
// ground (CityGround paints it into the same picture), laid out once from
// fixed tables and a fixed seed, so every run and every screenshot shows the
// same country.

#include <array>
#include <memory>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"

namespace tw {

class Canvas;
class Texture;

class CityLand {
  public:
    // One field: four corners (clockwise from the top left) and its crop.
    struct Field {
        std::array<Vec2, 4> corners;
        Color color;
        bool furrows = false;  // ploughed rows drawn across it
        bool along_x = true;   // the rows run left to right (else top to bottom)
    };
    // One tree of the woods.
    struct Tree {
        std::shared_ptr<Texture> texture;
        Vec2 pos;
        float scale = 1;
    };
    // The cart track, from the ring road to the land's south edge.
    static const std::array<Vec2, 6> TRACK;
    static constexpr float TRACK_WIDTH = 30;
    static constexpr float TRACK_EDGE_WIDTH = 36;
    static constexpr float HEDGE_WIDTH = 9;

    CityLand();
    ~CityLand();

    const std::vector<Field>& fields() const { return fields_; }
    const std::vector<Tree>& trees() const { return trees_; }

    // The fields, their hedges and the track: under the river and the city.
    void paint_fields(Canvas& canvas) const;
    // The woods with their shadows, only those that meet `area` (world units).
    void paint_woods(Canvas& canvas, const Rect& area) const;

  private:
    void lay_fields(const std::vector<float>& xs, const std::vector<float>& ys, unsigned& seed);
    void plant(Rect area, float spacing, unsigned& seed);

    std::vector<Field> fields_;
    std::vector<Tree> trees_;
};

}  // namespace tw
