// test_document.cpp -- the document: how it sorts names, what a failed open
// leaves, expert mode, log off, the modified state, where saves go and the
// File commands of the frame.
#include <QDialog>
#include <QtTest>

#include <cstring>
#include <netdb.h>
#include <filesystem>

#include "config/config_ops.h"
#include "platform/socket.h"
#include "rmc/rmc_admin.h"
#include "rmc/rmc_store.h"
#include "shell/main_frame.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "store/store.h"
#include "tests/shell/socket_watch_check.h"
#include "tests/support/fake_appliance.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/transfer_script.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/res_strings.h"

namespace {

const QString LOADED = QStringLiteral("Loaded successfully.");
const QString SAVED = QStringLiteral("Saved successfully.");

}  // namespace

// Each test gets its own console from init() and drives the document through it, either directly
// or by routed File commands. Dialogs are answered by steps queued in runner() and message boxes
// by answers queued in sink(), so both must be queued before the call that needs them. The tests
// then compare the recorded texts, the dialogs that ran, the files on disk and the requests logged
// by a fake appliance.
class TestDocument : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleFixture> m_fixture;

    // This and the accessors below go through m_fixture, so they are valid only between init() and
    // cleanup().
    CVelkadmDoc* doc() const { return m_fixture->Document(); }
    CScriptedMessageSink& sink() { return m_fixture->sink; }
    CScriptedModalRunner& runner() { return m_fixture->runner; }
    CVelkadmApp& app() { return m_fixture->session->app; }
    CMainFrame* frame() { return m_fixture->session->Frame(); }
    std::string path(const char* name) const { return m_fixture->Path(name); }
    QString qpath(const char* name) const { return QString::fromStdString(path(name)); }

    // A configuration file whose host name tells it apart.
    std::string configFile(const char* name, const char* host)
    {
        config_image image{};
        MakeSampleConfig(&image);
        set_text(image.netinfo.host_name, host);
        std::string file = path(name);
        bool written = WriteConfigFile(file, &image);
        config_free(&image);
        // An empty string reports a failed write. The image is freed on both paths, since only the
        // file is needed afterwards.
        return written ? file : std::string();
    }

    bool open(const QString& name)
    {
        // Both parts are requested anew before each open, because these globals could still hold
        // what an earlier source dialog chose.
        g_bLoadConfig = 1;
        g_bLoadRuntime = 1;
        return app().OpenDocumentFile(name) != nullptr;
    }

    std::unique_ptr<FakeAppliance> connected(const char* host)
    {
        auto fake = ApplianceWith(host, 10000);
        // The login step is queued first because the open itself runs the login dialog. A failed
        // start or open gives a null pointer, which callers check.
        runner().Expect("id197", LoginStep("admin", {"admin-password"}));
        if (!fake || !open(QString::fromStdString(fake->name())))
            return nullptr;
        // Messages and requests from connecting are dropped, so a caller's comparisons and counts
        // cover only what it does itself.
        sink().Clear();
        fake->clear_log();
        return fake;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<ConsoleFixture>();
        QVERIFY(m_fixture->started);
    }
    void cleanup() { m_fixture.reset(); }

    void sourceKindsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("floppy");
        QTest::addColumn<bool>("appliance");
        // Only a bare A: or B:, in either case and with at most a trailing backslash, is a floppy
        // here. "A:/x.flp" begins with a drive letter too, but more follows, so it is an ordinary
        // file.
        QTest::newRow("a:") << "a:" << true << false;
        QTest::newRow("B:\\") << "B:\\" << true << false;
        QTest::newRow("A: and a slash") << "A:/x.flp" << false << false;
        QTest::newRow("A: and a backslash") << "A:\\x.flp" << false << false;
        QTest::newRow("C:") << "C:" << false << false;
        QTest::newRow("appliance") << "deradod:/10.0.0.1:77" << false << true;
        QTest::newRow("appliance in capitals") << "DeraDod:/box" << false << true;
        QTest::newRow("file") << "/cfg/a.flp" << false << false;
    }
    void sourceKindsByName()
    {
        QFETCH(QString, name);
        QTEST(IsFloppySource(name), "floppy");
        QTEST(IsApplianceSource(name), "appliance");
    }

    void applianceNameInCapitalsIsUsedInLowerCase()
    {
        auto fake = ApplianceWith("upper", 10000);
        QVERIFY(fake);
        runner().Expect("id197", LoginStep("admin", {"admin-password"}));
        QString name = QString::fromStdString(fake->name()).toUpper().replace('/', '\\');
        QVERIFY(open("C:\\Work\\" + name));
        QCOMPARE(HostName(doc()->m_Config), QString("upper"));
        QVERIFY(store_same_url(doc()->m_pConnection, fake->name().c_str()));
        QCOMPARE(doc()->m_strDisplayName, QString::fromStdString(fake->name()).toUpper());
    }

    void unparsableApplianceName()
    {
        std::string file = configFile("kept.VKcfg", "kept");
        QVERIFY(open(QString::fromStdString(file)));
        sink().Clear();
        const QString title = doc()->GetTitle();
        // 300 does not fit an address byte, so the name is refused before any dialog runs. The
        // open document keeps its configuration and title, unlike in the save below.
        QVERIFY(!open("deradod:/10.0.0.300:77"));
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_BAD_DESTINATION)}));
        QCOMPARE(HostName(doc()->m_Config), QString("kept"));
        QCOMPARE(doc()->GetTitle(), title);
        QCOMPARE(runner().Ran(), QStringList());

        // A destination that cannot be parsed leaves the document unnamed.
        sink().Clear();
        // The first argument picks the kind of source, 2 for an appliance and 0 for a file; the
        // last two say whether the configuration and the runtime image are wanted.
        runner().Expect("id171", SourceStep(2, "10.0.0.300", true, false));
        QVERIFY(!doc()->DoSave(QString(), true));
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_BAD_DESTINATION)}));
        QCOMPARE(doc()->GetTitle(), QString("Untitled"));
        QCOMPARE(doc()->GetPathName(), QString());
    }

    // A host that no lookup knows is a destination that cannot be parsed.
    void unknownApplianceHost()
    {
        // The lookup is replaced by one that always fails, so the result does not depend on the
        // name service of the machine running the test.
        sock_set_lookup([](const char*, uint32_t*) { return EAI_NONAME; });
        const bool opened = open("deradod:/no-such-appliance:77");
        // Restored before the first check: a failing QVERIFY returns at once and would leave the
        // failing lookup in place for later tests.
        sock_set_lookup(nullptr);
        QVERIFY(!opened);
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_BAD_DESTINATION)}));
    }

    // Trying another appliance closes the connection to the one the document
    // is named after: a failed or cancelled try leaves it unnamed, as Log Off
    // does, not named after an appliance it is no longer connected to.
    void failedOpenOfAnotherApplianceForgetsTheOldName()
    {
        auto fake = connected("first");
        QVERIFY(fake);
        QCOMPARE(doc()->GetTitle(), QString::fromStdString(fake->name()));
        FakeAppliance::Options other = FakeAppliance::test_options();
        other.network_key[0] ^= 1;   // refuses our handshake
        FakeAppliance refusing(other);
        // No login step is queued, since the handshake fails before a login could be asked for.
        QVERIFY(!open(QString::fromStdString(refusing.name())));
        QVERIFY(!doc()->m_pConnection);
        QCOMPARE(doc()->GetTitle(), QString("Untitled"));
        // Only the name and the connection are given up; the configuration read from the first
        // appliance stays in the document.
        QCOMPARE(HostName(doc()->m_Config), QString("first"));
    }

    void failedOpenKeepsAChangedDocument()
    {
        std::string file = configFile("mine.VKcfg", "mine");
        QVERIFY(open(QString::fromStdString(file)));
        // One changed section is enough to make the document modified, so that each open below
        // first asks whether to save.
        doc()->SetSectionModified(true, &doc()->m_Config.dns.flags);
        QVERIFY(doc()->IsModified());
        const QString title = doc()->GetTitle();

        // Declined to save, then the open fails: the changes are still there.
        for (const char* name : {"missing.flp", "junk.VKcfg"}) {
            sink().Clear();
            sink().Answer(IDNO);
            // The two names fail at different stages: missing.flp cannot be opened at all, while
            // junk.VKcfg exists but its 700 equal bytes are no configuration.
            if (std::string(name) == "junk.VKcfg")
                write_file(path(name), std::vector<uint8_t>(700, 0x5a));
            QVERIFY(!open(qpath(name)));
            QStringList texts = sink().Texts();
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts[0], AfxFormatString1(AFX_IDP_ASK_TO_SAVE, "mine.VKcfg"));
            // The junk file's message carries further detail after the first line, so only its
            // beginning is compared.
            QVERIFY2(std::string(name) == "missing.flp" ? texts[1] == LoadResString(AFX_IDP_FAILED_TO_OPEN_DOC)
                                                        : texts[1].startsWith(LoadResString(IDS_IO_ERROR) + "\n"),
                     qPrintable(texts[1]));
            QVERIFY(doc()->IsModified());
            QCOMPARE(HostName(doc()->m_Config), QString("mine"));
            QCOMPARE(doc()->GetTitle(), title);
        }
    }

    void expertModeSkipsTheSuccessBoxesOnly()
    {
        // Must be set before the open, which would otherwise report its success in a message box.
        doc()->m_bExpertMode = 1;
        std::string file = configFile("quiet.VKcfg", "quiet");
        QVERIFY(open(QString::fromStdString(file)));
        QCOMPARE(sink().Texts(), QStringList());
        QVERIFY(!open(qpath("missing.VKcfg")));
        QCOMPARE(sink().Texts(), QStringList({LoadResString(AFX_IDP_FAILED_TO_OPEN_DOC)}));
    }

    void logOffAsksUnlessInExpertMode()
    {
        SocketWatchCheck watch;
        auto fake = connected("online");
        QVERIFY(fake);
        // Watching begins only once the event loop has run, hence the retrying check. Without it
        // the log off could come before the socket was ever watched, and the check after closing
        // would prove nothing.
        QTRY_VERIFY(SocketWatchCheck::Watching());
        sink().Answer(IDNO);
        doc()->LogOff();
        QVERIFY(doc()->m_pConnection);
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_CONFIRM_LOGOFF)}));
        sink().Answer(IDYES);
        doc()->LogOff();
        QVERIFY(!doc()->m_pConnection);
        // The socket was no longer watched when it closed.
        QTest::qWait(250);
        QVERIFY2(watch.Fault().isEmpty(), qPrintable(watch.Fault()));
        QCOMPARE(doc()->GetTitle(), QString("Untitled"));
        // The configuration stays.
        QCOMPARE(HostName(doc()->m_Config), QString("online"));

        fake = connected("again");
        QVERIFY(fake);
        // Set after connecting, whose messages connected() has already cleared. The empty list
        // below therefore shows that log off asked nothing.
        doc()->m_bExpertMode = 1;
        doc()->LogOff();
        QVERIFY(!doc()->m_pConnection);
        QCOMPARE(sink().Texts(), QStringList());
    }

    void modifiedStateFollowsTheSections()
    {
        app().OnFileNew();
        config_image& config = doc()->m_Config;
        // A new configuration's defaults are unsaved work.
        QVERIFY(config_is_modified(&config));
        // Clears the modified bit in each section through the section table. A section may have no
        // flags word, in which case the lookup gives null and it is skipped.
        for (size_t i = 0; i < config_section_count; i++)
            if (uint32_t* flags = config_section_flags(&config, &config_sections[i]))
                *flags &= ~SECTION_MODIFIED;
        // With no section given, no single flag is addressed and the answer follows from the
        // sections, all of which are clean now. In each call here the return value agrees with
        // IsModified() afterwards.
        QVERIFY(!doc()->SetSectionModified(false, nullptr));
        QVERIFY(!doc()->IsModified());
        QVERIFY(doc()->SetSectionModified(true, &config.routes.flags));
        QVERIFY(doc()->IsModified());
        QVERIFY(!doc()->SetSectionModified(false, &config.routes.flags));
        QVERIFY(!doc()->IsModified());
    }

    void newConfigurationIsSavedAndSavedAgainUnderItsName()
    {
        app().OnFileNew();
        doc()->SetModifiedFlag(true);
        runner().Expect("id171", SourceStep(0, qpath("fresh.VKcfg"), true, true));
        QVERIFY(RouteCommand(frame()->GetCommandRoute(), ID_FILE_SAVE));
        // No runtime image yet: the configuration alone, as a stream file.
        std::vector<uint8_t> saved = read_file(path("fresh.VKcfg"));
        // Guards the comparison below, which reads the first seven bytes of the buffer.
        QVERIFY(saved.size() > 7);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(saved.data()), 7), QByteArray("VKSV300"));
        QCOMPARE(doc()->GetPathName(), qpath("fresh.VKcfg"));
        QCOMPARE(sink().Texts(), QStringList({SAVED}));
        QVERIFY(!doc()->IsModified());
        std::filesystem::remove(path("fresh.VKcfg"));
        // The command counts as handled even though no save takes place: the source dialog has no
        // queued step, so it is recorded as unscripted and ends without a choice.
        QVERIFY(RouteCommand(frame()->GetCommandRoute(), ID_FILE_SAVE));
        // Gone: File > Save asks where to.
        QCOMPARE(runner().Unscripted(), QStringList({"id171"}));
        sink().Clear();
        doc()->SetSectionModified(true, &doc()->m_Config.dns.flags);
        std::vector<uint8_t> empty;
        // An empty file under the old name is enough for File > Save to write there again without
        // asking.
        write_file(path("fresh.VKcfg"), empty);
        QVERIFY(RouteCommand(frame()->GetCommandRoute(), ID_FILE_SAVE));
        QCOMPARE(sink().Texts(), QStringList({SAVED}));
        // The file held zero bytes just before, so its size proves that the save really wrote the
        // configuration.
        QVERIFY(std::filesystem::file_size(path("fresh.VKcfg")) > 1000);
    }

    void aPartAnOpenDidNotReadIsNeverWritten()
    {
        std::string file = configFile("first.VKcfg", "first");
        QVERIFY(open(QString::fromStdString(file)));
        // A runtime image file: the document then holds no configuration.
        doc()->m_bRuntimeAbsent = 0;
        // Only the runtime part is chosen, so image.VKrtm gets no configuration.
        runner().Expect("id171", SourceStep(0, qpath("image.VKrtm"), false, true));
        QVERIFY(doc()->DoSave(QString(), true));
        // Without this the next open would first ask about saving, and no answer is queued for
        // that.
        doc()->SetModifiedFlag(false);
        QVERIFY(open(qpath("image.VKrtm")));
        QCOMPARE(doc()->m_bConfigAbsent, uint8_t(1));
        QCOMPARE(HostName(doc()->m_Config), QString());
        // Saving both parts writes the runtime image alone.
        runner().Expect("id171", SourceStep(0, qpath("both.flp"), true, true));
        QVERIFY(doc()->DoSave(QString(), true));
        // Exactly the size of the runtime image: a configuration written along with it would make
        // the file longer.
        QCOMPARE(std::filesystem::file_size(path("both.flp")), std::uintmax_t(g_nRuntimeImageSize));
        // With the configuration alone chosen there is nothing to save.
        sink().Clear();
        runner().Expect("id171", SourceStep(0, qpath("none.VKcfg"), true, false));
        QVERIFY(!doc()->DoSave(QString(), true));
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_NOTHING_TO_SAVE)}));
        // The refusal has to come before the destination is created, or an empty file would be
        // left behind.
        QVERIFY(!std::filesystem::exists(path("none.VKcfg")));
    }

    void saveAsCancelledChangesNothing()
    {
        std::string file = configFile("named.VKcfg", "named");
        QVERIFY(open(QString::fromStdString(file)));
        sink().Clear();
        // With no step queued the source dialog counts as cancelled. The command is still handled,
        // no message appears and the path stays as it was.
        QVERIFY(RouteCommand(frame()->GetCommandRoute(), ID_FILE_SAVE_AS));
        QCOMPARE(runner().Unscripted(), QStringList({"id171"}));
        QCOMPARE(sink().Texts(), QStringList());
        QCOMPARE(doc()->GetPathName(), QString::fromStdString(file));
    }

    void applianceDocumentSavesBackToItsAppliance()
    {
        auto fake = connected("remote");
        QVERIFY(fake);
        // Connected: File > Save asks first; No saves nothing.
        QVERIFY(RouteCommand(frame()->GetCommandRoute(), ID_FILE_SAVE));
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_CONFIRM_SAVE_ALL)}));
        QCOMPARE(CountRequests(*fake, RMC_CMD_WRITE_BEGIN), 0);
        // Another name handed in still goes to the appliance.
        sink().Clear();
        // While the document belongs to an appliance, the name passed in does not redirect the
        // save: one write begins on the appliance, no local file appears and the document keeps
        // its path.
        QVERIFY(doc()->DoSave(qpath("elsewhere.VKcfg"), true));
        QCOMPARE(sink().Texts(), QStringList({SAVED}));
        QCOMPARE(CountRequests(*fake, RMC_CMD_WRITE_BEGIN), 1);
        QCOMPARE(CountRequests(*fake, 211), 0);
        QVERIFY(!std::filesystem::exists(path("elsewhere.VKcfg")));
        QCOMPARE(doc()->GetPathName(), QString::fromStdString(fake->name()));
    }

    void fileSaveIsOfferedForAppliancesFromVersion31_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<uint>("version");
        QTest::addColumn<bool>("enabled");
        // Going by the row names, the second hex digit is the major version and the next two are
        // the minor: 0x13010100 is 3.1.
        QTest::newRow("3.1") << true << 0x13010100u << true;
        QTest::newRow("3.2") << true << 0x13020000u << true;
        QTest::newRow("4.1") << true << 0x14010000u << true;
        QTest::newRow("3.0") << true << 0x13000000u << false;
        // 4.0 is refused although 0x14000000 is greater than the accepted 0x13010100. A plain "at
        // least 3.1" comparison of the whole number would therefore fail this row.
        QTest::newRow("4.0") << true << 0x14000000u << false;
        QTest::newRow("2.9") << true << 0x12090000u << false;
        // The version matters only for a remote document; one from a file can be saved whatever
        // its version.
        QTest::newRow("file, 2.9") << false << 0x12090000u << true;
    }
    void fileSaveIsOfferedForAppliancesFromVersion31()
    {
        QFETCH(bool, remote);
        QFETCH(uint, version);
        // The two values the update handler depends on are set directly, so no appliance is
        // needed.
        doc()->m_bRemote = remote;
        doc()->m_Config.version = version;
        CCmdUI ui(ID_FILE_SAVE);
        RouteUpdate(frame()->GetCommandRoute(), &ui);
        QTEST(ui.m_bEnabled, "enabled");
    }

    void fileOpenUsesTheSourceDialogsParts()
    {
        // The runtime image has to be present before the save, or with-runtime.flp would hold the
        // configuration alone.
        fillRuntime();
        runner().Expect("id171", SourceStep(0, qpath("with-runtime.flp"), true, true));
        QVERIFY(doc()->DoSave(QString(), true));
        app().OnFileNew();
        sink().Clear();
        // The file contains both parts but only the runtime is asked for. The configuration must
        // end up marked absent, which shows that the dialog's choice decides and not the file's
        // content.
        runner().Expect("id171", SourceStep(0, qpath("with-runtime.flp"), false, true));
        QVERIFY(RouteCommand(frame()->GetCommandRoute(), ID_FILE_OPEN));
        QCOMPARE(sink().Texts(), QStringList({LOADED}));
        QCOMPARE(doc()->m_bRuntimeAbsent, uint8_t(0));
        QCOMPARE(doc()->m_bConfigAbsent, uint8_t(1));
        QCOMPARE(doc()->GetPathName(), qpath("with-runtime.flp"));
    }

    void aSessionThroughTheFileCommands()
    {
        auto fake = ApplianceWith("from-the-box", 10000);
        QVERIFY(fake);
        auto run = [this](int id) { return frame()->GetCommands()->Execute(id); };
        const QString server = QString::fromStdString(fake->name()).mid(int(std::strlen("deradod:/")));

        // Open from the appliance, with its login.
        runner().Expect("id171", SourceStep(2, server, true, false));
        runner().Expect("id197", LoginStep("admin", {"admin-password"}));
        QVERIFY(run(ID_FILE_OPEN));
        QCOMPARE(HostName(doc()->m_Config), QString("from-the-box"));
        QCOMPARE(doc()->GetTitle(), QString::fromStdString(fake->name()));

        // Save it to a floppy-image name and to a stream file, then open both.
        for (const char* name : {"session.flp", "session.VKcfg"}) {
            runner().Expect("id171", SourceStep(0, qpath(name), true, false));
            QVERIFY(run(ID_FILE_SAVE_AS));
            QCOMPARE(doc()->GetPathName(), qpath(name));
        }
        for (const char* name : {"session.flp", "session.VKcfg"}) {
            // The host name is spoiled in memory first, so finding "from-the-box" again proves
            // that the file was read. Clearing the modified flag then keeps the open from asking
            // to save.
            set_text(doc()->m_Config.netinfo.host_name, "changed");
            doc()->SetModifiedFlag(false);
            runner().Expect("id171", SourceStep(0, qpath(name), true, true));
            QVERIFY(run(ID_FILE_OPEN));
            QCOMPARE(HostName(doc()->m_Config), QString("from-the-box"));
        }

        // Merge the appliance's configuration in: the connection is used again.
        set_text(doc()->m_Config.netinfo.host_name, "changed");
        sink().Answer(IDYES);
        // No login step goes with this one: the merge has to reuse the open connection, and the
        // count of one login request below confirms it.
        runner().Expect("id171", SourceStep(2, server, true, false));
        QVERIFY(run(ID_FILE_MERGE));
        QCOMPARE(HostName(doc()->m_Config), QString("from-the-box"));
        // A merge brings in content but leaves the document named after the file opened last.
        QCOMPARE(doc()->GetPathName(), qpath("session.VKcfg"));
        QCOMPARE(runner().Unscripted(), QStringList());
        // No queued step may be left over, just as no dialog may have run without one.
        QCOMPARE(runner().Pending(), 0);
        QCOMPARE(CountRequests(*fake, RMC_CMD_LOGIN), 1);
        // Four loads: the appliance, the two files and the merge. The two saves are those of the
        // first loop.
        QCOMPARE(sink().Texts().count(LOADED), 4);
        QCOMPARE(sink().Texts().count(SAVED), 2);

        frame()->show();
        QVERIFY(frame()->grab().save(ArtifactPath("console-after-transfers.png")));
        frame()->hide();
    }

private:
    void fillRuntime()
    {
        // The bytes count up and wrap after 255, so byte 256 is 0 again.
        for (size_t i = 0; i < doc()->m_pRuntimeImage.size(); i++)
            doc()->m_pRuntimeImage[i] = static_cast<uint8_t>(i);
        // Marks the runtime image as present; while it is marked absent, a save writes the
        // configuration alone.
        doc()->m_bRuntimeAbsent = 0;
    }
};

QTEST_MAIN(TestDocument)
#include "test_document.moc"
