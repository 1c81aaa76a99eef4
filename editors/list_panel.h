// list_panel.h -- the panels that edit one list section through one grid, a
// section record per row: filling the rows, the commit that validates every
// row before it writes any, Insert and Delete, Reload and Save, Copy, Cut
// and Paste handed to the grid, and a grid of whole rows.
#pragma once

#include <QByteArray>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "config/config_image.h"
#include "config/section_io.h"
#include "editors/config_grid.h"
#include "editors/record_commands.h"
#include "shell/section_panel.h"
#include "shell/velkadm_doc.h"

struct config_store;

// The grid's control in every list panel's template.
constexpr int IDC_LIST_GRID = 1024;

class CListPanel : public CSectionPanel {
    Q_OBJECT
public:
    CListPanel(int template_id, const QString& title, QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;
    void Copy() override;
    void OnUpdateCopy(CCmdUI* ui) override;
    void Cut() override;
    void OnUpdateCut(CCmdUI* ui) override;
    void Paste() override;
    void OnUpdatePaste(CCmdUI* ui) override;

    // The rows as a commit would store them: a visit that edits nothing
    // marks nothing, whatever the loaded records held past their texts.
    QByteArray GetSnapshotBytes() const override;

    CConfigGrid* GetGrid() const { return m_pGrid; }
    // Insert is offered while the grid has fewer rows than this.
    ROWCOL GetRowLimit() const { return m_nRowLimit; }

protected:
    // The subclass makes its grid (a child of the panel) in its constructor.
    void SetGrid(CConfigGrid* grid);
    // Initialises the grid window and gives it its first size; the default
    // fits it to all its cells with room for a scroll bar.
    virtual void InitGrid();
    // One loaded or inserted record as a new row after after_row (-1: the end).
    virtual void AddRow(const void* record, bool select, int after_row);
    // The checks of one row at the commit, in the row's order; a failure throws.
    virtual void ValidateRow(CDataExchange* pDX, ROWCOL row) = 0;
    // The record that Insert appends (given zeroed).
    virtual void NewRecord(void* record) = 0;

    // The section as the pattern handles it, given by CRecordListPanel.
    virtual size_t RecordSize() const = 0;
    virtual int EntryCount() const = 0;
    virtual const void* Entry(int index) const = 0;
    // The section's entries replaced by the grid's rows; false (the section
    // as it was) when the new array could not be had.
    virtual bool StoreRows() = 0;
    // Reads the section again over the document's connection (a failed read
    // leaves it as it was) and unmarks it.
    virtual bool ReloadSection() = 0;
    virtual bool SaveSection(config_store* store) = 0;

    void resizeEvent(QResizeEvent* event) override;

    CConfigGrid* m_pGrid = nullptr;
    ROWCOL m_nRowLimit = 300;
    bool m_bInitialized = false;
};

// The pattern over one member of the configuration image with its load and
// save routines.
template <typename T>
class CRecordListPanel : public CListPanel {
public:
    using load_fn = int (*)(config_store*, section_list<T>*);
    using save_fn = int (*)(config_store*, section_list<T>*, int);

    CRecordListPanel(int template_id, const QString& title, section_list<T> config_image::*member, load_fn load,
                     save_fn save, const char* alloc_warning, QWidget* parent)
        : CListPanel(template_id, title, parent),
          m_pMember(member),
          m_pLoad(load),
          m_pSave(save),
          m_pszAllocWarning(alloc_warning)
    {
    }

    uint32_t* GetSectionFlags() override { return m_pDocument ? &List()->flags : nullptr; }
    QByteArray GetSectionBytes() const override { return m_pDocument ? ListBytes(*List()) : QByteArray(); }

protected:
    section_list<T>* List() const { return &(m_pDocument->m_Config.*m_pMember); }

    size_t RecordSize() const override { return sizeof(T); }
    int EntryCount() const override { return m_pDocument ? section_list_size(*List()) : 0; }
    const void* Entry(int index) const override { return &List()->entries[index]; }

    bool StoreRows() override
    {
        section_list<T>* list = List();
        const ROWCOL rows = m_pGrid->GetRowCount();
        T* entries = nullptr;
        // The new array before the old one goes, so a failure keeps the section.
        if (rows > 0) {
            entries = static_cast<T*>(section_alloc(rows, sizeof(T), m_pszAllocWarning));
            if (!entries)
                return false;
            for (ROWCOL r = 1; r <= rows; r++)
                m_pGrid->GetRowRecord(&entries[r - 1], r);
        }
        section_list_release(*list);
        list->entries = entries;
        list->count = static_cast<int32_t>(rows);
        return true;
    }

    bool ReloadSection() override { return ReloadSectionList(m_pDocument, *List(), m_pLoad); }

    bool SaveSection(config_store* store) override { return m_pSave(store, List(), 1) != 0; }

private:
    section_list<T> config_image::*m_pMember;
    load_fn m_pLoad;
    save_fn m_pSave;
    const char* m_pszAllocWarning;
};
