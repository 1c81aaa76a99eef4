// frame_wnd.cpp -- the framework's main window.
#include "uikit/frame_wnd.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "uikit/command_set.h"
#include "uikit/document.h"
#include "uikit/res_strings.h"
#include "uikit/view.h"
#include "uikit/win_app.h"

// Runs the main window: it builds the commands, shows the frame, keeps its title current and
// decides whether it may close. The active view is the link to everything else, since the document
// is found through it. LoadFrame must succeed before the frame has commands, and
// InitialUpdateFrame then brings view, title and command states in line with a document.
CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The commands go with the window: stop their updates before the view,
    // which the route names, is torn down.
    delete m_pCommands;
    m_pCommands = nullptr;
}

bool CFrameWnd::LoadFrame()
{
    // Zero from OnCreate means success; any other value makes LoadFrame fail.
    return OnCreate() == 0;
}

int CFrameWnd::OnCreate()
{
    // The route is passed as a function, so each request reflects the view and document active at
    // that moment.
    m_pCommands = new CCommandSet(this, [this] { return GetCommandRoute(); });
    m_pCommands->BuildMenuBar(menuBar());
    return 0;
}

void CFrameWnd::ActivateFrame(int show_command)
{
    switch (show_command) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    default:
        show();
        break;
    }
}

bool CFrameWnd::OnClose()
{
    CDocument* document = GetActiveDocument();
    if (document && !document->SaveModified())
        return false;
    return true;
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
    // Once a close has gone through, later close events are accepted without asking about changes
    // or running OnDestroy again. A refusal by OnClose leaves the event unaccepted and the window
    // open.
    if (m_bDestroyed || !OnClose()) {
        event->setAccepted(m_bDestroyed);
        return;
    }
    m_bDestroyed = true;
    OnDestroy();
    event->accept();
}

void CFrameWnd::OnUpdateFrameTitle()
{
    QString app = LoadResString(AFX_IDS_APP_TITLE);
    CDocument* document = GetActiveDocument();
    setWindowTitle(document && !document->GetTitle().isEmpty() ? document->GetTitle() + QStringLiteral(" - ") + app
                                                                : app);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView* view)
{
    m_pActiveView = view;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool make_visible)
{
    // A view attached to another document is not initialised, though title, visibility and
    // commands are still brought up to date.
    if (m_pActiveView && document && m_pActiveView->GetDocument() == document)
        m_pActiveView->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (make_visible)
        ActivateFrame();
    if (m_pCommands)
        m_pCommands->UpdateAll();
}

command_route CFrameWnd::GetCommandRoute()
{
    command_route route;
    if (m_pActiveView)
        route = m_pActiveView->GetCommandRoute();
    // The view's own route comes first, so the most specific target precedes the general ones. The
    // document and application entries can be null.
    route.push_back(GetActiveDocument());
    route.push_back(this);
    route.push_back(AfxGetApp());
    return route;
}
