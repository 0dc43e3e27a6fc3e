#pragma once
// Shows a texture in the control's rectangle: stretched, kept in proportion
// (fitted inside or covering), centred at its own size, or tiled. Missing
// textures draw nothing.

#include <memory>

#include "platform/control.hpp"

namespace tw {

class Texture;

enum class Stretch { Scale, KeepAspect, KeepAspectCovered, Center, Tile };

class TextureRect : public Control {
public:
    explicit TextureRect(std::shared_ptr<Texture> texture = nullptr, Stretch stretch = Stretch::KeepAspect);
    void set_texture(std::shared_ptr<Texture> t);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Stretch stretch;
    Color tint = WHITE;
    bool flip_h = false, flip_v = false;
    // Ask for the texture's own size as the minimum size.
    bool use_texture_size = false;

    Vec2 content_min_size() const override;
    void draw(Canvas& canvas) override;

private:
    std::shared_ptr<Texture> texture_;
};

}  // namespace tw
