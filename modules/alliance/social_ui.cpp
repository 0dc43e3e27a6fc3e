/*
 * Builds the styled widgets the social screens are put together from: panels, labels, buttons,
 * placeholders, fields, scrolling pages and toasts. The builders hand each new node to the parent
 * they are given and return a plain pointer that the parent's tree keeps valid, so callers must
 * not delete it. Toasts differ: they hang on an application layer instead of the caller's node and
 * remove themselves. style() supplies the boxes for panels, buttons, fields and toasts, which
 * keeps their inner margins alike.
 */
#include "modules/alliance/social_ui.hpp"

#include <algorithm>

#include "modules/alliance/emblem_rect.hpp"
#include "platform/app.hpp"
#include "platform/button.hpp"
#include "platform/color_rect.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"
#include "platform/text_field.hpp"
#include "platform/tween.hpp"

namespace tw::SocialUI {

namespace {

// Ownership moves to `into`. The cast back from the returned node is sound because that node is
// the very object passed in, whose type is T.
template <class T>
T* place(Node& into, std::unique_ptr<T> made) {
    return static_cast<T*>(into.add_child(std::move(made)));
}

// A toast's own stretch of the layer: it fills the window, takes no touch and
// keeps its panel centred across the top whatever the window's width.
class ToastHolder : public Control {
  public:
    ToastHolder() {
        name = "social_toast";
        mouse_filter = MouseFilter::Ignore;
        set_full_rect();
    }
    // Only x is written after the base layout, since y belongs to the tween that slides the panel
    // in; setting it here would fight that motion.
    void layout_children() override {
        Control::layout_children();
        for (auto& child : children()) {
            if (auto* c = dynamic_cast<Control*>(child.get()))
                c->position.x = (size().x - TOAST_WIDTH) / 2;
        }
    }
};

}  // namespace

StyleBox style(Color bg, float radius, float border, Color border_color) {
    StyleBox box = StyleBox::flat(bg, radius);
    box.margins(MARGIN_X, MARGIN_Y, MARGIN_X, MARGIN_Y);
    // Without a border the given border colour is ignored, so callers can leave both at their
    // defaults.
    if (border > 0) {
        box.border_width = border;
        box.border = border_color;
    }
    return box;
}

PanelContainer* panel(Node& into, Color bg, float radius, float border, Color border_color) {
    auto* p = place(into, std::make_unique<PanelContainer>());
    p->set_style(style(bg, radius, border, border_color));
    return p;
}

// Returns the column inside the panel, not the panel: what the caller adds is stacked with the
// card's separation, and a change to the card's own box has to go through the column's parent.
VBox* card(Node& into, Color bg, float border, Color border_color) {
    PanelContainer* p = panel(into, bg, CARD_RADIUS, border, border_color);
    p->name = "card";
    return p->add<VBox>(CARD_SEPARATION);
}

Label* label(Node& into, std::string text, float size, Color color, HAlign align, bool wrap) {
    auto* l = place(into, std::make_unique<Label>(std::move(text)));
    l->set_font_size(size);
    l->set_color(color);
    l->set_h_align(align);
    l->set_wrap(wrap);
    return l;
}

Label* heading(Node& into, std::string text, float size) {
    return label(into, std::move(text), size, GOLD);
}

void style_button(Button& b, bool primary) {
    const Color face = primary ? GOLD : PANEL_2;
    const Color text = primary ? BG : TEXT;
    b.set_box_override("normal", style(face, BUTTON_RADIUS));
    b.set_box_override("hover", style(lighten(face, BUTTON_HOVER_LIGHTEN), BUTTON_RADIUS));
    b.set_box_override("pressed", style(darken(face, BUTTON_PRESS_DARKEN), BUTTON_RADIUS));
    // A disabled button takes the same dark face whether primary or not, so a disabled gold button
    // loses its gold.
    b.set_box_override("disabled", style(darken(PANEL_2, BUTTON_DISABLED_DARKEN), BUTTON_RADIUS));
    b.set_box_override("focus", StyleBox{});
    for (const char* state : {"text", "text_hover", "text_pressed", "text_focus"})
        b.set_color_override(state, text);
    b.set_color_override("text_disabled", TEXT_MUTE);
    b.set_focusable(false);
    // Raises the minimum height but never lowers it, so a taller minimum set before this call
    // survives.
    b.custom_min_size.y = std::max(b.custom_min_size.y, BUTTON_MIN_HEIGHT);
    b.queue_redraw();
}

// Shrinks the button while it is held and springs it back on release. Both handlers share one
// tween slot, and their connections are tied to the button's lifetime, which is what allows them
// to hold a raw pointer to it. Call it once per button: a second call would bring its own slot,
// and the two tweens would write the scale against each other. button() already makes this call.
void attach_press_anim(BaseButton& b) {
    // The running scale tween of this button, so that a release stops the
    // press-down half way instead of both writing the scale.
    auto running = std::make_shared<TweenPtr>();
    BaseButton* target = &b;
    auto scale_to = [target, running](float scale, double seconds, Ease e) {
        if (*running) (*running)->kill();
        // Taken at every press because the size may have changed since the last one; a button of
        // 200 by 80 scales around (100, 40) and so shrinks evenly towards its middle.
        target->pivot = target->size() * 0.5f;
        *running = Tween::on(*target);
        (*running)->then(Step::scale_to(scale, seconds, e));
    };
    b.button_down.connect(b.lifetime(),
                          [scale_to] { scale_to(PRESS_SCALE, PRESS_DOWN_S, ease::linear); });
    // The back-out curve overshoots its target before settling, so the button briefly grows past
    // full size.
    b.button_up.connect(b.lifetime(), [scale_to] { scale_to(1.0f, PRESS_UP_S, ease::back_out); });
}

Button* button(Node& into, std::string text, bool primary, float size) {
    auto* b = place(into, std::make_unique<Button>(std::move(text)));
    b->set_font_size(size);
    style_button(*b, primary);
    attach_press_anim(*b);
    return b;
}

PanelContainer* skeleton(Node& into, float height) {
    PanelContainer* p = panel(into, PANEL_2, SKELETON_RADIUS);
    p->name = "skeleton";
    p->custom_min_size.y = height;
    p->opacity = SKELETON_OPACITY;
    // Starts at SKELETON_OPACITY, sinks to SKELETON_LOW and returns, so each round ends at the
    // opacity the next one starts from and no jump shows.
    auto pulse = Tween::on(*p);
    pulse->then(Step::fade_to(SKELETON_LOW, SKELETON_PULSE_S, ease::sine_in_out))
        .then(Step::fade_to(SKELETON_OPACITY, SKELETON_PULSE_S, ease::sine_in_out))
        .loops(0);
    return p;
}

void skeleton_list(Node& host, int count) {
    for (int i = 0; i < count; ++i) skeleton(host);
}

// The column expands vertically and centres its content, so the message sits in the middle of
// whatever height the parent has left over. In a parent that gives it no extra height it is only
// as tall as its content.
VBox* empty_state(Node& into, std::string_view kind, std::string title, std::string subtitle) {
    auto* col = place(into, std::make_unique<VBox>(EMPTY_SEPARATION));
    col->name = "empty_state";
    col->v_expand = true;
    col->set_alignment(BoxAlign::Center);
    auto* emblem = col->add_child(EmblemRect::make(std::string(kind), TEXT_MUTE, EMPTY_EMBLEM));
    static_cast<Control*>(emblem)->h_flag = SizeFlag::Center;
    Label* t = label(*col, std::move(title), EMPTY_TITLE_SIZE, TEXT, HAlign::Center, true);
    t->name = "empty_title";
    // An empty subtitle adds no label at all, so there is no blank line under the title and no
    // child named empty_subtitle to look up.
    if (!subtitle.empty()) {
        Label* s = label(*col, std::move(subtitle), CAPTION_SIZE, TEXT_MUTE, HAlign::Center, true);
        s->name = "empty_subtitle";
    }
    return col;
}

// Returns nullptr and shows nothing without a host, without a running application or when the host
// is outside the tree. The host serves only for that check: the toast hangs on the application's
// layer and so outlives a screen that closes meanwhile. The returned panel is freed when its
// motion ends, so it must not be kept. Each call makes its own holder; toasts shown close together
// rest at the same height, one over another.
PanelContainer* toast(const Control* host, std::string text, bool error) {
    App* app = App::current();
    if (!host || !app || !host->is_inside_tree()) return nullptr;
    auto* holder = app->layer(TOAST_LAYER).add<ToastHolder>();
    auto* p = holder->add<PanelContainer>();
    p->name = error ? "social_toast_error" : "social_toast_panel";
    p->mouse_filter = MouseFilter::Ignore;
    p->set_style(error ? style(BAD, RADIUS, TOAST_BORDER, BAD)
                       : style(PANEL_2, RADIUS, TOAST_BORDER, GOLD));
    // Centred here already, so that x is right before the holder's first layout, and placed at the
    // height from which the slide starts.
    p->position = {(app->logical_size().x - TOAST_WIDTH) / 2, TOAST_START_Y};
    p->set_size({TOAST_WIDTH, 0});
    Label* l = label(*p, std::move(text), TOAST_TEXT_SIZE, TEXT, HAlign::Center, true);
    l->name = "social_toast_text";
    // The steps run in order: slide in, hold, fade, then free. The last one frees the holder and
    // not just the panel, or an empty window-sized control would stay in the layer after every
    // toast.
    auto motion = Tween::on(*p);
    motion->then(Step::move_y_to(TOAST_Y, TOAST_SLIDE_S, ease::back_out))
        .then(Step::wait(TOAST_HOLD_S))
        .then(Step::fade_to(0, TOAST_FADE_S, ease::sine_out))
        .then(Step::call([holder] { holder->queue_free(); }));
    return p;
}

Control* hsep(Node& into, float height) {
    auto* c = place(into, std::make_unique<Control>());
    c->name = "hsep";
    c->mouse_filter = MouseFilter::Ignore;
    c->custom_min_size.y = height;
    return c;
}

// Accepts a null child and then returns an empty view that can be given its content later. A child
// passed in has its horizontal flag overwritten with Fill, so it takes the view's width.
ScrollView* scroll(Node& into, std::unique_ptr<Control> child) {
    auto* view = place(into, std::make_unique<ScrollView>(false, true));
    view->h_expand = true;
    view->v_expand = true;
    view->set_color_override("bar", TEXT_MUTE.with_alpha(0.6f));
    if (child) {
        child->h_flag = SizeFlag::Fill;
        view->set_content(std::move(child));
    }
    return view;
}

// The backdrop is added first so that it lies behind the scroll view. The column's pointer is
// taken before the margins are moved into the view; it stays valid because the move passes on
// ownership without relocating the object. Callers fill the column, and the prefix keeps the names
// of different pages apart.
Page page(Control& screen, Color backdrop, std::string_view prefix) {
    const std::string p(prefix);
    auto* bg = screen.add<ColorRect>(backdrop);
    bg->name = p + "_background";
    bg->mouse_filter = MouseFilter::Ignore;
    bg->set_full_rect();
    auto margins = std::make_unique<MarginContainer>(24, 20, 24, 32);
    Page out;
    out.column = margins->add<VBox>(16);
    out.column->name = p + "_content";
    out.scroll = scroll(screen, std::move(margins));
    out.scroll->name = p + "_scroll";
    out.scroll->set_full_rect();
    return out;
}

TextField* text_field(Node& into, std::string placeholder, size_t max_chars) {
    auto* f = place(into, std::make_unique<TextField>());
    f->set_placeholder(std::move(placeholder));
    f->set_max_length(max_chars);
    // The normal and focused boxes share face, radius and border width, so taking focus changes
    // only the border's colour.
    f->set_box_override("normal", style(PANEL, BUTTON_RADIUS, 2, PANEL_2.lightened(0.15f)));
    f->set_box_override("focused", style(PANEL, BUTTON_RADIUS, 2, GOLD));
    f->set_box_override("disabled", style(darken(PANEL, 0.2f), BUTTON_RADIUS));
    f->set_color_override("text", TEXT);
    f->set_color_override("caret", GOLD);
    f->set_color_override("placeholder", TEXT_MUTE);
    f->set_size_override("font_size", FIELD_SIZE);
    f->custom_min_size.y = BUTTON_MIN_HEIGHT;
    return f;
}

}  // namespace tw::SocialUI
