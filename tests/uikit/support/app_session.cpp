// app_session.cpp -- the console inside a test.
#include "tests/uikit/support/app_session.h"

#include "shell/main_frame.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"

// Runs the console's application object inside a test, with optional callbacks replacing the grid
// kit step and the document's creation.
void TestApp::InitGridKit()
{
    if (on_grid_kit)
        on_grid_kit();
}

CVelkadmDoc* TestApp::CreateDocument()
{
    return make_document ? make_document() : CVelkadmApp::CreateDocument();
}

AppSession::AppSession(const QStringList& arguments)
{
    app.m_arguments = arguments;
}

AppSession::~AppSession()
{
    Stop();
}

bool AppSession::Start()
{
    app.InitApplication();
    // Set before InitInstance, so a start-up that fails is still ended by Stop().
    m_bStarted = true;
    return app.InitInstance();
}

bool AppSession::Stop()
{
    if (!m_bStarted || m_bStopped)
        return true;
    bool closed = true;
    if (app.m_pMainWnd && app.m_pMainWnd->isVisible())
        closed = app.m_pMainWnd->close();
    // ExitInstance runs even if the window refused to close; later calls, the destructor's
    // included, then do nothing.
    m_bStopped = true;
    app.ExitInstance();
    return closed;
}

CMainFrame* AppSession::Frame() const
{
    return qobject_cast<CMainFrame*>(app.m_pMainWnd);
}

CVelkadmDoc* AppSession::Document() const
{
    return GetCurrentDocument();
}
