/*
 * Keeps one table of texts per language code and answers keys from it, falling back to the default
 * language and then to the key itself. start fills the tables, derives the pseudo language from
 * the default one and restores the saved choice, so it has to run before lookups find the shipped
 * texts. Later language changes emit language_changed, and listeners must ask for their texts
 * again because t and tf return copies. The free functions fill values into a text and need no
 * tables.
 */
#include "core/i18n.hpp"

#include <algorithm>

#include "platform/files.hpp"
#include "platform/json.hpp"

namespace tw {

// Values are already text, so %d and %s are filled alike, in order: "%d of %s" with 3 and "ten"
// gives "3 of ten". Inserted values are not scanned again, so a percent sign inside one stays as
// it is.
std::string sprintf_text(std::string_view text, const std::vector<FillValue>& values) {
    std::string out;
    out.reserve(text.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char conversion = text[i + 1];
        if (conversion == '%') {
            out += '%';
            ++i;
        } else if ((conversion == 'd' || conversion == 's') && next < values.size()) {
            out += values[next++].text;
            ++i;
        } else {
            // An unfilled %d/%s or a sequence we do not know stays as written.
            out += c;
        }
    }
    return out;
}

// Replaces every occurrence of each named placeholder: "{n} of {n}" with n = 5 gives "5 of 5".
// Placeholders without an argument stay as written.
std::string fill_placeholders(std::string text, const FillArgs& args) {
    for (const auto& arg : args) {
        const std::string token = "{" + arg.name + "}";
        const std::string& value = arg.value.text;
        size_t pos = text.find(token);
        while (pos != std::string::npos) {
            text.replace(pos, token.size(), value);
            // Go on after the inserted value: a value holding its own
            // placeholder must not be expanded again (that would never end).
            pos = text.find(token, pos + value.size());
        }
    }
    return text;
}

// Builds a longer, accented text that is still readable, so untranslated or cut-off texts stand
// out. "Save {n}" becomes "[Ŝávé {n} ~~]": five characters are counted, the space included, and (5
// * 2 + 4) / 5 gives two tildes.
std::string pseudo_text(std::string_view text) {
    // Accented forms of A-Z and a-z (a letter without a handy one stays).
    static constexpr const char* UPPER[26] = {"Å", "Ɓ", "Ç", "Ď", "É", "Ƒ", "Ĝ", "Ĥ", "Î",
                                              "Ĵ", "Ķ", "Ļ", "M", "Ñ", "Ö", "Þ", "Q", "Ŕ",
                                              "Ŝ", "Ţ", "Û", "V", "Ŵ", "X", "Ý", "Ž"};
    static constexpr const char* LOWER[26] = {"á", "ƀ", "ç", "ď", "é", "ƒ", "ĝ", "ĥ", "î",
                                              "ĵ", "ķ", "ļ", "m", "ñ", "ö", "þ", "q", "ŕ",
                                              "š", "ţ", "û", "v", "ŵ", "x", "ý", "ž"};
    std::string out = "[";
    size_t letters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {  // a placeholder, as it is
            // An unclosed brace falls through and is treated as an ordinary character.
            size_t end = text.find('}', i);
            if (end != std::string_view::npos) {
                out.append(text.substr(i, end - i + 1));
                i = end;
                continue;
            }
        }
        // Copies the sign and the character after it untouched, so sprintf_text still finds its
        // %d, %s or %% afterwards.
        if (c == '%' && i + 1 < text.size()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            out += UPPER[c - 'A'];
        } else if (c >= 'a' && c <= 'z') {
            out += LOWER[c - 'a'];
        } else {
            out += c;
        }
        // Counted by characters, not bytes, so Romanian-length texts grow alike.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++letters;
    }
    out += ' ';
    // Two fifths of the counted characters, rounded up, and at least one tilde even for an empty
    // text.
    out.append(std::max<size_t>(1, (letters * 2 + 4) / 5), '~');
    out += ']';
    return out;
}

I18n& I18n::instance() {
    static I18n service;
    return service;
}

void I18n::start() {
    for (const char* code : {"en", "ro"}) {
        std::string rel = std::string("assets/i18n/") + code + ".json";
        if (auto text = files::read_resource(rel)) add_table(code, *text);
    }
    // Has to follow the loading above, since it is built from the finished default table.
    if (auto en = tables_.find(DEFAULT_LANGUAGE); en != tables_.end()) {
        Table pseudo;
        for (const auto& [key, text] : en->second) pseudo.emplace(key, pseudo_text(text));
        tables_[PSEUDO_LANGUAGE] = std::move(pseudo);
    }
    if (auto saved = files::read_user_file(LANG_FILE)) {
        std::string code = files::strip(*saved);
        // A saved code without a table is ignored, and the pseudo language is never restored from
        // the file.
        if (has_language(code) && code != PSEUDO_LANGUAGE) language_ = code;
    }
}

bool I18n::add_table(const std::string& code, std::string_view json_text) {
    auto doc = json::decode(json_text);
    // Returning here leaves an existing table for this code untouched.
    if (!doc || !doc->is_object()) return false;
    Table table;
    for (const auto& [key, value] : doc->items()) {
        // A value that is not a string is skipped, so its key falls back like a missing one.
        if (value.is_string()) table.emplace(key, value.get<std::string>());
    }
    // Replaces the whole table rather than merging, so keys absent from the new document are gone.
    tables_[code] = std::move(table);
    return true;
}

bool I18n::has_language(std::string_view code) const { return tables_.find(code) != tables_.end(); }

// Returns nullptr only for a missing table or key; an empty text counts as found, and t then
// returns it without falling back.
const std::string* I18n::find(std::string_view code, std::string_view key) const {
    auto table = tables_.find(code);
    if (table == tables_.end()) return nullptr;
    auto it = table->second.find(key);
    return it == table->second.end() ? nullptr : &it->second;
}

std::string I18n::t(std::string_view key) const {
    if (const std::string* text = find(language_, key)) return *text;
    if (const std::string* text = find(DEFAULT_LANGUAGE, key)) return *text;
    return std::string(key);
}

std::string I18n::tf(std::string_view key, const FillArgs& args) const {
    return fill_placeholders(t(key), args);
}

std::string I18n::tf(std::string_view key, std::string_view name, FillValue value) const {
    return fill_placeholders(t(key), {FillArg{std::string(name), std::move(value)}});
}

void I18n::set_language(std::string_view lang) {
    // An unknown code selects the default language, and that is also what gets saved.
    language_ = has_language(lang) ? std::string(lang) : std::string(DEFAULT_LANGUAGE);
    // A failed write is ignored: the choice still holds for this run.
    if (language_ != PSEUDO_LANGUAGE) (void)files::write_user_file(LANG_FILE, language_);
    language_changed.emit(language_);
}

// Differs from set_language only in not writing the file, so the saved choice is back at the next
// start.
void I18n::use_language_for_run(std::string_view lang) {
    language_ = has_language(lang) ? std::string(lang) : std::string(DEFAULT_LANGUAGE);
    language_changed.emit(language_);
}

}  // namespace tw
