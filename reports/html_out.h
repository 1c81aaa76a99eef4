// html_out.h -- the output of the reports: their own texts and markup as they stand, configuration texts escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "config/bytes.h"

// A report is written to a stream opened by its caller, either as the HTML
// body of a report page (configuration texts escaped, headings in markup)
// or as plain text (no markup, texts as stored). Record texts are Latin-1
// bytes; the page that shows the HTML says so.
struct html_out {
    FILE* file;
    int plain;   // 1: plain text
};

inline html_out html_out_page(FILE* file) { return html_out{file, 0}; }
inline html_out html_out_plain(FILE* file) { return html_out{file, 1}; }

// A text taken from the configuration: at most length bytes, ending early
// at a NUL. Only such texts are escaped, so a stored name can never add
// markup to a page while the reports' own texts ("->") stay as they are.
struct cfg_text {
    const char* text;
    size_t length;
};

template <size_t N>
inline cfg_text cfg(const char (&field)[N])
{
    return cfg_text{field, text_len(field, N)};
}

inline cfg_text cfg(const char* text, size_t field_size)
{
    return cfg_text{text, text ? text_len(text, field_size) : 0};
}

inline cfg_text cfg(const std::string& text)
{
    return cfg_text{text.data(), text.size()};
}

// An IPv4 address (network order, as records hold it) in dotted decimal.
struct dotted_text {
    char text[16];
};
dotted_text ip_text(uint32_t address);

// One argument of html_print: an integer, a report text (const char*,
// written as it stands), a dotted address or a configuration text.
struct html_arg {
    enum kind_t { SIGNED, UNSIGNED, FIXED, CONFIG } kind;
    long long i = 0;
    unsigned long long u = 0;
    const char* s = nullptr;
    size_t length = 0;

    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    html_arg(T v) : kind(std::is_signed_v<T> ? SIGNED : UNSIGNED)
    {
        if constexpr (std::is_signed_v<T>)
            i = v;
        else
            u = v;
    }
    html_arg(const char* text) : kind(FIXED), s(text ? text : "") {}
    html_arg(const dotted_text& address) : kind(FIXED), s(address.text) {}
    html_arg(const cfg_text& text) : kind(CONFIG), s(text.text), length(text.length) {}
};

// printf with the conversions d, i, u, x, X, o, c and s, flags, widths and
// precisions (also "*"). Length modifiers are accepted and ignored: every
// integer is printed at its own width, so "%lu" is right for any field. A
// configuration text is cut and padded as the format says and then escaped,
// so the columns of the page still line up.
void html_vprint(html_out* out, const char* format, const html_arg* args, size_t count);

template <typename... A>
inline void html_print(html_out* out, const char* format, const A&... args)
{
    const html_arg list[] = {html_arg(args)..., html_arg(0)};
    html_vprint(out, format, list, sizeof...(A));
}

// Markup (headings): written only into a page.
void html_markup(html_out* out, const char* markup);

// A configuration text, escaped into a page.
void html_text(html_out* out, const char* text, size_t length);

// Appends text with "&", "<" and ">" replaced by their entities.
void html_escape_append(std::string* dst, const char* text, size_t length);

// Flushes the stream: 1 when it holds no error, else 0.
int html_finish(html_out* out);
