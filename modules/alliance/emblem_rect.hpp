#pragma once
// A small vector emblem that stands in for icons on the social screens:
// alliance banners, member ranks, empty states, medals, perks and the flying
// help icons. It draws one of eight figures in its colour, centred in its
// rectangle and sized by the rectangle's shorter side, over an optional
// background disc. It never takes input, so an emblem inside a button leaves
// the press to the button. It redraws only when its kind, colours or size change.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

class EmblemRect : public Control {
  public:
    static constexpr std::array<std::string_view, 8> KINDS{"shield", "crown", "tower", "swords",
                                                           "hammer", "heart", "star",  "flag"};

    // What an emblem draws, in drawing order within each list (discs first,
    // then polygons, then strokes), in the control's local units.
    struct Disc {
        Vec2 center;
        float radius = 0;
        Color color;
    };
    struct Stroke {
        Vec2 from, to;
        float width = 0;
        Color color;
    };
    struct Polygon {
        std::vector<Vec2> points;
        Color color;
    };
    struct Shapes {
        std::vector<Disc> discs;
        std::vector<Polygon> polygons;
        std::vector<Stroke> strokes;
    };

    explicit EmblemRect(std::string kind = "shield", Color color = palette::social::GOLD,
                        Color bg = TRANSPARENT);
    // A new emblem at least px by px.
    static std::unique_ptr<EmblemRect> make(std::string kind, Color color = palette::social::GOLD,
                                            float px = 64, Color bg = TRANSPARENT);
    // Whether `kind` is one of KINDS (any other is drawn as a plain disc).
    static bool is_known(std::string_view kind);

    const std::string& kind() const { return kind_; }
    void set_kind(std::string kind);
    Color color() const { return color_; }
    void set_color(Color c);
    Color bg() const { return bg_; }
    // The background disc's colour; none is drawn when its alpha is 0.
    void set_bg(Color c);

    // The shapes of the current kind, colours and size.
    Shapes shapes() const;
    // The figure of `kind` for a rectangle of `size` (no background disc).
    static Shapes figure(std::string_view kind, Vec2 size, Color color);

    void draw(Canvas& canvas) override;

  private:
    std::string kind_;
    Color color_;
    Color bg_;
};

}  // namespace tw
