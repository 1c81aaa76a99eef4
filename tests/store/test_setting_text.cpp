// test_setting_text.cpp -- the settings texts the console hands the library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/setting_text.h"

namespace {

// Checks how setting texts become values: hexadecimal digits into bytes, decimal digits into a
// wait in milliseconds, and blanks taken off a plain text or a device path. The tests run tables
// of accepted and refused texts and preset the output with a marker, so that a refused text can be
// seen to leave it alone.
TEST(SettingText, HexValuesAreReadWholeOrNotAtAll)
{
    struct Case {
        const char* text;
        size_t size;
        bool ok;
    } const cases[] = {
        {"0123456789abcdef", 8, true},  {"0123456789ABCDEF", 8, true},  {"0123456789abcde", 8, false},
        {"0123456789abcdef0", 8, false}, {"0123456789abcdeg", 8, false}, {"01234567 9abcdef", 8, false},
        {"", 8, false},                  {"", 0, true},                  {"0x23456789abcdef", 8, false},
    };
    for (const Case& c : cases) {
        uint8_t out[8];
        std::memset(out, 0x5a, sizeof out);
        EXPECT_EQ(setting_parse_hex(c.text, out, c.size), c.ok) << c.text;
        // The row with size 0 is accepted but has no bytes to compare; the two full rows differ
        // only in letter case.
        if (c.ok && c.size == 8) {
            const uint8_t want[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
            EXPECT_EQ(std::memcmp(out, want, 8), 0) << c.text;
        }
        if (!c.ok) {
            EXPECT_EQ(out[0], 0x5a) << c.text;  // nothing written from a refused text
        }
    }
    // The stored key block reads its digits and ignores what follows them.
    uint8_t block[2];
    EXPECT_TRUE(setting_parse_hex_prefix("a1B2 and more", block, 2));
    EXPECT_EQ(block[0], 0xa1);
    EXPECT_EQ(block[1], 0xb2);
    EXPECT_FALSE(setting_parse_hex_prefix("a1B", block, 2));
    EXPECT_FALSE(setting_parse_hex_prefix("a1Bz", block, 2));
}

TEST(SettingText, ReplyWaitAndDevicePaths)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } const cases[] = {
        {"60000", true, 60000}, {"+15", true, 15},       {"1", true, 1},          {"0", false, 0},
        {"-5", false, 0},       {"", false, 0},          {"+", false, 0},         {"12ms", false, 0},
        {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int out = -7;
        EXPECT_EQ(setting_parse_milliseconds(c.text, &out), c.ok) << c.text;
        // 2147483647 is the largest int; one more must be refused, not wrapped.
        EXPECT_EQ(out, c.ok ? c.value : -7) << c.text;
    }
    EXPECT_EQ(setting_trim(" \t 10 \r\n"), "10");
    EXPECT_EQ(setting_device_path("  /dev/fd0 "), "/dev/fd0");
    EXPECT_EQ(setting_device_path("   "), "");
    // The length 13 takes in the zero byte and the /etc behind it. Cut at the zero, the text would
    // pass for /dev/fd0, so it is refused whole.
    EXPECT_EQ(setting_device_path(std::string_view("/dev/fd0\0/etc", 13)), "");
}

}  // namespace
