#pragma once
// MapIcon: one entity of the map drawn on its tile, in world units, its
// origin at the tile's centre. A city is a keep with two towers and a pennant
// in the colour of its relation to the player; a barbarian camp two tents
// round a fire with rising smoke and a level badge; the citadel a great keep,
// greyed and padlocked while it is closed. Relations are never told by colour
// alone: the player's own city carries a crown and a pulsing ring, an allied
// one a shield and a forked pennant, any other city a plain pennant.
//
// Only the own city's ring changes every frame (its phase); the waving
// pennants, the fire and the smoke are tweens and particles of the icon's own.
// The still body of each look is painted once per zoom and copied.

#include <string>
#include <vector>

#include "modules/map/map_documents.hpp"
#include "platform/color.hpp"
#include "platform/node.hpp"

namespace tw {

class Particles;
class WorldSprite;
class WorldText;

class MapIcon : public Node {
  public:
    enum class Kind { City, Camp, Citadel };

    static constexpr const char* FIRE_IMAGE = "modules/map/art/fire.png";
    static constexpr const char* SMOKE_IMAGE = "modules/map/art/smoke.png";
    static constexpr float NAME_SIZE = 20;
    static constexpr float NAME_TOP = 42;  // below the origin
    static constexpr float BADGE_SIZE = 18;
    static constexpr float FIRE_SCALE = 0.09f;
    static constexpr float SMOKE_SCALE_MIN = 0.05f, SMOKE_SCALE_MAX = 0.12f;
    static constexpr float RING_RADIUS = 46;
    // Below this zoom names would crowd one another and are left out; the
    // tile card still gives them.
    static constexpr float NAME_MIN_ZOOM = 0.6f;
    // Below this zoom the icon keeps the size it has here, so that a city or
    // a camp can still be told apart on the smallest map.
    static constexpr float SMALLEST_SHOWN_ZOOM = 0.55f;
    // Longer names are cut under the icon (the card shows them whole).
    static constexpr size_t NAME_MAX_CHARS = 22;

    MapIcon();
    ~MapIcon() override;

    // Sets what the icon shows; called once, before the icon is shown.
    void setup(const MapEntity& entity, bool own, bool ally, bool locked);

    const MapEntity& data() const { return data_; }
    Kind kind() const { return kind_; }
    bool is_own() const { return own_; }
    bool is_ally() const { return ally_; }
    bool is_locked() const { return locked_; }
    float ring_phase() const { return ring_phase_; }
    // The colour of its relation: gold for the own city and the citadel, teal
    // for an ally, red for a camp, purple for a computer-run city or one that
    // shows its power, grey for any other.
    Color main_color() const { return color_; }
    static Kind kind_of(std::string_view entity_kind);

    // The world's zoom now: keeps the icon and its texts readable (and names
    // out of a crowd).
    void set_view_zoom(float zoom);
    WorldText* name_text() const { return name_; }
    WorldText* badge_text() const { return badge_; }
    Node* pennant() const { return pennant_; }
    // The smoke over a camp: its emitters, small puffs to large.
    const std::vector<Particles*>& smoke() const { return puffs_; }
    WorldSprite* fire() const { return fire_; }

    void process(double dt) override;
    void draw(Canvas& canvas) override;

  private:
    // Which of the icons' looks this one has (kind, relation, lock).
    int look() const;
    void build_city();
    void build_camp();
    void build_citadel();
    void draw_city(Canvas& canvas) const;
    void draw_camp(Canvas& canvas) const;
    void draw_citadel(Canvas& canvas) const;

    MapEntity data_;
    Kind kind_ = Kind::City;
    bool own_ = false, ally_ = false, locked_ = false;
    Color color_;
    float ring_phase_ = 0;
    WorldText* name_ = nullptr;
    WorldText* badge_ = nullptr;
    Node* pennant_ = nullptr;
    Node* padlock_ = nullptr;
    WorldSprite* fire_ = nullptr;
    Node* smoke_ = nullptr;
    std::vector<Particles*> puffs_;
};

}  // namespace tw
