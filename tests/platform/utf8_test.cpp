// Text that others wrote, made safe to show: what clean_untrusted keeps,
// changes and drops.

#include "platform/utf8.hpp"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(Utf8Untrusted, ControlAndDirectionCharactersGoLineBreaksBecomeSpaces) {
    struct Case {
        std::string in, out;
    };
    // The nul case passes its length, 17, because the zero inside would end the string early. Its
    // literal is split because a hex escape swallows hex digits that follow, such as the e of
    // "esc". A carriage return and a tab give two spaces, not one, and each stray byte gets its
    // own replacement character.
    for (const auto& c : {
             Case{"plain", "plain"},
             Case{"Bună ziua, aliați! 👍🏽", "Bună ziua, aliați! 👍🏽"},
             Case{"two\nlines\r\tand a tab", "two lines  and a tab"},
             Case{std::string("nul\0bell\x07"
                              "esc\x1b"
                              "del\x7f",
                              17),
                  "nulbellescdel"},
             Case{"c1\xc2\x85\xc2\x9b", "c1"},
             Case{"evil\u202egnp.exe", "evilgnp.exe"},
             Case{"\u2066isolate\u2069\u200f\u200e\u061c", "isolate"},
             Case{"sep\u2028par\u2029", "sep par "},
             Case{"bad \xff\xfe bytes \xe2\x82", "bad \uFFFD\uFFFD bytes \uFFFD\uFFFD"},
             Case{"family 👩\u200d👩\u200d👧", "family 👩\u200d👩\u200d👧"},
         }) {
        EXPECT_EQ(utf8::clean_untrusted(c.in), c.out) << c.in;
    }
}

TEST(Utf8Untrusted, MarkFloodsAndLengthAreCut) {
    std::string zalgo = "a";
    for (int i = 0; i < 50; ++i) zalgo += "\u0301";
    EXPECT_EQ(utf8::length(utf8::clean_untrusted(zalgo)), 1 + utf8::MAX_MARK_RUN);

    const std::string huge(10'000, 'x');
    const std::string cut = utf8::clean_untrusted(huge, 1000);
    // The limit counts characters and includes the ellipsis: 999 letters and one mark, which takes
    // three bytes in UTF-8, hence the substr below.
    EXPECT_EQ(utf8::length(cut), 1000u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    // Exactly the limit, or more only by what is dropped anyway, is kept whole.
    EXPECT_EQ(utf8::clean_untrusted("abc", 3), "abc");
    EXPECT_EQ(utf8::clean_untrusted("abc\u202e\x01", 3), "abc");
    EXPECT_EQ(utf8::clean_untrusted("abcd", 3), "ab\u2026");
    // Letters of two bytes count once, so one letter and the ellipsis fill the limit of 2.
    EXPECT_EQ(utf8::clean_untrusted("ăîșț", 2), "ă\u2026");
}

}  // namespace
}  // namespace tw
