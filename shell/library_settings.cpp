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

}  // namespace

void ApplyLibrarySettings(const CWinApp& app)
{
    const QString iv_entry = QStringLiteral("Initialisation Vector");
    QString text = app.GetProfileString(SETTINGS, iv_entry).trimmed();
    if (!text.isEmpty()) {
        uint8_t iv[RMC_IV_SIZE];
        if (parse_hex(text, iv, sizeof iv))
            rmc_set_iv(iv);
        else
            report_bad(iv_entry);
    }

    const QString key_entry = QStringLiteral("Default Network Key");
    text = app.GetProfileString(SETTINGS, key_entry).trimmed();
    if (!text.isEmpty()) {
        uint8_t key[RMC_KEY_USED];
        if (parse_hex(text, key, sizeof key))
            rmc_set_default_network_key(key);
        else
            report_bad(key_entry);
    }

    const QString wait_entry = QStringLiteral("Reply Wait");
    text = app.GetProfileString(SETTINGS, wait_entry).trimmed();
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
