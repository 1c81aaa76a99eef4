// library_settings.cpp -- the library's settings from the profile.
#include "shell/library_settings.h"

#include <QByteArray>
#include <QString>

#include <cctype>
#include <cstdint>

#include "platform/sector_device.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/win_app.h"

namespace {

const QString SETTINGS = QStringLiteral("Settings");

// Exactly size bytes written as 2 * size hexadecimal digits.
bool parse_hex(const QString& text, uint8_t* out, int size)
{
    if (text.size() != 2 * size)
        return false;
    for (QChar c : text)
        if (c.unicode() > 0x7f || !std::isxdigit(c.toLatin1()))
            return false;
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() != size)
        return false;
    for (int i = 0; i < size; i++)
        out[i] = static_cast<uint8_t>(bytes[i]);
    return true;
}

void report_bad(const QString& entry)
{
    AfxMessageBox(AfxFormatString1(IDS_BAD_SETTING, entry), MB_ICONEXCLAMATION);
}

// A setting of size bytes in hexadecimal, handed to set when it is usable.
void apply_hex(const CWinApp& app, const QString& entry, size_t size, void (*set)(const uint8_t*))
{
    QString text = app.GetProfileString(SETTINGS, entry).trimmed();
    if (text.isEmpty())
        return;
    uint8_t value[RMC_IV_SIZE > RMC_KEY_USED ? RMC_IV_SIZE : RMC_KEY_USED];
    if (size <= sizeof value && parse_hex(text, value, static_cast<int>(size)))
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
        bool ok = false;
        int milliseconds = text.toInt(&ok);
        if (ok && milliseconds > 0)
            rmc_set_reply_wait(milliseconds);
        else
            report_bad(wait_entry);
    }

    const char* const drive_entries[SECTOR_DRIVE_COUNT] = {"Drive A", "Drive B"};
    for (unsigned drive = 0; drive < SECTOR_DRIVE_COUNT; drive++) {
        QString path = app.GetProfileString(SETTINGS, QString::fromLatin1(drive_entries[drive])).trimmed();
        if (!path.isEmpty())
            sector_set_drive_path(drive, path.toLocal8Bit().constData());
    }
}
