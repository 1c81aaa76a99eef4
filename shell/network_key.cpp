// network_key.cpp -- the stored network key.
#include "shell/network_key.h"

#include <QByteArray>

#include <cstring>
#include <string.h>

#include "platform/setting_text.h"
#include "rmc/md5.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"
#include "shell/network_key_dlg.h"
#include "uikit/frame_wnd.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/profile.h"
#include "uikit/res_strings.h"
#include "uikit/win_app.h"

namespace {

// Keeps the network key in the application's profile, enciphered under a key derived from a pass
// phrase. Saving asks for the phrase, puts the marker in front of the key, enciphers the block and
// writes it as hexadecimal text. Loading goes the other way and repeats the prompt until the
// marker comes out right. An empty stored text counts as no key.
CProfile* profile()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfile() : nullptr;
}

// Without an application or a profile the result is empty, which the callers treat like a missing
// entry.
QString stored_text()
{
    CProfile* settings = profile();
    return settings ? settings->GetProfileString(QString::fromLatin1(NETKEY_SECTION),
                                                 QString::fromLatin1(NETKEY_ENTRY))
                    : QString();
}

QWidget* dialog_parent()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

}  // namespace

QString EncodeNetworkKeyBlock(const uint8_t block[NETKEY_BLOCK_SIZE])
{
    QString text;
    // The leading zero keeps two digits per byte: 0x0a becomes "0a", and 24 bytes make 48 digits.
    for (size_t i = 0; i < NETKEY_BLOCK_SIZE; i++)
        text += QString::asprintf("%02x", block[i]);
    return text;
}

bool DecodeNetworkKeyBlock(const QString& text, uint8_t block[NETKEY_BLOCK_SIZE])
{
    const QByteArray bytes = text.toLatin1();
    return setting_parse_hex_prefix(std::string_view(bytes.constData(), bytes.size()), block, NETKEY_BLOCK_SIZE);
}

int DeriveNetworkKey(const QString& phrase, uint8_t key[16])
{
    QByteArray bytes = phrase.toUtf8();
    md5_context context;
    md5_init(&context);
    md5_update(&context, bytes.constData(), static_cast<size_t>(bytes.size()));
    md5_final(key, &context);
    // Wipes only the UTF-8 copy; the phrase itself is the caller's to clear. A plain memset before
    // the buffer is freed could be optimised away.
    explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    std::memset(key + RMC_KEY_USED, 0, 16 - RMC_KEY_USED);
    return 1;
}

bool HasStoredNetworkKey()
{
    return !stored_text().isEmpty();
}

void ClearStoredNetworkKey(uint8_t* key)
{
    if (CProfile* settings = profile())
        settings->DeleteProfileEntry(QString::fromLatin1(NETKEY_SECTION), QString::fromLatin1(NETKEY_ENTRY));
    if (key)
        rmc_default_network_key(key);
}

bool SaveNetworkKeyToProfile(const uint8_t key[16])
{
    CNetKeyPasswordDlg dialog(true, dialog_parent());
    dialog.SetMessage(QString());
    if (DoModal(dialog) != QDialog::Accepted)
        return false;
    uint8_t phrase_key[16];
    DeriveNetworkKey(dialog.m_strPhrase, phrase_key);
    // Must follow the derivation, because Clear empties m_strPhrase.
    dialog.Clear();

    uint8_t block[NETKEY_BLOCK_SIZE];
    std::memcpy(block, NETKEY_MARKER, NETKEY_MARKER_SIZE);
    std::memcpy(block + NETKEY_MARKER_SIZE, key, 16);
    // Enciphers in place, so from here the block holds what is to be stored; on failure nothing is
    // written.
    bool ok = rmc_encrypt_buffer(block, sizeof block, phrase_key) != 0;
    explicit_bzero(phrase_key, sizeof phrase_key);
    CProfile* settings = profile();
    if (ok)
        ok = settings && settings->WriteProfileString(QString::fromLatin1(NETKEY_SECTION),
                                                      QString::fromLatin1(NETKEY_ENTRY),
                                                      EncodeNetworkKeyBlock(block));
    // Runs after a failure too, when the block may still hold the plain key.
    explicit_bzero(block, sizeof block);
    if (!ok) {
        AfxMessageBox(IDS_KEY_SAVE_FAILED, MB_OK);
        return false;
    }
    return true;
}

bool LoadNetworkKeyFromProfile(uint8_t key[16])
{
    QString text = stored_text();
    if (text.isEmpty()) {
        rmc_default_network_key(key);
        return true;
    }
    // A text that is short or not hexadecimal cannot be deciphered by any
    // pass phrase; the prompt still lets the user give up.
    uint8_t stored[NETKEY_BLOCK_SIZE] = {};
    bool readable = DecodeNetworkKeyBlock(text, stored);

    CNetKeyPasswordDlg dialog(false, dialog_parent());
    dialog.SetMessage(QString());
    for (;;) {
        if (DoModal(dialog) != QDialog::Accepted) {
            dialog.Clear();
            return false;
        }
        uint8_t phrase_key[16];
        DeriveNetworkKey(dialog.m_strPhrase, phrase_key);
        dialog.Clear();
        uint8_t block[NETKEY_BLOCK_SIZE];
        // An unreadable text is never deciphered, and the marker is compared only after
        // deciphering reported success. The caller's key is written only when all three tests
        // hold.
        bool ok = readable && rmc_decrypt_buffer(stored, block, sizeof block, phrase_key) != 0 &&
                  std::memcmp(block, NETKEY_MARKER, NETKEY_MARKER_SIZE) == 0;
        explicit_bzero(phrase_key, sizeof phrase_key);
        if (ok)
            std::memcpy(key, block + NETKEY_MARKER_SIZE, 16);
        explicit_bzero(block, sizeof block);
        if (ok)
            return true;
        // Shown at the next turn of the loop, which opens the same dialog again.
        dialog.SetMessage(LoadResString(IDS_KEY_DECRYPT_FAILED));
    }
}
