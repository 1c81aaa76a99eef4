// test_recent_files.cpp -- the recent-file list: appliance names, floppies,
// the ten open commands and the part flags they leave.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "shell/main_frame.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/profile.h"
#include "uikit/recent_file_list.h"

namespace {

// A document whose open is scripted: it succeeds or fails, and tells which
// parts it holds afterwards.
class ScriptedDoc : public CVelkadmDoc {
public:
    // Read when OnOpenDocument() runs, so a test may change it after the session has started.
    bool open_succeeds = true;
    uint8_t config_absent_after = 0;
    // By default the scripted document ends up with a configuration and no runtime image, which is
    // what the flag checks after an open rely on.
    uint8_t runtime_absent_after = 1;
    QStringList opened;

    // Stands in for the real open: it touches no file, so the made-up /cfg paths work on a machine
    // that has none of them.
    bool OnOpenDocument(const QString& path) override
    {
        opened << path;
        // The absent flags are set even when the open is scripted to fail.
        m_bConfigAbsent = config_absent_after;
        m_bRuntimeAbsent = runtime_absent_after;
        return open_succeeds;
    }
};

// "/cfg/f1.flp" to "/cfg/f10.flp" in the settings' recent-file list.
void write_ten_recent_files()
{
    // Has to run before the session starts, because the application reads the recent-file list
    // during its start.
    CProfile profile("ZPL", "VKAdmin");
    for (int i = 1; i <= 10; i++)
        profile.WriteProfileString("Recent File List", QString("File%1").arg(i), QString("/cfg/f%1.flp").arg(i));
}

// Returns the slots newest first. Unused slots come back as empty strings, which is why the tests
// can compare against "".
QStringList recent_names(const CVelkadmApp& app)
{
    QStringList names;
    for (int i = 0; i < app.m_pRecentFileList->GetSize(); i++)
        names << (*app.m_pRecentFileList)[i];
    return names;
}

}  // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> m_sandbox;
    // Null until start() has run; the document factory sets it, and a later session replaces it.
    // The pointer is for looking at the document and scripting it.
    ScriptedDoc* m_pDoc = nullptr;

    void start(AppSession& session)
    {
        // Must be set before Start(), which calls it to make the document.
        session.app.make_document = [this] { return m_pDoc = new ScriptedDoc; };
        QVERIFY(session.Start());
        // The start leaves the splash window up, so it is closed here before the test goes on.
        CSplashWnd::HideSplashScreen();
    }

private slots:
    // A new sandbox for each test keeps entries written by one test out of the list the next one
    // reads.
    void init() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void applianceNameIsListedOnceAtTheTop()
    {
        AppSession session;
        start(session);
        // The document's m_bRemote tells AddToRecentFileList() how to treat the name, so it is
        // switched before each call to match what is being added.
        m_pDoc->m_bRemote = 1;
        session.app.AddToRecentFileList("deradod:/10.0.0.1:77");
        m_pDoc->m_bRemote = 0;
        session.app.AddToRecentFileList("/cfg/b.VKcfg");
        m_pDoc->m_bRemote = 1;
        // The framework's full form of the name: a folder in front, backslashes.
        session.app.AddToRecentFileList("/home/u/DERADOD:\\10.0.0.1:77");
        QStringList names = recent_names(session.app);
        // Three adds leave two entries: the third matched the first despite its different case,
        // moved it to the top and left its own spelling. The empty third slot proves that no
        // second copy remains.
        QCOMPARE(names.mid(0, 3), QStringList({"DERADOD:/10.0.0.1:77", "/cfg/b.VKcfg", ""}));
        // Written at once.
        CProfile profile("ZPL", "VKAdmin");
        QCOMPARE(profile.GetProfileString("Recent File List", "File1"), QString("DERADOD:/10.0.0.1:77"));
        QCOMPARE(m_pDoc->m_strDisplayName, QString("DERADOD:/10.0.0.1:77"));
    }

    void fullListDropsItsLastEntry()
    {
        // Fills f1 to f10, so the list has no free slot when the new name arrives.
        write_ten_recent_files();
        AppSession session;
        start(session);
        m_pDoc->m_bRemote = 1;
        session.app.AddToRecentFileList("deradod:/10.0.0.2:77");
        QStringList names = recent_names(session.app);
        QCOMPARE(names.size(), 10);
        QCOMPARE(names.first(), QString("deradod:/10.0.0.2:77"));
        // The new name takes slot 0 and the others move down by one, so f10 falls off the end and
        // f9 becomes the last.
        QCOMPARE(names.last(), QString("/cfg/f9.flp"));
    }

    void floppiesAndFilesGoThroughTheFramework()
    {
        AppSession session;
        start(session);
        m_pDoc->m_bFloppy = 1;
        session.app.AddToRecentFileList("A:");
        m_pDoc->m_bFloppy = 0;
        session.app.AddToRecentFileList("relative.flp");
        QStringList names = recent_names(session.app);
        // The file was added after the floppy, so it comes first, and its relative name has been
        // made absolute. The floppy's "A:" is kept as it was given.
        QCOMPARE(names[0], QDir::current().absoluteFilePath("relative.flp"));
        QCOMPARE(names[1], QString("A:"));
        QCOMPARE(m_pDoc->GetRecentFileName("B:"), QString("B:"));
        m_pDoc->m_bFloppy = 1;
        // With the floppy flag set the drive name becomes a caption without the trailing
        // backslash; with it clear, just above, "B:" comes back unchanged.
        QCOMPARE(m_pDoc->GetRecentFileName("B:\\"), QString("DeraDod Floppy B:"));
    }

    void allTenEntriesOpenThroughOneHandler()
    {
        write_ten_recent_files();
        AppSession session;
        start(session);
        CMainFrame* frame = session.Frame();
        for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; id++) {
            // Read before the command runs, since opening reorders the list. Opening f1, then f2,
            // gives f2, f1, f3 and so on: slots beyond the opened one keep their place, so the
            // loop meets f1 to f10 in turn.
            QString expected = (*session.app.m_pRecentFileList)[id - ID_FILE_MRU_FIRST];
            m_pDoc->opened.clear();
            // Values the handler would not leave behind, so the checks below show that it really
            // wrote the three flags.
            g_bLoadConfig = g_bLoadRuntime = 7;
            g_bMerge = 1;
            QVERIFY(RouteCommand(frame->GetCommandRoute(), id));
            QCOMPARE(m_pDoc->opened, QStringList({expected}));
            // An opened entry moves to the top.
            QCOMPARE((*session.app.m_pRecentFileList)[0], expected);
            // Reset, then the part the document lacks is left out of the next
            // transfer.
            QCOMPARE(g_bLoadConfig, uint8_t(1));
            QCOMPARE(g_bLoadRuntime, uint8_t(0));
            QCOMPARE(g_bMerge, uint8_t(0));
        }
    }

    void entryThatDoesNotOpenIsRemoved()
    {
        {
            CProfile profile("ZPL", "VKAdmin");
            profile.WriteProfileString("Recent File List", "File1", "/cfg/gone.flp");
            profile.WriteProfileString("Recent File List", "File2", "/cfg/kept.flp");
        }
        AppSession session;
        start(session);
        // Set after the start and before the command, so the failure belongs to the open of the
        // recent entry.
        m_pDoc->open_succeeds = false;
        QVERIFY(RouteCommand(session.Frame()->GetCommandRoute(), ID_FILE_MRU_FILE1));
        // The failed entry is gone and the next one has moved up into its slot, with nothing left
        // below.
        QCOMPARE(recent_names(session.app).mid(0, 2), QStringList({"/cfg/kept.flp", ""}));
        // The title still names the empty document, so a failed open has not passed its name on.
        QCOMPARE(session.Frame()->windowTitle(), QString("Untitled - VKAdmin"));
    }

    void menuListsTheEntriesAndOpensThem()
    {
        {
            CProfile profile("ZPL", "VKAdmin");
            profile.WriteProfileString("Recent File List", "File1", "/cfg/one.flp");
        }
        AppSession session;
        start(session);
        QMenu* file = session.Frame()->menuBar()->findChild<QMenu*>("menu:File");
        QVERIFY(file);
        // The menu is brought up to date when it is about to show, so sending the signal fills in
        // the entries without opening a popup.
        emit file->aboutToShow();
        QAction* first = session.Frame()->findChild<QAction*>("id57616");
        QAction* second = session.Frame()->findChild<QAction*>("id57617");
        QCOMPARE(first->text(), QString("&1 /cfg/one.flp"));
        QVERIFY(first->isVisible());
        // The second slot is empty, and its action is hidden rather than shown without a name.
        QVERIFY(!second->isVisible());
        QVERIFY(first->isEnabled());
    }
};

QTEST_MAIN(TestRecentFiles)
#include "test_recent_files.moc"
