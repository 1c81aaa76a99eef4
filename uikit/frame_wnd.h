// frame_wnd.h -- the main window of the single-document framework.
#pragma once

#include <QMainWindow>

#include "uikit/cmd_target.h"

class CCommandSet;
class CDocument;
class CView;

// Show commands, as the placement code keeps them.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWMINNOACTIVE = 7;

// The frame holds the menus, toolbars, status bar and the one view, builds
// one action per command and routes commands: view (and its panel),
// document, frame, application.
class CFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame's parts (OnCreate); false when that failed.
    bool LoadFrame();

    // Builds the command actions and the menus; a derived frame adds its bars
    // and returns -1 when one of them cannot be made.
    virtual int OnCreate();

    // Shows the frame with the show command (-1: normal).
    virtual void ActivateFrame(int show_command = -1);

    // The user closes the frame: true when it may go (the document agreed).
    virtual bool OnClose();
    // Runs once, when the frame goes away after a close.
    virtual void OnDestroy() {}

    // The window title from the document's title.
    virtual void OnUpdateFrameTitle();

    CDocument* GetActiveDocument() const;
    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view);

    // The view's initial update, then the frame is shown unless told not to.
    void InitialUpdateFrame(CDocument* document, bool make_visible);

    CCommandSet* GetCommands() const { return m_pCommands; }
    virtual command_route GetCommandRoute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CCommandSet* m_pCommands = nullptr;
    CView* m_pActiveView = nullptr;
    bool m_bDestroyed = false;
};
