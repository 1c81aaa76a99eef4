// main_frame.h -- the main window: menus, toolbar with the product choice,
// status bar with the connection indicator, and the view.
#pragma once

#include <QString>

#include "shell/persistent_frame.h"

class CProjectToolBar;
class QLabel;
class QStatusBar;

class CMainFrame : public CPersistentFrame {
    Q_OBJECT
public:
    // The smallest size the frame can be made.
    static constexpr int MIN_WIDTH = 640;
    static constexpr int MIN_HEIGHT = 480;

    CMainFrame();

    int OnCreate() override;
    // Saves the typed address lists, then closes as the framework does
    // (asking to save a changed configuration).
    bool OnClose() override;

    bool CreateProjectToolBar();
    // The text of the status bar's message pane.
    void SetStatusText(const QString& text);

    // While a transfer owns the document no command runs.
    command_route GetCommandRoute() override;

    void OnFileOpen();
    void OnFileMerge();
    // Save and Save As, until the view takes them over.
    void OnFileSave();
    void OnFileSaveAs();
    void OnLogOff();
    void OnUpdateLogOff(CCmdUI* ui);
    // Hands the command on to the view unchanged.
    void OnRelayToView(int id);
    void OnUpdateRelayToView(CCmdUI* ui);

    CProjectToolBar* m_wndToolBar = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    QLabel* m_wndConnectionPane = nullptr;

private:
    void UpdateRecentFileMenu();
};
