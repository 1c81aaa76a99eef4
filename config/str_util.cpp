// str_util.cpp -- small text tests.
#include "config/str_util.h"

#include <cstring>

namespace {

bool is_space(char c)
{
    // The six characters are compared directly, so the result does not depend on the locale and a
    // negative char is simply not a space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

int str_is_blank(const char* text)
{
    if (!text)
        return 1;
    for (; *text; text++)
        if (!is_space(*text))
            return 0;
    return 1;
}

int str_is_hex(const char* text)
{
    if (!text)
        return 1;
    for (; *text; text++)
        if (!is_hex(*text))
            return 0;
    return 1;
}

void str_trim(char* text)
{
    if (!text)
        return;
    // The end is found first, so an all-blank text reaches len 0 and the second loop stops at
    // once. For " a b ", len goes 5 to 4 and start becomes 1.
    size_t len = std::strlen(text);
    while (len > 0 && is_space(text[len - 1]))
        len--;
    size_t start = 0;
    while (start < len && is_space(text[start]))
        start++;
    // The two ranges may overlap, hence memmove.
    std::memmove(text, text + start, len - start);
    text[len - start] = '\0';
}
