// doc_template.h -- the single-document template: one document, one frame,
// one view, made on first use and reused for every New and Open.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class CDocument;
class CFrameWnd;
class CView;

class CSingleDocTemplate {
public:
    using document_factory = std::function<CDocument*()>;
    using frame_factory = std::function<CFrameWnd*()>;
    using view_factory = std::function<CView*()>;

    // resource_text: the document string (window title, new-file name, file
    // type, filter, extension, registry type, its display name).
    CSingleDocTemplate(const QString& resource_text, document_factory make_document,
                       frame_factory make_frame, view_factory make_view);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    // Null name: a new document. Otherwise the document opens the name. The
    // document, frame and view are made the first time. Answers the
    // document, or null when it failed (a failed open keeps the old document
    // when that was not touched, and makes a new one when it was).
    CDocument* OpenDocumentFile(const QString* name, bool make_visible = true);

    CDocument* GetDocument() const { return m_pOnlyDoc.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    const QString& GetResourceText() const { return m_strDocStrings; }

    // Deletes the frame and the document (at exit).
    void CloseAll();

private:
    bool CreateFrame();

    QString m_strDocStrings;
    document_factory m_makeDocument;
    frame_factory m_makeFrame;
    view_factory m_makeView;
    std::unique_ptr<CDocument> m_pOnlyDoc;
    CFrameWnd* m_pFrame = nullptr;
};
