/*
 * Makes, caches and frees SDL textures for the renderer of the running App. load() checks a file's
 * header, decodes the file, hands the surface to from_surface() and stores the result under its
 * path. A Texture is stamped with g_generation when built, and renderer_changed() raises that
 * number, so textures that outlive their renderer turn invalid instead of being used with the next
 * one. scaled_copy() and tinted_copy() redraw a texture into render targets that it owns and
 * reuses, and put the renderer's previous target back afterwards.
 */
#include "platform/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/app.hpp"
#include "platform/files.hpp"

namespace tw {

namespace {

unsigned g_generation = 1;

// Loaded resources by path; a failed load is remembered as nullptr so a
// missing image costs one disk look-up, not one per frame.
std::unordered_map<std::string, std::shared_ptr<Texture>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<Texture>> c;
    return c;
}

// The largest side of an image we load or make; also keeps a file whose
// header announces an absurd size from making the decoder ask for gigabytes.
constexpr int MAX_SIDE = 8192;

// Whether the file is a PNG whose header gives a size we accept.
bool readable_png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just to the end of the height: the signature, a chunk length, the chunk type
    // at 12, the width at 16 and the height at 20. A shorter file fails the read.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(SIGNATURE, SIGNATURE + 8, h) ||
        std::string_view(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return false;
    // Big-endian, so 00 00 01 00 is 256. The upper bytes widen to uint32_t first, because 0x80 or
    // more shifted by 24 does not fit an int.
    auto be32 = [&](int at) {
        return (uint32_t{h[at]} << 24) | (uint32_t{h[at + 1]} << 16) | (uint32_t{h[at + 2]} << 8) |
               h[at + 3];
    };
    uint32_t w = be32(16), hh = be32(20);
    return w > 0 && hh > 0 && w <= MAX_SIDE && hh <= MAX_SIDE;
}

SDL_Renderer* current_renderer() {
    App* app = App::current();
    return app ? app->renderer() : nullptr;
}

}  // namespace

unsigned Texture::current_generation() { return g_generation; }

void Texture::renderer_changed() {
    // The cache is emptied before the number goes up: textures that it alone holds are still valid
    // then and destroy their SDL textures, which they would skip under the new generation. The old
    // renderer must therefore still exist at this point.
    cache().clear();
    ++g_generation;
}

Texture::~Texture() {
    // A texture of an earlier renderer went with it.
    if (!valid()) return;
    for (auto& s : scaled_) SDL_DestroyTexture(s.tex);
    for (auto& t : tinted_) SDL_DestroyTexture(t.tex);
    SDL_DestroyTexture(tex_);
}

SDL_Texture* Texture::tinted_copy(unsigned char r, unsigned char g, unsigned char b) const {
    static unsigned long long clock = 0;
    constexpr size_t KEEP = 2;
    if (!valid() || w_ <= 0 || h_ <= 0 || w_ > 2048 || h_ > 2048) return nullptr;
    // The counter is shared by all textures. A hit takes the new stamp, so the smallest stamp in
    // tinted_ marks the copy unused for longest.
    ++clock;
    const unsigned rgb = (unsigned{r} << 16) | (unsigned{g} << 8) | b;
    for (auto& t : tinted_)
        if (t.rgb == rgb) {
            t.used = clock;
            return t.tex;
        }
    SDL_Renderer* rr = current_renderer();
    if (!rr) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(rr, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
    if (!t) return nullptr;
    SDL_Texture* old_target = SDL_GetRenderTarget(rr);
    Uint8 cr = 255, cg = 255, cb = 255, ca = 255;
    SDL_BlendMode old_blend = SDL_BLENDMODE_BLEND;
    // Making the copy changes state kept on the source texture itself, so that state is read here
    // and put back after the copy.
    SDL_GetTextureColorMod(tex_, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(tex_, &ca);
    SDL_GetTextureBlendMode(tex_, &old_blend);
    SDL_SetRenderTarget(rr, t);
    // Copied as it is, colours multiplied and alpha kept, pixel for pixel.
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex_, r, g, b);
    SDL_SetTextureAlphaMod(tex_, 255);
    SDL_RenderCopy(rr, tex_, nullptr, nullptr);
    SDL_SetTextureBlendMode(tex_, old_blend);
    SDL_SetTextureColorMod(tex_, cr, cg, cb);
    SDL_SetTextureAlphaMod(tex_, ca);
    SDL_SetRenderTarget(rr, old_target);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Room is made after the new copy exists, so a failed creation costs none of the stored ones.
    // The evicted texture is destroyed, so callers must not keep a returned pointer across later
    // calls.
    if (tinted_.size() >= KEEP) {
        auto oldest =
            std::min_element(tinted_.begin(), tinted_.end(),
                             [](const Tinted& a, const Tinted& b) { return a.used < b.used; });
        SDL_DestroyTexture(oldest->tex);
        tinted_.erase(oldest);
    }
    tinted_.push_back({rgb, t, clock});
    return t;
}

SDL_Texture* Texture::scaled_copy(int w, int h) const {
    static unsigned long long clock = 0;
    // Works like tinted_copy, but keyed by the exact pixel size: a fourth size pushes out the one
    // used longest ago.
    constexpr size_t KEEP = 3;
    if (!valid() || w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
    ++clock;
    for (auto& s : scaled_)
        if (s.w == w && s.h == h) {
            s.used = clock;
            return s.tex;
        }
    SDL_Renderer* r = current_renderer();
    if (!r) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    SDL_Texture* old_target = SDL_GetRenderTarget(r);
    SDL_ScaleMode old_mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(tex_, &old_mode);
    Uint8 cr = 255, cg = 255, cb = 255, ca = 255;
    SDL_GetTextureColorMod(tex_, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(tex_, &ca);
    SDL_SetRenderTarget(r, t);
    // Linear filtering smooths the resampling, blending is off so that alpha is written rather
    // than mixed with the target's old contents, and neutral modulation keeps a tint set on the
    // source out of the copy.
    SDL_SetTextureScaleMode(tex_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex_, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex_, 255);
    SDL_RenderCopy(r, tex_, nullptr, nullptr);
    SDL_SetTextureScaleMode(tex_, old_mode);
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex_, cr, cg, cb);
    SDL_SetTextureAlphaMod(tex_, ca);
    SDL_SetRenderTarget(r, old_target);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (scaled_.size() >= KEEP) {
        auto oldest =
            std::min_element(scaled_.begin(), scaled_.end(),
                             [](const Scaled& a, const Scaled& b) { return a.used < b.used; });
        SDL_DestroyTexture(oldest->tex);
        scaled_.erase(oldest);
    }
    scaled_.push_back({w, h, t, clock});
    return t;
}

namespace {
// Whether every pixel of the surface has full alpha (or it has no alpha at all).
bool surface_opaque(SDL_Surface* s) {
    // Without an alpha mask, a colour key can still make pixels transparent.
    if (!s->format->Amask) return !SDL_HasColorKey(s);
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    bool opaque = true;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h && opaque; ++y) {
        // pitch is in bytes and may exceed w * 4, so rows are stepped on a byte pointer.
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xff) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(argb);
    if (argb != s) SDL_FreeSurface(argb);
    return opaque;
}
}  // namespace

std::shared_ptr<Texture> Texture::from_surface(SDL_Surface* surface) {
    SDL_Renderer* r = current_renderer();
    if (!r || !surface || surface->w <= 0 || surface->h <= 0 || surface->w > MAX_SIDE ||
        surface->h > MAX_SIDE)
        return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto tex = std::make_shared<Texture>(t, surface->w, surface->h);
    // Worked out here, while the pixels are still at hand in the surface; textures from
    // create_target keep the default, false.
    tex->set_opaque(surface_opaque(surface));
    return tex;
}

std::shared_ptr<Texture> Texture::load(std::string_view rel) {
    std::string key(rel);
    auto& c = cache();
    if (auto it = c.find(key); it != c.end()) return it->second;
    // Returning before the emplace matters: a stored nullptr would keep the image missing after a
    // renderer appears, until the cache is cleared.
    if (!current_renderer()) return nullptr;  // nothing cached without a renderer
    std::shared_ptr<Texture> tex;
    std::string path = files::resource_path(rel);
    if (files::resource_exists(rel) && readable_png(path)) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            tex = from_surface(s);
            SDL_FreeSurface(s);
        }
    }
    c.emplace(std::move(key), tex);
    return tex;
}

bool Texture::exists(std::string_view rel) { return files::resource_exists(rel); }

std::shared_ptr<Texture> Texture::create_target(int w, int h) {
    SDL_Renderer* r = current_renderer();
    if (!r || w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // A new target texture has undefined contents, so it is cleared once; the previous target then
    // comes back so that drawing under way continues where it was.
    SDL_Texture* old = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, t);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, old);
    return std::make_shared<Texture>(t, w, h);
}

// Drops just the cache's own references: a texture held elsewhere stays valid, and the next load()
// of its path reads the file again.
void Texture::clear_cache() { cache().clear(); }

}  // namespace tw
