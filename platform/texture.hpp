#pragma once
// Images on the GPU (or in the software renderer). Textures belong to the
// renderer of the running App; loading by resource path is cached, and a
// missing or unreadable file gives nullptr so callers can fall back.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Texture;
struct SDL_Surface;

namespace tw {

class Texture {
  public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    // The SDL texture; nullptr once the renderer it was made for is gone (the
    // App closed or its headless surface was re-made to grow).
    SDL_Texture* sdl() const { return valid() ? tex_ : nullptr; }
    bool valid() const { return tex_ && generation_ == current_generation(); }
    // Every pixel fully opaque: the canvas then copies it without blending
    // (much faster in the software renderer, scaled copies most of all).
    bool opaque() const { return opaque_; }
    void set_opaque(bool o) { opaque_ = o; }

    // Uploads a surface to the current App's renderer (the surface is not freed).
    static std::shared_ptr<Texture> from_surface(SDL_Surface* surface);
    // Loads an application resource (PNG) through the cache; nullptr when it is
    // missing, not a PNG, larger than 8192 pixels on a side, or unreadable.
    static std::shared_ptr<Texture> load(std::string_view resource_rel_path);
    // Whether a resource image exists (without loading it).
    static bool exists(std::string_view resource_rel_path);
    // Software renderer: this image resampled (smoothly) to w x h pixels, made
    // on first use and kept for the few sizes drawn most recently, so that a
    // sprite drawn at the same scale frame after frame is a plain copy rather
    // than a scaled one (several times dearer). nullptr when it cannot be made.
    // Changes the renderer's target and clip while it draws: callers re-apply
    // their clip.
    SDL_Texture* scaled_copy(int w, int h) const;
    // Software renderer: this image with its colours multiplied by r, g, b,
    // made on first use and kept for the two tints drawn most recently. A
    // tinted copy is several times dearer than a plain one there (it misses
    // the renderer's fast blending), and text is drawn tinted: a label drawn
    // frame after frame in one colour then costs a plain copy. nullptr when it
    // cannot be made. Changes the renderer's target and clip while it draws.
    SDL_Texture* tinted_copy(unsigned char r, unsigned char g, unsigned char b) const;

    // A texture that drawing can target (off-screen worlds), cleared to transparent.
    static std::shared_ptr<Texture> create_target(int w, int h);
    // Drops every cached texture (the App calls it when its renderer goes away).
    static void clear_cache();

    // Takes ownership of `t`, made on the current App's renderer.
    explicit Texture(SDL_Texture* t, int w, int h)
        : tex_(t), w_(w), h_(h), generation_(current_generation()) {}

    // Counts renderers: textures of an earlier one are no longer drawn or freed.
    static unsigned current_generation();
    static void renderer_changed();  // the App calls it when it drops its renderer

  private:
    SDL_Texture* tex_ = nullptr;
    int w_ = 0, h_ = 0;
    unsigned generation_ = 0;
    bool opaque_ = false;
    struct Scaled {
        int w, h;
        SDL_Texture* tex;
        unsigned long long used;
    };
    mutable std::vector<Scaled> scaled_;
    struct Tinted {
        unsigned rgb;
        SDL_Texture* tex;
        unsigned long long used;
    };
    mutable std::vector<Tinted> tinted_;
};

}  // namespace tw
