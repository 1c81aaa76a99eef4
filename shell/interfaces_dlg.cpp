// interfaces_dlg.cpp -- the Interfaces dialog.
#include "shell/interfaces_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/bytes.h"
#include "config/str_util.h"
#include "editors/record_text.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// The record index of a line.
constexpr int ROLE_RECORD = Qt::UserRole;

// Gives the text of the Type column. A value outside the three known types gets the
// IDS_NOTHING_CHOSEN text, so a line has four texts whatever its record holds.
QString type_text(uint32_t type)
{
    switch (type) {
    case IFACE_TYPE_EXTERNAL:
        return LoadResString(IDS_IFACE_EXTERNAL);
    case IFACE_TYPE_PROTECTED:
        return LoadResString(IDS_IFACE_PROTECTED);
    case IFACE_TYPE_PSN:
        return LoadResString(IDS_IFACE_PSN);
    default:
        return LoadResString(IDS_NOTHING_CHOSEN);
    }
}

}  // namespace

// The table is borrowed, not copied. It must hold NETINFO_MAX_INTERFACES records and outlive the
// dialog, since Fill reads it and ToggleLine writes to it directly.
CInterfacesDlg::CInterfacesDlg(iface_rec* table, QWidget* parent) : QDialog(parent), m_pTable(table)
{
    setObjectName(ControlName(IDD_INTERFACES));
    setWindowTitle(QStringLiteral("Interfaces"));
    m_List = new QTreeWidget(this);
    m_List->setObjectName(ControlName(IDC_INTERFACE_LIST));
    m_List->setRootIsDecorated(false);
    m_List->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("NIC"), QStringLiteral("Type"), QStringLiteral("State")});
    m_List->header()->setSectionsClickable(false);
    // Lines have no children, so the clicked item is found among the top-level ones, and its
    // position is the line number that ToggleLine takes.
    connect(m_List, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ToggleLine(m_List->indexOfTopLevelItem(item)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_List);
    layout->addWidget(buttons);
    // The lines must be in the list before the columns are measured below.
    Fill();
    // Every column as wide as its widest text (Type and State included), and
    // the list as wide as its columns.
    for (int c = 0; c < m_List->columnCount(); c++)
        m_List->resizeColumnToContents(c);
    // The header's length is the sum of the columns. With columns of 300 in all, a frame of 1 and
    // a scroll bar of 16, the minimum is 300 + 2 + 16 = 318.
    m_List->setMinimumWidth(m_List->header()->length() + 2 * m_List->frameWidth() +
                            m_List->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

QStringList CInterfacesDlg::LineTexts(const iface_rec& record)
{
    // Options of 0x5 hold the 0x4 bit and read as enabled; 0x3 does not and reads as disabled.
    const bool enabled = (record.options & IFACE_STATE_ENABLED) != 0;
    return {RecordFieldText(record.name), RecordFieldText(record.nic), type_text(record.type),
            LoadResString(enabled ? IDS_ENABLED : IDS_DISABLED)};
}

void CInterfacesDlg::Fill()
{
    for (int i = 0; i < NETINFO_MAX_INTERFACES; i++) {
        const iface_rec& record = m_pTable[i];
        const QByteArray name(record.name, static_cast<qsizetype>(text_len(record.name, sizeof record.name)));
        if (str_is_blank(name.constData()))
            continue;
        auto* item = new QTreeWidgetItem(m_List, LineTexts(record));
        item->setData(0, ROLE_RECORD, i);
    }
}

void CInterfacesDlg::ToggleLine(int line)
{
    // An out-of-range line, -1 included, gives no item and changes nothing.
    QTreeWidgetItem* item = m_List->topLevelItem(line);
    if (!item)
        return;
    iface_rec& record = m_pTable[item->data(0, ROLE_RECORD).toInt()];
    // The exclusive or flips the enabled bit alone: 0x5 becomes 0x1, and the next double click
    // makes it 0x5 again.
    record.options ^= IFACE_STATE_ENABLED;
    const QStringList texts = LineTexts(record);
    for (int c = 0; c < texts.size(); c++)
        item->setText(c, texts[c]);
    m_List->setCurrentItem(item);
}
