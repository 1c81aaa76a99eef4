// host_reachability_dlg.cpp -- ping and trace route from the appliance.
#include "shell/host_reachability_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <string>

#include "editors/validators.h"
#include "rmc/rmc_admin.h"
#include "shell/connection_worker.h"
#include "shell/velkadm_doc.h"
#include "uikit/data_exchange.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"
#include "uikit/wait_cursor.h"
#include "uikit/profile.h"
#include "uikit/win_app.h"

namespace {

// Runs a ping or a route trace on a worker and shows its output as it arrives. OnStart validates
// the host, updates the history and starts the worker; host_output posts text from the worker,
// OnOutput splits it into rows, and OnWorkerDone restores the controls and reports failures. The
// caller sets the connection, document and preferred action before the first show, which loads the
// host history from the profile. The destructor writes that history back.
const QString HOST_SECTION = QStringLiteral("HOST");
constexpr int OUTPUT_FONT_POINTS = 9;

QString history_entry(int n)
{
    return QStringLiteral("host%1").arg(n);
}

// The run's output callback, on the worker thread: 0 asks the appliance to stop.
int host_output(const char* text, void* user)
{
    // The user pointer is the worker that OnStart hands to the run along with this callback.
    auto* worker = static_cast<CConnectionWorker*>(user);
    worker->Post(text);
    return worker->Cancelled() ? 0 : 1;
}

QPushButton* make_button(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(ControlName(id));
    // Qt makes buttons in a dialog auto-default, so whichever had the focus would take the Enter
    // key. With this off, Enter stays with the button that OnInitDialog makes the default.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CHostReachabilityDlg::CHostReachabilityDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_HOST_REACHABILITY));
    setWindowTitle(QStringLiteral("Host Reachability"));
    m_cbHost = new QComboBox(this);
    m_cbHost->setObjectName(ControlName(IDC_HOST));
    m_cbHost->setEditable(true);
    // Keeps the combo box from adding typed text by itself; OnStart alone decides the order and
    // length of the history.
    m_cbHost->setInsertPolicy(QComboBox::NoInsert);
    m_cbHost->setMinimumWidth(240);
    m_chkResolve = new QCheckBox(QStringLiteral("Resolve IP numbers to host name."), this);
    m_chkResolve->setObjectName(ControlName(IDC_RESOLVE_NAMES));
    m_btnPing = make_button(this, IDC_PING, QStringLiteral("Ping"));
    m_btnTrace = make_button(this, IDC_TRACE_ROUTE, QStringLiteral("Trace Route"));
    m_btnStop = make_button(this, IDC_STOP, QStringLiteral("Stop"));
    m_btnStop->setEnabled(false);
    m_btnCancel = make_button(this, IDCANCEL, QStringLiteral("Cancel"));
    m_lbOutput = new QListWidget(this);
    m_lbOutput->setObjectName(ControlName(IDC_HOST_OUTPUT));
    m_lbOutput->setMinimumSize(520, 260);
    m_lbOutput->setUniformItemSizes(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Host:"), this), 0, 0);
    grid->addWidget(m_cbHost, 0, 1);
    grid->addWidget(m_btnPing, 0, 2);
    grid->addWidget(m_btnTrace, 0, 3);
    grid->addWidget(m_chkResolve, 1, 1);
    grid->addWidget(m_btnStop, 1, 2);
    grid->addWidget(m_btnCancel, 1, 3);
    grid->addWidget(m_lbOutput, 2, 0, 1, 4);

    connect(m_btnPing, &QPushButton::clicked, this, [this] { OnStart(true); });
    connect(m_btnTrace, &QPushButton::clicked, this, [this] { OnStart(false); });
    connect(m_btnStop, &QPushButton::clicked, this, &CHostReachabilityDlg::OnStop);
    connect(m_btnCancel, &QPushButton::clicked, this, &CHostReachabilityDlg::reject);
    connect(m_cbHost, &QComboBox::editTextChanged, this, &CHostReachabilityDlg::UpdateButtons);
    // Picking an entry is followed as well as typing. An index of -1 means no entry, which is
    // passed on as an empty host and disables both start buttons.
    connect(m_cbHost, &QComboBox::currentIndexChanged, this,
            [this](int index) { UpdateButtons(index >= 0 ? m_cbHost->itemText(index) : QString()); });
}

CHostReachabilityDlg::~CHostReachabilityDlg()
{
    // A run still going is broken off before the dialog goes.
    delete m_pThread;
    m_pThread = nullptr;
    // A dialog that was never shown has not loaded the history. Writing its empty list back would
    // delete the stored hosts.
    if (!m_bInitialised)
        return;
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int n = 0; n < HOST_HISTORY_SIZE; ++n) {
        // Slots beyond the end of the list count as empty and are deleted. With three hosts, host0
        // to host2 are written and host3 to host9 removed, so no old entry lingers.
        const QString host = n < m_cbHost->count() ? m_cbHost->itemText(n) : QString();
        if (host.isEmpty())
            app->GetProfile()->DeleteProfileEntry(HOST_SECTION, history_entry(n));
        else
            app->WriteProfileString(HOST_SECTION, history_entry(n), host);
    }
}

void CHostReachabilityDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Setup waits for the first show because m_bPing is set after construction. Later shows skip
    // it and keep the current list.
    if (!m_bInitialised)
        OnInitDialog();
}

void CHostReachabilityDlg::OnInitDialog()
{
    m_bInitialised = true;
    QFont face(QStringLiteral("Courier New"), OUTPUT_FONT_POINTS);
    face.setStyleHint(QFont::TypeWriter);
    face.setFixedPitch(true);
    m_lbOutput->setFont(face);
    QPushButton* preferred = m_bPing ? m_btnPing : m_btnTrace;
    preferred->setDefault(true);
    preferred->setFocus(Qt::OtherFocusReason);
    // Text put in the box before the first show is saved across the clear, but it is used only
    // when the profile holds no history.
    const QString typed = m_cbHost->currentText();
    // Clearing and filling would otherwise call UpdateButtons for each passing state. One explicit
    // call after unblocking sets the buttons from the final text.
    m_cbHost->blockSignals(true);
    m_cbHost->clear();
    if (CWinApp* app = AfxGetApp())
        for (int n = 0; n < HOST_HISTORY_SIZE; ++n) {
            const QString host = app->GetProfileString(HOST_SECTION, history_entry(n));
            if (!host.isEmpty())
                m_cbHost->addItem(host);
        }
    if (m_cbHost->count() > 0)
        m_cbHost->setCurrentIndex(0);
    else
        m_cbHost->setEditText(typed);
    m_cbHost->blockSignals(false);
    UpdateButtons(m_cbHost->currentText());
}

bool CHostReachabilityDlg::IsRunning() const
{
    return m_pThread && m_pThread->IsRunning();
}

void CHostReachabilityDlg::UpdateButtons(const QString& host)
{
    const bool can_start = !IsRunning() && !host.isEmpty();
    m_btnPing->setEnabled(can_start);
    m_btnTrace->setEnabled(can_start);
}

void CHostReachabilityDlg::OnStart(bool ping)
{
    // One run at a time: a second start while a worker is busy is ignored.
    if (IsRunning())
        return;
    m_bPing = ping;
    CWaitCursor wait;
    {
        CDataExchange dx(this, true);
        try {
            DDX_CBString(&dx, IDC_HOST, m_strHost);
            // A failed check leaves through the exception, before the history, the output list or
            // the worker has been touched.
            DDV_Required(&dx, IDC_HOST);
        } catch (const CUserException&) {
            return;
        }
        m_bResolve = m_chkResolve->isChecked();
    }
    // The history: the host moves to the top, once, and the oldest goes.
    m_cbHost->blockSignals(true);
    // Goes from the end to the start, because removing an item shifts only the ones after it and
    // leaves the indices still to visit valid.
    for (int i = m_cbHost->count() - 1; i >= 0; --i)
        if (m_cbHost->itemText(i) == m_strHost)
            m_cbHost->removeItem(i);
    // Makes room before the insertion: if ten hosts remain once duplicates are gone, the one at
    // index 9 goes, and the new host brings the count back to ten.
    if (m_cbHost->count() >= HOST_HISTORY_SIZE)
        m_cbHost->removeItem(HOST_HISTORY_SIZE - 1);
    m_cbHost->insertItem(0, m_strHost);
    m_cbHost->setCurrentIndex(0);
    m_cbHost->blockSignals(false);

    m_lbOutput->clear();
    // The list is empty now, so the first output must start a row and not continue one from the
    // last run.
    m_bContinueLine = false;
    delete m_pThread;
    m_pThread = new CConnectionWorker(m_pDocument, m_pConnection, this);
    connect(m_pThread, &CConnectionWorker::Output, this, &CHostReachabilityDlg::OnOutput);
    connect(m_pThread, &CConnectionWorker::Finished, this, &CHostReachabilityDlg::OnWorkerDone);
    // A plain ping passes 0. A trace sets its own bit, and resolving names adds the other bit to
    // either kind of run.
    const uint32_t flags = (ping ? 0 : RMC_TRACE_ROUTE) | (m_bResolve ? RMC_TRACE_RESOLVE : 0);
    // The worker gets its own copy of the host, no Qt data shared with it.
    const std::string host = m_strHost.toLatin1().toStdString();
    // The controls change before the worker starts, so OnWorkerDone can put them back on both
    // paths: after a finished run and after a failed start.
    m_btnPing->setEnabled(false);
    m_btnTrace->setEnabled(false);
    m_btnCancel->setEnabled(false);
    m_cbHost->setEnabled(false);
    m_btnStop->setEnabled(true);
    m_btnStop->setFocus(Qt::OtherFocusReason);
    // The lambda holds the host by value, so the pointer from c_str stays valid during the call
    // even though OnStart has long returned.
    const bool started = m_pThread->Start([host, flags](CConnectionWorker& worker) {
        return rmc_host_reachability(worker.Connection(), host.c_str(), flags, host_output, &worker);
    });
    if (!started) {
        delete m_pThread;
        // With the pointer null, OnWorkerDone keeps its default result of 1 and only resets the
        // controls. The message below is then the only one shown.
        m_pThread = nullptr;
        OnWorkerDone();
        AfxMessageBox(LoadResString(ping ? IDS_PING_FAILED : IDS_TRACE_FAILED) + QLatin1Char('\n') +
                          QStringLiteral("The console is not connected to the appliance."),
                      MB_ICONEXCLAMATION);
    }
}

void CHostReachabilityDlg::OnStop()
{
    if (m_pThread)
        m_pThread->Stop();
}

void CHostReachabilityDlg::AddLine(const QString& line, bool join)
{
    // Joining needs a row to join to; with an empty list the text starts a new row instead.
    if (join && m_lbOutput->count() > 0) {
        QListWidgetItem* last = m_lbOutput->item(m_lbOutput->count() - 1);
        last->setText(last->text() + line);
    } else {
        m_lbOutput->addItem(line);
    }
    // Selecting the newest row also scrolls it into view, so the list follows the output.
    m_lbOutput->setCurrentRow(m_lbOutput->count() - 1);
}

void CHostReachabilityDlg::OnOutput(const QString& text)
{
    QString piece;
    // Text can arrive cut in the middle of a line. After "abc", the flag makes a following "def\n"
    // extend the same row to "abcdef".
    bool join = m_bContinueLine;
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            // An empty piece matters too: when continuing a row it adds nothing and just ends it,
            // otherwise it becomes a blank row.
            AddLine(piece, join);
            join = false;
            piece.clear();
            continue;
        }
        // A piece of 300 characters without a newline gives a row of 255 and one of 45. Join is
        // dropped after the cut, so the rest starts a new row.
        if (piece.size() == HOST_OUTPUT_LINE_MAX) {
            AddLine(piece, join);
            join = false;
            piece.clear();
        }
        piece += c;
    }
    // Text left without a newline is shown at once, and the flag records that its row is still
    // open.
    m_bContinueLine = !piece.isEmpty();
    if (m_bContinueLine)
        AddLine(piece, join);
    m_lbOutput->repaint();
}

void CHostReachabilityDlg::OnWorkerDone()
{
    // Starts as success, for the call from OnStart after a failed start, when there is no worker
    // to ask.
    int result = 1;
    bool broken = false;
    QString reason;
    if (m_pThread) {
        result = m_pThread->Result();
        broken = m_pThread->WasInterrupted();
        reason = m_pThread->ErrorText();
        // This slot may be running on a signal from the worker itself, so deletion is left to the
        // event loop. The pointer is cleared at once, which makes IsRunning false before the
        // buttons are updated.
        m_pThread->deleteLater();
        m_pThread = nullptr;
    }
    m_btnStop->setEnabled(false);
    m_cbHost->setEnabled(true);
    UpdateButtons(m_cbHost->currentText());
    m_btnCancel->setEnabled(true);
    if (broken) {
        // Broken off mid-message: the link is out of step and goes.
        m_pConnection = nullptr;
        CloseBrokenConnection(m_pDocument);
    }
    // A broken link is handled above and gets no message here; only a failed run on an intact link
    // shows the worker's reason.
    if (!result && !broken)
        AfxMessageBox(LoadResString(m_bPing ? IDS_PING_FAILED : IDS_TRACE_FAILED) + QLatin1Char('\n') + reason,
                      MB_ICONEXCLAMATION);
    // Carries out a close that was put off while the run was going. It comes last, after the
    // results have been read and any message shown.
    if (m_bCloseWhenDone) {
        m_bCloseWhenDone = false;
        QDialog::reject();
    }
}

void CHostReachabilityDlg::reject()
{
    if (IsRunning()) {
        // The dialog cannot close yet, so the wish is recorded and the run asked to stop;
        // OnWorkerDone closes it afterwards.
        m_bCloseWhenDone = true;
        OnStop();
        return;
    }
    QDialog::reject();
}

void CHostReachabilityDlg::closeEvent(QCloseEvent* event)
{
    if (IsRunning()) {
        // Ignoring the event keeps the window open until the worker has ended. The close then
        // follows the same delayed path as in reject.
        event->ignore();
        m_bCloseWhenDone = true;
        OnStop();
        return;
    }
    QDialog::closeEvent(event);
}
