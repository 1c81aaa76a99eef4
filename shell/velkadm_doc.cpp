// velkadm_doc.cpp -- the document and its whole transfers.
#include "shell/velkadm_doc.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cctype>
#include <cstring>
#include <string>

#include "config/config_ops.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_store.h"
#include "shell/config_source_dlg.h"
#include "shell/main_frame.h"
#include "shell/message_helpers.h"
#include "shell/network_key.h"
#include "shell/product_version.h"
#include "shell/project_toolbar.h"
#include "shell/transfer.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_view.h"
#include "store/store.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/frame_wnd.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"
#include "uikit/wait_cursor.h"
#include "uikit/win_app.h"

namespace {

// The GUI thread waits for the transfer thread in steps of this length.
constexpr int TRANSFER_WAIT_MS = 50;

// The name as the library takes it.
std::string library_name(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

// An appliance name that the link can use. A host given by name is looked
// up only when the connection is made, on the connect worker, so that a
// slow lookup never holds up this thread; a dotted address and the port
// are checked here.
bool parse_appliance_name(const std::string& name)
{
    if (!rmc_parse_url(name.c_str(), nullptr, nullptr, nullptr))
        return false;
    size_t host = name.compare(0, std::strlen(RMC_PREFIX_LONG), RMC_PREFIX_LONG) == 0 ? std::strlen(RMC_PREFIX_LONG)
                                                                                       : std::strlen(RMC_PREFIX_SHORT);
    if (host >= name.size() || !std::isdigit(static_cast<unsigned char>(name[host])))
        return true;
    uint32_t address = 0;
    uint16_t port = 0;
    return rmc_parse_url(name.c_str(), &address, &port, nullptr) != 0;
}

CCommandSet* frame_commands()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->GetCommands() : nullptr;
}

}  // namespace

CVelkadmDoc::CVelkadmDoc() : m_pRuntimeImage(g_nRuntimeImageSize, 0)
{
    std::memset(static_cast<void*>(&m_Config), 0, sizeof m_Config);
    MapCommand(ID_EDIT_EXPERT_MODE, [this] { OnExpertMode(); });
    MapUpdate(ID_EDIT_EXPERT_MODE, [this](CCmdUI* ui) { OnUpdateExpertMode(ui); });
}

CVelkadmDoc::~CVelkadmDoc()
{
    CloseConnection();
    config_free(&m_Config);
    std::memset(m_NetworkKey, 0, sizeof m_NetworkKey);
}

// ---- contents ----

bool CVelkadmDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    ResetContents();
    SetTitle(LoadResString(IDS_UNTITLED));
    return true;
}

void CVelkadmDoc::DeleteContents()
{
    // The image owns its arrays and the verification texts.
    config_free(&m_Config);
}

bool CVelkadmDoc::SaveModified()
{
    // A close that dropped the panel's edits does not commit them again.
    if (g_pView && !g_pView->m_bEditsDiscarded && !g_pView->CommitCurrentSection())
        return false;
    return CDocument::SaveModified();
}

void CVelkadmDoc::ResetContents()
{
    DeleteContents();
    config_init(&m_Config);
    std::fill(m_pRuntimeImage.begin(), m_pRuntimeImage.end(), 0);
    m_bFloppy = 0;
    m_bRemote = 0;
    m_strDisplayName.clear();
    // The configuration made here is one the document holds and may save;
    // there is no runtime image yet.
    m_bConfigAbsent = 0;
    m_bRuntimeAbsent = 1;
}

bool CVelkadmDoc::SetSectionModified(bool modified, uint32_t* section_flags)
{
    if (section_flags) {
        if (modified)
            *section_flags |= SECTION_MODIFIED;
        else
            *section_flags &= ~SECTION_MODIFIED;
    }
    bool any = config_is_modified(&m_Config) != 0;
    SetModifiedFlag(any);
    return any;
}

void CVelkadmDoc::TakeLoadedParts(CTransferRequest& request, bool open)
{
    if (request.m_bConfigDone) {
        config_free(&m_Config);
        std::memcpy(static_cast<void*>(&m_Config), request.m_pConfig, sizeof m_Config);
        // The arrays now belong to the document.
        std::memset(static_cast<void*>(request.m_pConfig), 0, sizeof *request.m_pConfig);
        m_bConfigAbsent = 0;
    } else if (open) {
        // After an open, a part the source did not give is empty and absent,
        // so that no later save writes it.
        config_free(&m_Config);
        m_bConfigAbsent = 1;
    }
    if (request.m_bRuntimeDone) {
        m_pRuntimeImage.swap(request.m_Runtime);
        m_bRuntimeAbsent = 0;
    } else if (open) {
        std::fill(m_pRuntimeImage.begin(), m_pRuntimeImage.end(), 0);
        m_bRuntimeAbsent = 1;
    }
}

// ---- open and save ----

bool CVelkadmDoc::OnOpenDocument(const QString& path)
{
    CConfigArchive archive;
    archive.m_strPath = path;
    archive.m_bOpen = true;
    if (!IsFloppySource(path) && !IsApplianceSource(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_ICONEXCLAMATION);
            return false;
        }
        archive.m_nLength = static_cast<uint64_t>(file.size());
    }
    // The contents stay: the transfer reads into parts of its own, which
    // replace the document's only when the whole load succeeded.
    CWaitCursor wait;
    if (!Serialize(archive))
        return false;
    SetModifiedFlag(false);
    return true;
}

bool CVelkadmDoc::OnSaveDocument(const QString& path)
{
    CConfigArchive archive;
    archive.m_strPath = path;
    archive.m_bStoring = true;
    if (!IsFloppySource(path) && !IsApplianceSource(path)) {
        // The old file stays as it is until the new one is complete.
        QFileInfo info(path);
        if (path.isEmpty() || info.isDir() || !info.absoluteDir().exists()) {
            AfxMessageBox(AFX_IDP_INVALID_FILENAME, MB_ICONEXCLAMATION);
            return false;
        }
    }
    CWaitCursor wait;
    if (!Serialize(archive))
        return false;
    // A save of the runtime image alone leaves the configuration's changes
    // still to be saved.
    SetModifiedFlag(config_is_modified(&m_Config) != 0);
    return true;
}

bool CVelkadmDoc::DoFileSave()
{
    const QString& path = GetPathName();
    if (IsFloppySource(path) || IsApplianceSource(path))
        return DoSave(path, true);
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isWritable())
        return DoSave(QString(), true);
    return DoSave(path, true);
}

bool CVelkadmDoc::DoSave(const QString& path, bool replace)
{
    QString name = path;
    if (!name.isEmpty()) {
        // A floppy or appliance document goes back where it came from.
        if ((m_bFloppy || m_bRemote) && !GetPathName().isEmpty())
            name = GetPathName();
        g_bLoadConfig = m_bConfigAbsent ? 0 : 1;
        g_bLoadRuntime = m_bRuntimeAbsent ? 0 : 1;
    } else {
        CWinApp* app = AfxGetApp();
        CConfigSourceDlg dialog(app ? app->m_pMainWnd : nullptr);
        dialog.SetMode(CConfigSourceDlg::MODE_SAVE, !m_bConfigAbsent, !m_bRuntimeAbsent);
        if (DoModal(dialog) != QDialog::Accepted)
            return false;
        g_bLoadConfig = dialog.m_bConfig ? 1 : 0;
        g_bLoadRuntime = dialog.m_bRuntime ? 1 : 0;
        name = dialog.m_strName;
    }
    {
        // A failed save leaves the old file as it was and no new one: there
        // is nothing to delete.
        CWaitCursor wait;
        if (!OnSaveDocument(name))
            return false;
    }
    if (replace)
        SetPathName(name);
    return true;
}

bool CVelkadmDoc::EnsureNetworkKey()
{
    if (m_bKeyLoaded)
        return true;
    if (!LoadNetworkKeyFromProfile(m_NetworkKey))
        return false;
    m_bKeyLoaded = true;
    return true;
}

void CVelkadmDoc::ForgetName()
{
    SetPathName(QString(), false);
    SetTitle(LoadResString(IDS_UNTITLED));
}

bool CVelkadmDoc::Serialize(CConfigArchive& archive)
{
    // A transfer that fails leaves the document as it was, its source kind
    // included. A save that did not complete puts back the modified bits it
    // found: the savers that ran cleared theirs, yet nothing was kept.
    const bool storing = archive.IsStoring();
    const uint8_t was_remote = m_bRemote;
    const uint8_t was_floppy = m_bFloppy;
    const uint32_t modified_bits = config_get_modified_bits(&m_Config);
    const bool was_modified = IsModified();
    auto restore = [&] {
        m_bRemote = was_remote;
        m_bFloppy = was_floppy;
        if (storing) {
            config_set_modified_bits(&m_Config, modified_bits);
            SetModifiedFlag(was_modified);
        }
    };
    QString name = archive.m_strPath;
    m_bRemote = 0;
    {
        CWaitCursor wait;
        if (IsFloppySource(name)) {
            m_bFloppy = 1;
            name = name.left(2);
        } else if (IsApplianceSource(name)) {
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            name = name.toLower();
            qsizetype at = name.indexOf(QLatin1String(RMC_PREFIX_SHORT));
            if (at > 0)
                name = name.mid(at);
            if (!parse_appliance_name(library_name(name))) {
                AfxMessageBox(IDS_BAD_DESTINATION, MB_OK);
                restore();
                if (storing)
                    ForgetName();
                return false;
            }
            // Cancelling the pass phrase of the stored key ends it here.
            if (!EnsureNetworkKey()) {
                restore();
                return false;
            }
            rmc_set_network_key(m_NetworkKey);
            m_bRemote = 1;
            m_bFloppy = 0;
        } else {
            m_bFloppy = 0;
        }
    }

    QString error;
    CTransferRequest request;
    request.m_pDocument = this;
    request.m_strSource = library_name(name);
    request.m_nSourceLength = m_bRemote || m_bFloppy || storing ? 0 : archive.m_nLength;
    request.m_pErrorText = &error;
    const bool was_connected = m_pConnection != nullptr;
    request.m_pConnection = GetReusableConnection(name);
    RunTransfer(request, storing);

    if (request.m_nResult != TRANSFER_OK) {
        switch (request.m_nResult) {
        case TRANSFER_CANCELLED:
            AfxMessageBox(IDS_CANCELLED, MB_ICONEXCLAMATION);
            break;
        case TRANSFER_PASSWORD_CANCELLED:
            break;
        default:
            AfxMessageBox(!error.isEmpty() ? error
                                           : FormatErrorMessage(storing ? IDS_CONFIG_SAVE_FAILED : IDS_CONFIG_LOAD_FAILED),
                          MB_ICONEXCLAMATION);
            break;
        }
        // The connection the transfer used goes, and the document forgets
        // it when it was its own.
        if (request.m_pConnection && request.m_pConnection == m_pConnection) {
            request.m_pConnection = nullptr;
            CloseConnection(STORE_CLOSE_ABORT);
        }
        request.CloseStore(false);
        restore();
        // The appliance the document was named after is no longer connected
        // (another one was tried, or the transfer broke the connection): its
        // name goes as at Log Off, so that title and pane agree.
        if (was_connected && !m_pConnection)
            ForgetName();
        return false;
    }

    if (!storing)
        TakeLoadedParts(request, archive.m_bOpen);
    if (request.m_pConnection) {
        UpdateAllViews(nullptr, 2);
        if (!m_bRemote) {
            // Only now does a saved file replace the old one.
            if (!request.CloseStore(true) && storing) {
                AfxMessageBox(FormatErrorMessage(g_bLoadConfig ? IDS_CONFIG_SAVE_FAILED : IDS_RUNTIME_SAVE_FAILED),
                              MB_ICONEXCLAMATION);
                restore();
                return false;
            }
        } else {
            if (m_pConnection != request.m_pConnection)
                CloseConnection();
            m_pConnection = request.m_pConnection;
            request.m_pConnection = nullptr;
        }
        if (!m_bExpertMode)
            AfxMessageBox(storing ? IDS_SAVED : IDS_LOADED, MB_ICONINFORMATION);
    }

    if (CVelkadmApp* app = GetVelkadmApp(); app && app->m_pMainWnd) {
        app->RefreshAddressObjectNames();
        app->RefreshInterfaceNames();
        if (auto* frame = qobject_cast<CMainFrame*>(app->m_pMainWnd); frame && frame->m_wndToolBar)
            frame->m_wndToolBar->SetProductType(CProductVersion(m_Config.version).GetProductIndex());
    }
    return true;
}

bool CVelkadmDoc::RunTransfer(CTransferRequest& request, bool storing)
{
    // While the transfer runs nothing else touches the document: commands
    // are off, the idle updates that read it rest, closing is refused.
    m_bTransferActive = 1;
    CCommandSet* commands = frame_commands();
    if (commands)
        commands->SetIdleSuspended(true);
    // The transfer's own windows (progress, login, passwords) take input
    // meanwhile; the wait cursor of the command that started it is not theirs.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    {
        CMyThread thread(&request, storing);
        thread.Start();
        QEventLoop loop;
        QTimer step;
        step.setInterval(TRANSFER_WAIT_MS);
        QObject::connect(&step, &QTimer::timeout, &loop, [&loop] {
            if (g_hTransferDone.Wait(0))
                loop.quit();
        });
        step.start();
        loop.exec();
        thread.Join();
    }
    if (gui)
        QGuiApplication::restoreOverrideCursor();
    m_bTransferActive = 0;
    if (commands)
        commands->SetIdleSuspended(false);
    return request.m_nResult == TRANSFER_OK;
}

config_store* CVelkadmDoc::GetReusableConnection(const QString& name)
{
    if (!m_bRemote || !m_pConnection)
        return nullptr;
    if (store_same_url(m_pConnection, library_name(name).c_str()))
        return m_pConnection;
    // Another appliance: the console talks to one at a time.
    CloseConnection();
    return nullptr;
}

// ---- names, log off, expert mode ----

QString CVelkadmDoc::GetRecentFileName(const QString& argument)
{
    if (m_bFloppy) {
        qsizetype colon = argument.indexOf(QLatin1Char(':'));
        m_strDisplayName = QStringLiteral("DeraDod Floppy ") + (colon >= 0 ? argument.left(colon + 1) : argument);
    } else if (m_bRemote) {
        // The framework's full form of an appliance name may carry a folder
        // in front and backslashes.
        qsizetype at = argument.indexOf(QLatin1String("deradod:"), 0, Qt::CaseInsensitive);
        m_strDisplayName = (at >= 0 ? argument.mid(at) : argument);
        m_strDisplayName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    } else {
        m_strDisplayName = argument;
    }
    return m_strDisplayName;
}

void CVelkadmDoc::LogOff()
{
    // The connection belongs to the transfer until it has ended.
    if (m_bTransferActive)
        return;
    if (!m_bExpertMode && AfxMessageBox(IDS_CONFIRM_LOGOFF, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    MessageBeep();
    CloseConnection();
    ForgetName();
}

void CVelkadmDoc::CloseConnection(int abort)
{
    if (!m_pConnection)
        return;
    if (g_pView)
        g_pView->StopWatching(m_pConnection);
    store_close(m_pConnection, abort);
    m_pConnection = nullptr;
}

void CVelkadmDoc::OnExpertMode()
{
    m_bExpertMode = !m_bExpertMode;
}

void CVelkadmDoc::OnUpdateExpertMode(CCmdUI* ui)
{
    ui->SetCheck(m_bExpertMode ? 1 : 0);
}

CVelkadmDoc* GetCurrentDocument()
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd)
        return nullptr;
    return dynamic_cast<CVelkadmDoc*>(app->m_pMainWnd->GetActiveDocument());
}

bool IsFloppySource(const QString& name)
{
    static const char* const floppies[] = {"A:\\", "B:\\", "A:", "B:"};
    for (const char* floppy : floppies)
        if (name.compare(QLatin1String(floppy), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsApplianceSource(const QString& name)
{
    return name.contains(QLatin1String("deradod:"), Qt::CaseInsensitive);
}
