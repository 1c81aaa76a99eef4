// content_acl_panel.h -- the content access lists editor: a grid of access
// entries, each kept as an object of its row, and a form that edits the
// entry of the current row.
#pragma once

#include <QString>

#include <cstdint>
#include <map>

#include "config/contact_rec.h"
#include "editors/config_grid.h"
#include "editors/list_panel.h"

class QComboBox;
class QWidget;

constexpr int IDD_CONTENT_ACL_PANEL = 260;
constexpr int IDC_ACL_GRID = 1335;
constexpr int IDC_ACL_DESCRIPTION = 1329;
constexpr int IDC_ACL_DESCRIPTION_LABEL = 1332;
constexpr int IDC_ACL_SOURCE = 1144;
constexpr int IDC_ACL_SOURCE_LABEL = 1333;
constexpr int IDC_ACL_DISABLE = 1328;
constexpr int IDC_ACL_FACILITY_GROUP = 1336;
constexpr int IDC_ACL_WEBSENSE = 1331;
constexpr int IDC_ACL_CYBERNOT = 1020;
constexpr int IDC_ACL_CATEGORY_GROUP = 1324;

// The CyberNOT categories: the bit of urlaccess_rec.categories, its check
// box and its text.
struct acl_category {
    uint32_t bit;
    int id;
    const char* text;
};
constexpr int ACL_CATEGORY_COUNT = 12;
extern const acl_category g_AclCategories[ACL_CATEGORY_COUNT];

// One access entry as a row holds it: the texts as the form shows them
// (cut to their fields only when stored) and the two words.
class CAccessListEntry {
public:
    CAccessListEntry() = default;
    CAccessListEntry(const QString& description, const QString& source, uint32_t flags, uint32_t categories);
    explicit CAccessListEntry(const urlaccess_rec& record);

    // The entry as a section record, every byte written.
    void ToRecord(urlaccess_rec* record) const;
    bool IsDisabled() const { return (m_nFlags & URLACCESS_OPT_DISABLED) != 0; }

    QString m_strDescription;
    QString m_strSource;
    uint32_t m_nFlags = 0;
    uint32_t m_nCategories = 0;
};

// Column 1 "Enabled" or "Disabled", column 2 the description; a disabled
// entry's row is shaded. Each data row carries the id of its entry as the
// item data of its column-0 cell. The grid takes no part in Copy and Paste
// (its record size is 0); it gives a row as a record for the commit.
class CContentAclGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CContentAclGrid(QWidget* parent = nullptr);

    // The entry as a new row after after_row (-1: after the last); with
    // select it is the only selected row and its column-1 cell is current.
    void AppendEntry(const CAccessListEntry& entry, bool select, int after_row);
    // Row -1 is the current row; nothing without one.
    void SetEntry(const CAccessListEntry& entry, int row = -1);
    // An empty entry when the row (or the current row for -1) is not there.
    void GetEntry(CAccessListEntry* entry, int row = -1) const;
    void SetDescription(const QString& text, int row = -1);
    void SetDisabled(bool disabled, int row = -1);
    // Every entry and every row.
    void RemoveAll();

    void GetRowRecord(void* record, ROWCOL row) override;

protected:
    void OnGridInitialUpdate() override;

private:
    CAccessListEntry* EntryOf(ROWCOL row);
    const CAccessListEntry* EntryOf(ROWCOL row) const;
    void RefreshRow(ROWCOL row);

    std::map<uint32_t, CAccessListEntry> m_Entries;
    uint32_t m_nNextId = 0;
};

class CContentAclPanel : public CRecordListPanel<urlaccess_rec> {
    Q_OBJECT
public:
    explicit CContentAclPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;

    CContentAclGrid* GetAclGrid() const { return m_pAclGrid; }
    // The row whose entry the form shows and is committed into; -1: none.
    int GetPendingRow() const { return m_nPendingRow; }

protected:
    void InitGrid() override;
    void AddRow(const void* record, bool select, int after_row) override;
    // The commit checks no field.
    void ValidateRow(CDataExchange*, ROWCOL) override {}
    void NewRecord(void* record) override;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnCurrentRowMoved(int row, int previous);
    void OnSelectionDragStarting(int row, int col);
    void OnDisableClicked();
    void OnCyberNotClicked();
    void OnDescriptionChanged(const QString& text);
    void OnSourceActivated(int index);

    void EntryToForm(const CAccessListEntry& entry);
    void FormToEntry(CAccessListEntry* entry) const;
    void EnableForm(bool disabled);
    // The category check boxes and their group box.
    void EnableCategories(bool enable);
    // The form into the pending row, when there is one.
    void CommitForm();
    // The row becomes the pending row and the form shows its entry.
    void ShowRow(ROWCOL row);
    void FillSourceCombo();
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);

    CContentAclGrid* m_pAclGrid;
    QComboBox* m_pSourceCombo = nullptr;
    QWidget* m_pForm = nullptr;
    int m_nPendingRow = -1;
};
