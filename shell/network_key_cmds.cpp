// network_key_cmds.cpp -- the network key commands.
#include "shell/network_key_cmds.h"

#include <cstring>

#include "config/admin_sections.h"
#include "rmc/rmc_connect.h"
#include "shell/message_helpers.h"
#include "shell/network_key.h"
#include "shell/network_key_dlg.h"
#include "shell/velkadm_doc.h"
#include "uikit/cmd_target.h"
#include "uikit/frame_wnd.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"
#include "uikit/wait_cursor.h"
#include "uikit/win_app.h"

namespace {

// Carries out the network key commands on two places in the document: the key in m_Config, and
// m_NetworkKey with its flag m_bKeyLoaded. Load fills both, New and Default change only the
// configuration, and Clear drops only the flag. Save passes the configuration's key to the
// appliance, to the settings or to both.
bool all_zero(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (bytes[i])
            return false;
    return true;
}

}  // namespace

void NetKeyLoad(CVelkadmDoc* document)
{
    if (!document)
        return;
    key_rec& key = document->m_Config.key;
    // A cancelled prompt leaves both keys and the flag as they were. With nothing stored, the
    // default key is loaded and counts as loaded.
    if (!LoadNetworkKeyFromProfile(key.key))
        return;
    // The section is not marked: loading a key changes what we connect with.
    std::memcpy(document->m_NetworkKey, key.key, sizeof document->m_NetworkKey);
    document->m_bKeyLoaded = 1;
}

void NetKeyNew(CVelkadmDoc* document)
{
    if (!document)
        return;
    key_rec& key = document->m_Config.key;
    // Clears the whole record first, so nothing of the old one stays beside the new key.
    std::memset(&key, 0, sizeof key);
    rmc_make_network_key(key.key);
}

void NetKeyDefault(CVelkadmDoc* document)
{
    if (!document)
        return;
    CWaitCursor wait;
    // An all-zero key: the configuration has none of its own.
    std::memset(&document->m_Config.key, 0, sizeof document->m_Config.key);
}

void NetKeyClear(CVelkadmDoc* document)
{
    if (document)
        document->m_bKeyLoaded = 0;
}

void OnUpdateNetKeyLoad(CCmdUI* ui)
{
    ui->Enable(HasStoredNetworkKey());
}

void OnUpdateNetKeyClear(const CVelkadmDoc* document, CCmdUI* ui)
{
    ui->Enable(document && document->m_bKeyLoaded);
}

// Needs an open connection; NetKeySave meets this because its dialog reports the remote choice
// only when there is one.
bool SendNetworkKeyToAppliance(CVelkadmDoc* document)
{
    CWaitCursor wait;
    if (key_save(document->m_pConnection, &document->m_Config.key))
        return true;
    ShowErrorMessage(IDS_KEY_TO_SERVER_FAILED);
    return false;
}

bool StoreNetworkKeyLocally(CVelkadmDoc* document)
{
    const key_rec& key = document->m_Config.key;
    if (all_zero(key.key, sizeof key.key)) {
        // Called without a key area, so only the stored entry goes and the document's keys keep
        // their bytes.
        ClearStoredNetworkKey();
        document->m_bKeyLoaded = 0;
        return true;
    }
    if (!SaveNetworkKeyToProfile(key.key))
        return false;
    // Copied only after the save succeeded: a cancelled pass phrase leaves m_NetworkKey as it was.
    std::memcpy(document->m_NetworkKey, key.key, sizeof document->m_NetworkKey);
    document->m_bKeyLoaded = 1;
    return true;
}

void NetKeySave(CVelkadmDoc* document)
{
    if (!document)
        return;
    CWinApp* app = AfxGetApp();
    CSaveNetworkKeyDlg dialog(document->m_pConnection != nullptr, app ? app->m_pMainWnd : nullptr);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    // A key the appliance did not take is not stored here either.
    if (dialog.m_bRemote && !SendNetworkKeyToAppliance(document))
        return;
    if (dialog.m_bLocal)
        StoreNetworkKeyLocally(document);
}
