// rip_panel.cpp -- the RIP grid and panel.
#include "editors/rip_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>

#include "config/counts.h"
#include "config/routing.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// SetRowRecord and GetRowRecord share these numbers with the grid layout. Input and output have to
// stay neighbours, because one style range covers both.
constexpr ROWCOL COL_INTERFACE = 1;
constexpr ROWCOL COL_ENABLE = 2;
constexpr ROWCOL COL_INPUT = 3;
constexpr ROWCOL COL_OUTPUT = 4;
constexpr ROWCOL COL_AUTH = 5;
constexpr ROWCOL COL_PASSWORD = 6;

// The words have to match those in versions_text and versions_bits exactly; a choice known only
// here would be stored as no version at all.
const QString VERSION_CHOICES = QStringLiteral("None\nBoth\nV1\nV2\n");
// Matched by text in GetRowRecord, where a word other than "Clear" or "MD5" stores no
// authentication bit.
const QString AUTH_CHOICES = QStringLiteral("None\nClear\nMD5\n");

// Where the title, the switches and the grid stand in the panel.
constexpr int MARGIN = 8;
constexpr int GAP = 6;

// "Both", "V1", "V2" or "None" of the pair of version bits.
QString versions_text(uint32_t options, uint32_t v1, uint32_t v2)
{
    // The pair is tested first; otherwise an entry with both bits would show as V1 and lose its V2
    // bit at the next commit.
    if ((options & v1) && (options & v2))
        return QStringLiteral("Both");
    if (options & v1)
        return QStringLiteral("V1");
    if (options & v2)
        return QStringLiteral("V2");
    return QStringLiteral("None");
}

// A text that matches no choice stores no bit.
uint32_t versions_bits(const QString& text, uint32_t v1, uint32_t v2)
{
    if (text == QLatin1String("Both"))
        return v1 | v2;
    if (text == QLatin1String("V1"))
        return v1;
    if (text == QLatin1String("V2"))
        return v2;
    return 0;
}

}  // namespace

CRipGrid::CRipGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_RIP_LAYOUT);
}

// Fills one grid row from an interface entry: first the cell styles, then the values. GetRowRecord
// is its inverse, so a value shown here needs its counterpart there.
void CRipGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* entry = static_cast<const rip_iface_rec*>(record);
    const uint32_t options = entry->options;
    // The user cannot edit the name, but GetRowRecord still reads it back from this cell, so it
    // has to be filled.
    SetStyleRange(row, COL_INTERFACE, row, COL_INTERFACE, CGridStyle().SetReadOnly(true));
    SetStyleRange(row, COL_ENABLE, row, COL_ENABLE,
                  CGridStyle().SetControl(GRID_CTRL_CHECKBOX).SetHorizontalAlignment(Qt::AlignHCenter));
    const CGridStyle versions = CGridStyle().SetControl(GRID_CTRL_DROPDOWNLIST).SetChoiceList(VERSION_CHOICES);
    SetStyleRange(row, COL_INPUT, row, COL_OUTPUT, versions);
    SetStyleRange(row, COL_AUTH, row, COL_AUTH,
                  CGridStyle().SetControl(GRID_CTRL_DROPDOWNLIST).SetChoiceList(AUTH_CHOICES));
    SetValueRange(row, COL_INTERFACE, RecordFieldText(entry->name));
    SetValueRange(row, COL_ENABLE, (options & RIP_IFACE_ENABLED) ? QStringLiteral("1") : QStringLiteral("0"));
    SetValueRange(row, COL_INPUT, versions_text(options, RIP_IFACE_ACCEPT_V1, RIP_IFACE_ACCEPT_V2));
    SetValueRange(row, COL_OUTPUT, versions_text(options, RIP_IFACE_SEND_V1, RIP_IFACE_SEND_V2));
    QString auth = QStringLiteral("None");
    // If both authentication bits are set, Clear wins, and a commit then stores that bit alone.
    if (options & RIP_IFACE_AUTH_CLEAR)
        auth = QStringLiteral("Clear");
    else if (options & RIP_IFACE_AUTH_MD5)
        auth = QStringLiteral("MD5");
    SetValueRange(row, COL_AUTH, auth);
    SetValueRange(row, COL_PASSWORD, RecordFieldText(entry->password));
}

void CRipGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* entry = static_cast<rip_iface_rec*>(record);
    // The entry is cleared first because the options below are only added with OR and the texts do
    // not fill the rest of their fields. Old bits and old text would otherwise survive.
    std::memset(entry, 0, sizeof *entry);
    SetRecordField(entry->name, GetValueRowCol(row, COL_INTERFACE));
    if (GetValueRowCol(row, COL_ENABLE) == QLatin1String("1"))
        entry->options |= RIP_IFACE_ENABLED;
    // Accept V1 with send Both, for example, adds three bits: one from this line and two from the
    // next.
    entry->options |= versions_bits(GetValueRowCol(row, COL_INPUT), RIP_IFACE_ACCEPT_V1, RIP_IFACE_ACCEPT_V2);
    entry->options |= versions_bits(GetValueRowCol(row, COL_OUTPUT), RIP_IFACE_SEND_V1, RIP_IFACE_SEND_V2);
    const QString auth = GetValueRowCol(row, COL_AUTH);
    if (auth == QLatin1String("Clear"))
        entry->options |= RIP_IFACE_AUTH_CLEAR;
    else if (auth == QLatin1String("MD5"))
        entry->options |= RIP_IFACE_AUTH_MD5;
    SetRecordField(entry->password, GetValueRowCol(row, COL_PASSWORD));
}

// The base class reaches the section through the member pointer given here. The grid is a child of
// the panel, so Qt deletes it with the panel.
CRipPanel::CRipPanel(QWidget* parent)
    : CRecordGridPanel<rip_rec>(IDD_RIP_PANEL, &config_image::rip, parent), m_pGrid(new CRipGrid(this))
{
    QLabel* title = CreateTitle(QStringLiteral("Routing Information Protocol (RIP)"));
    title->move(MARGIN, MARGIN);
    title->adjustSize();
    auto* enable = new QCheckBox(QStringLiteral("&Enable RIP"), this);
    enable->setObjectName(ControlName(IDC_RIP_ENABLE));
    auto* advertise = new QCheckBox(QStringLiteral("&Advertise default route"), this);
    advertise->setObjectName(ControlName(IDC_RIP_ADVERTISE_DEFAULT));
    m_pGrid->setObjectName(ControlName(IDC_RIP_GRID));
}

bool CRipPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    // The title's font is set now: the switches and the grid stand below it.
    auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE));
    title->adjustSize();
    // bottom() is the last pixel row inside the title: at y 8 with a height of 20 it is 27, so the
    // first switch starts at 35.
    int top = title->geometry().bottom() + MARGIN;
    for (int id : {IDC_RIP_ENABLE, IDC_RIP_ADVERTISE_DEFAULT}) {
        QWidget* box = GetDlgItem(id);
        box->adjustSize();
        box->move(MARGIN, top);
        top = box->geometry().bottom() + GAP;
    }
    // The loop has already added GAP below the last switch; 8 - 6 = 2 more makes the distance a
    // full MARGIN.
    m_pGrid->move(MARGIN, top + MARGIN - GAP);
    m_pGrid->InitAndFitWindow(true);
    m_pGrid->show();
    // Set last, once the grid is ready: exchanges, snapshots and resizes leave the grid alone
    // until then.
    m_bInitialized = true;
    return true;
}

void CRipPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_pDocument)
        return;
    rip_rec& rip = Record();
    // A load empties the grid and builds it again from the record, so rows from an earlier load do
    // not pile up.
    if (!pDX->m_bSaveAndValidate && m_bInitialized) {
        m_pGrid->ResetCurrentCell();
        m_pGrid->SetRowCount(0);
        // A damaged count never reaches past the array.
        const int count = rip_entry_count(&rip);
        for (int i = 0; i < count; i++)
            m_pGrid->InsertRecordRow(&rip.interfaces[i], false, i);
        m_bEnableRip = (rip.options & RIP_OPT_ENABLED) ? 1 : 0;
        m_bAdvertiseDefault = (rip.options & RIP_OPT_ADVERTISE_DEFAULT) ? 1 : 0;
    }
    // On a save these lines bring the boxes into the members that StoreInto reads, so they have to
    // run before it.
    DDX_Check(pDX, IDC_RIP_ENABLE, m_bEnableRip);
    DDX_Check(pDX, IDC_RIP_ADVERTISE_DEFAULT, m_bAdvertiseDefault);
    if (!pDX->m_bSaveAndValidate || !m_bInitialized)
        return;
    // What the user is choosing in a cell counts too.
    DDX_GridControl(pDX, m_pGrid);
    StoreInto(&rip);
}

// Serves both the commit, on the document's record, and the snapshot, on a copy. It takes the
// switches from the members, not from the boxes, so an exchange must have updated those first.
void CRipPanel::StoreInto(rip_rec* rip) const
{
    // Only the two switches are the panel's; every other bit stays.
    rip->options &= ~(RIP_OPT_ENABLED | RIP_OPT_ADVERTISE_DEFAULT);
    if (m_bEnableRip)
        rip->options |= RIP_OPT_ENABLED;
    if (m_bAdvertiseDefault)
        rip->options |= RIP_OPT_ADVERTISE_DEFAULT;
    // Rows past the array's size are dropped instead of written beyond its end. Grid rows count
    // from 1 and entries from 0: three rows give a count of 3 and fill entries 0 to 2. Entries
    // after the count keep their bytes.
    const ROWCOL rows = std::min<ROWCOL>(m_pGrid->GetRowCount(), RIP_MAX_INTERFACES);
    rip->count = static_cast<int32_t>(rows);
    for (ROWCOL r = 1; r <= rows; r++)
        m_pGrid->GetRowRecord(&rip->interfaces[r - 1], r);
}

// Does not use DefaultSectionRecord, because rip_default needs the whole configuration besides the
// record. The controls are filled last, from the reset record.
void CRipPanel::Default()
{
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    rip_default(&m_pDocument->m_Config, &Record());
    m_pDocument->SetSectionModified(true, &Record().flags);
    UpdateData(false);
}

void CRipPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

// Called on the connection worker during a reload, so it must not touch widgets. The record is the
// scratch copy; the section is replaced only if this returns true.
bool CRipPanel::LoadRecord(config_store* store, rip_rec* rip)
{
    return rip_load(store, &m_pDocument->m_Config, rip) != 0;
}

// Runs on the worker inside the write frame; returning false keeps the frame's closing call from
// being made and leaves the section marked.
bool CRipPanel::SaveRecord(config_store* store, rip_rec* rip)
{
    return rip_save(store, rip, 1) != 0;
}

void CRipPanel::resizeEvent(QResizeEvent* event)
{
    CSectionPanel::resizeEvent(event);
    // Qt can resize the panel before OnInitDialog has set up the grid; fitting waits until then.
    if (m_bInitialized)
        OnSizeFitGrid(this, m_pGrid);
}
