// message_helpers.h -- the console's side of the library's warnings and the
// standard text of a failed appliance request.
#pragma once

#include <QString>

#include <cstdarg>
#include <string>

// A warning text is cut to this many characters.
constexpr size_t WARNING_TEXT_MAX = 119;

// The text the console shows for ShowWarning(format, ...): printf-style, "%m"
// as the system text of the error number at the call, cut to 119 characters.
std::string ConsoleWarningText(const char* format, va_list args, int saved_errno);

// Routes the library's ShowWarning to a "WARNING" box through the message
// sink, from any thread; Remove puts the library's own (stderr) back.
void InstallConsoleWarningHook();
void RemoveConsoleWarningHook();

// The string-table text of the id, a line break, and the library's last-error
// text.
QString FormatErrorMessage(int string_id);
// The same in a message box with the exclamation icon.
void ShowErrorMessage(int string_id);
