// The application's pictures, sounds and fonts: every file the screens load
// is there, decodes, and has the size and the qualities the drawing code
// relies on (sprite sizes that tap areas are derived from, white textures
// that are tinted in code, a ground tile that repeats without seams, short
// clips, and the glyphs each face is shipped for).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string RTS = "assets/quillon/quillon_medieval-rts/PNG/Default size/";
const std::string PARTICLES = "assets/quillon/quillon_particle-pack/PNG (Transparent)/";
const std::string SOUNDS = "assets/quillon/quillon_ui-pack/Sounds/";

std::string source_path(const std::string& rel) { return std::string(TW_SOURCE_DIR) + "/" + rel; }

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a picture as 8-bit RGBA so that its pixels can be read directly.
Surface load_rgba(const std::string& rel) {
    Surface raw(IMG_Load(source_path(rel).c_str()));
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Rgba {
    int r, g, b, a;
};

Rgba pixel(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    const std::uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

class AssetsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        SDL_Quit();
    }
};

// What a picture must measure: an exact size, or a range for each side.
struct Picture {
    std::string path;
    int min_w, max_w, min_h, max_h;
};

Picture exact(std::string path, int w, int h) { return {std::move(path), w, w, h, h}; }

std::vector<Picture> all_pictures() {
    std::vector<Picture> list;
    // Buildings: the plots derive their tap areas from a 64 x 64 sprite.
    for (const char* n : {"02", "03", "08", "19", "05", "01", "06"})
        list.push_back(exact(RTS + "Structure/medievalStructure_" + n + ".png", 64, 64));
    // Decoration drawn at 1.5 to 2.2: trees, bushes and rocks of 50 to 110 units.
    for (const char* n : {"01", "02", "03", "04", "08", "10", "11"})
        list.push_back({RTS + "Environment/medievalEnvironment_" + n + ".png", 20, 56, 16, 56});
    // The ground tile repeated over the whole city.
    list.push_back({RTS + "Tile/medievalTile_57.png", 64, 256, 64, 256});
    // Workers drawn at 1.4, so 34 to 45 units tall.
    for (const char* n : {"03", "13", "19"})
        list.push_back({RTS + "Unit/medievalUnit_" + n + ".png", 20, 40, 24, 32});
    // A cloud puff at 1.8 x 1.4 is about as wide as the 80-unit fallback circle.
    list.push_back({PARTICLES + "circle_05.png", 40, 50, 40, 50});
    // Smoke, dust and sparks at 0.3 to 0.7: puffs of about 15 to 45 units.
    for (const char* n : {"smoke_05", "dirt_02", "star_05"})
        list.push_back({PARTICLES + n + ".png", 48, 64, 48, 64});
    // Camp fire at 0.09 is 30 to 40 units tall; its smoke at 0.05 to 0.12 a small puff.
    list.push_back({"modules/map/art/fire.png", 200, 400, 333, 444});
    list.push_back({"modules/map/art/smoke.png", 200, 256, 200, 256});
    // Replay figures, drawn at 0.9 and as march markers at 0.5.
    for (const char* n : {"01", "09", "17"})
        list.push_back(exact(std::string("modules/battle/art/units/unit_") + n + ".png", 64, 64));
    // Flash at 0.2 to 0.6 spans about 60 to 180 pixels; dust at 0.1 to 0.3 a small cloud;
    // the arrow at 0.12 is about 50 pixels long.
    list.push_back({"modules/battle/art/fx/flash.png", 280, 320, 280, 320});
    list.push_back({"modules/battle/art/fx/dust.png", 200, 300, 200, 300});
    list.push_back({"modules/battle/art/fx/arrow.png", 380, 460, 24, 96});
    list.push_back(exact("assets/icon.png", 256, 256));
    // The interface icons, shown at 30 to 64 pixels.
    for (const char* n : {"wood", "stone", "gold", "troops", "city", "map", "alliance", "events",
                          "shop", "lock", "timer", "help"})
        list.push_back(exact(std::string("assets/icons/") + n + ".png", 128, 128));
    return list;
}

TEST_F(AssetsTest, EveryPictureLoadsAtTheSizeItIsDrawnFor) {
    for (const Picture& p : all_pictures()) {
        SCOPED_TRACE(p.path);
        Surface s(IMG_Load(source_path(p.path).c_str()));
        ASSERT_TRUE(s) << IMG_GetError();
        EXPECT_GE(s->w, p.min_w);
        EXPECT_LE(s->w, p.max_w);
        EXPECT_GE(s->h, p.min_h);
        EXPECT_LE(s->h, p.max_h);
    }
}

// Sprites are drawn over the ground, so everything but the ground tile and
// the icon must have a transparent background rather than a painted box.
TEST_F(AssetsTest, SpritesHaveTransparentCorners) {
    for (const Picture& p : all_pictures()) {
        if (p.path.find("medievalTile_") != std::string::npos || p.path == "assets/icon.png")
            continue;
        SCOPED_TRACE(p.path);
        Surface s = load_rgba(p.path);
        ASSERT_TRUE(s);
        const int w = s->w - 1, h = s->h - 1;
        for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
            EXPECT_EQ(pixel(s.get(), x, y).a, 0);
    }
}

// Brightness and colourfulness of the visible pixels (alpha at least half),
// as quantiles so that the dark outlines do not decide the outcome.
struct Tone {
    double coverage = 0;    // share of the picture that is visible
    double median = 0;      // brightness 0..255
    double bright_q75 = 0;  // brightness that a quarter of the pixels exceed
    double chroma_q75 = 0;  // max(r,g,b) - min(r,g,b) that a quarter exceed
};

Tone tone_of(const SDL_Surface* s) {
    std::vector<double> bright, chroma;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Rgba p = pixel(s, x, y);
            if (p.a < 128) continue;
            bright.push_back((p.r + p.g + p.b) / 3.0);
            chroma.push_back(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}));
        }
    if (bright.empty()) return {};
    auto quantile = [](std::vector<double>& v, double q) {
        auto it = v.begin() + static_cast<std::ptrdiff_t>(q * (v.size() - 1));
        std::nth_element(v.begin(), it, v.end());
        return *it;
    };
    Tone t;
    t.coverage = double(bright.size()) / (s->w * s->h);
    t.median = quantile(bright, 0.5);
    t.bright_q75 = quantile(bright, 0.75);
    t.chroma_q75 = quantile(chroma, 0.75);
    return t;
}

// The code gives these pictures their colour by multiplying: they must be
// white or light grey, or the tint comes out muddy or wrongly hued.
TEST_F(AssetsTest, TintedPicturesAreLightAndNeutral) {
    struct Case {
        std::string path;
        double min_median, min_bright_q75, max_chroma_q75;
    };
    const std::vector<Case> cases = {
        // Soft textures: white all through.
        {PARTICLES + "circle_05.png", 230, 240, 8},
        {PARTICLES + "smoke_05.png", 220, 235, 8},
        {PARTICLES + "dirt_02.png", 220, 235, 8},
        {PARTICLES + "star_05.png", 230, 240, 8},
        {"modules/map/art/smoke.png", 220, 235, 8},
        {"modules/battle/art/fx/flash.png", 230, 240, 8},
        {"modules/battle/art/fx/dust.png", 220, 235, 8},
        // Troop figures keep their dark outlines; their fills are light greys.
        {"modules/battle/art/units/unit_01.png", 0, 170, 20},
        {"modules/battle/art/units/unit_09.png", 0, 170, 20},
        {"modules/battle/art/units/unit_17.png", 0, 170, 20},
        // The gold mine is tinted (1.0, 0.86, 0.45): drawn dark or coloured
        // it would turn brown.
        {RTS + "Structure/medievalStructure_05.png", 0, 200, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Surface s = load_rgba(c.path);
        ASSERT_TRUE(s);
        const Tone t = tone_of(s.get());
        EXPECT_GT(t.coverage, 0.05) << "almost nothing visible";
        EXPECT_GE(t.median, c.min_median);
        EXPECT_GE(t.bright_q75, c.min_bright_q75);
        EXPECT_LE(t.chroma_q75, c.max_chroma_q75);
    }
}

// Repeated edge to edge, the ground tile must not show its seams: the step
// across a seam is no larger than a typical step between neighbouring pixels.
TEST_F(AssetsTest, GrassTileRepeatsWithoutSeams) {
    Surface s = load_rgba(RTS + "Tile/medievalTile_57.png");
    ASSERT_TRUE(s);
    const int w = s->w, h = s->h;
    auto diff = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    double inner = 0, seam_x = 0, seam_y = 0;
    for (int i = 0; i < h; ++i) {
        seam_x += diff(pixel(s.get(), w - 1, i), pixel(s.get(), 0, i));
        inner += diff(pixel(s.get(), w / 2, i), pixel(s.get(), w / 2 + 1, i));
    }
    for (int i = 0; i < w; ++i) seam_y += diff(pixel(s.get(), i, h - 1), pixel(s.get(), i, 0));
    inner /= h;
    seam_x /= h;
    seam_y /= w;
    EXPECT_LE(seam_x, inner * 1.5 + 2.0);
    EXPECT_LE(seam_y, inner * 1.5 + 2.0);
    // Opaque everywhere: the shell's plain green must not show through.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7) ASSERT_EQ(pixel(s.get(), x, y).a, 255);
}

TEST_F(AssetsTest, InterfaceSoundsAreShortDecodableClips) {
    const bool audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                       Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (audio) Mix_QuerySpec(&freq, &format, &channels);
    for (const char* name :
         {"click-a.ogg", "tap-a.ogg", "switch-a.ogg", "click-b.ogg", "switch-b.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = source_path(SOUNDS + name);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_GT(fs::file_size(path), 200u);
        if (!audio) continue;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const double bytes_per_second = double(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        const double seconds = chunk->alen / bytes_per_second;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 0.4);
        Mix_FreeChunk(chunk);
    }
    if (audio) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Each face is shipped for certain characters: the interface faces for the
// Romanian letters, the fallbacks for the symbols the screens print.
TEST_F(AssetsTest, FontsHoldTheGlyphsTheyAreShippedFor) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    struct Case {
        std::string file;
        std::vector<Uint32> glyphs;
    };
    const std::vector<Uint32> romanian = {U'ă', U'â', U'î', U'ș', U'ț',
                                          U'Ă', U'Â', U'Î', U'Ș', U'Ț'};
    const std::vector<Case> cases = {
        {"ui/fonts/Quillon Future Narrow.ttf", romanian},
        {"ui/fonts/Quillon Future.ttf", romanian},
        {"ui/fonts/DejaVuSans.ttf", {U'⚙', U'↻', U'→', U'●', U'…', U'—', U'·'}},
        {"ui/fonts/NotoSansSymbols-Regular.ttf", {U'⛨'}},
        {"ui/fonts/NotoSansSymbols2-Regular.ttf", {U'⏱', U'✕'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TTF_Font* font = TTF_OpenFont(source_path(c.file).c_str(), 24);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        for (Uint32 g : c.glyphs)
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, g)) << "U+" << std::hex << g;
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

}  // namespace
