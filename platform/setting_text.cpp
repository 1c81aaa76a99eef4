// setting_text.cpp -- settings texts read into library values.
#include "platform/setting_text.h"

#include <climits>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view setting_trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool setting_parse_hex_prefix(std::string_view text, uint8_t* out, size_t size)
{
    // Halving the text length, rather than doubling size, keeps a huge size from overflowing; 15
    // characters hold at most 7 bytes.
    if (size > text.size() / 2)
        return false;
    // Read whole before writing: a bad digit late in the text leaves out as it was.
    for (size_t i = 0; i < 2 * size; i++)
        if (hex_value(text[i]) < 0)
            return false;
    // The first digit of each pair is the high half: "a5" gives 10 << 4 | 5 = 165.
    for (size_t i = 0; i < size; i++)
        out[i] = static_cast<uint8_t>(hex_value(text[2 * i]) << 4 | hex_value(text[2 * i + 1]));
    return true;
}

bool setting_parse_hex(std::string_view text, uint8_t* out, size_t size)
{
    // The length test makes the prefix reader strict: with size 8, 17 characters are refused
    // although the first 16 might read.
    return text.size() == 2 * size && setting_parse_hex_prefix(text, out, size);
}

bool setting_parse_milliseconds(std::string_view text, int* out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value is at most INT_MAX before the next multiplication and
        // cannot overflow, however long the text.
        if (value > INT_MAX)
            return false;
    }
    if (value <= 0)
        return false;
    *out = static_cast<int>(value);
    return true;
}

std::string setting_device_path(std::string_view text)
{
    text = setting_trim(text);
    // A NUL inside would cut the path short once it is used as a C string.
    if (text.find('\0') != std::string_view::npos)
        return {};
    return std::string(text);
}
