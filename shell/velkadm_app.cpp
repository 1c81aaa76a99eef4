// velkadm_app.cpp -- the application's start, settings and lists.
#include "shell/velkadm_app.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <clocale>
#include <csignal>

#include "config/bytes.h"
#include "config/counts.h"
#include "editors/grid_factory.h"
#include "shell/about_dlg.h"
#include "shell/library_settings.h"
#include "shell/main_frame.h"
#include "shell/message_helpers.h"
#include "shell/numeric_string.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "shell/window_fit.h"
#include "uikit/command_line.h"
#include "uikit/command_table.h"
#include "uikit/doc_template.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/profile.h"
#include "uikit/recent_file_list.h"
#include "uikit/res_strings.h"
#include "uikit/resources.h"
#include "uikit/wait_cursor.h"

uint8_t g_bLoadConfig = 0;
uint8_t g_bMerge = 0;
uint8_t g_bLoadRuntime = 0;

CVelkadmApp::CVelkadmApp()
    : CWinApp(LoadResString(AFX_IDS_APP_TITLE)),
      m_MaskMru(QStringLiteral("MRU MASK"), QStringLiteral("Mask%d"), MRU_ADDRESS_COUNT),
      m_IpMru(QStringLiteral("MRU IP"), QStringLiteral("IP%d"), MRU_ADDRESS_COUNT)
{
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // All ten recent files open through the one handler.
    MapCommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [this](int id) { OnOpenRecentFile(id); });
    MapUpdateRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [this](CCmdUI* ui) { OnUpdateRecentFile(ui); });
}

CVelkadmApp::~CVelkadmApp() = default;

CVelkadmApp* GetVelkadmApp()
{
    return qobject_cast<CVelkadmApp*>(AfxGetApp());
}

bool CVelkadmApp::InitInstance()
{
    InitResources();
    InstallConsoleWarningHook();
    // Numbers and dates formatted printf-style read the same on every desktop.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");

    // 1. The command line; it says whether the splash window shows.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    CSplashWnd::EnableSplashScreen(cmdInfo.m_bShowSplash);

    // 2. Sockets: a peer that closes while we send must give an error, not
    // end the program.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED);
        return false;
    }
    // 3 to 5 (rich edit, OLE, control containment, 3D controls) have nothing
    // to set up here.

    // 6. Settings.
    SetRegistryKey(QStringLiteral("ZPL"));
    LoadStdProfileSettings(RECENT_FILE_COUNT);
    m_nDefaultProduct = GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Default Product"), DEFAULT_PRODUCT);
    // The link's vector, default key and reply wait, and the floppy devices.
    ApplyLibrarySettings(*this);

    // 7. The grid kit.
    InitGridKit();

    // 8. Part flags.
    ResetTransferFlags();

    // 9. The document template. The desktop learns the document type from
    // the installed .desktop and shared-mime-info files.
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        LoadResString(IDR_MAINFRAME), [this] { return CreateDocument(); }, [] { return new CMainFrame; },
        [] { return new CVelkadmView; }));

    // 10. Embedding and automation mean nothing here: no window, and done.
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated)
        return true;

    // 11. New, or open the name on the command line.
    if (!ProcessShellCommand(cmdInfo))
        return false;

    // 12.
    LoadMruLists();
    FitMainWindowToDesktop();
    m_pMainWnd->show();
    m_pMainWnd->update();
    return true;
}

void CVelkadmApp::InitGridKit()
{
    InitGridControlFactory();
}

int CVelkadmApp::ExitInstance()
{
    int code = CWinApp::ExitInstance();
    CSplashWnd::HideSplashScreen();
    if (GetDocTemplate())
        GetDocTemplate()->CloseAll();
    RemoveConsoleWarningHook();
    return code;
}

bool CVelkadmApp::PreTranslateMessage(QObject* receiver, QEvent* event)
{
    if (CSplashWnd::PreTranslateAppMessage(receiver, event))
        return true;
    return CWinApp::PreTranslateMessage(receiver, event);
}

CVelkadmDoc* CVelkadmApp::CreateDocument()
{
    return new CVelkadmDoc;
}

CDocument* CVelkadmApp::OpenDocumentFile(const QString& name)
{
    CWaitCursor wait;
    return CWinApp::OpenDocumentFile(name);
}

void CVelkadmApp::AddToRecentFileList(const QString& path)
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!m_pMainWnd || !document || !m_pRecentFileList) {
        CWinApp::AddToRecentFileList(path);
        return;
    }
    if (IsFloppySource(path) || !IsApplianceSource(path)) {
        CWinApp::AddToRecentFileList(path);
        return;
    }
    // An appliance name is listed as it is: the framework would take it for
    // a file path. Case does not matter in it.
    m_pRecentFileList->AddEntry(document->GetRecentFileName(path), Qt::CaseInsensitive);
    if (GetProfile())
        m_pRecentFileList->WriteList(*GetProfile());
}

void CVelkadmApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainWnd);
    DoModal(dialog);
}

void CVelkadmApp::OnOpenRecentFile(int id)
{
    CVelkadmDoc* document = GetCurrentDocument();
    ResetTransferFlags();
    OpenRecentFileEntry(id);
    // The flags apply to the next transfer that does not set them itself.
    if (document) {
        if (document->m_bConfigAbsent)
            g_bLoadConfig = 0;
        if (document->m_bRuntimeAbsent)
            g_bLoadRuntime = 0;
    }
}

void CVelkadmApp::OnUpdateRecentFile(CCmdUI* ui)
{
    int index = ui->m_nID - ID_FILE_MRU_FIRST;
    bool listed = m_pRecentFileList && index < m_pRecentFileList->GetSize() &&
                  !(*m_pRecentFileList)[index].isEmpty();
    ui->Enable(listed);
}

void CVelkadmApp::ResetTransferFlags()
{
    g_bLoadConfig = 1;
    g_bMerge = 0;
    g_bLoadRuntime = 1;
}

void CVelkadmApp::RefreshAddressObjectNames()
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!document)
        return;
    m_AddressObjectNames.clear();
    const section_list<objaddr_rec>& objects = document->m_Config.objaddr;
    int count = objects.entries && objects.count > 0 ? objects.count : 0;
    for (int i = 0; i < count; i++) {
        const objaddr_rec& object = objects.entries[i];
        m_AddressObjectNames.Add(QString::fromLatin1(object.name, text_len(object.name, sizeof object.name)));
    }
}

void CVelkadmApp::RefreshInterfaceNames()
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!document)
        return;
    m_InterfaceNames.clear();
    const netinfo_rec& netinfo = document->m_Config.netinfo;
    for (int i = 0; i < netinfo_interface_count(&netinfo); i++) {
        const iface_rec& iface = netinfo.interfaces[i];
        m_InterfaceNames.Add(QString::fromLatin1(iface.name, text_len(iface.name, sizeof iface.name)));
    }
}

void CVelkadmApp::AddComboTextToMru(bool mask, const QString& text, bool validate)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (validate && !CNumericString(trimmed).IsDigitsAndDots())
        return;
    (mask ? m_MaskMru : m_IpMru).Add(trimmed);
}

void CVelkadmApp::FillComboFromMru(bool mask, QComboBox* combo)
{
    // A choice without an edit keeps its own items: the history is only
    // offered for typing an address.
    if (!combo || !combo->isEditable())
        return;
    QString text = combo->currentText();
    combo->clear();
    combo->addItems(mask ? m_MaskMru : m_IpMru);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    if (QLineEdit* edit = combo->lineEdit())
        edit->selectAll();
}

void CVelkadmApp::LoadMruLists()
{
    if (!GetProfile())
        return;
    m_MaskMru.Load(*GetProfile());
    m_IpMru.Load(*GetProfile());
}

void CVelkadmApp::SaveMruLists()
{
    if (!GetProfile())
        return;
    m_IpMru.Save(*GetProfile());
    m_MaskMru.Save(*GetProfile());
}

void CVelkadmApp::CreateTitleFont()
{
    // The desktop's sans-serif face stands in for "MS Sans Serif".
    m_TitleFont = QApplication::font();
    m_TitleFont.setStyleHint(QFont::SansSerif);
    m_TitleFont.setPointSize(12);
    m_TitleFont.setWeight(QFont::Bold);
}
