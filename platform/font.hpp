#pragma once
// TTF faces through SDL_ttf (shaped with HarfBuzz), opened once per file,
// pixel size and outline width, and the glyph fallback chains.
//
// SDL_ttf draws with one face at a time and has no fallback of its own, so
// every face has a chain: the face itself, the fallbacks installed for it
// (usually system faces picked by family name through fontconfig), then the
// symbol faces shipped with the application, which a phone without fontconfig
// has too. Text is split into runs by the first face of the chain that has
// each character (see text.hpp).
//
// Paths are resource paths ("ui/fonts/DejaVuSans.ttf") or absolute paths.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace tw {

class Font {
  public:
    Font(_TTF_Font* f, std::string file, int px, int outline);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    _TTF_Font* ttf() const { return ttf_; }
    const std::string& file() const { return file_; }  // absolute path
    int pixel_size() const { return px_; }
    int outline() const { return outline_; }
    bool has_glyph(char32_t cp) const;

    // Vertical metrics in pixels (the outline not counted).
    int ascent() const { return ascent_; }
    int height() const { return height_; }
    int line_skip() const { return line_skip_; }
    // A face that only holds bitmaps of one size (colour emoji) renders larger
    // than asked; its pictures are scaled by this factor to the asked size.
    float scale() const { return scale_; }

    // Advance width in pixels of text set entirely in this face (cached); with
    // a script, shaped right to left in it (see RightToLeft).
    int measure(std::string_view utf8, std::string_view rtl_script = {}) const;

    // While it lives, the face shapes right to left in `script` (an ISO 15924
    // tag: "Hebr", "Arab"), so that HarfBuzz orders and joins the glyphs of a
    // right-to-left run itself; an empty script changes nothing.
    class RightToLeft {
      public:
        RightToLeft(const Font& font, std::string_view script);
        ~RightToLeft();
        RightToLeft(const RightToLeft&) = delete;
        RightToLeft& operator=(const RightToLeft&) = delete;

      private:
        _TTF_Font* ttf_ = nullptr;
    };

  private:
    _TTF_Font* ttf_;
    std::string file_;
    int px_, outline_;
    int ascent_ = 0, height_ = 0, line_skip_ = 0;
    float scale_ = 1;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

class Fonts {
  public:
    // The face at `path` opened at `px` pixels (and with an outline of
    // `outline` pixels); shared and cached. nullptr when the file is missing or
    // cannot be read.
    static std::shared_ptr<Font> get(std::string_view path, int px, int outline = 0);
    // The absolute file of a resource or absolute path; "" when it does not exist.
    static std::string resolve(std::string_view path);
    // The face used when neither a control nor the theme names one.
    static std::string default_face();

    // The installed face fontconfig prefers for the first family of the list
    // that it knows ("" without fontconfig or when nothing matches). Cached.
    static std::string system_face(const std::vector<std::string>& families);

    // Fallback faces tried after `face` (paths or absolute files), replacing any before.
    static void set_fallbacks(std::string_view face, std::vector<std::string> fallbacks);
    static bool has_fallbacks(std::string_view face);
    // Installs, for each face that exists and has no fallbacks yet, the system
    // faces of the family lists, in order (the shell's letters, then emoji).
    static void install_system_fallbacks(const std::vector<std::string>& faces,
                                         const std::vector<std::vector<std::string>>& family_lists);
    // Faces shipped with the application, tried after every face's own
    // fallbacks (DejaVu Sans, Noto Sans Symbols, Noto Sans Symbols 2).
    static const std::vector<std::string>& shipped_fallbacks();
    // The whole chain of absolute files for a face: itself, its fallbacks, the
    // shipped faces (the system's copy of one the resources hold broken);
    // missing or unreadable files left out, each file once. Never empty while
    // any readable face exists.
    static std::vector<std::string> chain(std::string_view face);

    // Closes every cached face and forgets the fallbacks (tests).
    static void reset();

  private:
    // resolve() without its cache.
    static std::string find_file(std::string_view path);
};

}  // namespace tw
