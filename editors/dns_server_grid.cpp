// dns_server_grid.cpp -- the DNS server's host grid.
#include "editors/dns_server_grid.h"

#include <QByteArray>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

#include "editors/dns_domain.h"
#include "editors/ip_address.h"
#include "editors/record_text.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// The number is spelled out in this text while OnModifyCell checks against DNSS_HOST_NAME_CHARS,
// so the two have to change together.
const char* const g_szAliasTooLong = "An alias can have at most 19 characters.";

bool ParseDnsAddress(const QString& text, uint32_t* network_value)
{
    // The missing parts of a short form are zeros; a text of four parts
    // (or anything with more dots) is judged as it stands.
    QString full = text;
    if (!text.trimmed().isEmpty())
        for (qsizetype dots = text.count(QLatin1Char('.')); dots < 3; dots++)
            full += QStringLiteral(".0");
    return ParseStoredAddress(full, network_value);
}

CDnsServerGrid::CDnsServerGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_DNS_HOSTS_LAYOUT);
}

void CDnsServerGrid::OnGridInitialUpdate()
{
    CConfigGrid::OnGridInitialUpdate();
    SetRowCount(0);
    // Wide enough for their titles and the grid-cell form of an address;
    // the aliases take the rest of the grid.
    const int char_width = fontMetrics().averageCharWidth();
    SetColWidth(COL_RDNS, std::max(5 * char_width, GetColWidth(COL_RDNS)));
    SetColWidth(COL_ADDRESS, fontMetrics().horizontalAdvance(QStringLiteral("222.222.222.222")) + 2 * char_width);
    SetColWidth(COL_NAME, std::max(95, GetColWidth(COL_NAME)));
    int used = 0;
    // Starts at column 0, ahead of the first host column, so its width also comes off the room
    // left for the aliases.
    for (ROWCOL col = 0; col < COL_ALIASES; col++)
        used += GetColWidth(col);
    SetColWidth(COL_ALIASES, std::max(24 * char_width, width() - used));
    horizontalHeader()->setStretchLastSection(true);
    // A primary name holds what its field stores.
    CGridStyle name;
    name.SetMaxLength(DNSS_HOST_NAME_CHARS);
    SetColumnStyle(COL_NAME, name);
    ResetCurrentCell();
}

void CDnsServerGrid::ClearRows()
{
    // The hosts go even while the grid is not initialized. m_nNextId runs on, so an id used before
    // the clearing is not handed to another host.
    m_Hosts.clear();
    if (IsInitialized()) {
        ResetCurrentCell();
        SetRowCount(0);
    }
}

void CDnsServerGrid::AddHostRow(const dnss_host_rec& host, bool select, int)
{
    if (!IsInitialized())
        return;
    const uint32_t id = m_nNextId++;
    // The host and the row's id must be in place before WriteHostCells, which finds the host
    // through RowId and writes nothing for a row without one. Row numbers change as rows are
    // removed; the id does not.
    m_Hosts[id] = host;
    const ROWCOL row = GetRowCount() + 1;
    InsertRows(row, 1);
    SetItemData(row, 0, QVariant::fromValue(id));
    WriteHostCells(row);
    if (select) {
        ClearSelection();
        SelectRows(row, row);
        SetCurrentCell(row, COL_DISABLE);
    }
    viewport()->update();
}

bool CDnsServerGrid::RowId(ROWCOL row, uint32_t* id) const
{
    if (row < 1 || row > GetRowCount())
        return false;
    const QVariant data = GetItemData(row, 0);
    if (!data.isValid())
        return false;
    *id = data.value<uint32_t>();
    return m_Hosts.count(*id) != 0;
}

void CDnsServerGrid::GetHost(dnss_host_rec* host, int row) const
{
    uint32_t id = 0;
    const ROWCOL target = DataRow(row);
    if (target && RowId(target, &id))
        *host = m_Hosts.at(id);
    else
        InitDnsHostEntry(host);
}

void CDnsServerGrid::SetHost(const dnss_host_rec& host, int row)
{
    uint32_t id = 0;
    const ROWCOL target = DataRow(row);
    if (!target || !RowId(target, &id))
        return;
    m_Hosts[id] = host;
    // Writes the whole row again, so a cell shows the value as stored and not as typed: an address
    // entered as "10.1" comes back with all its parts.
    WriteHostCells(target);
}

void CDnsServerGrid::WriteHostCells(ROWCOL row)
{
    uint32_t id = 0;
    if (!RowId(row, &id))
        return;
    const dnss_host_rec& host = m_Hosts[id];
    SetValueRange(row, COL_DISABLE, (host.options & DNSS_HOST_DISABLED) ? QStringLiteral("1") : QStringLiteral("0"));
    SetValueRange(row, COL_RDNS, (host.options & DNSS_HOST_REVERSE) ? QStringLiteral("1") : QStringLiteral("0"));
    SetValueRange(row, COL_ADDRESS, CIPAddress(host.address).GetGridText());
    SetValueRange(row, COL_NAME, RecordFieldText(host.names[0]));
    // names[0] is the primary name and has its own column. Empty places are left out, and a blank
    // follows each alias: "www" and "ftp" give "www ftp ".
    QString aliases;
    for (int i = 1; i < DNSS_HOST_NAMES; i++) {
        const QString alias = RecordFieldText(host.names[i]);
        if (!alias.isEmpty())
            aliases += alias + QLatin1Char(' ');
    }
    SetValueRange(row, COL_ALIASES, aliases);
}

ROWCOL CDnsServerGrid::DeleteSelectedRows()
{
    const std::vector<ROWCOL> rows = SelectedRows();
    ClearSelection();
    ResetCurrentCell();
    // Runs from the last row to the first, so a removal does not shift the rows still to go: rows
    // 2 and 5 go as 5, then 2. This relies on SelectedRows giving ascending numbers. The host
    // leaves the map first, while RowId can still read its id from the row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const ROWCOL row = *it;
        if (row == 0 || row > GetRowCount())
            continue;
        uint32_t id = 0;
        if (RowId(row, &id))
            m_Hosts.erase(id);
        RemoveRows(row, row);
    }
    viewport()->update();
    return static_cast<ROWCOL>(rows.size());
}

bool CDnsServerGrid::TakeRefusal()
{
    return std::exchange(m_bRefused, false);
}

void CDnsServerGrid::OnModifyCell(ROWCOL row, ROWCOL col)
{
    uint32_t id = 0;
    if (!RowId(row, &id))
        return;
    // The edit works on a copy. A refusal leaves m_Hosts untouched, which is what lets
    // WriteHostCells bring back the old value.
    dnss_host_rec host = m_Hosts[id];
    const QString text = GetValueRowCol(row, col);
    // A refused cell shows the host's old value again, then the message.
    auto refuse = [&](const QString& message) {
        m_bRefused = true;
        WriteHostCells(row);
        if (m_LastRefusal.row == row && m_LastRefusal.col == col && m_LastRefusal.text == text)
            return;
        // Noted before the message opens, so the same text handed in again is recognised. The
        // timer forgets it once the event loop runs, and typing the same wrong text later gets its
        // message again.
        m_LastRefusal = {row, col, text};
        QTimer::singleShot(0, this, [this] { m_LastRefusal = {}; });
        AfxMessageBox(message, MB_OK);
    };
    switch (col) {
    case COL_DISABLE:
        SetRecordBit(host.options, DNSS_HOST_DISABLED, text == QLatin1String("1"));
        break;
    case COL_RDNS:
        SetRecordBit(host.options, DNSS_HOST_REVERSE, text == QLatin1String("1"));
        break;
    case COL_ADDRESS:
        if (!ParseDnsAddress(text, &host.address))
            return refuse(LoadResString(IDS_INVALID_IP));
        break;
    case COL_NAME:
        // A primary name that is too long is cut to fit, while an alias that is too long is
        // refused as a whole.
        SetRecordField(host.names[0], text.left(DNSS_HOST_NAME_CHARS));
        break;
    case COL_ALIASES: {
        QString aliases[2];
        ParseDnsAliases(text, aliases);
        // Both aliases are checked before either is stored.
        for (const QString& alias : aliases)
            if (alias.size() > DNSS_HOST_NAME_CHARS)
                return refuse(QString::fromLatin1(g_szAliasTooLong));
        SetRecordField(host.names[1], aliases[0]);
        SetRecordField(host.names[2], aliases[1]);
        break;
    }
    default:
        return;
    }
    SetHost(host, static_cast<int>(row));
}
