#pragma once
// The window most tests draw into: a fresh loop, a headless software surface
// of the given size, a manual clock and no sound. A screen drawn alone in it
// stands on the game's backdrop, as it does in the shell.

#include "platform/app.hpp"
#include "platform/loop.hpp"
#include "ui/theme/palette.hpp"

namespace tw::test {

inline bool open_headless_app(App& app, int width = 540, int height = 960) {
    Loop::get().reset();
    AppOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.manual_clock = true;
    o.audio = false;
    app.clear_color = palette::shell::BACKDROP;
    return app.init(o);
}

}  // namespace tw::test
