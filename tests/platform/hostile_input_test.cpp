// Hostile input: resources that are missing, empty, cut short or not what
// their name says; absurd sizes and values; huge texts; and storms of random
// input on the gallery. Nothing may crash or hang: a missing or unreadable
// font, image or sound gives the fallback and the frame goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/sfx.hpp"
#include "platform/app.hpp"
#include "platform/audio.hpp"
#include "platform/canvas.hpp"
#include "platform/controls.hpp"
#include "platform/files.hpp"
#include "platform/font.hpp"
#include "platform/gallery.hpp"
#include "platform/loop.hpp"
#include "platform/particles.hpp"
#include "platform/random.hpp"
#include "platform/texture.hpp"
#include "platform/theme.hpp"
#include "platform/tween.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t crc32(std::string_view data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

void png_chunk(std::string& out, const char* type, std::string_view data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + std::string(data);
    out += body;
    be32(out, crc32(body));
}

// A well-formed PNG header announcing an image far larger than any screen,
// followed by a few bytes of data: a decoder that trusts the header would
// try to allocate gigabytes.
std::string giant_png() {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, 60000);
    be32(ihdr, 60000);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    png_chunk(png, "IHDR", ihdr);
    png_chunk(png, "IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    png_chunk(png, "IEND", "");
    return png;
}

std::string noise(size_t n, uint64_t seed) {
    std::string s(n, '\0');
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& c : s) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

class HostileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 540, 960));
        old_root_ = files::resource_root();
        dir_ = fs::temp_directory_path() / ("tw_hostile_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        files::set_resource_root(old_root_);
        Texture::clear_cache();
        Fonts::reset();
        fs::remove_all(dir_);
        Loop::get().reset();
    }

    // Files that claim to be `ext` but are not readable as such: empty, noise,
    // the real thing cut short, and a folder of that name. Returns their
    // paths relative to dir_.
    std::vector<std::string> bad_files(const std::string& ext, const fs::path& real) {
        std::string good = slurp(real);
        std::vector<std::string> rel = {"bad/empty." + ext, "bad/noise." + ext, "bad/cut." + ext,
                                        "bad/header_only." + ext};
        put_file(dir_ / rel[0], "");
        put_file(dir_ / rel[1], noise(5000, ext.size()));
        put_file(dir_ / rel[2], good.substr(0, good.size() / 3));
        put_file(dir_ / rel[3], good.substr(0, std::min<size_t>(good.size(), 64)));
        fs::create_directories(dir_ / ("bad/folder." + ext));
        rel.push_back("bad/folder." + ext);
        return rel;
    }

    App app;
    std::string old_root_;
    fs::path dir_;
};

TEST_F(HostileTest, UnreadableImagesGiveNothingAndTheFrameGoesOn) {
    auto rel = bad_files(
        "png", fs::path(TW_SOURCE_DIR) /
                   "assets/quillon/quillon_medieval-rts/PNG/Default size/Tile/medievalTile_57.png");
    put_file(dir_ / "bad/giant.png", giant_png());
    rel.push_back("bad/giant.png");
    rel.push_back("bad/missing.png");
    files::set_resource_root(dir_.string());

    auto* col = app.root().add<VBox>(4);
    col->set_full_rect();
    for (auto& r : rel) {
        auto tex = Texture::load(r);
        // A header cut short may still decode to a partial picture; whatever
        // comes back must be drawable.
        if (r.find("cut") == std::string::npos) {
            EXPECT_EQ(tex, nullptr) << r;
        }
        auto* t = col->add<TextureRect>(tex, Stretch::Tile);
        t->custom_min_size = {100, 40};
    }
    app.frame();

    // Targets of sizes no renderer can hold, or no size at all.
    for (auto [w, h] : {std::pair{0, 10}, {-5, -5}, {1 << 30, 4}, {100000, 100000}}) {
        auto t = Texture::create_target(w, h);
        if (t) {
            EXPECT_TRUE(t->width() > 0 && t->height() > 0);
        }
    }
    app.frame();
}

TEST_F(HostileTest, UnreadableFontsFallBackToAFaceThatDraws) {
    auto rel = bad_files("ttf", fs::path(TW_SOURCE_DIR) / "ui/fonts/DejaVuSans.ttf");
    rel.push_back("bad/missing.ttf");

    auto* col = app.root().add<VBox>(4);
    col->set_full_rect();
    std::vector<Label*> labels;
    for (auto& r : rel) {
        std::string abs = (dir_ / r).string();
        auto* l = col->add<Label>("Castelul de pe deal ⚙ ⛨ ⏱ ăâîșț");
        l->set_font_override(abs);
        labels.push_back(l);
    }
    // A theme whose default face is unreadable.
    Theme t;
    t.default_font = (dir_ / rel[1]).string();
    auto* themed = col->add<Label>("theme with a broken face");
    themed->set_theme(std::make_shared<Theme>(t));
    labels.push_back(themed);

    // Resources whose shipped faces are all broken: the system's copies of
    // them (or fontconfig's choice) take over.
    for (const char* f : {"ui/fonts/DejaVuSans.ttf", "ui/fonts/NotoSansSymbols-Regular.ttf",
                          "ui/fonts/Quillon Future Narrow.ttf"}) {
        put_file(dir_ / f, noise(3000, 7));
    }
    // Cut short, it still opens, but the glyphs it promises are not there.
    std::string symbols2 = slurp(fs::path(TW_SOURCE_DIR) / "ui/fonts/NotoSansSymbols2-Regular.ttf");
    put_file(dir_ / "ui/fonts/NotoSansSymbols2-Regular.ttf",
             symbols2.substr(0, symbols2.size() / 3));
    files::set_resource_root(dir_.string());
    Fonts::reset();
    auto* plain = col->add<Label>("shipped faces broken ⚙");
    labels.push_back(plain);
    auto* timer = col->add<Label>("⏱");
    labels.push_back(timer);
    auto* named = col->add<Label>("named face broken");
    named->set_font_override("ui/fonts/Quillon Future Narrow.ttf");
    labels.push_back(named);

    for (int i = 0; i < 3; ++i) app.frame();
    for (auto* l : labels) {
        const TextLayout& L = l->current_layout();
        ASSERT_EQ(L.lines.size(), 1u) << l->text();
        EXPECT_GT(L.width, 0) << "drawn with the fallback face: " << l->text();
        EXPECT_GT(l->size().y, 10);
    }
    EXPECT_FALSE(Fonts::default_face().empty());
    for (auto& run : timer->current_layout().lines.at(0).runs) {
        EXPECT_EQ(run.font->file().rfind(dir_.string(), 0), std::string::npos)
            << "not the broken copy: " << run.font->file();
    }
}

TEST_F(HostileTest, UnreadableSoundsAreSilentAndTheGameGoesOn) {
    auto rel = bad_files(
        "ogg", fs::path(TW_SOURCE_DIR) / "assets/quillon/quillon_ui-pack/Sounds/click-a.ogg");
    files::set_resource_root(dir_.string());
    audio::set_disabled(false);
    if (!audio::ensure_device()) GTEST_SKIP() << "no audio device, not even the dummy one";
    for (auto& r : rel) {
        auto clip = AudioClip::load(r);
        if (clip) {
            AudioPlayer p;
            p.play(*clip);  // whatever decoded plays (or stays silent) without harm
        }
    }
    // The sound service over a sound folder of broken clips.
    for (size_t k = 0; k < Sfx::CLIPS.size(); ++k) {
        fs::create_directories(dir_ / Sfx::SOUND_DIR);
        fs::copy_file(dir_ / rel[k % 4], dir_ / Sfx::SOUND_DIR / Sfx::CLIPS[k].file,
                      fs::copy_options::overwrite_existing);
    }
    const std::string old_data = files::data_dir();
    files::set_data_dir((dir_ / "data").string());
    {
        Sfx sfx;
        sfx.start();
        for (auto& c : Sfx::CLIPS) sfx.play(c.name);
        sfx.play("no such sound");
        app.frame();
    }
    files::set_data_dir(old_data);
    audio::shutdown();
}

TEST_F(HostileTest, AbsurdSizesAndValuesDrawWithoutHarm) {
    auto* col = app.root().add<VBox>(NaN);
    col->set_full_rect();
    const float odd[] = {NaN, INF, -INF, -1e30f, 1e30f, -5, 0};
    for (float v : odd) {
        auto* l = col->add<Label>("odd size");
        l->set_font_size(v);
        l->set_outline(v, BLACK, v);
        l->set_line_spacing(v);
        l->custom_min_size = {v, v};
        l->set_wrap(true);
        // Boxes as large as a theme document may make them (it keeps lengths
        // within 4096 units), or not numbers at all.
        const float len = std::isfinite(v) ? std::clamp(v, -4096.f, 4096.f) : v;
        auto* b = col->add<Button>("odd box");
        StyleBox box = StyleBox::flat(RED, v, len, BLUE);
        box.shadow = BLACK;
        box.shadow_size = len;
        box.shadow_offset = {len, len};
        box.margins(len, len, len, len);
        b->set_box_override("normal", box);
        auto* s = col->add<Slider>(v, -v, v, v);
        s->set_value(v);
        auto* p = col->add<ProgressBar>(v);
        p->show_percentage = true;
        auto* e = app.root().add<Particles>();
        e->amount = 50;
        e->lifespan = v;
        e->emission_radius = v;
        e->speed_min = v;
        e->speed_max = v;
        e->scale_min = v;
        e->disc_radius = v;
        e->explosiveness = v;
        e->spread_deg = v;
        e->set_emitting(true);
        Tween::on(*l)->then(Step::scale_to(v, v)).then(Step::fade_to(v, v)).loops(3);
    }
    auto* scroll = col->add<ScrollView>();
    scroll->custom_min_size = {100, 100};
    scroll->add<Label>("inside");
    for (int i = 0; i < 10; ++i) app.frame(i % 2 ? 1.0 / 60 : 0.5);
    scroll->set_scroll({NaN, INF});
    app.frame();
    EXPECT_FALSE(std::isnan(scroll->scroll().x) || std::isnan(scroll->scroll().y));
}

TEST_F(HostileTest, AThemeDocumentWithAbsurdNumbersIsTamed) {
    std::string text = R"({"format": "tarnwick-theme", "default_font_size": -1e300, "boxes": {
        "button/normal": {"bg": "#ff0000", "border": "#0000ff", "border_width": 1e300, "radius": 1e300,
                          "margin_left": 1e300, "margin_top": -1e300, "margin_right": 1e38,
                          "margin_bottom": 5e38, "shadow": "#000000", "shadow_size": 1e300,
                          "shadow_offset_x": -1e300, "shadow_offset_y": 1e300},
        "panel/panel": {"bg": "#ffffff", "radius": "wide", "margin_left": null, "border_width": [1]}},
        "sizes": {"label/font_size": 1e300, "button/font_size": -1e300},
        "colors": {"label/text": "#zzzzzz", "button/text": 7}})";
    auto t = Theme::from_text(text);
    ASSERT_TRUE(t.has_value()) << "format marker as the theme tool writes it";
    const StyleBox* b = t->find_box("button", "normal");
    ASSERT_NE(b, nullptr);
    for (float v : {b->border_width, b->radius, b->margin_left, b->margin_top, b->margin_right,
                    b->margin_bottom, b->shadow_size, b->shadow_offset.x, b->shadow_offset.y}) {
        EXPECT_LE(std::fabs(v), 4096.f);
    }
    EXPECT_GE(t->default_font_size, 1.f);
    app.set_theme(std::make_shared<Theme>(*t));
    app.root().add_child(make_gallery());
    for (int i = 0; i < 3; ++i) app.frame();
}

TEST_F(HostileTest, DrawingPrimitivesTakeOddValues) {
    // The drawing primitives themselves, with every odd value. Positions go
    // far beyond the window; widths and radii stay within a few windows,
    // since strokes wider than that are tessellated in full (seconds each).
    struct Shapes : Control {
        void draw(Canvas& c) override {
            const float vals[] = {NaN, INF, -INF, 1e9f, -1e9f, 0, -3};
            for (float v : vals) {
                const float w = std::isfinite(v) ? std::clamp(v, -2e3f, 2e3f) : v;
                c.fill_rect({v, 0, 10, v}, RED);
                c.stroke_rect({0, 0, v, 10}, RED, w);
                c.style_box({0, v, 100, 100}, StyleBox::flat(RED, v, w, BLUE));
                c.disc({10, 10}, v, RED);
                c.circle({v, 10}, w, RED, w);
                c.arc({10, 10}, w, 0, v, RED, w);
                c.arc({10, 10}, 20, v, -v, RED, 2);
                c.line({0, 0}, {v, v}, RED, w, true);
                Vec2 pts[] = {{0, 0}, {v, 5}, {10, v}, {0, 0}, {0, 0}};
                c.polyline(pts, RED, w, true, true, true);
                c.polygon(pts, RED);
                c.push_clip({v, v, v, 100});
                c.rounded_rect({0, 0, 50, 50}, v, RED);
                c.pop_clip();
            }
            // Degenerate polygons: collinear, repeated and self-crossing points.
            Vec2 line[] = {{0, 0}, {10, 10}, {20, 20}, {30, 30}};
            Vec2 same[] = {{5, 5}, {5, 5}, {5, 5}};
            Vec2 bow[] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
            c.polygon(line, RED);
            c.polygon(same, RED);
            c.polygon(bow, RED);
            c.pop_clip();  // one more than was pushed
        }
    };
    auto* shapes = app.root().add<Shapes>();
    shapes->set_rect({10, 10, 300, 300});
    app.frame();
}

TEST_F(HostileTest, HugeTextsLayOutAndEditInReasonableTime) {
    std::string words;
    while (words.size() < 100'000) words += "cetate zid ⚙ ăâîșț ";
    std::string one_word(60'000, 'M');
    // One letter carrying thousands of accents, then right-to-left script.
    std::string marks = "a";
    for (int i = 0; i < 5000; ++i) marks += "\u0301";
    marks += " b \u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627";
    auto* col = app.root().add<VBox>(4);
    col->set_full_rect();
    for (auto* text : {&words, &one_word, &marks}) {
        for (Overflow o : {Overflow::Visible, Overflow::Ellipsis}) {
            auto* l = col->add<Label>(*text);
            l->set_wrap(true);
            l->set_overflow(o);
            l->custom_min_size = {0, 40};
        }
    }
    auto* f = col->add<TextField>();
    f->custom_min_size = {400, 60};
    app.frame();
    // A clipboard full of text pasted into a field without a limit, then
    // edited, tapped and drawn.
    f->grab_focus();
    f->insert_text(one_word.substr(0, 20'000) + "\n" + words.substr(0, 20'000));
    for (const char* k : {"Home", "Right", "End", "Left", "Backspace", "Delete"}) {
        InputEvent e;
        e.type = InputType::KeyDown;
        e.key = k;
        app.inject(e);
        app.frame();
    }
    InputEvent tap;
    tap.type = InputType::TouchDown;
    tap.pos = f->global_rect().center();
    app.inject(tap);
    tap.type = InputType::TouchUp;
    app.inject(tap);
    app.frame();
    EXPECT_GT(f->length(), 30'000u);
    EXPECT_LE(f->caret(), f->length());
}

// Random events of every kind, with positions inside, outside and beyond the
// window (NaN and infinities too), odd finger indices and buttons, every key
// the controls know and bytes that are not UTF-8, on the whole gallery.
TEST_F(HostileTest, RandomInputStormsOnTheGallery) {
    Control* g = static_cast<Control*>(app.root().add_child(make_gallery()));
    app.frame();
    random::seed(2024);
    const char* keys[] = {"Return", "Backspace", "Delete",  "Left", "Right", "Home", "End", "V",
                          "Insert", "Escape",    "AC Back", "Tab",  "Space", "",     "\xff"};
    const float specials[] = {NaN, INF, -INF, -1e9f, 1e9f};
    auto coord = [&](float extent) {
        if (random::chance(0.03)) return specials[random::index(std::size(specials))];
        return static_cast<float>(random::uniform(-50, extent + 50));
    };
    const Vec2 size = app.logical_size();
    for (int n = 0; n < 20000; ++n) {
        InputEvent e;
        e.type = static_cast<InputType>(random::index(10));
        e.index = random::chance(0.9) ? static_cast<int>(random::index(4))
                                      : static_cast<int>(random::integer(-100000, 100000));
        e.button = static_cast<int>(random::integer(-1, 8));
        e.pos = {coord(size.x), coord(size.y)};
        e.relative = {coord(40), coord(40)};
        e.wheel = random::chance(0.05) ? specials[random::index(std::size(specials))]
                                       : static_cast<float>(random::uniform(-5, 5));
        e.key = keys[random::index(std::size(keys))];
        e.ctrl = random::chance(0.2);
        e.shift = random::chance(0.1);
        e.text = random::chance(0.5) ? noise(random::index(12), static_cast<uint64_t>(n)) : "ș⚙";
        app.inject(e);
        if (n % 100 == 0) app.frame(random::chance(0.1) ? 2.0 : 1.0 / 60);
        if (n == 10000) app.set_window_size(720, 1280);
    }
    // Lift every finger and button, then the gallery must still draw and scroll.
    for (int i = 0; i < 4; ++i) {
        InputEvent up;
        up.type = InputType::TouchUp;
        up.index = i;
        app.inject(up);
    }
    InputEvent up;
    up.type = InputType::MouseUp;
    app.inject(up);
    for (int i = 0; i < 5; ++i) app.frame();
    auto* scroll = g->find_as<ScrollView>("GalleryScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->max_scroll().y, 0);
    EXPECT_FALSE(std::isnan(scroll->scroll().y));

    // The gallery freed in the middle of a gesture.
    InputEvent down;
    down.type = InputType::TouchDown;
    down.pos = {540, 600};
    app.inject(down);
    g->queue_free();
    down.type = InputType::TouchMove;
    down.pos = {540, 300};
    app.inject(down);
    app.frame();
    down.type = InputType::TouchUp;
    app.inject(down);
    app.frame();
    EXPECT_TRUE(app.root().children().empty());
}

}  // namespace
}  // namespace tw
