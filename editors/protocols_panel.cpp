// protocols_panel.cpp -- the IP protocols grid and panel.
#include "editors/protocols_panel.h"

#include <cstring>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "editors/validators.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Cell columns count from 1 here, and row 0 takes the headings in InitGrid.
constexpr ROWCOL COL_NAME = 1;
constexpr ROWCOL COL_NUMBER = 2;
// The window is made for this many rows.
constexpr int SHOWN_ROWS = 20;
constexpr int NAME_WIDTH = 160;
constexpr int NUMBER_WIDTH = 90;

// The decimal number the text begins with (after white space), kept to its
// low 16 bits as the record holds it; the commit's checks have refused
// anything else before a section is written.
uint16_t protocol_number(const QString& text)
{
    // Parsing stops at the first character that is not a digit, so "12ab" gives 12, while an empty
    // text or a leading sign gives 0.
    const QString trimmed = text.trimmed();
    uint32_t value = 0;
    for (QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Masking at every digit keeps the product far below the 32-bit limit however long the
        // text is, and still ends at the number modulo 65536: 65537 becomes 1.
        value = (value * 10 + static_cast<uint32_t>(c.unicode() - '0')) & 0xFFFF;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

CProtocolsGrid::CProtocolsGrid(QWidget* parent) : CConfigGrid(parent)
{
    SetColCount(2);
}

void CProtocolsGrid::AddProtocolRow(const proto_rec* protocol, bool select, int after_row)
{
    const ROWCOL row = InsertRow(protocol, false, after_row);
    // Clearing comes first so that only the new row ends up selected. The row comes from
    // InsertRow, as after_row may be -1.
    ClearSelection();
    if (select) {
        SetCurrentCell(row, COL_NAME);
        SelectRange(row, COL_NAME, row, COL_NUMBER);
    }
}

void CProtocolsGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* protocol = static_cast<const proto_rec*>(record);
    // The field's size bounds the length, so reading stays inside the name even if no terminator
    // is found.
    SetValueRange(row, COL_NAME,
                  QString::fromLatin1(protocol->name, static_cast<int>(text_len(protocol->name, sizeof protocol->name))));
    SetValueRange(row, COL_NUMBER, QString::number(protocol->number));
    SetStyleRange(row, COL_NUMBER, row, COL_NUMBER, CGridStyle().SetHorizontalAlignment(Qt::AlignRight));
}

void CProtocolsGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* protocol = static_cast<proto_rec*>(record);
    // Zeroing the whole record leaves no stale bytes behind a short name or in padding.
    std::memset(protocol, 0, sizeof *protocol);
    // The named byte array keeps the converted text alive while copy_text reads from its pointer.
    const QByteArray name = GetValueRowCol(row, COL_NAME).toLatin1();
    copy_text(protocol->name, sizeof protocol->name, name.constData(), static_cast<size_t>(name.size()));
    protocol->number = protocol_number(GetValueRowCol(row, COL_NUMBER));
}

// The base is built before the grid member exists, so the grid is handed over in the body through
// SetGrid. Being a child of the panel, it is deleted with it.
CProtocolsPanel::CProtocolsPanel(QWidget* parent)
    : CRecordListPanel<proto_rec>(IDD_PROTOCOLS_PANEL, QStringLiteral("IP Protocols"), &config_image::protocols,
                                  proto_load, proto_save, "Error allocating space for protocols. %m.", parent),
      m_pProtocolsGrid(new CProtocolsGrid(this))
{
    SetGrid(m_pProtocolsGrid);
    m_nRowLimit = PROTOCOLS_MAX;
}

void CProtocolsPanel::InitGrid()
{
    CProtocolsGrid* grid = m_pProtocolsGrid;
    grid->Initialize();
    grid->SetRowCount(1);
    grid->SetColCount(2);
    grid->SetColWidth(COL_NAME, NAME_WIDTH);
    grid->SetColWidth(COL_NUMBER, NUMBER_WIDTH);
    const CGridStyle left = CGridStyle().SetHorizontalAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->SetValueRange(0, COL_NAME, QStringLiteral("Name"));
    grid->SetValueRange(0, COL_NUMBER, QStringLiteral("Number"));
    grid->SetStyleRange(0, COL_NAME, 0, COL_NUMBER, left);
    const int frame = 2 * grid->frameWidth();
    // Room for a vertical scroll bar is included, so showing one need not cover the number column.
    const int width = grid->CalcSumOfColWidths() + frame +
                      grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int height = grid->GetRowHeight(0) + SHOWN_ROWS * grid->GetRowHeight(1) + 1 + frame;
    grid->resize(width, height);
    grid->SetFittedSize(QSize(width, height));
}

void CProtocolsPanel::AddRow(const void* record, bool select, int after_row)
{
    m_pProtocolsGrid->AddProtocolRow(static_cast<const proto_rec*>(record), select, after_row);
}

void CProtocolsPanel::ValidateRow(CDataExchange* pDX, ROWCOL row)
{
    // The checks work on the cell text, because GetRowRecord shortens a long name and wraps a
    // large number, after which the mistake no longer shows.
    DDV_GridRequired(pDX, m_pProtocolsGrid, row, COL_NAME);
    DDV_GridPort(pDX, m_pProtocolsGrid, row, COL_NUMBER, true);
}

void CProtocolsPanel::Default()
{
    // The document is tested first, so without one no question appears; any answer but Yes leaves
    // the list alone.
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    proto_default(List());
    m_pDocument->SetSectionModified(true, &List()->flags);
    // The defaults went into the record list, not the grid, so this transfer has to follow them or
    // the old rows would stay on display.
    UpdateData(false);
}

void CProtocolsPanel::OnUpdateDefault(CCmdUI* ui)
{
    // The command does not depend on a document here, which is why Default tests for one itself.
    OnUpdateAlwaysEnabled(ui);
}
