// summary_internal.h -- small helpers shared by the summary's printers (internal to reports/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/bytes.h"
#include "config/str_util.h"
#include "reports/html_out.h"

inline const char* yes_no(bool on)
{
    return on ? "yes" : "no";
}

inline const char* enabled_disabled(bool on)
{
    return on ? "enabled" : "disabled";
}

// A text field that is empty or white space only, read within the field.
inline bool field_blank(const char* field, size_t size)
{
    return str_is_blank(std::string(field, text_len(field, size)).c_str()) != 0;
}

template <size_t N>
inline bool field_blank(const char (&field)[N])
{
    return field_blank(field, N);
}

// One "*" per character of a secret, which itself is never written.
template <size_t N>
inline std::string stars(const char (&field)[N])
{
    return std::string(text_len(field, N), '*');
}

// The entries of a heap array that a record counts itself: none without an
// array. The loaders allocate exactly count entries.
template <typename T>
inline int heap_count(int32_t count, const T* array)
{
    return (array && count > 0) ? count : 0;
}

// The text shown for one bit of a flag word.
struct bit_word {
    uint32_t bit;
    const char* text;
};

// Writes the texts of the bits that are set, in the table's order; answers
// whether any was.
template <size_t N>
inline bool print_bit_words(html_out* out, uint32_t value, const bit_word (&words)[N])
{
    bool any = false;
    for (const bit_word& w : words) {
        if (value & w.bit) {
            html_print(out, w.text);
            any = true;
        }
    }
    return any;
}
