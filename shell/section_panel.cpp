// section_panel.cpp -- the section panel base.
#include "shell/section_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "shell/ui_helpers.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Gives section panels their common behaviour: filling and committing controls, noticing that a
// commit changed the section, swallowing Enter and Escape, and default answers to the view's
// commands. Create runs OnInitDialog, which loads the controls through UpdateData(false). A load
// or commit whose exchange succeeds leaves a new snapshot, and the next commit compares the
// section's bytes with it before marking the section modified. The snapshot, the read-only state
// and the Reload and Save commands all depend on m_pDocument, which DoDataExchange binds.
CSectionPanel::CSectionPanel(int template_id, QWidget* parent) : CDialogWnd(parent), m_nIDTemplate(template_id)
{
    setObjectName(ControlName(template_id));
    // The keys a panel swallows must be seen before its controls get them.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CSectionPanel::~CSectionPanel() = default;

bool CSectionPanel::Create()
{
    return OnInitDialog();
}

bool CSectionPanel::OnInitDialog()
{
    // The dialog's own initialisation fills the controls once.
    UpdateData(false);
    if (auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE)))
        if (CVelkadmApp* app = GetVelkadmApp())
            title->setFont(app->GetTitleFont());
    return true;
}

bool CSectionPanel::UpdateData(bool save_and_validate)
{
    if (save_and_validate && IsReadOnly())
        return true;
    if (!CDialogWnd::UpdateData(save_and_validate))
        return false;
    // The exchange has already written the controls back, so GetSectionBytes gives the section
    // after the commit and m_Snapshot the state before it; equal bytes leave the section unmarked.
    if (save_and_validate && m_bHasSnapshot && m_pDocument) {
        uint32_t* flags = GetSectionFlags();
        if (flags && GetSectionBytes() != m_Snapshot)
            m_pDocument->SetSectionModified(true, flags);
    }
    // Must follow the comparison above, which needs the old bytes.
    TakeSectionSnapshot();
    setEnabled(!IsReadOnly());
    return true;
}

QSize CSectionPanel::FittedSize(const QSize& room)
{
    if (layout())
        return room.expandedTo(sizeHint()).expandedTo(minimumSize());
    // Controls placed by hand move and stretch with the panel: grow it until
    // they all lie inside (a few rounds settle it).
    QSize need = room;
    // Measuring really resizes the panel, since its controls may move with it. With room 400 wide
    // and a control whose right edge is 449, the next width is 450 (right() is inclusive); if
    // nothing moves at 450, the loop ends. The limit stops controls that keep moving outwards from
    // growing the panel for ever.
    for (int round = 0; round < 4; round++) {
        resize(need);
        const QRect used = childrenRect();
        const QSize next = need.expandedTo(QSize(used.right() + 1, used.bottom() + 1));
        if (next == need)
            break;
        need = next;
    }
    return need;
}

bool CSectionPanel::IsReadOnly()
{
    return m_pDocument && m_pDocument->m_bConfigAbsent && GetSectionFlags();
}

void CSectionPanel::TakeSectionSnapshot()
{
    m_Snapshot = GetSnapshotBytes();
    // Without a document the snapshot does not count, and a commit skips the comparison.
    m_bHasSnapshot = m_pDocument != nullptr;
}

// Keeps the mark out of the compared bytes; otherwise setting it would itself look like a change
// at the next commit.
void CSectionPanel::ClearModifiedBit(QByteArray& bytes)
{
    if (bytes.size() >= 1)
        bytes[0] = static_cast<char>(bytes[0] & ~static_cast<char>(SECTION_MODIFIED));
}

void CSectionPanel::DoDataExchange(CDataExchange*)
{
    // The single-document program reuses its one document: bound once.
    if (!m_pDocument)
        m_pDocument = GetCurrentDocument();
}

bool CSectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application, so events of other windows and of objects that are not
    // widgets arrive here too. Only this panel and its descendants in the same window may have
    // keys swallowed.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget)) && PreTranslateMessage(watched, event))
        return true;
    return CDialogWnd::eventFilter(watched, event);
}

bool CSectionPanel::PreTranslateMessage(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_bPassEnterEsc)
        return false;
    int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CSectionPanel::ClearFields() {}
void CSectionPanel::Insert() {}
void CSectionPanel::Delete() {}
void CSectionPanel::EditRow() {}
void CSectionPanel::Default() {}
void CSectionPanel::Copy() {}
void CSectionPanel::Cut() {}
void CSectionPanel::Paste() {}
void CSectionPanel::PasteInsert() {}

bool CSectionPanel::Reload()
{
    return false;
}

void CSectionPanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdateEditRow(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdateDefault(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdateReload(CCmdUI* ui)
{
    // A panel not bound to a document yet has nothing to reload.
    ui->Enable(m_pDocument && m_pDocument->m_pConnection);
}

void CSectionPanel::OnUpdateSave(CCmdUI* ui)
{
    ui->Enable(m_pDocument && m_pDocument->m_pConnection);
}

void CSectionPanel::OnUpdateCopy(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdateCut(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdatePaste(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::OnUpdatePasteInsert(CCmdUI* ui)
{
    ui->Enable(false);
}

void CSectionPanel::EnableControls(int count, const int* ids, bool enable)
{
    EnableDlgItems(this, count, ids, enable);
}

void CSectionPanel::ShowControls(int count, const int* ids, bool show)
{
    if (!ids)
        return;
    for (int i = 0; i < count; i++)
        if (QWidget* item = GetDlgItem(ids[i]))
            item->setVisible(show);
}

int CSectionPanel::OnFieldError(int control_id, int string_id)
{
    AfxMessageBox(LoadResString(string_id == -1 ? IDS_INVALID_FIELD : string_id), MB_OK);
    if (QWidget* item = GetDlgItem(control_id))
        item->setFocus(Qt::OtherFocusReason);
    return 0;
}

QLabel* CSectionPanel::CreateTitle(const QString& text)
{
    auto* title = new QLabel(text, this);
    // OnInitDialog finds the label by this name to give it the title font, so the title must exist
    // before Create runs.
    title->setObjectName(ControlName(IDC_PANEL_TITLE));
    title->setTextFormat(Qt::PlainText);
    return title;
}
