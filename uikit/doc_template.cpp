// doc_template.cpp -- the single-document template.
#include "uikit/doc_template.h"

#include "uikit/document.h"
#include "uikit/frame_wnd.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/view.h"
#include "uikit/win_app.h"

// Builds one document, frame and view from the caller's factories on first use and keeps them for
// later calls. OpenDocumentFile drives this: it either asks the existing document about unsaved
// changes or creates the set through CreateFrame, then loads the contents and has the frame update
// its view. CloseAll tears the set down, after which the next open builds a new one.
CSingleDocTemplate::CSingleDocTemplate(const QString& resource_text, document_factory make_document,
                                       frame_factory make_frame, view_factory make_view)
    : m_strDocStrings(resource_text), m_makeDocument(std::move(make_document)),
      m_makeFrame(std::move(make_frame)), m_makeView(std::move(make_view))
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    CloseAll();
}

// Repeated calls are harmless. The frame goes before the document because deleting it also deletes
// the view, its central widget, which still refers to the document.
void CSingleDocTemplate::CloseAll()
{
    if (m_pFrame) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == m_pFrame)
            app->m_pMainWnd = nullptr;
        delete m_pFrame;
        m_pFrame = nullptr;
    }
    m_pOnlyDoc.reset();
}

bool CSingleDocTemplate::CreateFrame()
{
    CFrameWnd* frame = m_makeFrame();
    CView* view = m_makeView();
    frame->setCentralWidget(view);
    frame->SetActiveView(view);
    m_pOnlyDoc->AddView(view);
    // View and document are joined before this call, so a command route requested during it
    // already reaches both. On failure the view is detached first, since it dies with the frame.
    if (!frame->LoadFrame()) {
        m_pOnlyDoc->RemoveView(view);
        delete frame;
        return false;
    }
    m_pFrame = frame;
    return true;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString* name, bool make_visible)
{
    bool created = false;
    if (m_pOnlyDoc) {
        if (!m_pOnlyDoc->SaveModified())
            return nullptr;
    } else {
        m_pOnlyDoc.reset(m_makeDocument());
        if (!CreateFrame()) {
            m_pOnlyDoc.reset();
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return nullptr;
        }
        created = true;
    }
    CDocument* document = m_pOnlyDoc.get();
    CWinApp* app = AfxGetApp();
    if (!name) {
        document->SetTitle(LoadResString(IDS_UNTITLED));
        if (!document->OnNewDocument()) {
            if (created)
                CloseAll();
            return nullptr;
        }
    } else {
        // An open marks the document modified once it has touched the
        // contents; a failure before that keeps the document as it was,
        // its modified flag included.
        bool was_modified = document->IsModified();
        // SaveModified leaves the flag set when the user answers No. If the open then fails
        // untouched, the flag goes true, false, and back to true.
        document->SetModifiedFlag(false);
        if (!document->OnOpenDocument(*name)) {
            if (created) {
                CloseAll();
            } else if (document->IsModified()) {
                // The failed open touched the old contents: start afresh.
                document->SetTitle(LoadResString(IDS_UNTITLED));
                // The base version also clears the path, detaching the emptied document from its
                // former file.
                document->OnNewDocument();
            } else {
                document->SetModifiedFlag(was_modified);
            }
            return nullptr;
        }
        document->SetPathName(*name);
    }
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = m_pFrame;
    m_pFrame->InitialUpdateFrame(document, make_visible);
    return document;
}
