// format_floppy_dlg.cpp -- the format dialog.
#include "shell/format_floppy_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <system_error>

#include "platform/sector_device.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"

namespace {

// How often the dialog takes over the worker's progress.
constexpr int FORMAT_TICK_MS = 40;

}  // namespace

// Builds the controls and their connections only; the drive is not opened until Start. The quick
// argument just preselects a button, and the choice that counts is read in OnStart.
CFormatFloppyDlg::CFormatFloppyDlg(unsigned drive, floppy_target target, bool quick, QWidget* parent)
    : QDialog(parent), m_nDrive(drive), m_target(target)
{
    setObjectName(QStringLiteral("formatFloppyDialog"));
    // Drive 0 becomes A and drive 1 becomes B.
    const QChar letter = QLatin1Char(static_cast<char>('A' + drive));
    setWindowTitle(QStringLiteral("Format %1:").arg(letter));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Formatting erases everything on the disk in drive %1:.").arg(letter), this);
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    m_rbQuick = new QRadioButton(QStringLiteral("&Quick (erase)"), this);
    m_rbQuick->setObjectName(QStringLiteral("quickFormat"));
    m_rbFull = new QRadioButton(QStringLiteral("&Full"), this);
    m_rbFull->setObjectName(QStringLiteral("fullFormat"));
    (quick ? m_rbQuick : m_rbFull)->setChecked(true);
    layout->addWidget(m_rbQuick);
    layout->addWidget(m_rbFull);
    m_wndProgress = new QProgressBar(this);
    m_wndProgress->setObjectName(QStringLiteral("formatProgress"));
    m_wndProgress->setRange(0, 100);
    m_wndProgress->setValue(0);
    layout->addWidget(m_wndProgress);
    auto* buttons = new QDialogButtonBox(this);
    m_btnStart = buttons->addButton(QStringLiteral("&Start"), QDialogButtonBox::AcceptRole);
    m_btnStart->setObjectName(ControlName(IDOK));
    m_btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_btnCancel->setObjectName(ControlName(IDCANCEL));
    layout->addWidget(buttons);
    connect(m_btnStart, &QPushButton::clicked, this, &CFormatFloppyDlg::OnStart);
    connect(m_btnCancel, &QPushButton::clicked, this, &CFormatFloppyDlg::reject);
    connect(&m_tick, &QTimer::timeout, this, &CFormatFloppyDlg::OnTick);
}

CFormatFloppyDlg::~CFormatFloppyDlg()
{
    // The order matters: the flag lets the worker end early, the join waits for it, and only then
    // is the descriptor it writes to closed. Destroying a thread object that is still joinable
    // would end the program.
    m_bCancel.store(1);
    if (m_thread.joinable())
        m_thread.join();
    sector_close(m_fd);
}

void CFormatFloppyDlg::OnStart()
{
    if (IsRunning())
        return;
    m_fd = sector_open_drive(m_nDrive, 1);
    if (m_fd < 0 || !sector_lock(m_fd)) {
        sector_close(m_fd);
        m_fd = -1;
        m_nResult = FORMAT_UNABLE;
        // Closes through done, not reject, because reject would replace the result just set with
        // FORMAT_ABORTED.
        done(QDialog::Rejected);
        return;
    }
    const bool quick = m_rbQuick->isChecked();
    m_btnStart->setEnabled(false);
    m_rbQuick->setEnabled(false);
    m_rbFull->setEnabled(false);
    // Both flags are reset before the thread exists, so the worker and the first tick cannot see
    // old values.
    m_bCancel.store(0);
    m_bDone.store(false);
    try {
        m_thread = std::thread([this, quick] {
            // The worker touches no widget. It leaves its percentage in an atomic, which OnTick
            // copies to the progress bar on the dialog's own thread.
            m_nWorkerResult = FormatFloppyWrite(m_fd, m_target, quick, m_bCancel,
                                                [this](int percent) { m_nPercent.store(percent); });
            // Stored last: whoever sees this flag set can also rely on m_nWorkerResult.
            m_bDone.store(true);
        });
    } catch (const std::system_error&) {
        m_nResult = FORMAT_UNABLE;
        done(QDialog::Rejected);
        return;
    }
    m_tick.start(FORMAT_TICK_MS);
}

void CFormatFloppyDlg::OnTick()
{
    m_wndProgress->setValue(m_nPercent.load());
    if (m_bDone.load())
        Finish();
}

void CFormatFloppyDlg::Finish()
{
    // The timer stops first, so no later tick can enter here again.
    m_tick.stop();
    // The worker has returned: the join is immediate.
    if (m_thread.joinable())
        m_thread.join();
    sector_unlock(m_fd);
    sector_close(m_fd);
    // Clearing the descriptor keeps the destructor from closing the same number again after it may
    // have been reused.
    m_fd = -1;
    m_nResult = m_nWorkerResult;
    done(m_nResult == FORMAT_DONE ? QDialog::Accepted : QDialog::Rejected);
}

void CFormatFloppyDlg::reject()
{
    // IsRunning stays true until Finish has joined the thread, even if the worker has already
    // returned. A cancel in that gap, or after the worker's last look at the flag, still ends with
    // the worker's own result, which may be FORMAT_DONE.
    if (IsRunning()) {
        // The worker stops at its next step; the tick then closes the dialog.
        m_bCancel.store(1);
        m_btnCancel->setEnabled(false);
        return;
    }
    m_nResult = FORMAT_ABORTED;
    QDialog::reject();
}
