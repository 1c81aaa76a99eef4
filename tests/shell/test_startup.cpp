// test_startup.cpp -- the console's start in its fixed order, the settings it
// reads and writes, the window placement, the splash window and a look at
// the main window.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "shell/about_dlg.h"
#include "shell/main_frame.h"
#include "shell/persistent_frame.h"
#include "shell/project_toolbar.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/scripted_sink.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/modal.h"
#include "uikit/profile.h"
#include "uikit/recent_file_list.h"

namespace {

// Counts the key and mouse presses that reach an object.
class PressCounter : public QObject {
public:
    // Presses alone are counted, so a click or keystroke adds one even though its release arrives
    // as well.
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            presses++;
        // Returning false lets the event go on to the watched object, so counting does not change
        // what the window does.
        return false;
    }
};

struct placement {
    QString rect;
    int icon;
    int max;
};

// Reads the stored settings directly, not the live window. The default of -1 tells a value that
// was not saved from a saved 0.
placement saved_placement()
{
    CProfile profile("ZPL", "VKAdmin");
    return {profile.GetProfileString("Window size", "Rect"), profile.GetProfileInt("Window size", "icon", -1),
            profile.GetProfileInt("Window size", "max", -1)};
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> m_sandbox;

private slots:
    // Start and stop both use the settings, so each test gets its own sandbox and sets up what an
    // earlier run would have left.
    void init() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void startsInOrderWithItsSettings()
    {
        {
            CProfile profile("ZPL", "VKAdmin");
            profile.WriteProfileInt("Settings", "Default Product", 5);
            profile.WriteProfileString("MRU IP", "IP0", "10.9.9.9");
            profile.WriteProfileString("Recent File List", "File1", "/cfg/a.VKcfg");
        }
        // The opposite of what the start sets, so the moment at which the flags change can be seen
        // from the two hooks.
        g_bLoadConfig = g_bLoadRuntime = 0;
        g_bMerge = 1;
        AppSession session;
        // The starting values differ from the expected ones, so a hook that is not called makes
        // the checks fail.
        struct {
            int product = -1;
            uint8_t load_config = 9, merge = 9;
            bool window = true;
            QString recent;
        } at_grid_kit;
        struct {
            uint8_t load_config = 9, load_runtime = 9, merge = 9;
            qsizetype typed = -1;
        } at_document;
        // The two hooks take snapshots at fixed points of the start. They have to be installed
        // before Start(), and the checks wait until it has returned.
        session.app.on_grid_kit = [&] {
            at_grid_kit.product = session.app.m_nDefaultProduct;
            at_grid_kit.load_config = g_bLoadConfig;
            at_grid_kit.merge = g_bMerge;
            at_grid_kit.window = session.app.m_pMainWnd != nullptr;
            at_grid_kit.recent = (*session.app.m_pRecentFileList)[0];
        };
        session.app.make_document = [&] {
            at_document = {g_bLoadConfig, g_bLoadRuntime, g_bMerge, session.app.m_IpMru.size()};
            return new CVelkadmDoc;
        };
        QVERIFY(session.Start());

        // Settings and the recent files are read before the grid kit starts,
        // the part flags are set after it, before the document is made; the
        // typed addresses are read last.
        QCOMPARE(at_grid_kit.product, 5);
        QCOMPARE(at_grid_kit.recent, QString("/cfg/a.VKcfg"));
        QCOMPARE(at_grid_kit.load_config, uint8_t(0));
        QCOMPARE(at_grid_kit.merge, uint8_t(1));
        QVERIFY(!at_grid_kit.window);
        QCOMPARE(at_document.load_config, uint8_t(1));
        QCOMPARE(at_document.load_runtime, uint8_t(1));
        QCOMPARE(at_document.merge, uint8_t(0));
        // No typed address had been read when the document was made, though IP0 was in the
        // settings; the list is filled by the time Start() returns.
        QCOMPARE(at_document.typed, 0);
        QCOMPARE(session.app.m_IpMru, QStringList({"10.9.9.9"}));

        CMainFrame* frame = session.Frame();
        QVERIFY(frame && frame->isVisible());
        QVERIFY(CSplashWnd::c_pSplashWnd);
        QCOMPARE(frame->windowTitle(), QString("Untitled - VKAdmin"));
        // A new configuration has no version word: it takes the default product.
        QCOMPARE(frame->m_wndToolBar->m_wndProductType->currentIndex(), 5);
        // The product is stored in the top four bits of the version word, and index 5 is written
        // there as field 7.
        QCOMPARE(session.Document()->m_Config.version >> 28, 7u);
        QCOMPARE(session.app.GetTitleFont().pointSize(), 12);
        QVERIFY(session.app.GetTitleFont().bold());

        // Added while running and looked for in the settings after Stop(), which shows that typed
        // masks are kept for the next start.
        session.app.AddComboTextToMru(true, "255.255.255.0", true);
        // Where the client area sits inside the frame's borders.
        const QPoint border = frame->geometry().topLeft() - frame->frameGeometry().topLeft();
        QVERIFY(session.Stop());
        CProfile profile("ZPL", "VKAdmin");
        QCOMPARE(profile.GetProfileString("MRU MASK", "Mask0"), QString("255.255.255.0"));
        QCOMPARE(profile.GetProfileString("MRU IP", "IP0"), QString("10.9.9.9"));
        QCOMPARE(profile.GetProfileString("Recent File List", "File1"), QString("/cfg/a.VKcfg"));
        // The first start's frame sat at (10,10); saved is its client area,
        // grown to the smallest allowed size.
        placement saved = saved_placement();
        // The frame's outer corner is at (10,10), so the saved client area starts further in by
        // the border just measured.
        QCOMPARE(ParsePlacementRect(saved.rect, QRect()), QRect(QPoint(10, 10) + border, QSize(640, 480)));
        QCOMPARE(saved.icon, 0);
        QCOMPARE(saved.max, 0);
        QVERIFY(!profile.GetProfileBinary("VKAdmin", "BarState").isEmpty());
    }

    // With this switch the start succeeds but makes neither main window, document nor splash, so a
    // caller cannot count on m_pMainWnd after a successful start.
    void embeddingMakesNoWindow()
    {
        AppSession session({"/Embedding"});
        bool made_document = false;
        session.app.make_document = [&] {
            made_document = true;
            return new CVelkadmDoc;
        };
        QVERIFY(session.Start());
        QVERIFY(!session.app.m_pMainWnd);
        QVERIFY(!made_document);
        QVERIFY(!CSplashWnd::c_pSplashWnd);
        // Called directly because no event loop was run; it has to cope with there being no main
        // window.
        QCOMPARE(session.app.ExitInstance(), 0);
    }

    void programExitsAtOnceForEmbeddingAndAutomation()
    {
        for (const char* flag : {"/Embedding", "-Automation"}) {
            // Runs the built program as a separate process, which covers its real entry point and
            // exit code, unlike the session used elsewhere.
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child process does not share the test's state, so the sandbox is handed over
            // through the environment; otherwise it would use the user's own settings.
            env.insert("XDG_CONFIG_HOME", m_sandbox->Path());
            program.setProcessEnvironment(env);
            program.start(VKADMIN_PATH, {flag});
            // The time limit turns a program that keeps running into a failure, and the message
            // names the switch that caused it.
            QVERIFY2(program.waitForFinished(20000), flag);
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        }
    }

    void placementIsRestored()
    {
        {
            CProfile profile("ZPL", "VKAdmin");
            // The four numbers are left, top, right and bottom, not a size: 760 - 100 gives the
            // width of 660, and 550 - 50 the height of 500.
            profile.WriteProfileString("Window size", "Rect", "0100 0050 0760 0550");
        }
        AppSession session;
        QVERIFY(session.Start());
        // geometry() leaves out the frame's borders, matching the client area that is saved.
        QCOMPARE(session.Frame()->geometry(), QRect(100, 50, 660, 500));
        QVERIFY(!session.Frame()->isMaximized());
        // The frame cannot be made smaller than 640 x 480.
        session.Frame()->resize(300, 200);
        QCOMPARE(session.Frame()->size(), QSize(640, 480));
    }

    void maximisedAndMinimisedStatesComeBack()
    {
        {
            AppSession session;
            QVERIFY(session.Start());
            // The block ends this session before the next one starts, so the state can travel
            // between them through the settings alone.
            session.Frame()->showMaximized();
            QVERIFY(session.Stop());
        }
        QCOMPARE(saved_placement().max, 1);
        QCOMPARE(saved_placement().icon, 0);
        {
            AppSession session;
            QVERIFY(session.Start());
            QVERIFY(session.Frame()->isMaximized());
            // Minimised from the maximised state.
            session.Frame()->showMinimized();
            QVERIFY(session.Stop());
        }
        QCOMPARE(saved_placement().icon, 1);
        // The two states are saved separately: a window minimised from the maximised state keeps
        // max at 1, so it can be restored to full size later.
        QCOMPARE(saved_placement().max, 1);
        AppSession session;
        QVERIFY(session.Start());
        // Both flags must come back together; with the minimised one alone, restoring the window
        // would give its normal size.
        QCOMPARE(session.Frame()->windowState(), Qt::WindowMinimized | Qt::WindowMaximized);
    }

    void unusableRectFallsBackToTheDefault()
    {
        {
            CProfile profile("ZPL", "VKAdmin");
            profile.WriteProfileString("Window size", "Rect", "garbage");
        }
        AppSession session;
        QVERIFY(session.Start());
        // The default position is that of the outer frame, borders included, so frameGeometry() is
        // compared here and not geometry().
        QCOMPARE(session.Frame()->frameGeometry().topLeft(), QPoint(10, 10));
    }

    void splashGoesAtKeyPressAndSwallowsIt()
    {
        AppSession session;
        QVERIFY(session.Start());
        QVERIFY(CSplashWnd::c_pSplashWnd);
        PressCounter counter;
        // The filter sits on the window the key is sent to, so a press that the splash takes first
        // does not reach the counter.
        session.Frame()->installEventFilter(&counter);
        QTest::keyClick(session.Frame(), Qt::Key_N);
        QVERIFY(!CSplashWnd::c_pSplashWnd);
        QCOMPARE(counter.presses, 0);
        // Once it is gone, keys reach the window again.
        QTest::keyClick(session.Frame(), Qt::Key_X);
        // One and not two: the first key went to the splash, and the release of the second is not
        // counted.
        QCOMPARE(counter.presses, 1);
    }

    void splashGoesAtClick()
    {
        AppSession session;
        QVERIFY(session.Start());
        PressCounter counter;
        // The click goes to the central widget, so the counter has to watch that widget and not
        // the frame.
        session.Frame()->centralWidget()->installEventFilter(&counter);
        // The right button is enough to close the splash, so the test is not tied to the left one.
        QTest::mouseClick(session.Frame()->centralWidget(), Qt::RightButton);
        QVERIFY(!CSplashWnd::c_pSplashWnd);
        QCOMPARE(counter.presses, 0);
    }

    void splashGoesByItself()
    {
        AppSession session;
        QVERIFY(session.Start());
        QVERIFY(CSplashWnd::c_pSplashWnd);
        // Keeps the event loop turning while it waits, which the splash's timer needs, and fails
        // if the window is still there after five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!CSplashWnd::c_pSplashWnd, 5000);
    }

    void startWithAFileThatCannotBeOpened()
    {
        // The failure's box is a real one, answered only once the splash's
        // time has run out while the box waits.
        QString shown;
        QElapsedTimer clock;
        clock.start();
        // Start() does not return while the message box waits, so the answer has to come from a
        // timer that fires inside the box's own event loop.
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box is left open for twice the splash's time, so the splash runs out while a
            // modal loop is active.
            if (!box || clock.elapsed() < 2 * CSplashWnd::SHOW_MS)
                return;
            // The text is copied before the click, because the box may be gone once it has been
            // answered.
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(20);
        AppSession session({m_sandbox->Path() + "/missing.VKcfg"});
        // A file that cannot be opened makes the whole start fail, and neither the main window nor
        // the splash may be left behind.
        QVERIFY(!session.Start());
        QCOMPARE(shown, QString("Failed to open document."));
        QVERIFY(!session.app.m_pMainWnd);
        QVERIFY(!CSplashWnd::c_pSplashWnd);
        session.Stop();
    }

    void exitWhileTheSplashShows()
    {
        AppSession session;
        QVERIFY(session.Start());
        QVERIFY(CSplashWnd::c_pSplashWnd);
        // File > Exit from inside the program's own event loop.
        QAction* exit = session.Frame()->findChild<QAction*>("id57665");
        // A zero timer fires once Run() has its event loop going; triggering the action directly
        // would come before there was a loop to leave.
        QTimer::singleShot(0, exit, &QAction::trigger);
        QCOMPARE(session.app.Run(), 0);
        QVERIFY(!session.app.m_pMainWnd);
        QVERIFY(!CSplashWnd::c_pSplashWnd);
        // Waits beyond the splash's own time, so that a timer left over from the closed splash
        // would fire here, while this test is still running.
        QTest::qWait(2 * CSplashWnd::SHOW_MS);
    }

    void aboutBoxShowsTheVersion()
    {
        AppSession session;
        QVERIFY(session.Start());
        CSplashWnd::HideSplashScreen();
        QStringList texts;
        bool hidden = false;
        // Takes the place of the code that runs modal dialogs, so the box is examined and answered
        // without a user. The labels have to be read in here, while the dialog exists.
        modal_runner previous = SetModalRunner([&](QDialog& dialog) {
            for (const char* id : {"id1293", "id1076"})
                texts << dialog.findChild<QLabel*>(id)->text();
            hidden = dialog.findChild<QLabel*>("id1232")->isHidden();
            return int(QDialog::Accepted);
        });
        session.Frame()->findChild<QAction*>("id57664")->trigger();
        // The runner is shared by the whole program, and this one refers to local variables, so
        // the previous one is put back before they go out of scope.
        SetModalRunner(previous);
        // Two texts mean that the runner was called exactly once; this also has to hold before the
        // entries are indexed below.
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QString("VKAdmin Version 3.1.1"));
        // The middle part changes from build to build, so the two ends alone are compared.
        QVERIFY(texts[1].startsWith("Build: ") && texts[1].endsWith(" for Velk Box 3.1.1"));
        QVERIFY(hidden);
    }

    void mainWindowScreenshot()
    {
        AppSession session;
        QVERIFY(session.Start());
        CSplashWnd::HideSplashScreen();
        CMainFrame* frame = session.Frame();
        QStringList menus;
        // The ampersand marks the keyboard shortcut in a menu title and is taken out before
        // comparing.
        for (QAction* top : frame->menuBar()->actions())
            menus << top->text().remove('&');
        QCOMPARE(menus, QStringList({"File", "Edit", "Configuration", "Reports", "System Activity",
                                     "Administration", "Help"}));
        QVERIFY(frame->m_wndToolBar->isVisible());
        // With no settings in the sandbox the default product is used, which is index 2 in the
        // product table.
        QCOMPARE(frame->m_wndToolBar->m_wndProductType->currentText(), QString("VK-Gold"));
        // The text may arrive only after the event loop has run, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(frame->m_wndConnectionPane->text(), QString("OFFLINE"));
        QVERIFY(frame->m_wndConnectionPane->isEnabled());
        // Gives pending layout and paint events a moment to be handled before the picture is
        // taken.
        QTest::qWait(50);
        QString path = ArtifactPath("main_window.png");
        QVERIFY(frame->grab().save(path));
        // The picture is not compared with a reference; the test asks that it was written and is
        // not empty, and leaves its look to a person.
        QVERIFY(QFileInfo(path).size() > 0);
        // And the two longest menus, opened.
        for (const char* name : {"File", "Configuration"}) {
            QMenu* menu = frame->menuBar()->findChild<QMenu*>(QString("menu:") + name);
            QVERIFY(menu);
            // popup() returns at once, unlike exec(), so the test can go on to photograph the open
            // menu and then hide it.
            menu->popup(frame->mapToGlobal(QPoint(0, 0)));
            // The menu has to be on the screen before it is grabbed, and the window system may
            // take a while to show it.
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QVERIFY(menu->grab().save(ArtifactPath(QString("menu_%1.png").arg(name).toLower())));
            menu->hide();
        }
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
