#pragma once
// A text standing on a world (the map, the city): light with a dark outline,
// or on a dark plate, placed by the node's origin (its top edge there,
// centred or starting there, or its bottom edge there, centred). The world
// scales with the zoom, but a text the player must read may not shrink
// below palette::MIN_TEXT_SIZE on the screen: the node undoes the zoom in its
// own scale and sets its text at whichever is larger, its size in world units
// times the zoom or the smallest readable size. Either way it is drawn at
// its own pixel size, never as a scaled copy, so it stays sharp.

#include <memory>
#include <string>

#include "platform/color.hpp"
#include "platform/node.hpp"

namespace tw {

class Label;
class Texture;

class WorldText : public Node {
  public:
    enum class Anchor { TopCenter, TopLeft, BottomCenter };

    // `world_size`: the text's size in world units when the zoom allows it.
    WorldText(float world_size, Anchor anchor);

    void set_text(const std::string& text);
    const std::string& text() const;
    // The text's colour and its outline's (white on near-black unless set).
    void set_colors(Color text, Color outline);
    // A rounded plate behind the text (and its icon), in screen units.
    void set_plate(Color fill, Color edge);
    // A small picture before the text, as tall as the text.
    void set_icon(std::shared_ptr<Texture> icon);
    // The world's zoom now (the world view tells every text when it changes).
    void set_view_zoom(float zoom);
    // The text's size on the screen, in screen units.
    float screen_size() const { return screen_size_; }
    Label& label() const { return *label_; }

    void draw(Canvas& canvas) override;

  private:
    void fit();

    float world_size_;
    Anchor anchor_;
    float zoom_ = 1;
    float screen_size_ = 0;
    Color outline_;
    bool plate_ = false;
    Color plate_fill_, plate_edge_;
    std::shared_ptr<Texture> icon_;
    Rect box_;   // the plate's rectangle, local units
    Rect icon_rect_;
    Label* label_ = nullptr;
};

}  // namespace tw
