// section_panel.h -- the base of every panel that the view shows beside the
// section tree: the commands the view hands it, the binding to the
// document, the title font, Enter and Escape, and the field-error message.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

#include "config/section_list.h"
#include "uikit/cmd_target.h"
#include "uikit/data_exchange.h"

class CVelkadmDoc;
class QEvent;
class QLabel;

// The panel's title line in every template.
constexpr int IDC_PANEL_TITLE = 1018;

class CSectionPanel : public CDialogWnd {
    Q_OBJECT
public:
    CSectionPanel(int template_id, QWidget* parent);
    ~CSectionPanel() override;

    int GetTemplateId() const { return m_nIDTemplate; }

    // What creating the window on its template did: the controls exist, so
    // the panel initialises itself. Answers OnInitDialog's result.
    bool Create();

    // Fills the controls (load) or validates and writes them back (save).
    // A commit that changed the section's bytes marks the section modified.
    bool UpdateData(bool save_and_validate = true) override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Sees every event for the panel and its controls first; true consumes it.
    virtual bool PreTranslateMessage(QObject* receiver, QEvent* event);
    virtual bool OnInitDialog();

    // The operations of the Edit and Current Section commands and their
    // update partners. The defaults do nothing and disable the command;
    // Reload and Save are enabled while the bound document holds a
    // connection.
    virtual void ClearFields();
    virtual void Insert();
    virtual void OnUpdateInsert(CCmdUI* ui);
    virtual void Delete();
    virtual void OnUpdateDelete(CCmdUI* ui);
    virtual void EditRow();
    virtual void OnUpdateEditRow(CCmdUI* ui);
    virtual void Default();
    virtual void OnUpdateDefault(CCmdUI* ui);
    virtual bool Reload();
    virtual void OnUpdateReload(CCmdUI* ui);
    // Commits with the exchange object given (a failed check throws), sends
    // the section to the appliance and answers whether all of it worked.
    virtual bool Save(CDataExchange* pDX) = 0;
    virtual void OnUpdateSave(CCmdUI* ui);
    virtual void Copy();
    virtual void OnUpdateCopy(CCmdUI* ui);
    virtual void Cut();
    virtual void OnUpdateCut(CCmdUI* ui);
    virtual void Paste();
    virtual void OnUpdatePaste(CCmdUI* ui);
    virtual void PasteInsert();
    virtual void OnUpdatePasteInsert(CCmdUI* ui);

    // The size the panel takes in a pane of the size given: at least that
    // and never below what it asks for. A panel laid out by hand asks for
    // room for all its controls as they stand at that size.
    QSize FittedSize(const QSize& room);

    // True while the panel is in the middle of something that another
    // section must not interrupt (the message log still fetching).
    virtual bool IsBusy() const { return false; }

    // The section's first word and its bytes as the modified rule compares
    // them (the record, or a list's count and entries, the modified bit
    // aside). Panels of a section give both; without them nothing is marked.
    virtual uint32_t* GetSectionFlags() { return nullptr; }
    virtual QByteArray GetSectionBytes() const { return QByteArray(); }
    // What a commit made now would leave in the section, in the form of
    // GetSectionBytes: the section itself, unless the panel's controls read
    // back differently from what they were filled with (a grid row gives a
    // record without the bytes its text did not show).
    virtual QByteArray GetSnapshotBytes() const { return GetSectionBytes(); }
    // Remembers the section as it is now: later commits compare with it.
    void TakeSectionSnapshot();

    // A panel of a section (one that names its section's flags) has nothing
    // to edit while the document holds no configuration (a runtime image
    // opened alone): it shows read-only, the view offers none of its
    // commands, and its commit writes nothing. File > New gives a
    // configuration to edit.
    bool IsReadOnly();

    // Enables or shows the first count controls of the list.
    void EnableControls(int count, const int* ids, bool enable);
    void ShowControls(int count, const int* ids, bool show);

    CVelkadmDoc* m_pDocument = nullptr;
    uint8_t m_bPassEnterEsc = 0;

public slots:
    // A field did not validate: its message (a string id, or -1 for the
    // general one), then the focus goes to the control when the panel has it.
    // Panels post it to themselves.
    int OnFieldError(int control_id, int string_id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The title line (control 1018).
    QLabel* CreateTitle(const QString& text);

    template <typename T>
    static QByteArray RecordBytes(const T& record)
    {
        QByteArray bytes(reinterpret_cast<const char*>(&record), sizeof record);
        ClearModifiedBit(bytes);
        return bytes;
    }
    template <typename T>
    static QByteArray ListBytes(const section_list<T>& list)
    {
        int32_t count = list.count;
        QByteArray bytes(reinterpret_cast<const char*>(&count), sizeof count);
        if (int32_t n = section_list_size(list))
            bytes.append(reinterpret_cast<const char*>(list.entries), static_cast<qsizetype>(sizeof(T)) * n);
        return bytes;
    }

private:
    static void ClearModifiedBit(QByteArray& bytes);

    int m_nIDTemplate;
    QByteArray m_Snapshot;
    bool m_bHasSnapshot = false;
};
