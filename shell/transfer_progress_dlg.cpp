// transfer_progress_dlg.cpp -- the progress window of a whole transfer.
#include "shell/transfer_progress_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "rmc/rmc_store.h"
#include "uikit/res_strings.h"

namespace {

// String ids of one mode: the window title, and the text that OnTrackProgress fills with track and
// head.
struct mode_texts {
    int caption;
    int format;
};

// Save configuration, load configuration, save runtime, load runtime.
constexpr mode_texts g_modes[] = {
    {IDS_SAVING_CONFIG, IDS_SAVING_CONFIG_SHORT},
    {IDS_LOADING_CONFIG, IDS_LOADING_CONFIG_SHORT},
    {IDS_SAVING_RUNTIME, IDS_WRITING_TRACK},
    {IDS_LOADING_RUNTIME, IDS_READING_TRACK},
};

// Keeps the index into g_modes within the table. MODE_LOAD_RUNTIME takes the second branch itself,
// and any unknown value joins it there.
int clamp_mode(int mode)
{
    return mode >= CTransferProgressDlg::MODE_SAVE_CONFIG && mode <= CTransferProgressDlg::MODE_SAVE_RUNTIME
               ? mode
               : CTransferProgressDlg::MODE_LOAD_RUNTIME;
}

}  // namespace

CTransferProgressDlg::CTransferProgressDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("id170"));
    setWindowTitle(QStringLiteral("Loading Velk Box Data"));
    m_wndProgress = new QProgressBar(this);
    m_wndProgress->setObjectName(QStringLiteral("id1048"));
    m_wndProgress->setRange(0, 100);
    m_wndProgress->setValue(0);
    m_wndProgress->setTextVisible(false);
    m_wndStatus = new QLabel(this);
    m_wndStatus->setObjectName(QStringLiteral("id1049"));
    m_wndStatus->setTextFormat(Qt::PlainText);
    m_wndStatus->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    connect(buttons, &QDialogButtonBox::rejected, this, &CTransferProgressDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndProgress);
    layout->addWidget(m_wndStatus);
    layout->addWidget(buttons);
    // Only connected here; Create starts the timer.
    connect(&m_tick, &QTimer::timeout, this, &CTransferProgressDlg::OnTick);
}

CTransferProgressDlg::~CTransferProgressDlg() = default;

// The flag stays the caller's and must outlive this window's use of it, because reject writes
// through the pointer.
void CTransferProgressDlg::Create(std::atomic<uint8_t>* cancel)
{
    m_pCancel = cancel;
    m_bCancelled.store(0);
    // Nothing else may be touched while the transfer owns the document.
    setWindowModality(Qt::ApplicationModal);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strCaption = QStringLiteral("Loading");
        m_bChanged = true;
    }
    m_bInitialized.store(1);
    // Run once by hand, so that the caption is in place before the window first shows.
    OnTick();
    show();
    m_tick.start(TICK_MS);
}

// Called from the transfer thread, so it touches no widget: it stores the texts under the lock for
// OnTick to show. The status line keeps its old text until the next SetStatus or track report.
void CTransferProgressDlg::SetMode(int mode)
{
    mode = clamp_mode(mode);
    std::lock_guard<std::mutex> guard(m_lock);
    m_nMode = mode;
    m_strCaption = LoadResString(g_modes[mode].caption);
    m_strFormat = LoadResString(g_modes[mode].format);
    m_bChanged = true;
}

int CTransferProgressDlg::GetMode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nMode;
}

int CTransferProgressDlg::SetStatus(int string_id, int percent)
{
    return SetStatus(LoadResString(string_id), percent);
}

// Text and percent change under one lock, so a tick never pairs one call's text with another's
// number. Of several calls between two ticks only the last is seen.
int CTransferProgressDlg::SetStatus(const QString& text, int percent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_strStatus = text;
    m_nPercent = percent;
    m_bChanged = true;
    return 0;
}

// Leaves a request for OnTick, since only the GUI thread may show or raise a window. The transfer
// asks for it after a login or password dialog has closed.
void CTransferProgressDlg::ShowAgain()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bShowAgain = true;
    m_bChanged = true;
}

// The store's progress callback, which Connect installs with this window as the opaque pointer. It
// answers 1 once cancelled and 0 to go on, and leaves the status text alone.
int CTransferProgressDlg::OnProgress(config_store*, int percent, void* dialog)
{
    auto* self = static_cast<CTransferProgressDlg*>(dialog);
    if (self->IsCancelled())
        return 1;
    if (self->m_bInitialized.load()) {
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_nPercent = percent;
        self->m_bChanged = true;
    }
    return 0;
}

// Needs a SetMode with a runtime mode first, because m_strFormat must hold two integer
// conversions; DoLoad and DoSave see to that. Each %2d pads to two places, so track 7 appears as "
// 7".
int CTransferProgressDlg::OnTrackProgress(void* dialog, int track, int head, int, int percent)
{
    auto* self = static_cast<CTransferProgressDlg*>(dialog);
    if (self->IsCancelled())
        return 1;
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_nPercent = percent;
    // The format is the string table's, "... %2d ... %2d".
    self->m_strStatus = QString::asprintf(self->m_strFormat.toLatin1().constData(), track, head);
    self->m_bChanged = true;
    return 0;
}

// Reads the widget, so it gives what the last tick showed, not what was stored since.
QString CTransferProgressDlg::StatusText() const
{
    return m_wndStatus->text();
}

int CTransferProgressDlg::Percent() const
{
    return m_wndProgress->value();
}

void CTransferProgressDlg::reject()
{
    // Cancel: the transfer sees it at its next step; an exchange with the
    // appliance that is waiting ends now.
    if (m_pCancel)
        m_pCancel->store(1);
    // Both flags are set before the store is interrupted, so a transfer woken by the interrupt
    // already finds the cancel and reports it as such, not as a failure.
    m_bCancelled.store(1);
    // Null until Connect has a store open, and again once Run has finished its work.
    if (config_store* store = m_pInterruptible.load())
        store_interrupt(store);
    m_tick.stop();
    QDialog::reject();
}

// Copies the shared state under the lock and updates the widgets after letting go of it, so the
// transfer thread does not wait for the window to redraw.
void CTransferProgressDlg::OnTick()
{
    QString caption;
    QString status;
    int percent;
    bool show_again;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bChanged)
            return;
        m_bChanged = false;
        caption = m_strCaption;
        status = m_strStatus;
        percent = m_nPercent;
        // Taken and cleared in one step, so a request raises the window once.
        show_again = std::exchange(m_bShowAgain, false);
    }
    // Keeps a pending ShowAgain from bringing back a window that reject has closed.
    if (IsCancelled())
        return;
    setWindowTitle(caption);
    m_wndStatus->setText(status);
    // Stored percentages are not checked earlier: 120 shows as 100 and -5 as 0.
    m_wndProgress->setValue(qBound(0, percent, 100));
    if (show_again) {
        show();
        raise();
        activateWindow();
    }
}
