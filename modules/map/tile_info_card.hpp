#pragma once
// TileInfoCard: the card across the bottom of the map that describes a
// tapped entity (its name, level, what it is or who rules it, its power) and
// offers the attack when the map screen's attack rule allows it. It only
// shows what it is given and tells its choices; the map screen does the rest.
//
// The card covers the map screen and lets touches through; only its panel
// takes them. While shown it stands on the back button's stack.

#include <string>

#include "modules/map/map_documents.hpp"
#include "platform/control.hpp"
#include "platform/signal.hpp"
#include "platform/tween.hpp"

namespace tw {

class Button;
class Label;
class MotionSlot;
class PanelContainer;

class TileInfoCard : public Control {
  public:
    static constexpr float MARGIN = 24;  // from the sides and the bottom
    static constexpr float MIN_HEIGHT = 230;
    static constexpr float SLIDE = 40;
    static constexpr double SLIDE_SECONDS = 0.28;
    static constexpr double FADE_IN_SECONDS = 0.2;
    static constexpr double FADE_OUT_SECONDS = 0.18;

    TileInfoCard();
    ~TileInfoCard() override;

    // Fills the card for an entity and shows it.
    void show_for(const MapEntity& entity, bool can_attack);
    // Leaves the back button's stack at once, fades out, then hides.
    void hide_card();

    // The attack button was pressed: the entity the card was last filled with.
    Signal<const MapEntity&> attack_pressed;
    // The card has finished hiding.
    Signal<> closed;

    bool is_open() const { return open_; }
    const MapEntity& entity() const { return entity_; }
    // The card's text lines for an entity, joined by line breaks.
    static std::string lines_for(const MapEntity& entity, bool can_attack);

    PanelContainer& panel() const { return *panel_; }
    Label& title() const { return *title_; }
    Label& lines() const { return *lines_; }
    Button& attack_button() const { return *attack_; }
    Button& close_button() const { return *close_; }

    void layout_children() override;

  private:
    MapEntity entity_;
    bool open_ = false;
    MotionSlot* slot_ = nullptr;
    PanelContainer* panel_ = nullptr;
    Label* title_ = nullptr;
    Label* lines_ = nullptr;
    Button* attack_ = nullptr;
    Button* close_ = nullptr;
    TweenPtr motion_;
};

}  // namespace tw
