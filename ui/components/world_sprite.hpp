#pragma once
// A picture standing in a 2D world: drawn centred on the node's origin at its
// pixel size, so the node's scale is the picture's scale and effects that
// scale the node (squash, celebrate) grow it about its middle.

#include <memory>

#include "platform/color.hpp"
#include "platform/node.hpp"

namespace tw {

class Texture;

class WorldSprite : public Node {
  public:
    explicit WorldSprite(std::shared_ptr<Texture> texture = nullptr, Color tint = WHITE);

    std::shared_ptr<Texture> texture;
    Color tint = WHITE;   // colour multiplier and opacity of the picture
    bool flip_h = false;  // mirrored left to right

    void draw(Canvas& canvas) override;
};

}  // namespace tw
