// Writes every state of the screen catalogue as a PNG into one folder, to
// look at the game's screens side by side:
//   tw_screen_sheet DIR [--size WxH]... [--lang CODE]... [--text-size SIZE]...
// Without options: English and Romanian at 1080x1920 and 1080x2340, then the
// largest text size and the pseudo-language at 1080x1920. The files are
// named STATE_WxH_LANG[_TEXTSIZE].png.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "tests/catalogue/screen_catalogue.hpp"

int main(int argc, char** argv) {
    using tw::catalogue::Look;
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: tw_screen_sheet DIR [--size WxH]... [--lang CODE]... "
                     "[--text-size SIZE]...\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::string> langs, text_sizes;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], value = argv[i + 1];
        int w = 0, h = 0;
        if (opt == "--size" && std::sscanf(value.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            sizes.emplace_back(w, h);
        else if (opt == "--lang")
            langs.push_back(value);
        else if (opt == "--text-size")
            text_sizes.push_back(value);
        else {
            std::fprintf(stderr, "tw_screen_sheet: %s %s not understood\n", opt.c_str(),
                         value.c_str());
            return 2;
        }
    }
    std::vector<Look> looks;
    if (sizes.empty() && langs.empty() && text_sizes.empty()) {
        for (const char* lang : {"en", "ro"})
            for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1080, 2340}})
                looks.push_back({w, h, lang, "normal"});
        looks.push_back({1080, 1920, "en", "larger"});
        looks.push_back({1080, 1920, "pseudo", "normal"});
    } else {
        if (sizes.empty()) sizes = {{1080, 1920}};
        if (langs.empty()) langs = {"en"};
        if (text_sizes.empty()) text_sizes = {"normal"};
        for (auto [w, h] : sizes)
            for (const auto& lang : langs)
                for (const auto& ts : text_sizes) looks.push_back({w, h, lang, ts});
    }
    std::filesystem::create_directories(dir);
    int written = 0, failed = 0;
    for (const Look& look : looks) {
        std::string error = tw::catalogue::render(look, [&](const tw::catalogue::Visit& v) {
            const std::string path = dir + "/" + v.state + "_" + look.tag() + ".png";
            if (v.app.save_screenshot(path))
                ++written;
            else
                ++failed, std::fprintf(stderr, "tw_screen_sheet: could not write %s\n", path.c_str());
        });
        if (!error.empty()) {
            std::fprintf(stderr, "tw_screen_sheet: %s: %s\n", look.tag().c_str(), error.c_str());
            ++failed;
        }
    }
    std::printf("%d pictures in %s\n", written, dir.c_str());
    return failed ? 1 : 0;
}
