// port_helper_dlg.cpp -- the Port Number Helper dialog.
#include "editors/port_helper_dlg.h"
#include "editors/service_table.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "shell/velkadm_doc.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

bool g_bServicesByName = true;

namespace {

const char* const ALL_PORTS = "<ALL>";
constexpr int RANGE_CHARS = 5;

// The text from the tab on; the leading number is the port.
const char* service_name(const char* text)
{
    const char* tab = std::strchr(text, '\t');
    return tab ? tab : text;
}

}  // namespace

void SortServiceTable(bool by_name)
{
    const char** begin = g_ServiceTable;
    const char** end = g_ServiceTable + g_nServiceCount;
    if (by_name)
        std::stable_sort(begin, end, [](const char* a, const char* b) {
            return strcasecmp(service_name(a), service_name(b)) < 0;
        });
    else
        std::stable_sort(begin, end, [](const char* a, const char* b) { return std::atol(a) < std::atol(b); });
    g_bServicesByName = by_name;
}

CPortHelperDlg::CPortHelperDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_PORT_HELPER));
    setWindowTitle(QStringLiteral("Port Number Helper Dialog"));
    setModal(false);
    auto named = [](QWidget* w, int id) {
        w->setObjectName(ControlName(id));
        return w;
    };
    m_pUseList = new QRadioButton(QStringLiteral("Use list"), this);
    m_pUseRange = new QRadioButton(QStringLiteral("Use range"), this);
    named(m_pUseList, IDC_PORT_USE_LIST);
    named(m_pUseRange, IDC_PORT_USE_RANGE);
    m_pList = new QListWidget(this);
    named(m_pList, IDC_PORT_LIST);
    m_pList->setSelectionMode(QAbstractItemView::MultiSelection);
    m_pRangeGroup = new QGroupBox(QStringLiteral("Port Number Range:"), this);
    named(m_pRangeGroup, IDC_PORT_RANGE_GROUP);
    m_pStartLabel = new QLabel(QStringLiteral("Starting port"), m_pRangeGroup);
    m_pEndLabel = new QLabel(QStringLiteral("Ending port:"), m_pRangeGroup);
    named(m_pStartLabel, IDC_PORT_START_LABEL);
    named(m_pEndLabel, IDC_PORT_END_LABEL);
    const QRegularExpression digits(QStringLiteral("[0-9]{0,5}"));
    m_pStart = new QLineEdit(m_pRangeGroup);
    m_pEnd = new QLineEdit(m_pRangeGroup);
    for (QLineEdit* edit : {m_pStart, m_pEnd}) {
        edit->setMaxLength(RANGE_CHARS);
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
    }
    named(m_pStart, IDC_PORT_START);
    named(m_pEnd, IDC_PORT_END);
    auto* range = new QGridLayout(m_pRangeGroup);
    range->addWidget(m_pStartLabel, 0, 0);
    range->addWidget(m_pStart, 0, 1);
    range->addWidget(m_pEndLabel, 1, 0);
    range->addWidget(m_pEnd, 1, 1);
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    named(m_pDone, IDC_PORT_DONE);
    named(apply, IDC_PORT_APPLY);
    named(clear, IDC_PORT_CLEAR);
    m_pExpert = new QCheckBox(QStringLiteral("Don't show this dialog in the future"), this);
    m_pSort = new QCheckBox(QStringLiteral("Sort by name"), this);
    named(m_pExpert, IDC_PORT_EXPERT);
    named(m_pSort, IDC_PORT_SORT);

    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_pUseList);
    modes->addWidget(m_pUseRange);
    layout->addLayout(modes);
    layout->addWidget(m_pList);
    layout->addWidget(m_pRangeGroup);
    layout->addWidget(m_pSort);
    layout->addWidget(m_pExpert);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pDone);
    buttons->addWidget(apply);
    buttons->addWidget(clear);
    layout->addLayout(buttons);

    connect(m_pDone, &QPushButton::clicked, this, &CPortHelperDlg::OnDone);
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(clear, &QPushButton::clicked, this, &CPortHelperDlg::OnClear);
    connect(m_pUseList, &QRadioButton::clicked, this, [this] { SetRangeMode(false); });
    connect(m_pUseRange, &QRadioButton::clicked, this, [this] { SetRangeMode(true); });
    connect(m_pSort, &QCheckBox::clicked, this, &CPortHelperDlg::OnSortByName);
    connect(m_pExpert, &QCheckBox::clicked, this, [](bool checked) {
        if (CVelkadmDoc* document = GetCurrentDocument())
            document->m_bExpertMode = checked ? 1 : 0;
    });
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CPortHelperDlg::OnSelectionChanged);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnApply(); });
    m_pDone->installEventFilter(this);

    // A new helper starts with "Sort by name" clear, so the table goes back
    // to number order with it.
    if (g_bServicesByName)
        SortServiceTable(false);
    FillList();
    if (CVelkadmDoc* document = GetCurrentDocument())
        m_pExpert->setChecked(document->m_bExpertMode != 0);
    SetRangeMode(false);
}

void CPortHelperDlg::FillList()
{
    m_bSelecting = true;
    m_pList->clear();
    m_pList->addItem(QString::fromLatin1(ALL_PORTS));
    for (int i = 0; i < g_nServiceCount; i++)
        m_pList->addItem(QString::fromLatin1(g_ServiceTable[i]));
    m_pList->item(0)->setSelected(true);
    m_bSelecting = false;
}

void CPortHelperDlg::SetTarget(QLineEdit* field, int next_control_id)
{
    m_pTarget = field;
    m_nNextControl = next_control_id;
}

void CPortHelperDlg::SetRangeMode(bool range)
{
    m_pUseRange->setChecked(range);
    m_pUseList->setChecked(!range);
    m_pList->setVisible(!range);
    m_pRangeGroup->setVisible(range);
}

void CPortHelperDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CVelkadmDoc* document = GetCurrentDocument())
        m_pExpert->setChecked(document->m_bExpertMode != 0);
    const QString text = m_pTarget ? m_pTarget->text() : QString();
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        m_pStart->setText(text.left(dash));
        m_pEnd->setText(text.mid(dash + 1));
        SetRangeMode(true);
    } else {
        m_bSelecting = true;
        m_pList->clearSelection();
        if (text.isEmpty()) {
            m_pList->item(0)->setSelected(true);
        } else {
            for (const QString& piece : text.split(QLatin1Char(','))) {
                QString prefix = piece + QLatin1Char('\t');
                while (!prefix.isEmpty() && prefix[0] != QLatin1Char('\t') && prefix[0].isSpace())
                    prefix.remove(0, 1);
                for (int i = 1; i < m_pList->count(); i++) {
                    if (m_pList->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) {
                        m_pList->item(i)->setSelected(true);
                        break;
                    }
                }
            }
        }
        m_bSelecting = false;
        OnSelectionChanged();
        SetRangeMode(false);
    }
    m_pDone->setFocus();
}

void CPortHelperDlg::OnSelectionChanged()
{
    if (m_bSelecting)
        return;
    m_bSelecting = true;
    QListWidgetItem* all = m_pList->item(0);
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    bool others = false;
    for (QListWidgetItem* item : selected)
        others = others || item != all;
    if (others)
        all->setSelected(false);
    else if (selected.isEmpty())
        all->setSelected(true);
    m_bSelecting = false;
}

bool CPortHelperDlg::OnApply()
{
    QString result;
    if (m_pUseList->isChecked()) {
        QStringList ports;
        bool all = false;
        int selected = 0;
        for (int i = 0; i < m_pList->count(); i++) {
            if (!m_pList->item(i)->isSelected())
                continue;
            selected++;
            if (i == 0)
                all = true;
            else
                ports << m_pList->item(i)->text().section(QLatin1Char('\t'), 0, 0);
        }
        if (selected > PORT_HELPER_MAX_PORTS) {
            AfxMessageBox(IDS_TOO_MANY_PORTS, MB_OK);
            return false;
        }
        if (!all)
            result = ports.join(QStringLiteral(", "));
    } else {
        const QString first = m_pStart->text();
        const QString last = m_pEnd->text();
        if (first.isEmpty() != last.isEmpty()) {
            AfxMessageBox(IDS_RANGE_NEEDS_BOTH, MB_OK);
            return false;
        }
        if (!first.isEmpty()) {
            if (first.toLong() > 65535 || last.toLong() > 65535) {
                AfxMessageBox(IDS_PORT_RANGE, MB_OK);
                return false;
            }
            result = first + QLatin1Char('-') + last;
        }
    }
    if (m_pTarget) {
        m_pTarget->setText(result);
        emit Applied(m_pTarget);
    }
    return true;
}

void CPortHelperDlg::OnDone()
{
    emit NextControl(m_nNextControl);
    if (OnApply())
        hide();
}

void CPortHelperDlg::reject()
{
    // Escape is Done.
    OnDone();
}

bool CPortHelperDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pDone && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        OnDone();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CPortHelperDlg::OnClear()
{
    if (m_pUseList->isChecked()) {
        m_bSelecting = true;
        m_pList->clearSelection();
        m_pList->item(0)->setSelected(true);
        m_bSelecting = false;
    } else {
        m_pStart->clear();
        m_pEnd->clear();
    }
}

void CPortHelperDlg::OnSortByName()
{
    SortServiceTable(!g_bServicesByName);
    m_pSort->setChecked(g_bServicesByName);
    FillList();
}
