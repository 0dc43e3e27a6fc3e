#include "platform/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <string>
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

SDL_Renderer* current_renderer() {
    App* app = App::current();
    return app ? app->renderer() : nullptr;
}

}  // namespace

unsigned Texture::current_generation() { return g_generation; }

void Texture::renderer_changed() {
    cache().clear();
    ++g_generation;
}

Texture::~Texture() {
    // A texture of an earlier renderer went with it.
    if (valid()) SDL_DestroyTexture(tex_);
}

std::shared_ptr<Texture> Texture::from_surface(SDL_Surface* surface) {
    SDL_Renderer* r = current_renderer();
    if (!r || !surface) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return std::make_shared<Texture>(t, surface->w, surface->h);
}

std::shared_ptr<Texture> Texture::load(std::string_view rel) {
    std::string key(rel);
    auto& c = cache();
    if (auto it = c.find(key); it != c.end()) return it->second;
    if (!current_renderer()) return nullptr;  // nothing cached without a renderer
    std::shared_ptr<Texture> tex;
    if (files::resource_exists(rel)) {
        if (SDL_Surface* s = IMG_Load(files::resource_path(rel).c_str())) {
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
    if (!r || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_Texture* old = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, t);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, old);
    return std::make_shared<Texture>(t, w, h);
}

void Texture::clear_cache() { cache().clear(); }

}  // namespace tw
