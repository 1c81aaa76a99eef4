// app_session.h -- boots the console inside a test and ends it again.
#pragma once

#include <QStringList>

#include <functional>

#include "shell/velkadm_app.h"

class CMainFrame;
class CVelkadmDoc;

// The console's application with two seams: a step-7 hook (the grid kit's
// place in the start-up) and the document it makes.
class TestApp : public CVelkadmApp {
    Q_OBJECT
public:
    std::function<void()> on_grid_kit;
    std::function<CVelkadmDoc*()> make_document;

protected:
    void InitGridKit() override;
    CVelkadmDoc* CreateDocument() override;
};

// One run of the console: Start() runs the start-up with the given command
// line; the end (window closed, ExitInstance) comes with Stop() or the
// destructor.
class AppSession {
public:
    explicit AppSession(const QStringList& arguments = {});
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    bool Start();
    // Closes the main window as the user would and ends the instance;
    // answers whether the window agreed to close.
    bool Stop();

    CMainFrame* Frame() const;
    CVelkadmDoc* Document() const;

    TestApp app;

private:
    bool m_bStarted = false;
    bool m_bStopped = false;
};
