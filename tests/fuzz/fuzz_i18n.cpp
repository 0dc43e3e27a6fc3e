// The translation tables: an English and a Romanian table from the input
// (cut at its first NUL), their keys and some missing ones looked up in
// Romanian (falling back to English, then to the key) and filled the ways
// the screens fill them, named placeholders and printf-style alike.

#include "core/i18n.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "tests/fuzz/fuzz_target.hpp"

using namespace tw;

namespace {

void use(const I18n& i18n, const std::string& key) {
    const std::string text = i18n.t(key);
    (void)i18n.tf(key, {{"n", 3}, {"name", "{name}{n}"}, {"b", "Farm"}, {"level", -7}});
    (void)i18n.tf(key, "n", int64_t{-9'223'372'036'854'775'807});
    (void)I18n::fmt(text, 12, "%s%d", int64_t{1} << 62);
    (void)I18n::fmt(text);
}

void use_keys_of(const I18n& i18n, std::string_view table) {
    auto doc = json::decode(table);
    if (!doc || !doc->is_object()) return;
    int n = 0;
    for (const auto& [key, value] : doc->items()) {
        use(i18n, key);
        if (++n == 64) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // set_language writes lang.txt: into a scratch folder, never the player's.
    files::set_data_dir(fuzz::scratch_dir("i18n").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::parts_of(fuzz::text_of(data, size), 2);
    I18n i18n;
    const bool en = i18n.add_table("en", parts[0]);
    const bool ro = i18n.add_table("ro", parts[1]);
    TW_FUZZ_CHECK(i18n.has_language("en") == en && i18n.has_language("ro") == ro);
    i18n.set_language("ro");
    TW_FUZZ_CHECK(i18n.get_language() == (ro ? "ro" : "en"));
    use_keys_of(i18n, parts[0]);
    use_keys_of(i18n, parts[1]);
    for (const char* key : {"", "city.level", "no.such.key", "%s", "{n}"}) use(i18n, key);
    return 0;
}
