// library_settings.cpp -- the library's settings from the profile.
#include "shell/library_settings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "platform/sector_device.h"
#include "platform/setting_text.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/win_app.h"

namespace {

const QString SETTINGS = QStringLiteral("Settings");

// Names the entry but not its value, so a mistyped key is not shown on the screen.
void report_bad(const QString& entry)
{
    AfxMessageBox(AfxFormatString1(IDS_BAD_SETTING, entry), MB_ICONEXCLAMATION);
}

// A setting of size bytes in hexadecimal, handed to set when it is usable.
void apply_hex(const CWinApp& app, const QString& entry, size_t size, void (*set)(const uint8_t*))
{
    // An entry of blanks alone counts as absent: no message, and set is not called.
    QString text = app.GetProfileString(SETTINGS, entry).trimmed();
    if (text.isEmpty())
        return;
    // One buffer serves both settings, so it takes the larger of the two sizes.
    uint8_t value[RMC_IV_SIZE > RMC_KEY_USED ? RMC_IV_SIZE : RMC_KEY_USED];
    const QByteArray bytes = text.toLatin1();
    // The size is checked before the parser writes into the buffer, and set runs only after the
    // parse has succeeded, so a bad entry never replaces part of a value. At two digits a byte,
    // the key's 14 digits fill 7 bytes.
    if (size <= sizeof value && setting_parse_hex(std::string_view(bytes.constData(), bytes.size()), value, size))
        set(value);
    else
        report_bad(entry);
}

}  // namespace

void ApplyLibrarySettings(const CWinApp& app)
{
    apply_hex(app, QStringLiteral("Initialisation Vector"), RMC_IV_SIZE, rmc_set_iv);
    apply_hex(app, QStringLiteral("Default Network Key"), RMC_KEY_USED, rmc_set_default_network_key);

    const QString wait_entry = QStringLiteral("Reply Wait");
    QString text = app.GetProfileString(SETTINGS, wait_entry).trimmed();
    if (!text.isEmpty()) {
        // The view handed to the parser points into these bytes, so they need a variable that
        // lives through the call.
        const QByteArray bytes = text.toLatin1();
        int milliseconds = 0;
        if (setting_parse_milliseconds(std::string_view(bytes.constData(), bytes.size()), &milliseconds))
            rmc_set_reply_wait(milliseconds);
        else
            report_bad(wait_entry);
    }

    // The position in this array is the drive number given to the library: 0 for "Drive A", 1 for
    // "Drive B".
    const char* const drive_entries[SECTOR_DRIVE_COUNT] = {"Drive A", "Drive B"};
    for (unsigned drive = 0; drive < SECTOR_DRIVE_COUNT; drive++) {
        // A path goes in the local 8-bit encoding, unlike the Latin-1 of the entries above. An
        // empty result leaves that drive's path untouched.
        const QByteArray text = app.GetProfileString(SETTINGS, QString::fromLatin1(drive_entries[drive])).toLocal8Bit();
        const std::string path = setting_device_path(std::string_view(text.constData(), text.size()));
        if (!path.empty())
            sector_set_drive_path(drive, path.c_str());
    }
}
