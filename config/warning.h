// warning.h -- the library's one way to tell the user something went wrong.
#pragma once

#include <cstdarg>
#include <string>

// The hook receives the format, its arguments and errno as it stood when
// ShowWarning was called (for "%m"). The console installs its own; without
// one the expanded text goes to stderr.
using warning_hook_fn = void (*)(const char* format, va_list args, int saved_errno);

void set_warning_hook(warning_hook_fn hook);
warning_hook_fn get_warning_hook();

// printf-style; "%m" stands for the system text of errno at the call.
void ShowWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same with its arguments in hand.
void ShowWarningV(const char* format, va_list args);

// Shows a warning whose format comes from a table and takes no arguments
// but "%m".
void ShowWarningText(const char* format);

// Expands a ShowWarning format.
std::string format_warning(const char* format, va_list args, int saved_errno);
