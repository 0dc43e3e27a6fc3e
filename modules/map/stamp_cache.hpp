#pragma once
// Pictures of the map that look the same wherever they stand (a kind of tile,
// a kind of icon) drawn once per size on the screen and then copied pixel for
// pixel: one copy costs a fraction of the vector shapes it replaces, which
// matters on the software renderer where a map shows over a thousand tiles
// and dozens of icons. A picture is painted again when the zoom changes; only
// the pictures of the two latest sizes are kept, so a pinch, which changes
// the size every frame, holds no more than a frame's worth.

#include <functional>
#include <memory>
#include <vector>

#include "platform/geometry.hpp"

namespace tw {

class Canvas;
class Texture;

class StampCache {
  public:
    using Painter = std::function<void(Canvas&)>;

    // Draws picture `id`, which `paint` draws inside `bounds` (local units),
    // at the canvas's transform: from its kept copy when the transform only
    // moves and scales evenly, else by painting it directly. An `opaque`
    // picture covers all of `bounds` and is copied without blending.
    void draw(Canvas& canvas, int id, Rect bounds, bool opaque, const Painter& paint);
    void clear();
    // Pictures painted so far (tests, benchmarks).
    int paints() const { return paints_; }

  private:
    struct Entry {
        int id;
        float px;  // pixels per local unit it was painted at
        Rect bounds;
        std::shared_ptr<Texture> texture;
    };
    std::vector<Entry> entries_;
    float sizes_[2] = {0, 0};  // the latest pixel scales, newest first
    int paints_ = 0;
};

}  // namespace tw
