// html_out.cpp -- formatted report output with escaped configuration texts.
#include "reports/html_out.h"

#include <cassert>
#include <cstring>

namespace {

// A failed write is not reported here. It stays in the stream's error indicator, which html_finish
// reads at the end, so the printing functions need no result of their own.
void write_raw(html_out* out, const char* text, size_t length)
{
    if (length)
        std::fwrite(text, 1, length, out->file);
}

// Formats one conversion with the C library into scratch (which grows when
// a padded text needs it).
template <typename V>
void format_one(std::string* scratch, const char* directive, V value)
{
    char small[128];
    // The first try measures as well as formats. Up to 127 characters fit in small; a longer
    // result leaves its true length in n for the second try.
    int n = std::snprintf(small, sizeof small, directive, value);
    if (n < 0) {
        // Clearing matters because html_vprint reuses one scratch string: the text of the previous
        // conversion would otherwise be written again.
        scratch->clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        scratch->assign(small, static_cast<size_t>(n));
    } else {
        // The extra byte holds the NUL that snprintf writes; the last resize drops it again so
        // that size() counts text only.
        scratch->resize(static_cast<size_t>(n) + 1);
        std::snprintf(scratch->data(), scratch->size(), directive, value);
        scratch->resize(static_cast<size_t>(n));
    }
}

// A text argument keeps its default i of 0, so a text given to a number conversion or to "*"
// counts as 0.
long long as_signed(const html_arg& a)
{
    return a.kind == html_arg::UNSIGNED ? static_cast<long long>(a.u) : a.i;
}

unsigned long long as_unsigned(const html_arg& a)
{
    // A negative value printed unsigned wraps at 32 bits, as the records' words do.
    if (a.kind == html_arg::SIGNED)
        return a.i < 0 ? static_cast<uint32_t>(a.i) : static_cast<unsigned long long>(a.i);
    return a.u;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Appends a width or precision (digits or "*") of the format to directive.
const char* take_number(const char* p, std::string* directive, const html_arg* args, size_t count, size_t* next)
{
    // A "*" takes its number from the argument list before the value itself is taken, as printf
    // does. With the arguments 10 and "ab", "%*s" becomes "%10s". When the arguments have run out,
    // 0 is used.
    if (*p == '*') {
        const long long v = *next < count ? as_signed(args[(*next)++]) : 0;
        directive->append(std::to_string(v));
        return p + 1;
    }
    while (is_digit(*p))
        directive->push_back(*p++);
    return p;
}

}  // namespace

dotted_text ip_text(uint32_t address)
{
    // Records hold addresses in network order: the first byte in memory is the first part.
    dotted_text d;
    std::snprintf(d.text, sizeof d.text, "%u.%u.%u.%u", address & 0xff, (address >> 8) & 0xff,
                  (address >> 16) & 0xff, (address >> 24) & 0xff);
    return d;
}

void html_escape_append(std::string* dst, const char* text, size_t length)
{
    // Each source character is looked at once, so the "&" of an entity just added is not escaped a
    // second time.
    for (size_t i = 0; i < length; i++) {
        switch (text[i]) {
        case '&': dst->append("&amp;"); break;
        case '<': dst->append("&lt;"); break;
        case '>': dst->append("&gt;"); break;
        default: dst->push_back(text[i]); break;
        }
    }
}

void html_text(html_out* out, const char* text, size_t length)
{
    if (!text || !length)
        return;
    if (out->plain) {
        write_raw(out, text, length);
        return;
    }
    std::string escaped;
    html_escape_append(&escaped, text, length);
    write_raw(out, escaped.data(), escaped.size());
}

void html_markup(html_out* out, const char* markup)
{
    if (!out->plain)
        write_raw(out, markup, std::strlen(markup));
}

void html_vprint(html_out* out, const char* format, const html_arg* args, size_t count)
{
    std::string directive, piece, value;
    // Index of the next unused argument, shared with take_number so that widths, precisions and
    // values are taken in the order the format names them.
    size_t next = 0;
    const char* p = format;
    while (*p) {
        const char* pct = std::strchr(p, '%');
        if (!pct) {
            write_raw(out, p, std::strlen(p));
            return;
        }
        write_raw(out, p, static_cast<size_t>(pct - p));
        p = pct + 1;
        if (*p == '%') {
            write_raw(out, "%", 1);
            p++;
            continue;
        }
        directive.assign("%");
        // strchr also finds the terminating NUL of its list, so *p is tested first; without that
        // the loop would step past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            directive.push_back(*p++);
        p = take_number(p, &directive, args, count, &next);
        if (*p == '.') {
            directive.push_back(*p++);
            p = take_number(p, &directive, args, count, &next);
        }
        // Length modifiers are dropped because html_arg stores every integer as a 64-bit value;
        // the "ll" added below matches that storage whatever the format said.
        while (*p && std::strchr("hlLqjzt", *p))
            p++;
        const char conversion = *p;
        // A format that ends inside a conversion stops here, and nothing is written for the
        // unfinished part.
        if (!conversion)
            break;
        p++;
        assert(next < count && "more conversions than arguments");
        // Stands in for a missing argument where assert is compiled out: a number prints as 0 and
        // a "%s" as an empty text.
        const html_arg none(0);
        const html_arg& a = next < count ? args[next++] : none;
        switch (conversion) {
        case 'd':
        case 'i':
            directive.append("lld");
            format_one(&piece, directive.c_str(), as_signed(a));
            write_raw(out, piece.data(), piece.size());
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            directive.append("ll");
            directive.push_back(conversion);
            format_one(&piece, directive.c_str(), as_unsigned(a));
            write_raw(out, piece.data(), piece.size());
            break;
        case 's':
            directive.push_back('s');
            if (a.kind == html_arg::CONFIG) {
                // Cut and pad the stored bytes first, then escape the result.
                value.assign(a.s ? a.s : "", a.s ? a.length : 0);
                // The copy in value supplies the NUL that a full record field may lack. With
                // "%-6s", the name a<b is first padded to six characters and only then becomes
                // "a&lt;b" plus three spaces, which a page still shows six wide.
                format_one(&piece, directive.c_str(), value.c_str());
                html_text(out, piece.data(), piece.size());
            } else {
                assert((a.kind == html_arg::FIXED) && "a number given for %s");
                format_one(&piece, directive.c_str(), a.kind == html_arg::FIXED ? a.s : "");
                write_raw(out, piece.data(), piece.size());
            }
            break;
        default:
            assert(!"conversion the reports do not use");
            break;
        }
    }
}

int html_finish(html_out* out)
{
    // The flush comes first, so that bytes still in the buffer can fail before ferror is asked.
    // The stream stays open for the caller that opened it.
    const int flushed = std::fflush(out->file) == 0;
    return flushed && !std::ferror(out->file) ? 1 : 0;
}
