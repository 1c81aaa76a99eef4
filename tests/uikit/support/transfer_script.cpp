// transfer_script.cpp -- helpers of the whole-transfer tests.
#include "tests/uikit/support/transfer_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include "config/bytes.h"
#include "config/config_ops.h"
#include "config/dns.h"
#include "shell/login_dlg.h"
#include "shell/main_frame.h"
#include "shell/transfer_progress_dlg.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"
#include "store/store.h"
#include "tests/support/config_builder.h"
#include "tests/support/fake_appliance.h"
#include "tests/support/temp_dir.h"

// Brings a console up on scratch settings and drives whole transfers through the dialogs a user
// would meet. The fixture's members are built in declaration order, so the settings redirect,
// message sink and modal runner are in place before the session is created and started.
// Configurations travel from a sample image through the store library into files or the fake
// appliance. The step factories return closures for the modal runner to call while a dialog is
// open, and DuringTransfer polls from a timer to act in mid-transfer.
ConsoleFixture::ConsoleFixture() : dir(std::make_unique<TempDir>()), session(std::make_unique<AppSession>())
{
    dnss_set_clock([] { return time_t(1700000000); });
    // Qt paints parts of large windows on its thread pool; one pool thread
    // keeps that work in one place, which thread checkers follow better.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // A failed start is only noted in the flag, so a test has to check `started` before it relies
    // on the session.
    started = session->Start();
    CSplashWnd::HideSplashScreen();
    // Nothing here looks at the main window; left hidden, it is not painted
    // (Qt paints large windows on threads of its own, which thread checkers
    // cannot follow).
    if (session->Frame())
        session->Frame()->hide();
}

ConsoleFixture::~ConsoleFixture()
{
    // The session goes first, while the fixed clock, sink and runner are still in place for
    // whatever it does on shutdown.
    session.reset();
    dnss_set_clock(nullptr);
}

std::string ConsoleFixture::Path(const char* name) const
{
    return dir->path(name);
}

CVelkadmDoc* ConsoleFixture::Document() const
{
    return session->Document();
}

void MakeSampleConfig(config_image* image)
{
    build_sample_config(image);
    // A rule in every filter list, so that none is rebuilt from the
    // defaults when it is read back.
    add_filter(image->remote_access_filters, FILTER_PROTO_TCP, FILTER_OPT_ACCEPT, host_ref("192.0.2.50"),
               host_ref("192.0.2.10"));
    add_filter(image->passthrough_filters, FILTER_PROTO_UDP, 0, network_ref("10.1.0.0", "255.255.0.0"),
               host_ref("192.0.2.60"));
    image->version = VERSION_DEFAULT;
}

std::vector<uint8_t> StreamBytes(config_image* image)
{
    // The scratch folder lasts only for this call, so the bytes are read back before it goes. An
    // empty vector is returned when the write failed.
    TempDir dir;
    std::string path = dir.path("bytes.VKcfg");
    if (!WriteConfigFile(path, image))
        return {};
    return read_file(path);
}

bool WriteConfigFile(const std::string& path, config_image* image, bool as_image)
{
    uint32_t mode = STORE_MODE_WRITE | STORE_MODE_ACCEPT_EMPTY | (as_image ? STORE_MODE_KEEP_IMAGE : 0);
    config_store* store = store_create(path.c_str(), mode, nullptr, nullptr);
    if (!store)
        return false;
    bool saved = config_save(store, image, 0, 1) != 0;
    // store_close stands before && so that it runs whether or not the save worked; a failed save
    // closes with the abort flag. Success needs both the save and the close.
    return store_close(store, saved ? 0 : STORE_CLOSE_ABORT) != 0 && saved;
}

bool PutConfiguration(FakeAppliance& fake, config_image* image)
{
    config_store* store = store_create(fake.name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
    if (!store)
        return false;
    bool saved = config_save(store, image, 1, 1) != 0;
    store_close(store, 0);
    return saved;
}

std::unique_ptr<FakeAppliance> ApplianceWith(const char* host_name, int reply_wait_ms)
{
    auto fake = std::make_unique<FakeAppliance>();
    // The link has to match the fake's options before PutConfiguration opens the remote store over
    // it.
    link_use_fake_settings(fake->options(), reply_wait_ms);
    config_image image{};
    MakeSampleConfig(&image);
    set_text(image.netinfo.host_name, host_name);
    bool put = PutConfiguration(*fake, &image);
    config_free(&image);
    // Filling the appliance produced requests of its own. Clearing them lets CountRequests see
    // only what the test causes.
    fake->clear_log();
    return put ? std::move(fake) : nullptr;
}

QString HostName(const config_image& image)
{
    return QString::fromLatin1(image.netinfo.host_name, text_len(image.netinfo.host_name, sizeof image.netinfo.host_name));
}

int CountRequests(const FakeAppliance& fake, uint16_t command)
{
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const FakeAppliance::Request& request : fake.requests())
        n += request.command == command;
    return n;
}

CScriptedModalRunner::step LoginStep(const QString& user, const QStringList& passwords)
{
    // Captured by value, since the step runs long after the arguments of this call are gone.
    return [user, passwords](QDialog& dialog) {
        // Another kind of dialog under the same name is answered as rejected. The cast to int
        // keeps the lambda's return types alike, which deduction requires.
        auto* login = dynamic_cast<CRemoteAdminLoginDlg*>(&dialog);
        if (!login)
            return static_cast<int>(QDialog::Rejected);
        TypeText(dialog, 1198, user);
        ClickItem(dialog, 1);
        QLineEdit* password = DialogItem<QLineEdit>(dialog, 1013);
        // The password field is looked at only once the dialog is no longer busy with the user id;
        // WaitUntil keeps events going meanwhile.
        WaitUntil([&] { return !login->IsBusy(); });
        for (const QString& typed : passwords) {
            // A disabled field means that no further password can be entered, so the remaining
            // ones are skipped and the dialog is rejected below.
            if (!password->isEnabled())
                break;
            TypeText(dialog, 1013, typed);
            ClickItem(dialog, 1);
            WaitUntil([&] { return !login->IsBusy(); });
            if (dialog.property("ended").toBool())
                return dialog.result();
        }
        dialog.reject();
        return dialog.result();
    };
}

CScriptedModalRunner::step SourceStep(int source, const QString& name, bool config, bool runtime)
{
    return [=](QDialog& dialog) {
        // The source buttons have consecutive ids: source 0 clicks 1051, 1 clicks 1052 and 2
        // clicks 1053.
        ClickItem(dialog, 1051 + source);
        if (source == 0) {
            TypeText(dialog, 1057, name);
        } else if (source == 1) {
            if (auto* drive = dialog.findChild<QComboBox*>(QStringLiteral("id1044")))
                drive->setCurrentIndex(name.startsWith(QLatin1Char('B'), Qt::CaseInsensitive) ? 1 : 0);
        } else if (auto* server = dialog.findChild<QComboBox*>(QStringLiteral("id1054"))) {
            server->setEditText(name);
        }
        // A click toggles, so a box is clicked only when its state differs from the wanted one. A
        // box the dialog does not have is passed over.
        for (auto [id, wanted] : {std::pair{1055, config}, std::pair{1015, runtime}}) {
            QAbstractButton* box = DialogItem<QAbstractButton>(dialog, id);
            if (box && box->isChecked() != wanted)
                ClickItem(dialog, id);
        }
        ClickItem(dialog, 1);
        // When OK did not end the dialog, for instance because it refused the input, it is
        // rejected so that the step still leaves it ended.
        if (!dialog.property("ended").toBool())
            dialog.reject();
        return dialog.result();
    };
}

CTransferProgressDlg* RunningProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CTransferProgressDlg*>(widget); progress && progress->isVisible())
            return progress;
    return nullptr;
}

DuringTransfer::DuringTransfer(test_fn when, act_fn act) : m_pTimer(std::make_unique<QTimer>())
{
    // The timer is also the connection's context object. It belongs to this object, so the
    // callback cannot run after `this` is gone.
    QObject::connect(m_pTimer.get(), &QTimer::timeout, m_pTimer.get(), [this, when, act] {
        CTransferProgressDlg* progress = RunningProgressDialog();
        if (m_bActed || !progress || !when(*progress))
            return;
        // Set before the call, because `act` may process events and let the timer fire again
        // inside it; a later flag would allow a second run.
        m_bActed = true;
        act(*progress);
    });
    m_pTimer->start(10);
}

DuringTransfer::~DuringTransfer() = default;
