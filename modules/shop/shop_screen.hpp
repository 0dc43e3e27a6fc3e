#pragma once
// The shop tab: the game's subscription (its price, its perks and the
// promise that power is never sold) and the player's dynasty. Nothing can be
// bought here: the purchase button reads "coming soon", is disabled in every
// state, and nothing is connected to it, so no request but the two reads
// below ever leaves this screen, whatever the shop document says.
//
// At its start the shop document and then the player's state are fetched,
// once, and the screen is built. Without the shop document the offer comes
// from the rules shipped with the game (saying that the latest could not be
// loaded); without the state the dynasty card says it could not be loaded
// rather than showing a level that is not the player's. Either failure
// offers a retry of what did not come.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net.hpp"
#include "modules/shop/shop_logic.hpp"
#include "platform/control.hpp"

namespace tw {

class Button;
class GameData;
class Particles;
class ScrollView;
class VBox;

class ShopScreen : public Control {
  public:
    static constexpr int LOADING_PLACEHOLDERS = 4;
    // The crown's stage: its height, the crown, its bob and the sparkles.
    static constexpr float STAGE_HEIGHT = 160;
    static constexpr float CROWN_SIZE = 140;
    static constexpr float CROWN_HIGH = -6;  // top edge, from the stage's top
    static constexpr float CROWN_LOW = 10;
    static constexpr double CROWN_BOB_S = 1.1;
    static constexpr float SPARKLE_Y = 80;
    static constexpr int SPARKLES = 18;
    static constexpr double SPARKLE_LIFE_S = 2.2;
    static constexpr float SPARKLE_RADIUS = 70;
    static constexpr float SPARKLE_SCALE_MIN = 1, SPARKLE_SCALE_MAX = 2.5f;
    static constexpr float PERK_ROW_HEIGHT = 52;
    static constexpr float PERK_ICON = 40;
    static constexpr float DYNASTY_ICON = 64;
    static constexpr float DYNASTY_LIGHTEN = 0.2f;
    static constexpr float BORDER = 2;

    enum class View { Loading, Built };

    // With the application's services (none in a bare test: every request
    // then fails as "offline") and the running game's rules.
    ShopScreen();
    // Talking through `net` (nullptr: offline), with the rules of `rules`
    // (nullptr, or one not loaded: none).
    ShopScreen(Net* net, const GameData* rules);

    View view() const { return view_; }
    const std::optional<ShopOffer>& offer() const { return offer_; }  // none until it came
    const std::optional<Dynasty>& dynasty() const { return dynasty_; }
    bool loading() const { return loading_; }
    // The purchase button of the last build (nullptr before it).
    Button* purchase_button() const;
    ScrollView* scroll_view() const { return scroll_; }

    // Fetches what has not come yet (both at the start), then builds.
    void refresh();

  private:
    void setup();
    void call(const std::string& path, std::function<void(ApiResult)> done);
    void clear_column();
    void show_loading();
    void build();
    void build_offer();
    void build_stage(VBox& col);
    void build_dynasty();

    Net* net_ = nullptr;
    const GameData* rules_ = nullptr;
    ScrollView* scroll_ = nullptr;
    VBox* column_ = nullptr;
    View view_ = View::Loading;
    bool loading_ = false;
    std::optional<ShopOffer> offer_;
    std::optional<Dynasty> dynasty_;
    Button* purchase_ = nullptr;
    std::weak_ptr<void> purchase_alive_;
};

}  // namespace tw
