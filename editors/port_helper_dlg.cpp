// port_helper_dlg.cpp -- the Port Number Helper dialog.
#include "editors/port_helper_dlg.h"
#include "editors/service_table.h"

#include <QApplication>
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

#include "editors/filter_panel.h"
#include "shell/velkadm_doc.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Turns a choice of services or a port range into the text of a port field, and reads that text
// back into the choice. While shown, the dialog follows typing in the field set by SetTarget;
// OnApply writes the result there, and OnDone does so only for a changed choice before it hides.
// m_bSelecting marks selections made by code, so that they do not count as the user's. The service
// table and this order flag are shared by the whole process. The show, activation and event filter
// code leaves the keyboard with the field until the user clicks into the helper.
bool g_bServicesByName = true;

namespace {

// Sits at row 0 of the list, ahead of the services; searches for a port start at row 1.
const char* const ALL_PORTS = "<ALL>";
// Five digits are enough for 65535 but also let 99999 in, so OnApply still checks the value.
constexpr int RANGE_CHARS = 5;
// How long after showing the first activation may still be the window
// system's own (a loaded machine can take seconds to deliver it).
constexpr qint64 SHOWN_ACTIVATION_MS = 5000;

// The text from the tab on; the leading number is the port.
const char* service_name(const char* text)
{
    // Both sides of a comparison then begin with the tab, so it does not affect the order. A text
    // without a tab is compared whole.
    const char* tab = std::strchr(text, '\t');
    return tab ? tab : text;
}

}  // namespace

void SortServiceTable(bool by_name)
{
    // Only the pointers move. A list filled earlier keeps its old order until FillList runs again.
    const char** begin = g_ServiceTable;
    const char** end = g_ServiceTable + g_nServiceCount;
    if (by_name)
        std::stable_sort(begin, end, [](const char* a, const char* b) {
            // Case is ignored, and equal names stay in the order they had before the sort.
            return strcasecmp(service_name(a), service_name(b)) < 0;
        });
    else
        std::stable_sort(begin, end, [](const char* a, const char* b) { return std::atol(a) < std::atol(b); });
    // Must change together with the order: the constructor and OnSortByName read this flag to
    // decide what to do and do not look at the table.
    g_bServicesByName = by_name;
}

CPortHelperDlg::CPortHelperDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_PORT_HELPER));
    setWindowTitle(QStringLiteral("Port Number Helper Dialog"));
    setModal(false);
    // Shown beside the port field while the user types into it: the
    // keyboard stays with the field.
    setAttribute(Qt::WA_ShowWithoutActivating);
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
    // Each click switches one entry on or off without a modifier key, so several ports can be
    // picked one after another.
    m_pList->setSelectionMode(QAbstractItemView::MultiSelection);
    m_pRangeGroup = new QGroupBox(QStringLiteral("Port Number Range:"), this);
    named(m_pRangeGroup, IDC_PORT_RANGE_GROUP);
    m_pStartLabel = new QLabel(QStringLiteral("Starting port"), m_pRangeGroup);
    m_pEndLabel = new QLabel(QStringLiteral("Ending port:"), m_pRangeGroup);
    named(m_pStartLabel, IDC_PORT_START_LABEL);
    named(m_pEndLabel, IDC_PORT_END_LABEL);
    // The pattern also accepts an empty text; both fields empty means no range.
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
    // Qt sends clicked and textEdited for the user's actions but not for setChecked or setText, so
    // code can set these controls without marking the choice as changed.
    connect(m_pUseList, &QRadioButton::clicked, this, [this] {
        m_bChanged = true;
        SetRangeMode(false);
    });
    connect(m_pUseRange, &QRadioButton::clicked, this, [this] {
        m_bChanged = true;
        SetRangeMode(true);
    });
    for (QLineEdit* edit : {m_pStart, m_pEnd})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_bChanged = true; });
    connect(m_pSort, &QCheckBox::clicked, this, &CPortHelperDlg::OnSortByName);
    connect(m_pExpert, &QCheckBox::clicked, this, [](bool checked) {
        if (CVelkadmDoc* document = GetCurrentDocument())
            document->m_bExpertMode = checked ? 1 : 0;
    });
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CPortHelperDlg::OnSelectionChanged);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnApply(); });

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
    // Filling and selecting would otherwise reach OnSelectionChanged and count as a change by the
    // user.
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
    // The earlier field must stop driving the helper before another takes its place.
    disconnect(m_TargetEdits);
    m_pTarget = field;
    m_nNextControl = next_control_id;
    if (field)
        m_TargetEdits = connect(field, &QLineEdit::textEdited, this, [this] {
            // OnApply writes with setText, which does not send textEdited, so an apply does not
            // come back here.
            if (isVisible())
                LoadFromTarget();
        });
    // A hidden helper reads the field in showEvent instead.
    if (isVisible())
        LoadFromTarget();
}

void CPortHelperDlg::SetRangeMode(bool range)
{
    m_pUseRange->setChecked(range);
    m_pUseList->setChecked(!range);
    m_pList->setVisible(!range);
    m_pRangeGroup->setVisible(range);
}

bool CPortHelperDlg::event(QEvent* event)
{
    // A window system that activates every window shown (whatever it is
    // asked) gets the keyboard handed back to the field. That activation is
    // the first one after the helper appears, before any click into it; a
    // later one is the user's.
    if (event->type() == QEvent::WindowActivate && m_bShowActivationDue) {
        // Used up by the first activation whatever the test below decides, so later ones are left
        // alone.
        m_bShowActivationDue = false;
        if (!m_bEntered && m_Shown.isValid() && m_Shown.elapsed() < SHOWN_ACTIVATION_MS && parentWidget())
            parentWidget()->window()->activateWindow();
    }
    return QDialog::event(event);
}

void CPortHelperDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts afresh: no click yet, one activation expected, and the clock at zero.
    // Without this a click from the last showing would let the helper keep the keyboard.
    m_bEntered = false;
    m_bShowActivationDue = true;
    m_Shown.start();
    // Clicks into the helper are seen before its controls take them.
    qApp->installEventFilter(this);
    // The setting lives in the document, so the box is read again in case it changed while the
    // helper was hidden.
    if (CVelkadmDoc* document = GetCurrentDocument())
        m_pExpert->setChecked(document->m_bExpertMode != 0);
    LoadFromTarget();
}

void CPortHelperDlg::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    // Gone while it had the keyboard (or was about to): back to the form.
    if ((isActiveWindow() || m_bEntered) && parentWidget())
        parentWidget()->window()->activateWindow();
    QDialog::hideEvent(event);
}

void CPortHelperDlg::LoadFromTarget()
{
    // The helper now shows the field's own content, so Done has nothing to write until the user
    // changes something.
    m_bChanged = false;
    const QString text = m_pTarget ? m_pTarget->text() : QString();
    // A dash after the first character makes a range: "1000-2000" gives 1000 and 2000. Otherwise
    // commas separate ports, so "80, 443" gives 80 and 443, and an empty text gives no ports,
    // which selects "<ALL>".
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        m_pStart->setText(text.left(dash));
        m_pEnd->setText(text.mid(dash + 1));
        SetRangeMode(true);
        return;
    }
    QStringList ports;
    if (!text.isEmpty())
        for (const QString& piece : text.split(QLatin1Char(',')))
            ports << piece.trimmed();
    SelectPorts(ports);
    SetRangeMode(false);
}

int CPortHelperDlg::FindService(const QString& port) const
{
    // An entry is "port<tab>name": the port with its tab begins it.
    const QString prefix = port + QLatin1Char('\t');
    // The tab in the prefix keeps 80 from matching an entry for 8080.
    for (int i = 1; i < m_pList->count(); i++)
        if (m_pList->item(i)->text().startsWith(prefix, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Rows are removed from the end so that the indexes still to be visited stay valid, and takeItem
// hands over ownership, hence the delete. Selections are made with m_bSelecting set, so m_bChanged
// stays as it was.
void CPortHelperDlg::SelectPorts(const QStringList& ports)
{
    m_bSelecting = true;
    // The entries of the last field's unnamed ports go.
    for (int i = m_pList->count() - 1; i > 0; i--)
        if (m_pList->item(i)->data(Qt::UserRole).toBool())
            delete m_pList->takeItem(i);
    m_pList->clearSelection();
    for (const QString& port : ports) {
        // One port of a list, as the rule reads it.
        filter_end end;
        const bool number = ParsePortSpec(port, &end, nullptr) && !end.port_range && end.port_count == 1;
        // A parsed number is looked up in its plain form. Other text is looked up as it stands and
        // dropped when no entry matches.
        const QString key = number ? QString::number(end.ports[0]) : port;
        // An empty piece, as between the commas of "80,,443", selects nothing.
        int row = key.isEmpty() ? -1 : FindService(key);
        if (row < 0 && number) {
            // A port the table does not name still is the rule's: shown and
            // chosen, so that applying keeps it.
            auto* item = new QListWidgetItem(key + QLatin1Char('\t'));
            // The mark lets the next call find and remove this entry, which is not in the service
            // table.
            item->setData(Qt::UserRole, true);
            // Row 1 keeps "<ALL>" at row 0, where the other methods expect it.
            m_pList->insertItem(1, item);
            row = 1;
        }
        if (row > 0)
            m_pList->item(row)->setSelected(true);
    }
    // If no port led to an entry, nothing is selected yet and this chooses "<ALL>".
    KeepAllRule();
    m_bSelecting = false;
}

void CPortHelperDlg::OnSelectionChanged()
{
    if (m_bSelecting)
        return;
    m_bChanged = true;
    KeepAllRule();
}

void CPortHelperDlg::KeepAllRule()
{
    // Saved and put back rather than cleared, because SelectPorts calls this with the flag already
    // set and still needs it.
    const bool selecting = m_bSelecting;
    m_bSelecting = true;
    QListWidgetItem* all = m_pList->item(0);
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    bool others = false;
    for (QListWidgetItem* item : selected)
        others = others || item != all;
    // Choosing a service takes "<ALL>" off. For the same reason a click on "<ALL>" has no effect
    // while a service is chosen; Clear or deselecting the services brings it back.
    if (others)
        all->setSelected(false);
    else if (selected.isEmpty())
        all->setSelected(true);
    m_bSelecting = selecting;
}

// Returns false after a message, with the field untouched and m_bChanged as it was, when the
// choice cannot be written.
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
        // Twelve ports pass and a thirteenth is refused.
        if (selected > PORT_HELPER_MAX_PORTS) {
            AfxMessageBox(IDS_TOO_MANY_PORTS, MB_OK);
            return false;
        }
        // "<ALL>" is written as an empty text, which LoadFromTarget reads as "<ALL>" again.
        // Entries for 25 and 80 give "25, 80", in the list's order.
        if (!all)
            result = ports.join(QStringLiteral(", "));
    } else {
        const QString first = m_pStart->text();
        const QString last = m_pEnd->text();
        // True when just one of the two is filled; both empty passes and gives an empty result.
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
    m_bChanged = false;
    // The pointer turns null when the field is destroyed, and then there is nothing to write to.
    if (m_pTarget) {
        m_pTarget->setText(result);
        emit Applied(m_pTarget);
    }
    return true;
}

void CPortHelperDlg::OnDone()
{
    emit NextControl(m_nNextControl);
    // Untouched, the helper leaves the field as it was: what it shows is
    // only what it could read there.
    if (m_bChanged) {
        // A refused apply keeps the helper open with the change still marked, so the next Done
        // tries again.
        if (!OnApply())
            return;
    } else if (m_pTarget) {
        emit Applied(m_pTarget);
    }
    hide();
}

void CPortHelperDlg::reject()
{
    // Escape is Done.
    OnDone();
}

bool CPortHelperDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is on the application, so presses in other windows arrive here too; the window
    // test picks out those inside this dialog.
    if (event->type() == QEvent::MouseButtonPress && !m_bEntered) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this) {
            m_bEntered = true;
            // Cleared before activateWindow, so that event() does not hand this activation back to
            // the field.
            m_bShowActivationDue = false;
            activateWindow();
        }
    }
    // Tab on the Done button finishes as a click would. The key is swallowed, so the focus does
    // not wander to another control of the helper.
    if (watched == m_pDone && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        OnDone();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Clears only the mode in use, and the field itself keeps its text until Apply or Done.
void CPortHelperDlg::OnClear()
{
    m_bChanged = true;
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
    // The choice survives the new order: a sort is no choice of "<ALL>".
    QStringList ports;
    // Kept as port texts, not rows: FillList destroys the entries and the new order moves them.
    for (int i = 1; i < m_pList->count(); i++)
        if (m_pList->item(i)->isSelected())
            ports << m_pList->item(i)->text().section(QLatin1Char('\t'), 0, 0);
    // The direction comes from the shared flag, and the check box is then set to match it.
    SortServiceTable(!g_bServicesByName);
    m_pSort->setChecked(g_bServicesByName);
    FillList();
    const bool changed = m_bChanged;
    // Also adds back the entries of ports the table does not name, which FillList has just
    // removed.
    SelectPorts(ports);
    m_bChanged = changed;
}
