#pragma once
// A picture on the replay's battlefield, centred on the node's origin at its
// pixel size (the node's scale is the picture's scale): the soldiers, which
// stand on a soft shadow that fades and falls with them, and the flashes and
// arrows of the fighting.

#include <memory>

#include "platform/color.hpp"
#include "platform/node.hpp"

namespace tw {

class Texture;

class FieldSprite : public Node {
  public:
    // The soldiers' shadow, below the picture's centre where the feet are
    // (picture pixels).
    static constexpr float SHADOW_Y = 28;
    static constexpr float SHADOW_W = 20, SHADOW_H = 6;

    FieldSprite(std::shared_ptr<Texture> texture, Color tint, bool mirrored = false,
                bool shadow = false);

    std::shared_ptr<Texture> texture;
    Color tint;     // colour multiplier and opacity of the picture
    bool mirrored;  // left to right
    bool shadow;    // stands on the ground

    void draw(Canvas& canvas) override;
};

}  // namespace tw
