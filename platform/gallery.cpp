/*
 * Builds one tall, scrollable page that shows the kit's controls, text, canvas primitives, easing
 * curves and particles side by side. make_gallery creates the root, background, scroll view and
 * page column, then hands that column to one builder per topic, so the order of those calls is the
 * order on the page. Each builder starts with section(), which appends a heading and a panel to
 * the page and returns the inner column to fill. Two controls draw themselves: one advances a
 * clock and redraws, the other renders a texture on its first draw and reuses it. The raw pointers
 * returned by add are borrowed, as the tree is handed to the caller through one owning pointer.
 */
#include "platform/gallery.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/controls.hpp"
#include "platform/easing.hpp"
#include "platform/particles.hpp"
#include "platform/texture.hpp"

namespace tw {
namespace {

constexpr float PI = 3.14159265f;
const Color SECTION = Color::hex("#f2c14e");
const Color TRACK{0.5f, 0.5f, 0.5f, 0.35f};

// Small print in the theme's label colour, a little faded.
Label* caption(Control* parent, std::string text) {
    auto* l = parent->add<Label>(std::move(text));
    l->set_font_size(22);
    // The label's own text colour is read once, while the page is built, and set back on it at 70%
    // opacity.
    l->set_color(l->get_color("text").with_alpha(0.7f));
    return l;
}

// A titled block: heading, then a panel holding a column the caller fills.
VBox* section(VBox* page, std::string title) {
    auto* h = page->add<Label>(std::move(title));
    h->set_font_size(40);
    h->set_color(SECTION);
    h->set_outline(3, Color{0, 0, 0, 1}, 0.6f);
    // The panel goes into the page after the heading, so the column shows it below. The caller
    // gets the inner VBox, not the panel, and adds its samples there.
    auto* panel = page->add<PanelContainer>();
    auto* col = panel->add<VBox>(18);
    return col;
}

HBox* row(Control* parent, float sep = 16) {
    auto* r = parent->add<HBox>(sep);
    // Packs the children from the start of the row; a child that should take the spare width sets
    // h_expand itself.
    r->set_alignment(BoxAlign::Begin);
    return r;
}

// A button shown in a state it would only reach by touch or hover.
Button* posed_button(Control* parent, const std::string& text, const char* state,
                     const char* color) {
    auto* b = parent->add<Button>(text);
    // The look of `state` is copied over the normal one, so the button shows it while idle. The
    // text colour has a name of its own ("hover" goes with "text_hover"), hence the separate
    // parameter.
    b->set_box_override("normal", b->get_box(state));
    b->set_color_override("text", b->get_color(color));
    // Without this the sample could take the focus and show a look other than the posed one.
    b->set_focusable(false);
    return b;
}

// Every easing curve as a dot running along its own track, 1.6 s out and
// 0.4 s resting at the end.
class EasingDots : public Control {
  public:
    // A label and the function that maps progress, 0 to 1, to a place along the track.
    struct Curve {
        const char* name;
        Ease fn;
    };
    EasingDots() {
        // The list must be filled before the lines below: the minimum height is derived from its
        // length (8 curves of 44 px give 352 px), and one label is made for each entry.
        curves_ = {{"linear", ease::linear},     {"sine in", ease::sine_in},
                   {"sine out", ease::sine_out}, {"sine in-out", ease::sine_in_out},
                   {"cubic in", ease::cubic_in}, {"cubic out", ease::cubic_out},
                   {"back out", ease::back_out}, {"elastic out", ease::elastic_out}};
        custom_min_size = {0, ROW * static_cast<float>(curves_.size())};
        mouse_filter = MouseFilter::Ignore;
        auto* col = add<VBox>(0);
        // The labels fill the control with no gap between them and are each ROW high, so label i
        // sits level with the track that draw() puts in row i.
        col->set_full_rect();
        for (auto& c : curves_) {
            auto* l = col->add<Label>(c.name);
            l->custom_min_size = {0, ROW};
            l->set_font_size(22);
            l->set_v_align(VAlign::Center);
        }
        set_process(true);
    }
    void process(double dt) override {
        // The clock wraps at 2 s and keeps the remainder, so the loop doesn't drift: 1.99 s plus a
        // step of 0.02 s gives 0.01 s, not 0.
        t_ = std::fmod(t_ + dt, 2.0);
        queue_redraw();
    }
    void draw(Canvas& canvas) override {
        // The first 220 px are left to the names, and the track stops 40 px before the right edge.
        const float x0 = 220, x1 = size().x - 40;
        // Progress runs for 1.6 s and is then held at 1: a clock of 0.8 s gives 0.5, while
        // anything from 1.6 s up to the wrap at 2 s gives 1, which is the rest at the end.
        float t = static_cast<float>(std::min(1.0, t_ / 1.6));
        for (size_t i = 0; i < curves_.size(); ++i) {
            // The middle of row i: row 2 gives 44 * 2.5 = 110.
            float y = ROW * (static_cast<float>(i) + 0.5f);
            canvas.line({x0, y}, {x1, y}, TRACK, 4, true);
            // The curve's value is not clamped, so one that goes above 1, as back and elastic
            // curves do, carries its dot past the end of the line before it settles.
            float x = x0 + (x1 - x0) * curves_[i].fn(t);
            canvas.disc({x, y}, 13, SECTION);
        }
    }

  private:
    // Shared by the label heights, the track positions and the minimum height; they line up
    // because all three use it.
    static constexpr float ROW = 44;
    std::vector<Curve> curves_;
    double t_ = 0;
};

// The primitives of the canvas, each in its own cell.
void draw_primitives(Canvas& c, const DrawControl& self) {
    const float w = self.size().x;
    const float cell = w / 5;
    // Horizontal centre of cell i, counted from 0: at a width of 1000 a cell is 200 wide and cell
    // 2 is centred on 500. The shapes have fixed sizes around these centres, so a narrow control
    // brings them closer together without shrinking them.
    auto cx = [&](int i) { return cell * (static_cast<float>(i) + 0.5f); };
    const Color gold = Color::hex("#d9a441"), blue = Color::hex("#6e9fe0"),
                red = Color::hex("#e06060"), green = Color::hex("#5fcf80"),
                ink = Color::hex("#e8e9ec");
    // Row 1: rectangles, rounded box with border and shadow, discs, circle, arcs.
    c.fill_rect({cx(0) - 70, 30, 140, 100}, blue);
    c.stroke_rect({cx(0) - 60, 40, 120, 80}, ink, 4);
    // The shadow is set on a local copy of the style, which is then drawn directly; no control or
    // theme is involved.
    StyleBox sb = StyleBox::flat(gold, 22, 5, Color::hex("#b07d2a"));
    sb.shadow = Color{0, 0, 0, 0.5f};
    sb.shadow_size = 14;
    sb.shadow_offset = {0, 8};
    c.style_box({cx(1) - 75, 30, 150, 100}, sb);
    c.disc({cx(2), 80}, 50, red);
    c.disc({cx(2) + 28, 60}, 16, Color{1, 1, 1, 0.6f});
    c.circle({cx(3), 80}, 48, green, 6);
    c.arc({cx(4), 80}, 48, -PI / 2, PI * 0.9f, gold, 10);
    c.arc({cx(4), 80}, 30, PI, PI * 1.75f, blue, 6);
    // Row 2: lines with round and square caps, a polyline, a convex and a concave polygon.
    c.line({cx(0) - 70, 180}, {cx(0) + 70, 250}, ink, 12, true);
    c.line({cx(0) - 70, 250}, {cx(0) + 70, 180}, blue, 6, false);
    std::vector<Vec2> zig;
    // Seven points 25 px apart span 150 px around the centre; even ones lie at y = 250 and odd
    // ones at 180, so the zigzag starts and ends at the bottom.
    for (int i = 0; i <= 6; ++i) zig.push_back({cx(1) - 75 + 25.f * i, (i % 2) ? 180.f : 250.f});
    c.polyline(zig, gold, 10, false, true, true);
    std::vector<Vec2> hex;
    for (int i = 0; i < 6; ++i) {
        // Six corners 60 degrees apart on a circle of radius 50 make the convex sample.
        float a = PI / 3 * static_cast<float>(i);
        hex.push_back({cx(2) + std::cos(a) * 50, 215 + std::sin(a) * 50});
    }
    c.polygon(hex, green);
    std::vector<Vec2> star;
    for (int k = 0; k < 10; ++k) {
        // Ten points 36 degrees apart, starting at -90 degrees, which is straight up because y
        // grows downwards. Even points lie at radius 55 and odd ones at 22, giving five tips with
        // notches between them: the concave sample.
        float a = -PI / 2 + PI / 5 * static_cast<float>(k);
        float r = (k % 2) ? 22.f : 55.f;
        star.push_back({cx(3) + std::cos(a) * r, 218 + std::sin(a) * r});
    }
    c.polygon(star, gold);
    std::vector<Vec2> tri{{cx(4) - 60, 260}, {cx(4) + 60, 260}, {cx(4), 170}};
    // One colour for each point of the triangle, in the same order; the two lists must keep the
    // same length.
    std::vector<Color> cols{red, blue, green};
    c.triangles(tri, cols);
}

// A small texture drawn once into an off-screen target, then shown stretched,
// tinted, mirrored and tiled.
class TextureSamples : public Control {
  public:
    TextureSamples() {
        // 170 is the 140 px picture height used in draw() plus 15 px above and below.
        custom_min_size = {0, 170};
        mouse_filter = MouseFilter::Ignore;
    }
    void draw(Canvas& c) override {
        // The texture is made here and not in the constructor because filling it takes a canvas.
        // It is made again if it ever reports itself invalid.
        if (!tex_ || !tex_->valid()) make(c);
        // Creating the target may fail; nothing is drawn then, and the next draw tries again.
        if (!tex_) return;
        const float h = 140, y = 15;
        c.texture(*tex_, {10, y, h, h});
        c.texture(*tex_, {170, y, h, h}, Color::hex("#6e9fe0"));
        // White is a neutral tint, given here to reach the last argument, which mirrors the
        // picture.
        c.texture(*tex_, {330, y, h, h}, WHITE, {}, true);
        c.sprite(*tex_, {560, y + h / 2}, {1.6f, 1.6f}, Color{1, 1, 1, 0.5f});
        // Starts at x = 660 and leaves 10 px on the right: a control 1000 px wide gives a strip of
        // 330 px that ends at 990.
        c.texture_tiled(*tex_, {660, y, size().x - 670, h}, {35, 35});
    }

  private:
    // Fills the 64 x 64 texture. Drawing between begin_target and end_target lands in it, so the
    // pair must stay matched: without end_target the samples that draw() paints next would not go
    // to the window.
    void make(Canvas& c) {
        tex_ = Texture::create_target(64, 64);
        if (!tex_) return;
        c.begin_target(*tex_, 1, true);
        c.set_transform({});  // target pixels, not this control's place on the window
        c.fill_rect({0, 0, 64, 64}, Color::hex("#8a5a2b"));
        c.fill_rect({0, 0, 32, 32}, Color::hex("#e3b23c"));
        c.disc({46, 46}, 13, Color::hex("#f6ecd4"));
        c.polygon(std::vector<Vec2>{{4, 60}, {20, 36}, {30, 60}}, Color::hex("#2f7d4f"));
        c.end_target();
    }
    // Kept between frames so that the picture is rendered once and not on each redraw.
    std::shared_ptr<Texture> tex_;
};

Control* particles_box(Control* parent) {
    auto* box = parent->add<ColorRect>(Color{0, 0, 0, 0.35f}, 16);
    box->custom_min_size = {0, 260};
    box->mouse_filter = MouseFilter::Ignore;
    auto* fountain = box->add<Particles>();
    // The fountain stands near the bottom of the 260 px box and shoots upwards (negative y) while
    // gravity pulls back. With speeds in pixels per second, the fastest particle climbs about 380
    // * 380 / (2 * 300) = 241 px, roughly up to the top edge; a change of speed, gravity or box
    // height should keep that balance.
    fountain->position = {270, 240};
    fountain->amount = 60;
    fountain->lifespan = 1.6;
    fountain->direction = {0, -1};
    fountain->spread_deg = 18;
    fountain->speed_min = 260;
    fountain->speed_max = 380;
    fountain->gravity = {0, 300};
    fountain->scale_min = 0.6f;
    fountain->scale_max = 1.4f;
    fountain->disc_radius = 7;
    fountain->color = Color::hex("#f2c14e");
    // Switched on after the settings above, so that emission begins with them in place.
    fountain->set_emitting(true);
    auto* smoke = box->add<Particles>();
    smoke->position = {760, 200};
    smoke->amount = 24;
    smoke->lifespan = 2.5;
    // Smoke starts from a patch and not from a point, and drifts slowly: 70 px/s over 2.5 s is 175
    // px, less than the 200 px above the emitter.
    smoke->emission_radius = 30;
    smoke->direction = {0.2f, -1};
    smoke->spread_deg = 25;
    smoke->speed_min = 30;
    smoke->speed_max = 70;
    smoke->scale_min = 2;
    smoke->scale_max = 4;
    smoke->disc_radius = 8;
    smoke->color = Color{0.85f, 0.87f, 0.9f, 0.35f};
    smoke->set_emitting(true);
    return box;
}

void buttons(VBox* page) {
    VBox* col = section(page, "Buttons");
    HBox* r1 = row(col);
    r1->add<Button>("Normal");
    posed_button(r1, "Hover", "hover", "text_hover");
    posed_button(r1, "Pressed", "pressed", "text_pressed");
    auto* dis = r1->add<Button>("Disabled");
    dis->set_disabled(true);
    HBox* r2 = row(col);
    auto* focus = r2->add<Button>("Focus");
    // Builds the posed look on the spot: the button's normal box with the border colour of the
    // focus box and the wider of the two borders. If the theme has no focus box, the normal one is
    // returned unchanged.
    focus->set_box_override("normal", [&] {
        StyleBox b = focus->get_box("normal");
        StyleBox f = focus->get_box("focus");
        if (!f.empty()) {
            b.border = f.border;
            b.border_width = std::max(b.border_width, f.border_width);
        }
        return b;
    }());
    auto* toggle = r2->add<Button>("Toggle");
    toggle->toggle_mode = true;
    toggle->set_pressed(true);
    auto* flat = r2->add<Button>("Flat button");
    flat->set_flat(true);
    auto* sym = r2->add<Button>("⚙");
    // A minimum width, since a single symbol would otherwise make a very narrow button.
    sym->custom_min_size = {96, 0};
    HBox* r3 = row(col);
    auto* wide = r3->add<Button>("Expanding button with a long text that ends in an ellipsis");
    wide->h_expand = true;
    // Works together with h_expand: the button takes the width the row has left, and text that
    // doesn't fit it is shortened.
    wide->set_text_overflow(Overflow::Ellipsis);
    auto* own = r3->add<Button>("Own look");
    StyleBox o = StyleBox::flat(Color::hex("#25335a"), 12).margins(16, 14, 16, 14);
    own->set_box_override("normal", o);
    // Copies the box with the same margins, so hovering changes neither the look nor the size;
    // text_hover repeats the text colour for the same reason. The pressed look is not overridden.
    own->set_box_override("hover", StyleBox(o).margins(16, 14, 16, 14));
    own->set_color_override("text", Color::hex("#eaf0fb"));
    own->set_color_override("text_hover", Color::hex("#eaf0fb"));
    caption(col,
            "Hover, pressed and focus are posed: a touch or a pointer gives them on the others.");
}

void text_samples(VBox* page) {
    VBox* col = section(page, "Text");
    HBox* sizes = row(col, 24);
    for (float s : {22.f, 30.f, 42.f, 56.f}) {
        // The cast keeps the caption short: 22.f becomes "22", where to_string on the float would
        // print "22.000000".
        auto* l = sizes->add<Label>(std::to_string(static_cast<int>(s)) + " Ag");
        l->set_font_size(s);
        // Aligns the labels at the bottom of the row, as their heights differ with the font size.
        l->v_flag = SizeFlag::End;
    }
    auto* outlined = col->add<Label>("Outlined text +1250");
    outlined->set_font_size(48);
    outlined->set_color(Color::hex("#f2c14e"));
    outlined->set_outline(4, Color::hex("#2b2113"));
    // These characters come from several symbol blocks, so the line also shows whether the font
    // fallbacks cover them.
    auto* symbols = col->add<Label>("Symbols: ⚙ ⛨ ↻ ✕ ⏱ → ● … — ·");
    symbols->set_font_size(40);
    auto* ro = col->add<Label>("Română: ă â î ș ț  Ă Â Î Ș Ț — „Cetatea își așteaptă oștenii.”");
    ro->set_wrap(true);
    auto* wrap = col->add<Label>(
        "Word wrap keeps words whole and breaks a word longer than a line: "
        "Pneumonoultramicroscopicsilicovolcanoconiosis-of-the-old-quarry-workers ends here.");
    wrap->set_wrap(true);
    HBox* cut = row(col);
    auto* ell = cut->add<Label>("A label cut with an ellipsis when it is too long to fit its box");
    ell->set_overflow(Overflow::Ellipsis);
    // This label takes what the row has left beside the clipped one, which asks for at least 300
    // px.
    ell->h_expand = true;
    auto* clip = cut->add<Label>("Clipped text runs out of its box");
    clip->set_overflow(Overflow::Clip);
    clip->custom_min_size = {300, 0};
    for (HAlign a : {HAlign::Left, HAlign::Center, HAlign::Right}) {
        auto* bg = col->add<ColorRect>(Color{0, 0, 0, 0.18f}, 8);
        bg->mouse_filter = MouseFilter::Ignore;
        bg->custom_min_size = {0, 44};
        auto* l = bg->add<Label>(a == HAlign::Left     ? "left"
                                 : a == HAlign::Center ? "centre"
                                                       : "right");
        // Insets of 12 px on the left and right keep the text off the edges of the strip, which
        // makes the three alignments easy to compare.
        l->set_full_rect(12, 0, 12, 0);
        l->set_align(a, VAlign::Center);
    }
}

void fields(VBox* page) {
    VBox* col = section(page, "Fields, switches, sliders, bars");
    auto* f1 = col->add<TextField>();
    f1->set_placeholder("Your name (24 characters)");
    f1->set_max_length(24);
    auto* f2 = col->add<TextField>("Isolde of Greymoor");
    f2->set_max_length(24);
    // Posed in the focused look, which otherwise shows only under a tap.
    f2->set_box_override("normal", f2->get_box("focused"));
    auto* f3 = col->add<TextField>("Disabled field");
    f3->set_disabled(true);
    HBox* sw = row(col, 40);
    sw->add<Switch>("Sound", true);
    sw->add<Switch>("Music", false);
    auto* sd = sw->add<Switch>("Locked", true);
    sd->set_disabled(true);
    auto* s1 = col->add<Slider>(1, 50, 1, 20);
    // The starting value is written out to match the slider's 20, because the handler below sets
    // the text when the value changes.
    auto* s1_label = caption(col, "Slider 1..50, step 1: 20");
    // The handler holds a bare pointer to the caption, so the connection is tied to the caption's
    // lifetime: it must not run once that label is gone.
    s1->value_changed.connect(s1_label->lifetime(), [s1_label](double v) {
        s1_label->set_text("Slider 1..50, step 1: " + std::to_string(static_cast<int>(v)));
    });
    col->add<Slider>(0, 10, 1, 3);
    // Progress is a fraction: the three bars show empty, 0.35 (35 percent) and full.
    auto* p0 = col->add<ProgressBar>(0.0);
    p0->custom_min_size = {0, 32};
    auto* p1 = col->add<ProgressBar>(0.35);
    p1->show_percentage = true;
    p1->custom_min_size = {0, 40};
    auto* p2 = col->add<ProgressBar>(1.0);
    p2->set_text("Built");
    p2->custom_min_size = {0, 40};
}

void panels(VBox* page) {
    VBox* col = section(page, "Containers and panels");
    // Four columns, so the twelve swatches make three rows; a change to the list should keep a
    // multiple of four to fill the last one.
    auto* grid = col->add<GridContainer>(4, 12, 12);
    const char* swatches[] = {"#141d33", "#1d2944", "#25335a", "#f2c14e", "#b8903a", "#eaf0fb",
                              "#8fa2c4", "#5fcf80", "#e06060", "#6f8bd6", "#d9a441", "#6b4a2b"};
    for (const char* hex : swatches) {
        auto* sw = grid->add<ColorRect>(Color::hex(hex), 10);
        sw->custom_min_size = {0, 56};
        sw->h_expand = true;
        sw->mouse_filter = MouseFilter::Ignore;
    }
    HBox* r = row(col, 20);
    auto* a = r->add<PanelContainer>();
    a->h_expand = true;
    a->add<Label>("Theme panel")->set_h_align(HAlign::Center);
    auto* b = r->add<PanelContainer>();
    b->h_expand = true;
    // This box is set on the one panel, so it can be compared with the theme's own panel to its
    // left.
    StyleBox sb =
        StyleBox::flat(Color::hex("#1d2944"), 24, 3, Color::hex("#f2c14e")).margins(16, 14, 16, 14);
    sb.shadow = Color{0, 0, 0, 0.55f};
    sb.shadow_size = 18;
    sb.shadow_offset = {0, 10};
    b->set_style(sb);
    auto* bl = b->add<Label>("Own box with shadow");
    bl->set_color(Color::hex("#eaf0fb"));
    bl->set_h_align(HAlign::Center);
    HBox* r2 = row(col, 20);
    for (SizeFlag f : {SizeFlag::Begin, SizeFlag::Center, SizeFlag::End, SizeFlag::Fill}) {
        auto* cell = r2->add<ColorRect>(Color{0, 0, 0, 0.2f}, 8);
        cell->h_expand = true;
        cell->custom_min_size = {0, 90};
        cell->mouse_filter = MouseFilter::Ignore;
        // The cell is a plain rectangle, so a VBox inside it does the layout; it is this box that
        // applies the chip's h_flag.
        auto* inner = cell->add<VBox>(0);
        inner->set_full_rect(6, 6, 6, 6);
        auto* chip = inner->add<ColorRect>(Color::hex("#6f8bd6"), 6);
        // 70 px is a minimum: Begin, Center and End place a chip of that width, while Fill
        // stretches it across the cell.
        chip->custom_min_size = {70, 30};
        chip->h_flag = f;
        chip->mouse_filter = MouseFilter::Ignore;
        inner
            ->add<Label>(f == SizeFlag::Begin    ? "begin"
                         : f == SizeFlag::Center ? "center"
                         : f == SizeFlag::End    ? "end"
                                                 : "fill")
            ->set_font_size(22);
    }
}

void drawing(VBox* page) {
    VBox* col = section(page, "Drawing");
    // The height of 280 has to hold both rows of draw_primitives, whose points reach down to about
    // y = 262.
    col->add<DrawControl>(draw_primitives, Vec2{0, 280});
    col->add<TextureSamples>();
    caption(col,
            "Rectangles, a shadowed box, discs, a ring, arcs, lines, a polyline, polygons, "
            "coloured triangles; a texture stretched, tinted, mirrored, faded and tiled.")
        ->set_wrap(true);
}

void motion(VBox* page) {
    VBox* col = section(page, "Easing and particles");
    col->add<EasingDots>();
    particles_box(col);
}

void dialog(VBox* page) {
    VBox* col = section(page, "Confirmation dialog");
    // The dialog fills its parent: here a framed box stands in for the window.
    auto* frame = col->add<Control>();
    frame->custom_min_size = {0, 520};
    // Keeps the dialog and its veil inside the frame instead of over the rest of the page.
    frame->clip_contents = true;
    frame->mouse_filter = MouseFilter::Ignore;
    auto* d = frame->add<ConfirmDialog>(
        "Leave the game?", "Your city keeps growing while you are away.", "Leave", "Stay");
    // The embedded dialog is a standing sample, so a choice must not close it.
    d->close_on_choice = false;
    auto* open = col->add<Button>("Open as a modal dialog");
    // The app is looked up when the button is pressed, not while the page is built; with no
    // current app the press does nothing. The dialog goes into layer 128 of the app instead of
    // this page, so it is not confined to the frame above.
    open->pressed.connect(open->lifetime(), [] {
        App* app = App::current();
        if (!app) return;
        auto* dlg = app->layer(128).add<ConfirmDialog>(
            "A modal question", "Everything below waits for an answer.", "Confirm", "Cancel");
        // Lets a tap on the veil outside the dialog count as a cancel.
        dlg->cancel_on_veil = true;
    });
}

}  // namespace

// Returns the complete tree, and the caller owns it. Nothing is kept here between calls, so each
// call builds an independent gallery.
std::unique_ptr<Control> make_gallery() {
    auto root = std::make_unique<Control>();
    root->name = "Gallery";
    root->set_full_rect();
    // Added before the scroll view so that it lies behind the page; it ignores the pointer,
    // leaving input to the controls.
    auto* bg = root->add<ColorRect>(Color::hex("#161b24"));
    bg->set_full_rect();
    bg->mouse_filter = MouseFilter::Ignore;
    auto* scroll = root->add<ScrollView>(false, true);
    scroll->name = "GalleryScroll";
    scroll->set_full_rect();
    // The scroll view takes ownership of the margin container and returns a plain pointer, through
    // which the page column is added.
    auto* margin = scroll->set_content(std::make_unique<MarginContainer>(36, 48, 36, 80));
    auto* page = margin->add<VBox>(22);
    auto* title = page->add<Label>("Kit gallery");
    title->set_font_size(64);
    title->set_color(Color::hex("#f2c14e"));
    title->set_outline(4, Color::hex("#2b2113"));
    title->set_h_align(HAlign::Center);
    buttons(page);
    text_samples(page);
    fields(page);
    panels(page);
    drawing(page);
    motion(page);
    dialog(page);
    return root;
}

}  // namespace tw
