#pragma once
// Images on the GPU (or in the software renderer). Textures belong to the
// renderer of the running App; loading by resource path is cached, and a
// missing or unreadable file gives nullptr so callers can fall back.

#include <memory>
#include <string>
#include <string_view>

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
    SDL_Texture* sdl() const { return tex_; }

    // Uploads a surface to the current App's renderer (the surface is not freed).
    static std::shared_ptr<Texture> from_surface(SDL_Surface* surface);
    // Loads an application resource (PNG) through the cache; nullptr when missing.
    static std::shared_ptr<Texture> load(std::string_view resource_rel_path);
    // Whether a resource image exists (without loading it).
    static bool exists(std::string_view resource_rel_path);
    // Drops every cached texture (the App calls it when its renderer goes away).
    static void clear_cache();

    explicit Texture(SDL_Texture* t, int w, int h) : tex_(t), w_(w), h_(h) {}

private:
    SDL_Texture* tex_ = nullptr;
    int w_ = 0, h_ = 0;
};

}  // namespace tw
