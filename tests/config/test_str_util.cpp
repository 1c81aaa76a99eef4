// The shared text tests.
#include <gtest/gtest.h>
#include <string>

#include "config/str_util.h"

namespace {

TEST(StrUtil, BlankAndHex)
{
    EXPECT_EQ(str_is_blank(nullptr), 1);
    EXPECT_EQ(str_is_blank(""), 1);
    EXPECT_EQ(str_is_blank(" \t\n\v\f\r"), 1);
    EXPECT_EQ(str_is_blank(" x "), 0);
    // An empty text is both blank and hex, so a caller that needs digits must also test for
    // emptiness.
    EXPECT_EQ(str_is_hex(""), 1);
    EXPECT_EQ(str_is_hex("09afAF"), 1);
    EXPECT_EQ(str_is_hex("0x1"), 0);
    EXPECT_EQ(str_is_hex("12 "), 0);
}

TEST(StrUtil, Trim)
{
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"x", "x"}, {"\tx\r\n", "x"},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        // Trims in the string's own buffer; size() stays 7 for "  a b  ", so only c_str() shows
        // the result.
        str_trim(s.data());
        EXPECT_STREQ(s.c_str(), out.c_str()) << '"' << in << '"';
    }
    str_trim(nullptr);
}

}  // namespace
