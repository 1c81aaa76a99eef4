// message_helpers.cpp -- the warning hook and the error message form.
#include "shell/message_helpers.h"

#include "config/warning.h"
#include "store/store.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Turns library warnings into message boxes: the installed hook formats the text, cuts it to its
// limit and shows it, while a failed appliance request gets its string-table text joined to the
// library's last-error text.
void console_warning_hook(const char* format, va_list args, int saved_errno)
{
    // Latin-1 reads one character per byte, so a text cut at any byte still converts.
    QString text = QString::fromLatin1(ConsoleWarningText(format, args, saved_errno));
    ShowMessageBox(text, QStringLiteral("WARNING"), MB_OK);
}

}  // namespace

std::string ConsoleWarningText(const char* format, va_list args, int saved_errno)
{
    std::string text = format_warning(format, args, saved_errno);
    if (text.size() > WARNING_TEXT_MAX)
        text.resize(WARNING_TEXT_MAX);
    return text;
}

void InstallConsoleWarningHook()
{
    set_warning_hook(console_warning_hook);
}

void RemoveConsoleWarningHook()
{
    set_warning_hook(nullptr);
}

QString FormatErrorMessage(int string_id)
{
    return LoadResString(string_id) + QLatin1Char('\n') + QString::fromLatin1(rmc_last_error_text());
}

void ShowErrorMessage(int string_id)
{
    AfxMessageBox(FormatErrorMessage(string_id), MB_ICONEXCLAMATION);
}
