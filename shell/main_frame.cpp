// main_frame.cpp -- the main window.
#include "shell/main_frame.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "shell/config_source_dlg.h"
#include "shell/network_key_cmds.h"
#include "shell/project_toolbar.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/recent_file_list.h"
#include "uikit/res_strings.h"
#include "uikit/view.h"

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vkadmin.png")));
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_FILE_MERGE, [this] { OnFileMerge(); });
    MapUpdate(ID_FILE_MERGE, OnUpdateAlwaysEnabled);
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    // The network key commands, until the view takes them over.
    MapCommand(ID_NETKEY_LOAD, [] { NetKeyLoad(GetCurrentDocument()); });
    MapUpdate(ID_NETKEY_LOAD, OnUpdateNetKeyLoad);
    MapCommand(ID_NETKEY_SAVE, [] { NetKeySave(GetCurrentDocument()); });
    MapUpdate(ID_NETKEY_SAVE, OnUpdateAlwaysEnabled);
    MapCommand(ID_NETKEY_NEW, [] { NetKeyNew(GetCurrentDocument()); });
    MapUpdate(ID_NETKEY_NEW, OnUpdateAlwaysEnabled);
    MapCommand(ID_NETKEY_DEFAULT, [] { NetKeyDefault(GetCurrentDocument()); });
    MapUpdate(ID_NETKEY_DEFAULT, OnUpdateAlwaysEnabled);
    MapCommand(ID_NETKEY_CLEAR, [] { NetKeyClear(GetCurrentDocument()); });
    MapUpdate(ID_NETKEY_CLEAR, [](CCmdUI* ui) { OnUpdateNetKeyClear(GetCurrentDocument(), ui); });
    MapCommand(ID_FILE_LOGOFF, [this] { OnLogOff(); });
    MapUpdate(ID_FILE_LOGOFF, [this](CCmdUI* ui) { OnUpdateLogOff(ui); });
    MapCommand(ID_SECTION_ALIASES, [this] { OnRelayToView(ID_SECTION_ALIASES); });
    MapUpdate(ID_SECTION_ALIASES, [this](CCmdUI* ui) { OnUpdateRelayToView(ui); });
}

int CMainFrame::OnCreate()
{
    if (CPersistentFrame::OnCreate() != 0)
        return -1;

    m_wndStatusBar = statusBar();
    m_wndStatusBar->setObjectName(QStringLiteral("id59393"));
    // Pane 134 starts with its own string, as panes do, and pops out.
    m_wndConnectionPane = new QLabel(LoadResString(ID_INDICATOR_CONNECTION), m_wndStatusBar);
    m_wndConnectionPane->setObjectName(QStringLiteral("id%1").arg(ID_INDICATOR_CONNECTION));
    m_wndConnectionPane->setTextFormat(Qt::PlainText);
    m_wndConnectionPane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_wndConnectionPane->setMargin(1);
    m_wndStatusBar->addPermanentWidget(m_wndConnectionPane);
    GetCommands()->AddPane(ID_INDICATOR_CONNECTION, m_wndConnectionPane);
    // The message pane says "Ready" whenever nothing else is shown in it.
    connect(m_wndStatusBar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_wndStatusBar->showMessage(LoadResString(AFX_IDS_IDLEMESSAGE));
    });
    m_wndStatusBar->showMessage(LoadResString(AFX_IDS_IDLEMESSAGE));

    if (!CreateProjectToolBar())
        return -1;
    setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    if (QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("menu:File")))
        connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    UpdateRecentFileMenu();

    if (CVelkadmApp* app = GetVelkadmApp())
        app->CreateTitleFont();
    CSplashWnd::ShowSplashScreen(this);
    return 0;
}

bool CMainFrame::CreateProjectToolBar()
{
    m_wndToolBar = new CProjectToolBar(this);
    if (!m_wndToolBar->Create(this))
        return false;
    m_wndToolBar->SetProductType(0);
    return true;
}

bool CMainFrame::OnClose()
{
    // The transfer thread works on the document until it has ended.
    if (CVelkadmDoc* document = GetCurrentDocument(); document && document->m_bTransferActive)
        return false;
    // A panel that fails its checks may give up its edits instead of
    // keeping the window open.
    if (g_pView && !g_pView->CommitOrDiscardForClose())
        return false;
    if (CVelkadmApp* app = GetVelkadmApp())
        app->SaveMruLists();
    bool closed = CPersistentFrame::OnClose();
    if (g_pView)
        g_pView->m_bEditsDiscarded = false;
    return closed;
}

void CMainFrame::SetStatusText(const QString& text)
{
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(text);
}

command_route CMainFrame::GetCommandRoute()
{
    if (CVelkadmDoc* document = GetCurrentDocument(); document && document->m_bTransferActive)
        return {};
    return CPersistentFrame::GetCommandRoute();
}

void CMainFrame::OnFileOpen()
{
    CConfigSourceDlg dialog(this);
    dialog.SetMode(CConfigSourceDlg::MODE_OPEN, true, true);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    g_bLoadConfig = dialog.m_bConfig ? 1 : 0;
    g_bLoadRuntime = dialog.m_bRuntime ? 1 : 0;
    if (CVelkadmApp* app = GetVelkadmApp())
        app->OpenDocumentFile(dialog.m_strName);
}

void CMainFrame::OnFileMerge()
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!document)
        return;
    if (AfxMessageBox(IDS_CONFIRM_MERGE, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    CConfigSourceDlg dialog(this);
    dialog.SetMode(CConfigSourceDlg::MODE_MERGE, true, true);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    CConfigArchive archive;
    archive.m_strPath = dialog.m_strName;
    if (!IsFloppySource(archive.m_strPath) && !IsApplianceSource(archive.m_strPath))
        archive.m_nLength = static_cast<uint64_t>(QFileInfo(archive.m_strPath).size());
    g_bLoadConfig = dialog.m_bConfig ? 1 : 0;
    g_bLoadRuntime = dialog.m_bRuntime ? 1 : 0;
    // The chosen parts replace the document's; its title, path, connection
    // and modified flag stay. A merge that failed changed nothing.
    if (!document->Serialize(archive))
        return;
    // From now on every whole save carries the merge mark, until the part
    // flags are reset by a recent-file open.
    g_bMerge = 1;
    document->UpdateAllViews(nullptr, 0);
}

void CMainFrame::OnFileSave()
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!document)
        return;
    if (document->m_pConnection &&
        AfxMessageBox(IDS_CONFIRM_SAVE_ALL, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    // The edits in the panel shown go into the configuration first; a field
    // that does not validate stops the save.
    if (g_pView && !g_pView->CommitCurrentSection())
        return;
    document->DoFileSave();
}

void CMainFrame::OnFileSaveAs()
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!document || (g_pView && !g_pView->CommitCurrentSection()))
        return;
    document->DoSave(QString(), true);
}

void CMainFrame::OnLogOff()
{
    // The view waits for a worker that is using the connection.
    if (g_pView)
        g_pView->OnLogOff();
    else if (CVelkadmDoc* document = GetCurrentDocument())
        document->LogOff();
}

void CMainFrame::OnUpdateLogOff(CCmdUI* ui)
{
    CVelkadmDoc* document = GetCurrentDocument();
    ui->Enable(document && document->m_pConnection);
}

void CMainFrame::OnRelayToView(int id)
{
    if (CView* view = GetActiveView())
        RouteCommand(view->GetCommandRoute(), id);
}

void CMainFrame::OnUpdateRelayToView(CCmdUI* ui)
{
    // Enabled while the view has the section command to hand it to.
    bool handled = false;
    if (CView* view = GetActiveView())
        for (CCmdTarget* target : view->GetCommandRoute())
            handled = handled || (target && target->HasCommandHandler(ui->m_nID));
    ui->Enable(handled);
}

void CMainFrame::UpdateRecentFileMenu()
{
    CVelkadmApp* app = GetVelkadmApp();
    if (!app || !app->m_pRecentFileList)
        return;
    std::vector<QAction*> items;
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; id++)
        items.push_back(GetCommands()->Action(id));
    app->m_pRecentFileList->UpdateMenu(items);
}
