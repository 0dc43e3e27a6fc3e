#pragma once
// A text standing on the map's world: white with a dark outline, placed by
// the node's origin (its top edge there, centred or starting there, or its
// bottom edge there, centred). The world
// scales with the zoom, but a text the player must read may not shrink
// below palette::MIN_TEXT_SIZE on the screen: the node undoes the zoom in its
// own scale and sets its text at whichever is larger, its size in world units
// times the zoom or the smallest readable size. Either way it is drawn at
// its own pixel size, never as a scaled copy, so it stays sharp.

#include <string>

#include "platform/node.hpp"

namespace tw {

class Label;

class WorldText : public Node {
  public:
    enum class Anchor { TopCenter, TopLeft, BottomCenter };

    // `world_size`: the text's size in world units when the zoom allows it.
    WorldText(float world_size, Anchor anchor);

    void set_text(const std::string& text);
    const std::string& text() const;
    // The world's zoom now (the world view tells every text when it changes).
    void set_view_zoom(float zoom);
    // The text's size on the screen, in screen units.
    float screen_size() const { return screen_size_; }
    Label& label() const { return *label_; }

  private:
    void fit();

    float world_size_;
    Anchor anchor_;
    float zoom_ = 1;
    float screen_size_ = 0;
    Label* label_ = nullptr;
};

}  // namespace tw
