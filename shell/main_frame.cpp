// main_frame.cpp -- the main window.
#include "shell/main_frame.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "shell/project_toolbar.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/recent_file_list.h"
#include "uikit/res_strings.h"
#include "uikit/view.h"

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vkadmin.png")));
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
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
    if (CVelkadmApp* app = GetVelkadmApp())
        app->SaveMruLists();
    return CPersistentFrame::OnClose();
}

void CMainFrame::SetStatusText(const QString& text)
{
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(text);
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
