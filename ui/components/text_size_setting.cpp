/*
 * Turns a step's id into a text scale for the App and keeps the chosen id in a file. Reading,
 * scaling and choosing all check ids against STEPS through find().
 */
#include "ui/components/text_size_setting.hpp"

#include "platform/app.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "ui/theme/palette.hpp"

namespace tw::TextSizeSetting {

namespace {
const Step* find(std::string_view id) {
    for (const Step& s : STEPS)
        if (id == s.id) return &s;
    return nullptr;
}
}  // namespace

std::string stored() {
    auto text = files::read_user_file(FILE);
    if (!text) return NORMAL;
    auto doc = json::decode(*text);
    const std::string id = doc ? json::str(*doc, "size", NORMAL) : NORMAL;
    return find(id) ? id : NORMAL;
}

float scale_of(std::string_view id) {
    const Step* s = find(id);
    return s ? s->scale : 1.0f;
}

void apply(App& app, std::string_view id) { app.set_text_scale(scale_of(id), palette::MIN_TEXT_SIZE); }

// The id is checked once, before storing and applying, so file and window agree: an unknown "huge"
// stores "normal" and applies 1.0.
void choose(App& app, std::string_view id) {
    const std::string_view known = find(id) ? id : NORMAL;
    files::write_user_file(FILE, json::encode(Json{{"size", std::string(known)}}));
    apply(app, known);
}

}  // namespace tw::TextSizeSetting
