// warning.cpp -- ShowWarning and its default hook.
#include "config/warning.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void stderr_hook(const char* format, va_list args, int saved_errno)
{
    std::string text = format_warning(format, args, saved_errno);
    std::fprintf(stderr, "WARNING: %s\n", text.c_str());
}

std::atomic<warning_hook_fn> g_hook{stderr_hook};

}  // namespace

void set_warning_hook(warning_hook_fn hook)
{
    g_hook.store(hook ? hook : stderr_hook);
}

warning_hook_fn get_warning_hook()
{
    return g_hook.load();
}

std::string format_warning(const char* format, va_list args, int saved_errno)
{
    if (!format)
        return {};
    // "%m" is replaced by the error text first, with its own '%' doubled, so
    // the rest of the format sees only ordinary conversions.
    std::string fmt;
    const char* err_text = std::strerror(saved_errno);
    for (const char* p = format; *p; p++) {
        if (p[0] == '%' && p[1] == '%') {
            fmt += "%%";
            p++;
        } else if (p[0] == '%' && p[1] == 'm') {
            for (const char* e = err_text; *e; e++) {
                fmt += *e;
                if (*e == '%')
                    fmt += '%';
            }
            p++;
        } else {
            fmt += *p;
        }
    }
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt.c_str(), copy);
    va_end(copy);
    if (n < 0)
        return fmt;
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), fmt.c_str(), copy);
    va_end(copy);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

void ShowWarningV(const char* format, va_list args)
{
    int saved_errno = errno;
    g_hook.load()(format, args, saved_errno);
    errno = saved_errno;
}

void ShowWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ShowWarningV(format, args);
    va_end(args);
}

namespace {

// Without a format attribute: the tables' formats hold no conversions but "%m".
void show_table_warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ShowWarningV(format, args);
    va_end(args);
}

}  // namespace

void ShowWarningText(const char* format)
{
    show_table_warning(format);
}
