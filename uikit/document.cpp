// document.cpp -- the framework's part of a document.
#include "uikit/document.h"

#include <QFileInfo>

#include <algorithm>

#include "uikit/frame_wnd.h"
#include "uikit/message_sink.h"
#include "uikit/recent_file_list.h"
#include "uikit/res_strings.h"
#include "uikit/view.h"
#include "uikit/win_app.h"

// Keeps a document's title, path, modified flag and list of views, and supplies default steps for
// New, Open and Save. Saving runs from SaveModified through DoFileSave and DoSave to
// OnSaveDocument, and a false result at any step travels back to stop the caller. A new path sets
// the title, and a new title refreshes the frames around the views. Views are not owned here, so
// the destructor only clears their back pointers.
CDocument::~CDocument()
{
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString&)
{
    return false;
}

bool CDocument::OnSaveDocument(const QString&)
{
    return false;
}

// The result tells the caller whether it may discard the contents, not whether they were saved: No
// also answers true and leaves the modified flag set.
bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    switch (AfxMessageBox(AfxFormatString1(AFX_IDP_ASK_TO_SAVE, name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CDocument::DoFileSave()
{
    return DoSave(m_strPathName, true);
}

bool CDocument::DoSave(const QString& path, bool replace)
{
    // An empty path fails here without asking for a name. The path changes only after a successful
    // write, so a failed save keeps the old one.
    if (path.isEmpty() || !OnSaveDocument(path))
        return false;
    if (replace)
        SetPathName(path);
    return true;
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    for (CView* view : m_views)
        if (auto* frame = qobject_cast<CFrameWnd*>(view->window()))
            frame->OnUpdateFrameTitle();
}

void CDocument::SetPathName(const QString& path, bool add_to_mru)
{
    m_strPathName = AfxFullPath(path);
    QFileInfo info(m_strPathName);
    // An absolute path such as /data/a.txt gives the title a.txt; anything else is shown whole.
    SetTitle(info.isAbsolute() ? info.fileName() : m_strPathName);
    if (add_to_mru)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view)
{
    // Adding the same view twice keeps one entry, so it is updated once per change.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, int hint)
{
    for (CView* view : m_views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}
