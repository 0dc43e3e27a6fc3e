/*
 * Shows the crown subscription and the player's dynasty as two cards in a scrolling column. Setup
 * draws placeholders and starts refresh, which reads /shop and then /me/state and ends in build,
 * whatever the answers were. offer_ and dynasty_ hold what has arrived; an empty one means its
 * request has not succeeded, and its card then carries a retry row that calls refresh again. Every
 * build clears the column and makes both cards anew from those two fields, so pointers into the
 * column last only until the next clear.
 */
#include "modules/shop/shop_screen.hpp"

#include "core/api_outcome.hpp"
#include "core/game_data.hpp"
#include "core/i18n.hpp"
#include "core/services.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "modules/alliance/social_ui.hpp"
#include "platform/button.hpp"
#include "platform/color_rect.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/loop.hpp"
#include "platform/particles.hpp"
#include "platform/scroll_view.hpp"
#include "platform/tween.hpp"
#include "platform/utf8.hpp"

namespace tw {

namespace {

using namespace SocialUI;
namespace pe = palette::events;

constexpr float PRICE_SIZE = 38;
constexpr float SPARKLE_DISC = 4;  // a sparkle's radius at scale 1

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// The text of a key built from a server's value ("shop.perk_" + key): a
// perk the tables do not know shows as its key, made safe to show.
std::string tr_or(const std::string& key, std::string_view value) {
    std::string text = tr(key);
    if (text != key) return text;
    text = utf8::clean_untrusted(value, ShopLogic::SHOWN_KEY_CHARS);
    // A key that cleaning leaves empty would otherwise give a perk row with an icon and no words.
    return text.empty() ? "?" : text;
}

template <class T>
T* place(Node& into, std::unique_ptr<T> made) {
    // The parent takes ownership; the returned pointer only keeps the concrete type for setting
    // the child up, and must not be deleted.
    return static_cast<T*>(into.add_child(std::move(made)));
}

// A muted line with a retry button beside it.
Button* retry_row(Node& into, const std::string& text, const std::string& name) {
    auto* row = into.add<HBox>(16);
    row->name = name;
    Label* note = label(*row, text, CAPTION_SIZE, TEXT_MUTE, HAlign::Left, true);
    note->h_expand = true;
    note->v_flag = SizeFlag::Center;
    Button* again = button(*row, tr("net.retry"), false);
    again->name = "retry_button";
    again->v_flag = SizeFlag::Center;
    // The caller connects the press. Both cards use the same button name, so the row's name is
    // what tells them apart.
    return again;
}

}  // namespace

ShopScreen::ShopScreen()
    : ShopScreen(Net::has_instance() ? &Net::instance() : nullptr,
                 Services::current() ? &game_data() : nullptr) {}

// Both pointers are kept, not owned, and either may be null: without `net` every request ends as
// "offline", without `rules` the perks come from the server or the built-in list.
ShopScreen::ShopScreen(Net* net, const GameData* rules) : net_(net), rules_(rules) { setup(); }

void ShopScreen::setup() {
    name = "ShopScreen";
    set_full_rect();
    clip_contents = true;

    const Page parts = page(*this, BG, "shop");
    scroll_ = parts.scroll;
    column_ = parts.column;

    I18n::instance().language_changed.connect(lifetime(), [this](const std::string&) {
        // While loading there is nothing to rebuild: the build that follows the answers looks its
        // texts up in the new language.
        if (view_ == View::Built) build();
    });

    // refresh draws the placeholders only over a built view, so the first ones must be drawn here.
    show_loading();
    refresh();
}

Button* ShopScreen::purchase_button() const {
    // The button belongs to the column and can be freed apart from this screen, so the weak handle
    // is checked before the raw pointer is given out.
    return purchase_alive_.expired() ? nullptr : purchase_;
}

// --- Requests ------------------------------------------------------------------------

void ShopScreen::call(const std::string& path, std::function<void(ApiResult)> done) {
    // The callbacks capture `this`, so the answer is tied to the screen's lifetime.
    std::function<void(ApiResult)> resume = guarded(lifetime(), std::move(done));
    if (!net_) {
        // Deferred so that `done` runs after the caller has returned, as it would with a real
        // request.
        Loop::get().defer([resume] {
            ApiResult r;
            r.error = "offline";
            resume(std::move(r));
        });
        return;
    }
    // Reads only: this screen sends nothing else.
    net_->request("GET", path, std::nullopt, std::move(resume));
}

void ShopScreen::refresh() {
    // One chain at a time: a second press on retry does nothing until both steps are over.
    if (loading_) return;
    loading_ = true;
    if (view_ == View::Built) show_loading();
    auto state = [this] {
        // What has already arrived is not asked for again. If /shop failed but /me/state
        // succeeded, a retry sends /shop alone, then finds dynasty_ set and builds at once.
        if (dynasty_) {
            loading_ = false;
            build();
            return;
        }
        call("/me/state", [this](ApiResult r) {
            if (api::succeeded(r, api::Expect::Object)) dynasty_ = ShopLogic::read_dynasty(r.data);
            // loading_ must be cleared on failure too, or the retry button built next would be
            // ignored by refresh.
            loading_ = false;
            build();
        });
    };
    if (offer_) {
        state();
        return;
    }
    call("/shop", [this, state](ApiResult r) {
        // A failure leaves offer_ empty but the chain goes on, so the dynasty can still be shown.
        // A document without a crown does set offer_, and so brings no retry row.
        if (api::succeeded(r, api::Expect::Object)) offer_ = ShopLogic::read_offer(r.data);
        state();
    });
}

// --- Building --------------------------------------------------------------------------

void ShopScreen::clear_column() {
    // Deferred: the press that asked for this may come from a retry button inside.
    for (auto& child : column_->children()) child->queue_free();
    // The old button lives on until the deferred free; forgetting it here makes purchase_button()
    // return null at once.
    purchase_ = nullptr;
    purchase_alive_.reset();
}

void ShopScreen::show_loading() {
    clear_column();
    view_ = View::Loading;
    heading(*column_, tr("module.shop"))->name = "shop_heading";
    skeleton_list(*column_, LOADING_PLACEHOLDERS);
}

void ShopScreen::build() {
    clear_column();
    view_ = View::Built;
    heading(*column_, tr("module.shop"))->name = "shop_heading";
    build_offer();
    build_dynasty();
}

void ShopScreen::build_stage(VBox& col) {
    auto* stage = col.add<Control>();
    stage->name = "crown_stage";
    stage->mouse_filter = MouseFilter::Ignore;
    stage->custom_min_size.y = STAGE_HEIGHT;
    // Centred across the stage whatever its width; the crown moves inside.
    auto* holder = stage->add<Control>();
    holder->mouse_filter = MouseFilter::Ignore;
    // Both side anchors sit at the middle, so the offsets alone fix the width at CROWN_SIZE, while
    // the height follows the stage.
    holder->set_anchors(0.5f, 0, 0.5f, 1, -CROWN_SIZE / 2, 0, CROWN_SIZE / 2, 0);
    // Under a third of a pixel a frame: the loop may step it at its slower rate.
    holder->set_ambient(true);

    auto* sparkles = holder->add<Particles>();
    sparkles->name = "crown_sparkles";
    sparkles->position = {CROWN_SIZE / 2, SPARKLE_Y};
    sparkles->amount = SPARKLES;
    sparkles->lifespan = SPARKLE_LIFE_S;
    sparkles->emission_radius = SPARKLE_RADIUS;
    sparkles->scale_min = SPARKLE_SCALE_MIN;
    sparkles->scale_max = SPARKLE_SCALE_MAX;
    sparkles->color = pe::SPARKLE;
    sparkles->disc_radius = SPARKLE_DISC;
    sparkles->set_emitting(true);

    auto* crown = place(*holder, EmblemRect::make("crown", GOLD, CROWN_SIZE));
    crown->name = "crown";
    crown->set_rect({0, CROWN_LOW, CROWN_SIZE, CROWN_SIZE});
    // The crown starts at CROWN_LOW and each round ends there, so one round runs into the next
    // without a jump.
    Tween::on(*crown)
        ->then(Step::move_y_to(CROWN_HIGH, CROWN_BOB_S, ease::sine_in_out))
        .then(Step::move_y_to(CROWN_LOW, CROWN_BOB_S, ease::sine_in_out))
        .loops(0);
}

void ShopScreen::build_offer() {
    VBox* col = card(*column_, pe::CROWN_FACE, BORDER, GOLD);
    col->parent()->name = "crown_card";
    build_stage(*col);
    Label* title = heading(*col, tr("shop.crown_title"));
    title->name = "crown_title";
    title->set_h_align(HAlign::Center);
    title->set_wrap(true);

    // With no answer the card is still built, from an empty offer: default price, and perks from
    // the rules or the built-in list.
    const ShopOffer offer = offer_.value_or(ShopOffer{});
    const bool priced = offer.has_crown && !offer.price_label.empty();
    label(*col, priced ? offer.price_label : tr("shop.price_default"), PRICE_SIZE, GOLD,
          HAlign::Center, true)
        ->name = "price";
    label(*col, tr("shop.crown_sub"), CAPTION_SIZE, TEXT_MUTE, HAlign::Center, true)->name =
        "crown_sub";
    if (!offer_) {
        retry_row(*col, tr("shop.offer_failed"), "offer_failed")
            ->pressed.connect(lifetime(), [this] { refresh(); });
    }

    // Readiness is checked at each build, so rules that become ready later are used by the next
    // one.
    const Json* rules = rules_ && rules_->is_ready() ? &rules_->data() : nullptr;
    const std::vector<std::string> keys = ShopLogic::perk_keys(offer, rules);
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* row = col->add<HBox>(16);
        // Named by position, "perk_0" first, because server keys may repeat or be blank.
        row->name = "perk_" + std::to_string(i);
        row->custom_min_size.y = PERK_ROW_HEIGHT;
        auto* icon = place(
            *row, EmblemRect::make(std::string(ShopLogic::perk_icon(keys[i])), GOLD, PERK_ICON));
        icon->name = "perk_icon";
        icon->v_flag = SizeFlag::Center;
        // For "cosmetics" the text looked up is "shop.perk_cosmetics" and the icon is "crown"; an
        // unlisted key gets a star and its own name as text.
        Label* text = label(*row, tr_or("shop.perk_" + keys[i], keys[i]), LABEL_SIZE, TEXT,
                            HAlign::Left, true);
        text->name = "perk_text";
        text->h_expand = true;
        text->v_flag = SizeFlag::Center;
    }

    PanelContainer* promise = panel(*col, pe::PROMISE_FACE, RADIUS, BORDER, GOOD);
    promise->name = "promise";
    label(*promise, tr("shop.never_sells"), LABEL_SIZE, GOOD, HAlign::Center, true)->name =
        "promise_text";

    // Nothing is ever bought here: the button is disabled and nothing is
    // connected to its press.
    purchase_ = button(*col, tr("shop.coming_soon"));
    purchase_->name = "purchase_button";
    purchase_->set_disabled(true);
    // Taken from the new button at each build, since clear_column dropped the handle to the last
    // one.
    purchase_alive_ = purchase_->lifetime().weak();
}

void ShopScreen::build_dynasty() {
    VBox* col = card(*column_, PANEL, BORDER, ACCENT);
    col->parent()->name = "dynasty_card";
    auto* row = col->add<HBox>(20);
    auto* star =
        place(*row, EmblemRect::make("star", lighten(ACCENT, DYNASTY_LIGHTEN), DYNASTY_ICON));
    star->name = "dynasty_icon";
    star->v_flag = SizeFlag::Center;
    auto* text = row->add<VBox>(4);
    text->h_expand = true;
    text->v_flag = SizeFlag::Center;
    heading(*text, tr("shop.dynasty_title"))->name = "dynasty_title";
    // Without a dynasty the level line is left out rather than shown as level 1, which would look
    // like a real value; the retry row below takes its place.
    if (dynasty_) {
        const std::string title = dynasty_->title.value_or(tr("shop.dynasty_default_title"));
        // The level is passed first and the title second, so a translation's placeholders have to
        // fit that order.
        label(*text, I18n::fmt(tr("shop.dynasty_level"), dynasty_->level, title), LABEL_SIZE, TEXT,
              HAlign::Left, true)
            ->name = "dynasty_level";
    }
    if (!dynasty_) {
        retry_row(*col, tr("shop.dynasty_failed"), "dynasty_failed")
            ->pressed.connect(lifetime(), [this] { refresh(); });
    }
    label(*col, tr("shop.dynasty_desc"), CAPTION_SIZE, TEXT_MUTE, HAlign::Left, true)->name =
        "dynasty_desc";
    PanelContainer* tag = panel(*col, PANEL_2);
    tag->name = "dynasty_tag";
    label(*tag, tr("shop.dynasty_cosmetic"), CAPTION_SIZE, GOOD, HAlign::Center, true)->name =
        "dynasty_cosmetic";
}

}  // namespace tw
