#pragma once
// A node whose subtree is drawn once into an off-screen texture covering the
// visible area of the window (the current clip) and then only blitted, until
// it is invalidated or its place on the window changes (a camera moved or
// zoomed, the clip changed). For content that only changes with the camera,
// such as a map's terrain: drawing it every frame in the software renderer
// costs far more than one copy.
//
// Meant for opaque content: translucent pixels are blended twice (into the
// texture, then onto the window) and come out lighter than when drawn directly.

#include <memory>

#include "platform/node.hpp"

namespace tw {

class Texture;

class CachedLayer : public Node {
  public:
    // Redraws the subtree at the next frame.
    void invalidate() {
        dirty_ = true;
        queue_redraw();
    }
    // The subtree covers every pixel of the area with opaque paint (a
    // backdrop): the picture is then copied without blending, which the
    // software renderer does several times faster.
    bool opaque = false;
    // How many times the subtree was drawn into the texture (for tests and benchmarks).
    int redraw_count() const { return redraws_; }

    void draw(Canvas& canvas) override;
    bool draws_own_children() const override { return true; }

  private:
    std::shared_ptr<Texture> texture_;
    bool dirty_ = true;
    int redraws_ = 0;
    Transform2D last_xf_;
    Rect last_clip_;
    float last_scale_ = 0;
};

}  // namespace tw
