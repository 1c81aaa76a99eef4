// content_acl_panel.cpp -- the content access lists grid and panel.
#include "editors/content_acl_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "config/bytes.h"
#include "config/contact.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/res_strings.h"

// Edits a list of content access entries with a grid and a form below the title. The grid keeps
// each entry in a map and finds it through an id stored in the row, while the form shows one entry
// at a time, that of the pending row. Description, source and the disabled state go into the
// current row as soon as the user changes them; the facility and category boxes wait for
// CommitForm. CommitForm must therefore run before the form shows another row, before rows are
// deleted and before the section is saved. On save the base panel reads the rows back as records.
const acl_category g_AclCategories[ACL_CATEGORY_COUNT] = {
    {0x001, 1321, "Violence / Profanity"},
    {0x002, 1015, "Partial Nudity"},
    {0x004, 1016, "Full Nudity"},
    {0x008, 1017, "Sexual Acts"},
    {0x010, 1019, "Gross Depictions"},
    {0x020, 1021, "Intolerance"},
    {0x040, 1022, "Satanic or Cult"},
    {0x080, 1023, "Drugs / Drug Culture"},
    {0x100, 1024, "Militant Extremist"},
    {0x200, 1025, "Sex Education"},
    {0x400, 1026, "Questionable/Illegal && Gambling"},
    {0x800, 1029, "Alcohol / Tobacco"},
};

namespace {

// Data columns start at 1 because column 0 is the row header, whose cell also carries the entry's
// id.
constexpr ROWCOL COL_ENABLE = 1;
constexpr ROWCOL COL_DESCRIPTION = 2;
constexpr int ROW_HEADER_WIDTH = 20;
constexpr int ENABLE_WIDTH = 80;
// Where the title, the form and the grid stand in the panel.
constexpr int MARGIN = 8;
constexpr int BOTTOM_GAP = 5;
constexpr int MIN_GRID_WIDTH = 480;
constexpr int DESCRIPTION_WIDTH = 320;

// The controls that follow the entry's disabled flag.
constexpr int g_FormIds[] = {IDC_ACL_DESCRIPTION_LABEL, IDC_ACL_FACILITY_GROUP, IDC_ACL_CYBERNOT, IDC_ACL_WEBSENSE,
                             IDC_ACL_SOURCE,            IDC_ACL_SOURCE_LABEL,   IDC_ACL_DESCRIPTION};

// N is deduced from the array, so the bound is the field's own size and a plain pointer does not
// compile here.
template <size_t N>
QString field_text(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, N)));
}

template <size_t N>
void store_text(char (&field)[N], const QString& text)
{
    // Conversion comes before the copy so that the length passed on counts Latin-1 bytes, one for
    // each character. Characters outside Latin-1 do not survive it.
    const QByteArray bytes = text.toLatin1();
    copy_text(field, N, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QCheckBox* add_check(QWidget* parent, int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(ControlName(id));
    return box;
}

QLabel* add_label(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(ControlName(id));
    // Plain text keeps Qt from reading a label as rich text when it happens to look like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// ---- the entry ----

CAccessListEntry::CAccessListEntry(const QString& description, const QString& source, uint32_t flags,
                                   uint32_t categories)
    : m_strDescription(description), m_strSource(source), m_nFlags(flags), m_nCategories(categories)
{
}

CAccessListEntry::CAccessListEntry(const urlaccess_rec& record)
    : m_strDescription(field_text(record.description)),
      m_strSource(field_text(record.source)),
      m_nFlags(record.options),
      m_nCategories(record.categories)
{
}

void CAccessListEntry::ToRecord(urlaccess_rec* record) const
{
    // Clearing first makes the bytes behind short texts and between fields zero, so equal entries
    // give equal records whatever the buffer held before.
    std::memset(record, 0, sizeof *record);
    store_text(record->description, m_strDescription);
    store_text(record->source, m_strSource);
    record->options = m_nFlags;
    record->categories = m_nCategories;
}

// ---- the grid ----

CContentAclGrid::CContentAclGrid(QWidget* parent) : CConfigGrid(parent)
{
    SetColCount(2);
}

void CContentAclGrid::OnGridInitialUpdate()
{
    CConfigGrid::OnGridInitialUpdate();
    const QStringList titles = LoadResString(IDS_ACL_GRID_HEADERS).split(QLatin1Char('\n'));
    // value() gives an empty title when the resource has fewer lines than columns, where at()
    // would assert.
    SetValueRange(0, COL_ENABLE, titles.value(0));
    SetValueRange(0, COL_DESCRIPTION, titles.value(1));
    SetColWidth(0, ROW_HEADER_WIDTH);
    SetColWidth(COL_ENABLE, ENABLE_WIDTH);
    // The description takes the rest of the window's width.
    horizontalHeader()->setStretchLastSection(true);
}


CAccessListEntry* CContentAclGrid::EntryOf(ROWCOL row)
{
    // Shares the lookup of the const overload. The cast back is well defined because this overload
    // runs only on a grid that is not const.
    return const_cast<CAccessListEntry*>(static_cast<const CContentAclGrid*>(this)->EntryOf(row));
}

const CAccessListEntry* CContentAclGrid::EntryOf(ROWCOL row) const
{
    // Row 0 is the header and data rows run from 1 to GetRowCount(), so both ends are checked
    // before the cell is asked for its id.
    if (row < 1 || row > GetRowCount())
        return nullptr;
    const QVariant id = GetItemData(row, 0);
    if (!id.isValid())
        return nullptr;
    auto it = m_Entries.find(id.toUInt());
    return it == m_Entries.end() ? nullptr : &it->second;
}

// Redraws a row from its entry, which is the one source of truth. Code that changes an entry calls
// this afterwards, or the grid would go on showing the old text and shading.
void CContentAclGrid::RefreshRow(ROWCOL row)
{
    const CAccessListEntry* entry = EntryOf(row);
    if (!entry)
        return;
    SetValueRange(row, COL_ENABLE, LoadResString(entry->IsDisabled() ? IDS_DISABLED : IDS_ENABLED));
    SetValueRange(row, COL_DESCRIPTION, entry->m_strDescription);
    SetRowState(static_cast<int>(row), entry->IsDisabled());
}

void CContentAclGrid::AppendEntry(const CAccessListEntry& entry, bool select, int after_row)
{
    if (!IsInitialized())
        return;
    // Ids only count up and are not reset by RemoveAll, so an id still held by an old row cannot
    // come to mean a newer entry. Row numbers would not do as keys, since they shift when rows are
    // inserted or removed.
    const uint32_t id = m_nNextId++;
    m_Entries[id] = entry;
    const ROWCOL row = InsertRow(nullptr, false, after_row);
    // The id has to be in the cell before RefreshRow, which finds the entry through it; in the
    // other order the row would stay blank.
    SetItemData(row, 0, QVariant(id));
    RefreshRow(row);
    if (select) {
        ClearSelection();
        SelectRows(row, row);
        // Made current last, when the row is complete, because a notice of the new current row
        // leads the panel to read its entry into the form.
        SetCurrentCell(row, COL_ENABLE);
    }
}

void CContentAclGrid::SetEntry(const CAccessListEntry& entry, int row)
{
    if (!IsInitialized())
        return;
    const ROWCOL target = DataRow(row);
    if (CAccessListEntry* held = EntryOf(target)) {
        *held = entry;
        RefreshRow(target);
    }
}

void CContentAclGrid::GetEntry(CAccessListEntry* entry, int row) const
{
    // The caller's entry is written in either case, so a missing row yields empty texts and zero
    // words instead of what the variable held before.
    const CAccessListEntry* held = IsInitialized() ? EntryOf(DataRow(row)) : nullptr;
    *entry = held ? *held : CAccessListEntry();
}

void CContentAclGrid::SetDescription(const QString& text, int row)
{
    if (!IsInitialized())
        return;
    const ROWCOL target = DataRow(row);
    if (CAccessListEntry* held = EntryOf(target)) {
        held->m_strDescription = text;
        RefreshRow(target);
    }
}

void CContentAclGrid::SetDisabled(bool disabled, int row)
{
    if (!IsInitialized())
        return;
    const ROWCOL target = DataRow(row);
    if (CAccessListEntry* held = EntryOf(target)) {
        // Touches the disabled bit alone; the facility bits in the same word keep their values.
        held->m_nFlags = disabled ? (held->m_nFlags | URLACCESS_OPT_DISABLED) : (held->m_nFlags & ~URLACCESS_OPT_DISABLED);
        RefreshRow(target);
    }
}

void CContentAclGrid::RemoveAll()
{
    if (!IsInitialized())
        return;
    // The current cell is dropped while its row still exists, and the entries go last, so rows
    // being removed can still look theirs up.
    ResetCurrentCell();
    SetRowCount(0);
    m_Entries.clear();
}

void CContentAclGrid::GetRowRecord(void* record, ROWCOL row)
{
    CAccessListEntry entry;
    GetEntry(&entry, static_cast<int>(row));
    entry.ToRecord(static_cast<urlaccess_rec*>(record));
}

// ---- the panel ----

CContentAclPanel::CContentAclPanel(QWidget* parent)
    : CRecordListPanel<urlaccess_rec>(IDD_CONTENT_ACL_PANEL, QStringLiteral("Velk Box Edit Content Access Lists"),
                                      &config_image::url_access, urlaccess_load, urlaccess_save,
                                      "Error allocating space for URL acess list. %m.", parent),
      m_pAclGrid(new CContentAclGrid(this))
{
    SetGrid(m_pAclGrid);
    m_pAclGrid->setObjectName(ControlName(IDC_ACL_GRID));
    m_pAclGrid->setAccessibleName(QStringLiteral("Access List Grid"));

    // The form is not in a layout of the panel. InitGrid places it and the grid by hand, so a
    // change in its height has to be followed there.
    m_pForm = new QWidget(this);
    auto* layout = new QVBoxLayout(m_pForm);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* fields = new QGridLayout;
    fields->addWidget(add_label(m_pForm, IDC_ACL_DESCRIPTION_LABEL, QStringLiteral("Description:")), 0, 0);
    auto* description = new QLineEdit(m_pForm);
    description->setObjectName(ControlName(IDC_ACL_DESCRIPTION));
    description->setMinimumWidth(DESCRIPTION_WIDTH);
    fields->addWidget(description, 0, 1);
    fields->addWidget(add_check(m_pForm, IDC_ACL_DISABLE, "&Disable"), 0, 2);
    fields->addWidget(add_label(m_pForm, IDC_ACL_SOURCE_LABEL, QStringLiteral("Source address:")), 1, 0);
    m_pSourceCombo = new QComboBox(m_pForm);
    m_pSourceCombo->setObjectName(ControlName(IDC_ACL_SOURCE));
    m_pSourceCombo->setEditable(false);
    fields->addWidget(m_pSourceCombo, 1, 1);
    layout->addLayout(fields);

    auto* facility = new QGroupBox(QStringLiteral("Content Filtering Facility"), m_pForm);
    facility->setObjectName(ControlName(IDC_ACL_FACILITY_GROUP));
    auto* facility_layout = new QHBoxLayout(facility);
    facility_layout->addWidget(add_check(facility, IDC_ACL_WEBSENSE, "WebSENSE"));
    facility_layout->addWidget(add_check(facility, IDC_ACL_CYBERNOT, "CyberNOT"));
    facility_layout->addStretch(1);
    layout->addWidget(facility);

    auto* categories = new QGroupBox(QStringLiteral("CyberNOT URL Filter List Types to Block"), m_pForm);
    categories->setObjectName(ControlName(IDC_ACL_CATEGORY_GROUP));
    auto* category_layout = new QGridLayout(categories);
    constexpr int columns = 3;
    // Fills the grid row by row: with three columns, index 4 lands in row 1, column 1, and the
    // last, index 11, in row 3, column 2. A doubled ampersand in a text shows as one, since Qt
    // takes a single one as a shortcut mark.
    for (int i = 0; i < ACL_CATEGORY_COUNT; i++)
        category_layout->addWidget(add_check(categories, g_AclCategories[i].id, g_AclCategories[i].text), i / columns,
                                   i % columns);
    layout->addWidget(categories);

    connect(m_pAclGrid, &CConfigGrid::CurrentRowMoved, this, &CContentAclPanel::OnCurrentRowMoved);
    connect(m_pAclGrid, &CConfigGrid::SelectionDragStarting, this, &CContentAclPanel::OnSelectionDragStarting);
    // clicked and activated fire for the user's actions and not for setChecked or setCurrentIndex,
    // so filling the form from an entry does not run these handlers. The description's textChanged
    // is different: it also fires on setText.
    connect(findChild<QCheckBox*>(ControlName(IDC_ACL_DISABLE)), &QCheckBox::clicked, this,
            &CContentAclPanel::OnDisableClicked);
    connect(findChild<QCheckBox*>(ControlName(IDC_ACL_CYBERNOT)), &QCheckBox::clicked, this,
            &CContentAclPanel::OnCyberNotClicked);
    connect(description, &QLineEdit::textChanged, this, &CContentAclPanel::OnDescriptionChanged);
    connect(m_pSourceCombo, &QComboBox::activated, this, &CContentAclPanel::OnSourceActivated);
}

bool CContentAclPanel::OnInitDialog()
{
    FillSourceCombo();
    // The argument is the entry's disabled flag, so true greys the form out. With no row shown yet
    // there is nothing to edit, and the Disable box is turned off separately because EnableForm
    // does not cover it.
    EnableForm(true);
    if (QWidget* disable = GetDlgItem(IDC_ACL_DISABLE))
        disable->setEnabled(false);
    return CListPanel::OnInitDialog();
}

void CContentAclPanel::InitGrid()
{
    m_pAclGrid->Initialize();
    // The form between the title and the grid, the grid at least as wide.
    const QPoint top = m_pAclGrid->pos();
    m_pForm->adjustSize();
    m_pForm->move(top);
    const int width = std::max(MIN_GRID_WIDTH, m_pForm->width());
    // QRect::bottom() is the last line inside the form. A form at 40 with height 200 ends at 239,
    // which puts the grid at 247.
    const int grid_top = m_pForm->geometry().bottom() + MARGIN;
    // The taller of two heights wins: all the rows with the frame, or the space left in the panel.
    // For a panel 600 high and a grid top of 247 the space is 600 - 5 - 247 = 348.
    const int height = std::max(m_pAclGrid->CalcSumOfRowHeights() + 2 * m_pAclGrid->frameWidth() + 1,
                                this->height() - BOTTOM_GAP - grid_top);
    m_pAclGrid->setGeometry(top.x(), grid_top, width, height);
    m_pAclGrid->SetFittedSize(m_pAclGrid->size());
}

void CContentAclPanel::resizeEvent(QResizeEvent* event)
{
    // Not the list panels' whole rows: the grid reaches down to just above
    // the panel's bottom.
    CSectionPanel::resizeEvent(event);
    if (!m_bInitialized)
        return;
    const QRect rect = m_pAclGrid->geometry();
    // Room for the header and one data row. With the grid top at 247, a panel 400 high gives 148,
    // but one 260 high would give only 8, and this minimum takes over.
    const int minimum = m_pAclGrid->GetRowHeight(0) + m_pAclGrid->GetRowHeight(1) + 2 * m_pAclGrid->frameWidth();
    m_pAclGrid->resize(rect.width(), std::max(minimum, height() - BOTTOM_GAP - rect.top()));
}

void CContentAclPanel::showEvent(QShowEvent* event)
{
    CListPanel::showEvent(event);
    // What the form holds stays with its row: the refill below would put
    // the row's stored entry over check boxes not yet committed.
    CommitForm();
    // Refilling picks up the current address names but loses the chosen item, so it must follow
    // CommitForm, which reads the combo, and precede ShowRow, which selects the source again.
    FillSourceCombo();
    ROWCOL row = 0, col = 0;
    if (m_bInitialized && m_pAclGrid->GetCurrentDataCell(&row, &col))
        ShowRow(row);
}

void CContentAclPanel::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) {
        // Box changes of the shown row exist only in the form until now; without this step the
        // last edits would be missing from the records.
        CommitForm();
        // The grid's step, then the rows as the section's entries.
        CListPanel::DoDataExchange(pDX);
        return;
    }
    // Old rows and entries go before the base panel adds the section's rows, or the list would
    // hold both sets.
    m_pAclGrid->RemoveAll();
    CListPanel::DoDataExchange(pDX);
    if (!m_bInitialized || !m_pDocument)
        return;
    // Cleared before the form is blanked, so a later commit cannot write the empty form into one
    // of the new rows.
    m_nPendingRow = -1;
    EntryToForm(CAccessListEntry());
    EnableForm(true);
    if (QWidget* disable = GetDlgItem(IDC_ACL_DISABLE))
        disable->setEnabled(false);
}

void CContentAclPanel::AddRow(const void* record, bool select, int after_row)
{
    m_pAclGrid->AppendEntry(CAccessListEntry(*static_cast<const urlaccess_rec*>(record)), select, after_row);
}

// Writes the description only and relies on the caller having zeroed the record, as Insert does.
void CContentAclPanel::NewRecord(void* record)
{
    // "<Description>", no source, nothing set.
    store_text(static_cast<urlaccess_rec*>(record)->description, LoadResString(IDS_FILTER_NEW_DESCRIPTION));
}

void CContentAclPanel::Insert()
{
    if (!m_bInitialized)
        return;
    urlaccess_rec record;
    std::memset(&record, 0, sizeof record);
    NewRecord(&record);
    // Appending at the end leaves the existing row numbers as they are, so a pending row noted
    // earlier still names its own entry when the form is committed.
    m_pAclGrid->AppendEntry(CAccessListEntry(record), true, -1);
    CommitForm();
    if (QWidget* disable = GetDlgItem(IDC_ACL_DISABLE))
        disable->setEnabled(true);
    if (m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CContentAclPanel::OnUpdateInsert(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

void CContentAclPanel::Delete()
{
    if (!m_bInitialized)
        return;
    // The form's row may be left standing when it is not selected.
    CommitForm();
    CListPanel::Delete();
    // Removing rows renumbers those below them. The remembered number could now name another
    // entry, and a commit would overwrite it.
    m_nPendingRow = -1;
}

void CContentAclPanel::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(m_bInitialized && m_pAclGrid->GetRowCount() > 0);
}

// ---- the grid's notices and the form's handlers ----

void CContentAclPanel::OnCurrentRowMoved(int row, int)
{
    // Must come first, since ShowRow replaces both the pending row and the contents of the form.
    CommitForm();
    // A notice that was on its way while the rows changed may name a row
    // that is gone.
    if (row > 0 && static_cast<ROWCOL>(row) <= m_pAclGrid->GetRowCount())
        ShowRow(static_cast<ROWCOL>(row));
}

void CContentAclPanel::OnSelectionDragStarting(int, int)
{
    // Rows of this grid never move by dragging, so the form keeps its row:
    // forgetting it would drop the next edits of the check boxes when the
    // press ends on the cell that was already current.
    CommitForm();
}

void CContentAclPanel::OnDisableClicked()
{
    const bool disabled = IsChecked(IDC_ACL_DISABLE);
    EnableForm(disabled);
    // Stored at once, so that the row's text and shading follow the click without waiting for a
    // commit.
    m_pAclGrid->SetDisabled(disabled, -1);
}

// Only switches the category boxes. The facility bit itself is stored by the next CommitForm, and
// the boxes keep their checks while greyed, so turning the facility off does not clear the
// categories.
void CContentAclPanel::OnCyberNotClicked()
{
    EnableCategories(IsChecked(IDC_ACL_CYBERNOT));
}

void CContentAclPanel::OnDescriptionChanged(const QString& text)
{
    m_pAclGrid->SetDescription(text, -1);
}

void CContentAclPanel::OnSourceActivated(int index)
{
    if (index < 0)
        return;
    // Without a current row there is nothing to store into.
    CAccessListEntry entry;
    // Starts from the held entry so that only the source changes; box changes not yet committed
    // stay in the form for CommitForm.
    m_pAclGrid->GetEntry(&entry, -1);
    entry.m_strSource = m_pSourceCombo->itemText(index);
    m_pAclGrid->SetEntry(entry, -1);
}

// ---- the form ----

bool CContentAclPanel::IsChecked(int id) const
{
    auto* box = findChild<QCheckBox*>(ControlName(id));
    return box && box->isChecked();
}

void CContentAclPanel::SetChecked(int id, bool checked)
{
    if (auto* box = findChild<QCheckBox*>(ControlName(id)))
        box->setChecked(checked);
}

void CContentAclPanel::FillSourceCombo()
{
    m_pSourceCombo->clear();
    // The mark for no choice has to be item 0, because EntryToForm falls back to that index when a
    // source matches no name.
    m_pSourceCombo->addItem(QString::fromLatin1(g_szNothingChosen));
    if (CVelkadmApp* app = GetVelkadmApp())
        m_pSourceCombo->addItems(app->m_AddressObjectNames);
}

void CContentAclPanel::EntryToForm(const CAccessListEntry& entry)
{
    SetChecked(IDC_ACL_DISABLE, entry.IsDisabled());
    if (auto* edit = findChild<QLineEdit*>(ControlName(IDC_ACL_DESCRIPTION)))
        edit->setText(entry.m_strDescription);
    // The object of that name (any case), else "???": the first name that
    // merely begins with the text would be another object.
    int index = 0;
    // Whole names are compared: for the source "lan" and the names "LAN2" and "LAN", the second is
    // chosen.
    for (int i = 0; i < m_pSourceCombo->count(); i++) {
        if (m_pSourceCombo->itemText(i).compare(entry.m_strSource, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    m_pSourceCombo->setCurrentIndex(m_pSourceCombo->count() > 0 ? index : -1);
    for (const acl_category& category : g_AclCategories)
        SetChecked(category.id, (entry.m_nCategories & category.bit) != 0);
    SetChecked(IDC_ACL_WEBSENSE, (entry.m_nFlags & URLACCESS_OPT_WEBSENSE) != 0);
    SetChecked(IDC_ACL_CYBERNOT, (entry.m_nFlags & URLACCESS_OPT_CYBERNOT) != 0);
    // Comes after the CyberNOT box is set, because EnableForm reads that box to decide about the
    // categories.
    EnableForm(entry.IsDisabled());
}

// Builds the entry from nothing but the form: it starts empty and each checked box adds its bit.
// Greyed boxes count as well, so disabling an entry keeps its settings.
void CContentAclPanel::FormToEntry(CAccessListEntry* entry) const
{
    *entry = CAccessListEntry();
    if (auto* edit = findChild<QLineEdit*>(ControlName(IDC_ACL_DESCRIPTION)))
        entry->m_strDescription = edit->text();
    entry->m_strSource =
        m_pSourceCombo->currentIndex() >= 0 ? m_pSourceCombo->currentText() : QString::fromLatin1(g_szNothingChosen);
    for (const acl_category& category : g_AclCategories)
        if (IsChecked(category.id))
            entry->m_nCategories |= category.bit;
    if (IsChecked(IDC_ACL_WEBSENSE))
        entry->m_nFlags |= URLACCESS_OPT_WEBSENSE;
    if (IsChecked(IDC_ACL_CYBERNOT))
        entry->m_nFlags |= URLACCESS_OPT_CYBERNOT;
    if (IsChecked(IDC_ACL_DISABLE))
        entry->m_nFlags |= URLACCESS_OPT_DISABLED;
}

void CContentAclPanel::EnableForm(bool disabled)
{
    EnableControls(static_cast<int>(std::size(g_FormIds)), g_FormIds, !disabled);
    EnableCategories(!disabled && IsChecked(IDC_ACL_CYBERNOT));
}

void CContentAclPanel::EnableCategories(bool enable)
{
    // The boxes are switched along with their group, because a Qt child that was disabled
    // explicitly stays disabled when its parent is enabled again.
    if (QWidget* group = GetDlgItem(IDC_ACL_CATEGORY_GROUP))
        group->setEnabled(enable);
    for (const acl_category& category : g_AclCategories)
        if (QWidget* box = GetDlgItem(category.id))
            box->setEnabled(enable);
}

void CContentAclPanel::CommitForm()
{
    // No pending row, or one beyond the present end of the grid, means there is no entry to write
    // into.
    if (m_nPendingRow < 1 || static_cast<ROWCOL>(m_nPendingRow) > m_pAclGrid->GetRowCount())
        return;
    CAccessListEntry entry;
    FormToEntry(&entry);
    m_pAclGrid->SetEntry(entry, m_nPendingRow);
}

// Does not save what the form held before, so callers commit first. The pending row is set here
// together with the contents, which keeps later commits on the entry being shown.
void CContentAclPanel::ShowRow(ROWCOL row)
{
    m_nPendingRow = static_cast<int>(row);
    if (QWidget* disable = GetDlgItem(IDC_ACL_DISABLE))
        disable->setEnabled(true);
    CAccessListEntry entry;
    m_pAclGrid->GetEntry(&entry, static_cast<int>(row));
    EntryToForm(entry);
}
