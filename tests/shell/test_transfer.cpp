// test_transfer.cpp -- whole transfers: the load and save plans, round trips
// through every kind of file, appliances with their login, merges, cancel,
// failed saves and the configuration password.
#include <QLineEdit>
#include <QtTest>

#include <cstring>
#include <filesystem>

#include "config/config_ops.h"
#include "config/dns.h"
#include "config/ppp.h"
#include "platform/sector_device.h"
#include "rmc/md5.h"
#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "shell/main_frame.h"
#include "shell/transfer.h"
#include "shell/transfer_progress_dlg.h"
#include "shell/velkadm_app.h"
#include "shell/section_panel.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "store/store.h"
#include "tests/shell/socket_watch_check.h"
#include "tests/support/fake_appliance.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/transfer_script.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/res_strings.h"
#include "uikit/view.h"

namespace {

const QString LOADED = QStringLiteral("Loaded successfully.");
const QString SAVED = QStringLiteral("Saved successfully.");
const QString CANCELLED = QStringLiteral("Operation cancelled.");

// A configuration told apart by its host name.
void make_config(config_image* image, const char* host_name)
{
    // The sample comes first because it fills the whole image; the name then replaces the sample's
    // own. The caller releases the image with config_free().
    MakeSampleConfig(image);
    set_text(image->netinfo.host_name, host_name);
}

// What a file holds as configuration, read with the library; a floppy
// image has it at the floppy's place.
bool read_config(const std::string& path, config_image* image, bool floppy_image = false)
{
    uint32_t mode = STORE_MODE_ACCEPT_EMPTY | (floppy_image ? STORE_MODE_CONFIG_AREA : 0);
    config_store* store = store_create(path.c_str(), mode, nullptr, nullptr);
    if (!store)
        return false;
    // The load starts from a zeroed image. Whatever the image owned before would be lost here, so
    // callers pass an empty one.
    std::memset(static_cast<void*>(image), 0, sizeof *image);
    bool loaded = config_load(store, image) != 0;
    // The store is closed whether the load worked or not; the image stays with the caller, who
    // frees it.
    store_close(store, 0);
    return loaded;
}

// A view that turns the save's target into a folder when the document
// tells its views about the finished transfer, just before the saved file
// is put in its place: that rename then fails.
class TargetTaker : public CView {
public:
    explicit TargetTaker(std::string target) : m_strTarget(std::move(target)) {}
    void OnUpdate(CView*, int hint) override
    {
        // Any other hint is ignored, so the target's place stays free until the transfer has
        // finished.
        if (hint == 2)
            std::filesystem::create_directory(m_strTarget);
    }

private:
    std::string m_strTarget;
};

}  // namespace

// Whole transfers run here without a user. A test first queues what each dialog does with
// runner().Expect() and what each question gets with sink().Answer(), then starts the transfer,
// which blocks until it ends. Afterwards it compares the dialogs that ran, the messages shown, the
// document and the files or the appliance's log. A queued step has to be there before the call
// that opens its dialog.
class TestTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleFixture> m_fixture;

    CVelkadmDoc* doc() const { return m_fixture->Document(); }
    CScriptedModalRunner& runner() { return m_fixture->runner; }
    CScriptedMessageSink& sink() { return m_fixture->sink; }
    CVelkadmApp& app() { return m_fixture->session->app; }
    std::string path(const char* name) const { return m_fixture->Path(name); }

    // File > Open after the source dialog chose name and parts.
    bool open(const QString& name, bool config = true, bool runtime = true)
    {
        // Both choices are globals, so they are set on every call; otherwise those of an earlier
        // open would still count.
        g_bLoadConfig = config;
        g_bLoadRuntime = runtime;
        return app().OpenDocumentFile(name) != nullptr;
    }
    bool open(const std::string& name, bool config = true, bool runtime = true)
    {
        return open(QString::fromStdString(name), config, runtime);
    }

    // File > Save As through the source dialog.
    bool saveAs(int source, const QString& name, bool config, bool runtime)
    {
        // The step is queued first because DoSave() opens the dialog and doesn't return until it
        // has ended. The empty path leaves the name to the dialog.
        runner().Expect("id171", SourceStep(source, name, config, runtime));
        return doc()->DoSave(QString(), true);
    }

    // The document gets a configuration of its own (and a runtime image).
    void fillDocument(const char* host, bool runtime)
    {
        // The old configuration is released before the new one is built over it, or its memory
        // would be lost.
        config_free(&doc()->m_Config);
        make_config(&doc()->m_Config, host);
        doc()->m_bConfigAbsent = 0;
        // The bytes run 3, 10, 17 and so on, and repeat after 256, so shifted or zeroed data shows
        // up in a comparison. The buffer is filled even without a runtime; only the flag below
        // tells whether it counts.
        for (size_t i = 0; i < doc()->m_pRuntimeImage.size(); i++)
            doc()->m_pRuntimeImage[i] = static_cast<uint8_t>(i * 7 + 3);
        // The flag says absent, so 0 means that there is a runtime image.
        doc()->m_bRuntimeAbsent = runtime ? 0 : 1;
        // The panel shown shows the new configuration, as after a load.
        if (g_pView && g_pView->m_pCurrentPanel)
            g_pView->m_pCurrentPanel->UpdateData(false);
    }

    // Only Cancel or an answer ends the waits here.
    static std::unique_ptr<FakeAppliance> appliance(const char* host) { return ApplianceWith(host, 60000); }

    // One step serves the whole dialog: the passwords are tried in order within it, and an empty
    // list cancels. Only one dialog is recorded however many passwords are typed.
    bool openWithLogin(FakeAppliance& fake, const QStringList& passwords = {"admin-password"})
    {
        runner().Expect("id197", LoginStep("admin", passwords));
        return open(fake.name());
    }

    // A command as the menu runs it (refused when its update disables it).
    bool run(int id) { return m_fixture->session->Frame()->GetCommands()->Execute(id); }

private slots:
    void init()
    {
        m_fixture = std::make_unique<ConsoleFixture>();
        QVERIFY(m_fixture->started);
    }
    void cleanup()
    {
        m_fixture.reset();
        // The fault and the drive path are set through free functions, outside the fixture. A test
        // that stops at a failed check would otherwise hand them on to the next one.
        sector_set_fault(nullptr);
        sector_set_drive_path(0, nullptr);
    }

    // The first three columns are the input of transfer_plan_load(), the last three the plan
    // expected from it.
    void loadPlans_data()
    {
        QTest::addColumn<bool>("floppy");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<qulonglong>("length");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<uint>("mode");
        QTest::newRow("floppy") << true << false << 0ull << true << true << 6u;
        QTest::newRow("appliance") << false << true << 0ull << true << false << 16u;
        // This row and the two after the whole floppy image pin the limit from both sides: 1437696
        // bytes are exactly a runtime image, one byte more is read as a floppy image with both
        // parts, one byte less as a configuration.
        QTest::newRow("floppy image file") << false << false << 1437697ull << true << true << 6u;
        QTest::newRow("whole floppy image") << false << false << 1474560ull << true << true << 6u;
        QTest::newRow("runtime image file") << false << false << 1437696ull << false << true << 2u;
        QTest::newRow("configuration file") << false << false << 1437695ull << true << false << 2u;
        // An empty file is planned as a configuration and not refused at this stage.
        QTest::newRow("empty file") << false << false << 0ull << true << false << 2u;
    }
    void loadPlans()
    {
        QFETCH(bool, floppy);
        QFETCH(bool, remote);
        QFETCH(qulonglong, length);
        transfer_load_plan plan = transfer_plan_load(floppy, remote, length);
        QTEST(plan.config, "config");
        QTEST(plan.runtime, "runtime");
        QTEST(uint(plan.mode), "mode");
    }

    // "config" and "runtime" are what the user asks for, "writes_config" and "writes_runtime" what
    // the plan grants. They differ in the appliance row, where the runtime is asked for and
    // dropped.
    void savePlans_data()
    {
        QTest::addColumn<bool>("floppy");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<bool>("writes_config");
        QTest::addColumn<bool>("writes_runtime");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("runtime_file");
        QTest::newRow("floppy, both") << true << false << true << true << true << true << 135u << false;
        QTest::newRow("floppy, configuration") << true << false << true << false << true << false << 135u << false;
        QTest::newRow("appliance takes no runtime") << false << true << true << true << true << false << 16u << false;
        QTest::newRow("file, both") << false << false << true << true << true << true << 135u << false;
        // Only a runtime saved alone to a file sets runtime_file. Adding the configuration gives
        // the same mode as a floppy, as the row before shows.
        QTest::newRow("file, runtime") << false << false << false << true << false << true << 131u << true;
        QTest::newRow("file, configuration") << false << false << true << false << true << false << 3u << false;
    }
    void savePlans()
    {
        QFETCH(bool, floppy);
        QFETCH(bool, remote);
        QFETCH(bool, config);
        QFETCH(bool, runtime);
        transfer_save_plan plan = transfer_plan_save(floppy, remote, config, runtime);
        QTEST(plan.config, "writes_config");
        QTEST(plan.runtime, "writes_runtime");
        QTEST(uint(plan.mode), "mode");
        QTEST(plan.runtime_file, "runtime_file");
    }

    void fileRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<bool>("as_image");
        // A size of -1 means that the length depends on the content and isn't checked.
        QTest::addColumn<qint64>("size");
        QTest::newRow("floppy image") << "saved.flp" << true << true << false << qint64(1474560);
        QTest::newRow("stream") << "saved.VKcfg" << true << false << false << qint64(-1);
        QTest::newRow("runtime image") << "saved.VKrtm" << false << true << false << qint64(1437696);
        // This kind of file is written by the test's own helper, not by a save, so only its
        // loading is under test.
        QTest::newRow("image file") << "image.cfg" << true << false << true << qint64(-1);
    }
    void fileRoundTrips()
    {
        QFETCH(QString, name);
        QFETCH(bool, config);
        QFETCH(bool, runtime);
        QFETCH(bool, as_image);
        QFETCH(qint64, size);
        const std::string file = path(name.toLatin1().constData());
        fillDocument("round-trip", true);
        // A copy, because File > New below clears the document before the file is read back.
        std::vector<uint8_t> runtime_bytes = doc()->m_pRuntimeImage;
        if (as_image) {
            QVERIFY(WriteConfigFile(file, &doc()->m_Config, true));
        } else {
            QVERIFY(saveAs(0, QString::fromStdString(file), config, runtime));
            QCOMPARE(sink().Texts(), QStringList({SAVED}));
            QCOMPARE(doc()->GetPathName(), QString::fromStdString(file));
        }
        if (size >= 0)
            QCOMPARE(qint64(std::filesystem::file_size(file)), size);

        // Without this, File > New would ask about unsaved changes. Emptying the document makes
        // sure that whatever is compared later came from the file.
        doc()->SetModifiedFlag(false);
        app().OnFileNew();
        sink().Clear();
        QVERIFY(open(file));
        QCOMPARE(sink().Texts(), QStringList({LOADED}));
        QCOMPARE(doc()->m_bConfigAbsent, uint8_t(config ? 0 : 1));
        QCOMPARE(doc()->m_bRuntimeAbsent, uint8_t(runtime ? 0 : 1));
        if (config) {
            // What the library itself reads from the file.
            config_image direct{};
            // The size tells the floppy image row from the others, since its configuration has to
            // be looked for in another place.
            QVERIFY(read_config(file, &direct, size == 1474560));
            // The images are compared by the bytes they would be written as, which covers every
            // stored setting and not just the host name.
            QVERIFY(StreamBytes(&doc()->m_Config) == StreamBytes(&direct));
            config_free(&direct);
            QCOMPARE(HostName(doc()->m_Config), QString("round-trip"));
        }
        else
            QCOMPARE(HostName(doc()->m_Config), QString());
        if (runtime)
            QVERIFY(doc()->m_pRuntimeImage == runtime_bytes);
        // A load replaces the document's content but doesn't count as an edit.
        QVERIFY(!doc()->IsModified());
        // Nothing is left beside the file.
        QCOMPARE(m_fixture->dir->entries().size(), size_t(1));
    }

    void floppyGetsItsRuntimeFirstAndAnArea()
    {
        // Drive A: is an image file here; a blank disk has no configuration area.
        const std::string drive = path("drive-a.img");
        // 1474560 bytes are 2880 sectors of 512, a whole 1.44 MB disk.
        write_file(drive, std::vector<uint8_t>(1474560, 0));
        sector_set_drive_path(0, drive.c_str());
        fillDocument("on-floppy", true);
        // Only the runtime is asked for, yet the configuration area must be made too, so that the
        // disk can take a configuration later.
        QVERIFY(saveAs(1, "A:", false, true));
        QCOMPARE(doc()->GetPathName(), QString("A:\\"));
        std::vector<uint8_t> disk = read_file(drive);
        // The comparison ends with the runtime image; what follows on the disk is the area checked
        // next.
        QVERIFY(std::equal(doc()->m_pRuntimeImage.begin(), doc()->m_pRuntimeImage.end(), disk.begin()));
        // Mode 0 leaves out STORE_MODE_ACCEPT_EMPTY, so opening succeeds only if the area was
        // really formatted.
        config_store* store = store_create("A:", 0, nullptr, nullptr);
        QVERIFY2(store, "the runtime-only save formatted the area");
        store_close(store, 0);

        doc()->SetModifiedFlag(false);
        app().OnFileNew();
        // The drive letter is given in lower case here, and still has to be taken as the floppy
        // and not as a file name.
        QVERIFY(open(QString("a:")));
        QCOMPARE(doc()->m_bFloppy, uint8_t(1));
        QCOMPARE(doc()->m_bRuntimeAbsent, uint8_t(0));
        QVERIFY(std::equal(doc()->m_pRuntimeImage.begin(), doc()->m_pRuntimeImage.end(), disk.begin()));
    }

    void applianceOpen_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right password") << QStringList{"admin-password"} << QStringList{LOADED};
        QTest::newRow("wrong, then right") << QStringList{"guess", "admin-password"}
                                           << QStringList{"Invalid Remote Admin Password", LOADED};
        QTest::newRow("cancelled") << QStringList{} << QStringList{CANCELLED};
    }
    void applianceOpen()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QStringList, messages);
        auto fake = appliance("from-appliance");
        QVERIFY(fake);
        fillDocument("before", false);
        doc()->SetModifiedFlag(false);
        // The last message decides what the row expects: "wrong, then right" ends with LOADED and
        // so counts as loaded despite the first refusal.
        bool loaded = messages.last() == LOADED;
        // Counted before the open, so that the wait below needs a new ending and isn't met by an
        // earlier one.
        const size_t ended = fake->endings().size();

        QCOMPARE(openWithLogin(*fake, passwords), loaded);
        QCOMPARE(sink().Texts(), messages);
        QCOMPARE(runner().Ran(), QStringList({"id197"}));
        if (loaded) {
            QCOMPARE(HostName(doc()->m_Config), QString("from-appliance"));
            QVERIFY(doc()->m_pConnection);
            QCOMPARE(doc()->m_bRemote, uint8_t(1));
            QCOMPARE(doc()->GetTitle(), QString::fromStdString(fake->name()));
            // Each password typed is one request 211: one for the right password, two for "wrong,
            // then right".
            QCOMPARE(CountRequests(*fake, 211), passwords.size());
        } else {
            // Nothing changed, and the connection the transfer made is gone.
            QCOMPARE(HostName(doc()->m_Config), QString("before"));
            QVERIFY(!doc()->m_pConnection);
            QCOMPARE(doc()->m_bRemote, uint8_t(0));
            QVERIFY(fake->wait_for_endings(ended + 1, 5000));
        }
    }

    void openConnectionIsUsedAgainAndAnotherApplianceClosesIt()
    {
        auto first = appliance("first");
        QVERIFY(first && openWithLogin(*first));
        config_store* connection = doc()->m_pConnection;
        const int connections = first->connections();
        const size_t ended = first->endings().size();
        // The log is emptied so that the count below covers the second open alone.
        first->clear_log();

        // The same appliance: no new connection, no second login.
        sink().Clear();
        QVERIFY(open(first->name()));
        QCOMPARE(sink().Texts(), QStringList({LOADED}));
        // The same pointer and an unchanged connection count together show that the store was
        // kept, not closed and opened again.
        QCOMPARE(doc()->m_pConnection, connection);
        QCOMPARE(first->connections(), connections);
        QCOMPARE(CountRequests(*first, 210), 0);
        // The list still holds the first login, so a second dialog would make it two entries.
        QCOMPARE(runner().Ran(), QStringList({"id197"}));

        // Another one closes the first connection, which is no longer
        // watched by then.
        SocketWatchCheck watch;
        // The check means something only once the connection is being watched, so the test waits
        // for that before the second open closes it.
        QTRY_VERIFY(SocketWatchCheck::Watching());
        auto second = appliance("second");
        QVERIFY(second && openWithLogin(*second));
        QVERIFY2(watch.Fault().isEmpty(), qPrintable(watch.Fault()));
        QVERIFY(first->wait_for_endings(ended + 1, 5000));
        // The appliance itself saw the link closed, so the document gave it up and didn't just
        // forget the pointer.
        QCOMPARE(first->endings().back(), std::string("closed"));
        QCOMPARE(HostName(doc()->m_Config), QString("second"));
        QVERIFY(doc()->m_pConnection);
    }

    // A transfer that fails on the open connection closes it, no longer
    // watched by then.
    void failedTransferOnTheOpenConnectionClosesIt()
    {
        auto fake = appliance("dropping");
        QVERIFY(fake && openWithLogin(*fake));
        SocketWatchCheck watch;
        QTRY_VERIFY(SocketWatchCheck::Watching());
        FakeAppliance::Misbehaviour lost;
        lost.close_after = 0;
        // Only reading a record drops the link, so the failure comes in the middle of the load,
        // over the connection that was already open.
        fake->misbehave(lost, RMC_CMD_READ_RECORD);
        sink().Clear();
        QVERIFY(!open(fake->name()));
        QVERIFY(sink().Texts().last().startsWith(LoadResString(IDS_CONFIG_LOAD_FAILED)));
        QVERIFY(!doc()->m_pConnection);
        // The event loop runs on for a while, so that a late notification on the closed socket
        // would still be caught.
        QTest::qWait(250);
        QVERIFY2(watch.Fault().isEmpty(), qPrintable(watch.Fault()));
    }

    void mergeWhileConnectedAndTheMergeMark()
    {
        auto fake = appliance("connected");
        QVERIFY(fake && openWithLogin(*fake));
        config_store* connection = doc()->m_pConnection;
        const QString title = doc()->GetTitle();
        // The flag is set beforehand to show that a merge keeps it, where a plain open clears it.
        doc()->SetModifiedFlag(true);

        config_image other{};
        make_config(&other, "merged");
        const std::string source = path("other.VKcfg");
        QVERIFY(WriteConfigFile(source, &other));
        config_free(&other);
        sink().Clear();
        // The merge asks first, and an unanswered question would count as a refusal.
        sink().Answer(IDYES);
        runner().Expect("id171", SourceStep(0, QString::fromStdString(source), true, false));
        auto* frame = m_fixture->session->Frame();
        QVERIFY(RouteCommand(frame->GetCommandRoute(), ID_FILE_MERGE));
        QCOMPARE(sink().Texts(),
                 QStringList({LoadResString(IDS_CONFIRM_MERGE), LOADED}));
        QCOMPARE(HostName(doc()->m_Config), QString("merged"));
        // The document still belongs to the appliance after a merge: the settings come from the
        // file, but connection and title stay.
        QCOMPARE(doc()->m_pConnection, connection);
        QCOMPARE(doc()->GetTitle(), title);
        QVERIFY(doc()->IsModified());
        QCOMPARE(g_bMerge, uint8_t(1));

        // Every whole save from now on carries the merge mark...
        for (const char* name : {"one.VKcfg", "two.VKcfg"}) {
            // Two saves in a row show that the first one doesn't use up the mark.
            QVERIFY(saveAs(0, QString::fromStdString(path(name)), true, false));
            config_image saved{};
            QVERIFY(read_config(path(name), &saved));
            QVERIFY(saved.prefs.state_flags & PREFS_STATE_MERGED);
            config_free(&saved);
        }
        // ...until a recent file is opened.
        app().OnOpenRecentFile(ID_FILE_MRU_FIRST);
        QCOMPARE(doc()->GetPathName(), QString::fromStdString(path("two.VKcfg")));
        QCOMPARE(g_bMerge, uint8_t(0));
        // (The file opened holds the mark it was saved with.)
        doc()->m_Config.prefs.state_flags &= ~PREFS_STATE_MERGED;
        // With the bit cleared in memory, a mark in the file could only come from g_bMerge, which
        // is 0 by now.
        QVERIFY(saveAs(0, QString::fromStdString(path("three.VKcfg")), true, false));
        config_image saved{};
        QVERIFY(read_config(path("three.VKcfg"), &saved));
        QVERIFY(!(saved.prefs.state_flags & PREFS_STATE_MERGED));
        config_free(&saved);
    }

    void cancelWhileConnecting()
    {
        auto fake = appliance("never");
        QVERIFY(fake);
        // The key handshake is never answered: only Cancel can end the wait.
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        fake->misbehave(silent, RMC_CMD_HANDSHAKE);
        fillDocument("before", false);
        const size_t ended = fake->endings().size();
        // The first function picks the moment, the second acts on it. It has to exist before the
        // open, which doesn't return until the transfer has ended.
        DuringTransfer cancel(
            [](CTransferProgressDlg& progress) {
                return progress.StatusText() == "Establishing connection with server...";
            },
            [](CTransferProgressDlg& progress) { progress.reject(); });
        QVERIFY(!open(fake->name()));
        // Without this, an open that failed for another reason could pass for a cancelled one.
        QVERIFY(cancel.Acted());
        QCOMPARE(sink().Texts(), QStringList({CANCELLED}));
        QCOMPARE(HostName(doc()->m_Config), QString("before"));
        QVERIFY(!doc()->m_pConnection);
        // The abandoned worker gives up its connection by itself.
        QVERIFY(fake->wait_for_endings(ended + 1, 5000));
        QVERIFY(!RunningProgressDialog());
    }

    void cancelWhileLoading()
    {
        auto fake = appliance("slow");
        QVERIFY(fake);
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        // Handshake and login are still answered; only the first record read hangs, so the cancel
        // falls into the load itself.
        fake->misbehave(silent, RMC_CMD_READ_RECORD);
        fillDocument("before", true);
        std::vector<uint8_t> runtime = doc()->m_pRuntimeImage;
        QPixmap shot;
        DuringTransfer cancel(
            [](CTransferProgressDlg& progress) { return progress.StatusText() == "loading configuration"; },
            [&shot](CTransferProgressDlg& progress) {
                // The picture is taken before reject(), while the dialog still shows the transfer.
                shot = progress.grab();
                progress.reject();
            });
        QVERIFY(!openWithLogin(*fake));
        QVERIFY(cancel.Acted());
        QVERIFY(shot.save(ArtifactPath("transfer-progress.png")));
        QCOMPARE(sink().Texts(), QStringList({CANCELLED}));
        QCOMPARE(HostName(doc()->m_Config), QString("before"));
        // What a transfer has read reaches the document only when it succeeds, so even the runtime
        // bytes are untouched.
        QVERIFY(doc()->m_pRuntimeImage == runtime);
        QCOMPARE(doc()->m_bRuntimeAbsent, uint8_t(0));
        QVERIFY(!doc()->m_pConnection);
    }

    void failedSaveAsLeavesTheTargetAsItWas()
    {
        const std::string target = path("keep.flp");
        std::vector<uint8_t> before(1474560);
        // 251 doesn't divide the sector size, so neighbouring sectors differ: sector 0 starts with
        // 0, sector 1 with 512 % 251 = 10. A sector overwritten or moved would show.
        for (size_t i = 0; i < before.size(); i++)
            before[i] = static_cast<uint8_t>(i % 251);
        write_file(target, before);
        fillDocument("new", true);
        const QString path_before = doc()->GetPathName();
        sector_fault fault;
        // Sector 100 starts at byte 51200, well inside the 1437696 bytes of the runtime, which is
        // why the runtime's message is expected below.
        fault.bad_sector = 100;
        fault.bad_ops = SECTOR_FAULT_WRITE;
        sector_set_fault(&fault);
        QVERIFY(!saveAs(0, QString::fromStdString(target), true, true));
        // The fault is a local passed by address, so it is withdrawn while it still exists.
        sector_set_fault(nullptr);
        QCOMPARE(sink().Texts().size(), 1);
        QVERIFY(sink().Texts().first().startsWith(LoadResString(IDS_RUNTIME_SAVE_FAILED) + "\n"));
        QVERIFY(read_file(target) == before);
        // The unfinished copy must be gone too, leaving the target as the only entry.
        QCOMPARE(m_fixture->dir->entries().size(), size_t(1));
        QCOMPARE(doc()->GetPathName(), path_before);
    }

    void unfinishedSaveToAnApplianceKeepsTheEditsMarked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("end of the write refused") << "refused" << LoadResString(IDS_CONFIG_SAVE_FAILED);
        QTest::newRow("link lost") << "lost" << LoadResString(IDS_CONFIG_SAVE_FAILED);
        QTest::newRow("cancelled") << "cancel" << CANCELLED;
    }
    void unfinishedSaveToAnApplianceKeepsTheEditsMarked()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        auto fake = appliance("marked");
        QVERIFY(fake);
        QVERIFY(openWithLogin(*fake));
        // Edits in sections that the save writes before the point where it stops.
        doc()->SetSectionModified(true, &doc()->m_Config.dhcps.flags);
        doc()->SetSectionModified(true, &doc()->m_Config.log.flags);
        // Taken before the save, to compare section by section; IsModified() alone would miss a
        // single lost mark.
        const uint32_t marked = config_get_modified_bits(&doc()->m_Config);
        std::unique_ptr<DuringTransfer> cancel;
        if (how == "refused") {
            // All sections are accepted here and only the closing reply says no, so the marks must
            // outlast even a complete write.
            fake->queue_reply(CMD_WRITE_END, FakeAppliance::result(0));
        } else {
            FakeAppliance::Misbehaviour odd;
            // 0 drops the link at the request; -1 keeps it open, so that in the cancel case only
            // the reply is missing.
            odd.close_after = how == "lost" ? 0 : -1;
            odd.no_reply = how == "cancel";
            fake->misbehave(odd, CMD_PPP);
            // The cancel waits until the appliance has logged the PPP request. By then the DHCP
            // section has been sent, so its mark is really at stake.
            if (how == "cancel")
                cancel = std::make_unique<DuringTransfer>(
                    [&fake](CTransferProgressDlg&) { return CountRequests(*fake, CMD_PPP) > 0; },
                    [](CTransferProgressDlg& progress) { progress.reject(); });
        }
        sink().Clear();
        sink().Answer(IDYES);
        QVERIFY(run(ID_FILE_SAVE));
        // The question before the save and the outcome after it.
        QCOMPARE(sink().Texts().size(), 2);
        QVERIFY(sink().Texts().last().startsWith(message));
        // Proves that a marked section did go out, so its mark wasn't kept just because nothing
        // was written.
        QVERIFY(CountRequests(*fake, CMD_DHCPS) > 0);
        // Nothing was kept, so every section is marked as before.
        QCOMPARE(config_get_modified_bits(&doc()->m_Config), marked);
        QVERIFY(doc()->IsModified());
    }

    void failedRenameKeepsTheEditsAskedAboutAtClose()
    {
        auto fake = appliance("kept");
        QVERIFY(fake);
        QVERIFY(openWithLogin(*fake));
        doc()->SetSectionModified(true, &doc()->m_Config.dhcps.flags);
        const std::string target = path("taken.VKcfg");
        TargetTaker taker(target);
        doc()->AddView(&taker);
        sink().Clear();
        // The result is kept and checked later, so that a failed check can't end the test while
        // the document still holds the local view.
        const bool saved = saveAs(0, QString::fromStdString(target), true, false);
        doc()->RemoveView(&taker);
        QVERIFY(!saved);
        QCOMPARE(sink().Texts().size(), 1);
        QVERIFY(sink().Texts().first().startsWith(LoadResString(IDS_CONFIG_SAVE_FAILED) + "\n"));
        QVERIFY(std::filesystem::is_directory(target));
        // Still connected: the section shown goes to the appliance on its own,
        // which clears its bit and asks the document again.
        QVERIFY(doc()->m_pConnection);
        sink().Clear();
        sink().Answer(IDYES);
        QVERIFY(run(ID_SECTION_SAVE));
        QCOMPARE(sink().Texts().last(), QString("Section saved successfully."));
        // The section save clears one bit, but the edits that the failed file save left behind
        // still count for the document.
        QVERIFY(doc()->IsModified());
        // Closing asks about the edit that was never saved (unanswered: Cancel).
        auto* frame = m_fixture->session->Frame();
        sink().Clear();
        frame->show();
        QVERIFY(!frame->close());
        frame->hide();
        QCOMPARE(sink().Texts().size(), 1);
        QVERIFY(sink().Texts().first().startsWith("Save changes to "));
    }

    void configurationPassword_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("messages");
        // Cancelling the prompt ends the open quietly, without even the message of a cancelled
        // transfer.
        QTest::newRow("cancelled") << QStringList{} << false << QStringList{};
        QTest::newRow("wrong, then right") << QStringList{"guess", "secret"} << true
                                           << QStringList{"Invalid password.  Please try again.", LOADED};
    }
    void configurationPassword()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, loaded);
        config_image image{};
        make_config(&image, "guarded");
        // The file stores the hash, not the password. md5crypt puts the salt into its result, so a
        // typed password can be hashed the same way and compared.
        set_text(image.password.accounts[0].password_hash, md5crypt("secret", "$1$Vk0aQ2zx$"));
        const std::string file = path("guarded.VKcfg");
        QVERIFY(WriteConfigFile(file, &image));
        config_free(&image);
        fillDocument("before", false);
        runner().Expect("id196", [typed](QDialog& dialog) {
            for (const QString& password : typed) {
                TypeText(dialog, 1012, password);
                ClickItem(dialog, 1);
                // A wrong password leaves the dialog open and the loop types the next one; the
                // right one ends it. With an empty list the loop is skipped and the dialog is
                // rejected.
                if (dialog.property("ended").toBool())
                    return dialog.result();
            }
            dialog.reject();
            return dialog.result();
        });
        QCOMPARE(open(file), loaded);
        QTEST(sink().Texts(), "messages");
        QCOMPARE(HostName(doc()->m_Config), QString(loaded ? "guarded" : "before"));
        QCOMPARE(runner().Ran(), QStringList({"id196"}));
    }

    void noPasswordMeansNoPrompt()
    {
        config_image image{};
        make_config(&image, "open");
        const std::string file = path("open.VKcfg");
        QVERIFY(WriteConfigFile(file, &image));
        config_free(&image);
        // No dialog step is queued; the sample configuration has no password, so the file must
        // load without asking.
        QVERIFY(open(file));
        QCOMPARE(runner().Ran(), QStringList());
    }

    void sourceWithNoneOfTheChosenPartsFails()
    {
        fillDocument("before", true);
        QVERIFY(saveAs(0, QString::fromStdString(path("only.VKrtm")), false, true));
        // The configuration's changes are still to be saved.
        QVERIFY(doc()->IsModified());
        sink().Clear();
        // The open first asks about the unsaved configuration. That question is the first message,
        // which mid(1) skips below.
        sink().Answer(IDNO);
        // The file has the length of a runtime image, so it offers only a runtime. Only the
        // configuration is wanted, so nothing is left to load.
        QVERIFY(!open(path("only.VKrtm"), true, false));
        QCOMPARE(sink().Texts().mid(1), QStringList({LoadResString(IDS_NOTHING_TO_LOAD)}));
        QCOMPARE(HostName(doc()->m_Config), QString("before"));
    }

    void transferOwnsTheDocumentWhileItRuns()
    {
        auto fake = appliance("owned");
        QVERIFY(fake);
        auto* frame = m_fixture->session->Frame();
        bool gated = false;
        bool refused_close = false;
        QPixmap shot;
        CScriptedModalRunner::step login = LoginStep("admin", {"admin-password"});
        // The login dialog is the point where the transfer surely runs, so the checks are made
        // inside its step. Their results go into locals because QVERIFY returns without a value
        // and can't be used in a function that returns one.
        runner().Expect("id197", [&](QDialog& dialog) {
            // An empty route means that no menu command can reach the document while the transfer
            // uses it.
            gated = doc()->m_bTransferActive && frame->GetCommandRoute().empty();
            frame->show();
            // Both are needed: close() has to report the refusal and the window has to stay on
            // screen.
            refused_close = !frame->close() && frame->isVisible();
            frame->hide();
            TypeText(dialog, 1198, "admin");
            ClickItem(dialog, 1);
            // The password field opens only after the user name has been taken, and the picture
            // should show it enabled.
            WaitUntil([&] { return DialogItem<QLineEdit>(dialog, 1013)->isEnabled(); });
            dialog.adjustSize();
            shot = dialog.grab();
            // The ordinary login step finishes the dialog, so that the open can go on to load.
            return login(dialog);
        });
        QVERIFY(open(fake->name()));
        QVERIFY(gated);
        QVERIFY(refused_close);
        // The document is given back at the end: the flag is cleared and commands find their way
        // again.
        QVERIFY(!doc()->m_bTransferActive);
        QVERIFY(!frame->GetCommandRoute().empty());
        QVERIFY(shot.save(ArtifactPath("login-dialog.png")));
    }
};

QTEST_MAIN(TestTransfer)
#include "test_transfer.moc"
