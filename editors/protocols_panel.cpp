// protocols_panel.cpp -- the IP protocols grid and panel.
#include "editors/protocols_panel.h"

#include <cstring>

#include "config/bytes.h"

namespace {

constexpr ROWCOL COL_NAME = 1;
constexpr ROWCOL COL_NUMBER = 2;

// The decimal number the text begins with (after white space), kept to its
// low 16 bits as the record holds it; the commit's checks have refused
// anything else before a section is written.
uint16_t protocol_number(const QString& text)
{
    const QString trimmed = text.trimmed();
    uint32_t value = 0;
    for (QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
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
    ClearSelection();
    if (select) {
        SetCurrentCell(row, COL_NAME);
        SelectRange(row, COL_NAME, row, COL_NUMBER);
    }
}

void CProtocolsGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* protocol = static_cast<const proto_rec*>(record);
    SetValueRange(row, COL_NAME,
                  QString::fromLatin1(protocol->name, static_cast<int>(text_len(protocol->name, sizeof protocol->name))));
    SetValueRange(row, COL_NUMBER, QString::number(protocol->number));
    SetStyleRange(row, COL_NUMBER, row, COL_NUMBER, CGridStyle().SetHorizontalAlignment(Qt::AlignRight));
}

void CProtocolsGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* protocol = static_cast<proto_rec*>(record);
    std::memset(protocol, 0, sizeof *protocol);
    const QByteArray name = GetValueRowCol(row, COL_NAME).toLatin1();
    copy_text(protocol->name, sizeof protocol->name, name.constData(), static_cast<size_t>(name.size()));
    protocol->number = protocol_number(GetValueRowCol(row, COL_NUMBER));
}
