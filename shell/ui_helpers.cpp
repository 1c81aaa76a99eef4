// ui_helpers.cpp -- status text and control enabling.
#include "shell/ui_helpers.h"

#include <QWidget>

#include "shell/main_frame.h"
#include "uikit/win_app.h"

void SetStatusBarText(const QString& text)
{
    CWinApp* app = AfxGetApp();
    // The text is dropped silently when there is no application or its main window is null or no
    // CMainFrame.
    if (auto* frame = app ? qobject_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->SetStatusText(text);
}

void EnableDlgItems(QWidget* dialog, int count, const int* ids, bool enable)
{
    if (!dialog || !ids)
        return;
    // Id 1048 finds the child named "id1048", at any depth; ids without a match are skipped.
    for (int i = 0; i < count; i++)
        if (auto* item = dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(ids[i])))
            item->setEnabled(enable);
}
