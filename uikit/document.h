// document.h -- the document side of the single-document framework.
#pragma once

#include <QString>

#include <vector>

#include "uikit/cmd_target.h"

class CView;

// What the application framework gives a document: its title, path name,
// modified flag, views, and the new / open / save protocol that the program's
// document overrides.
class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // New: clears the contents and the path; true when the document is ready.
    virtual bool OnNewDocument();
    // Open and save under a name; the framework itself reads and writes
    // nothing, so these fail unless the program's document overrides them.
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    virtual void DeleteContents() {}

    // Asks "Save changes to ...?" for a modified document. Yes saves (false
    // when that fails), No goes on without saving, Cancel answers false.
    virtual bool SaveModified();
    virtual bool DoFileSave();
    virtual bool DoSave(const QString& path, bool replace = true);

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Takes the full form of the name, titles the document after it and
    // lists it among the recent files.
    virtual void SetPathName(const QString& path, bool add_to_mru = true);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Tells every view but the sender that the document changed.
    void UpdateAllViews(CView* sender, int hint = 0);

private:
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    std::vector<CView*> m_views;
};
