#pragma once
// One of the game's interface icons (the resources, troops, the tabs, the
// lock, the timer, the call for help), drawn from its picture in
// assets/icons/ to fit the control's size, centred, without distortion.
// The pictures are drawn in one style by tools/art/icons.py; a missing
// picture draws nothing, so a screen never fails for the want of one.

#include <memory>
#include <string>
#include <string_view>

#include "platform/control.hpp"

namespace tw {

class Texture;

class Icon : public Control {
  public:
    static constexpr std::string_view DIR = "assets/icons/";

    // The picture of an icon by its name ("wood", "lock", "tab_city" ...).
    static std::shared_ptr<Texture> texture(std::string_view name);

    // `side`: the control's smallest size, square.
    Icon(std::string_view name, float side);

    const std::string& icon_name() const { return name_; }
    void set_icon(std::string_view name);
    bool loaded() const { return texture_ != nullptr; }

    void draw(Canvas& canvas) override;

  private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
};

}  // namespace tw
