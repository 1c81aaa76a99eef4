// test_frame_fit.cpp -- the main frame on the desktop: where a first start
// puts it, and menus whose mnemonic letters each lead to one item.
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>

#include <map>

#include "shell/main_frame.h"
#include "shell/persistent_frame.h"
#include "shell/splash_wnd.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/scripted_sink.h"
#include "tests/uikit/support/settings_sandbox.h"

namespace {

// The letter after a lone '&', lower case; none for a text without one.
QChar mnemonic(const QString& text)
{
    // The bound stops one short of the end, so a trailing '&' with nothing after it counts as no
    // mnemonic. "&File" gives 'f', and "Cut && &Paste" passes over the pair and gives 'p'.
    for (qsizetype i = 0; i + 1 < text.size(); i++) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        // Steps over the second '&' of an escaped pair. Without it "A&&B" would be read as a lone
        // '&' before 'B' and give 'b'.
        i++;
    }
    return QChar();
}

// Every menu under the bar, the bar itself first.
void check_menu(const QString& path, const QList<QAction*>& actions)
{
    // A new map for each call, so a letter may be used again in another menu but not twice in the
    // same one.
    std::map<QChar, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QChar letter = mnemonic(action->text());
        if (!letter.isNull()) {
            auto [it, fresh] = taken.emplace(letter, action->text());
            // On a clash the macro returns from this call only. The failure is recorded and the
            // rest of this menu is skipped, while a calling check_menu goes on with its next item.
            QVERIFY2(fresh, qPrintable(QString("%1: \"%2\" and \"%3\" share '%4'")
                                           .arg(path, it->second, action->text(), QString(letter))));
        }
        if (QMenu* sub = action->menu())
            check_menu(path + "/" + action->text(), sub->actions());
    }
}

}  // namespace

// Checks the placement twice: as plain arithmetic on made-up desktops and borders, and on the real
// frame of a started session. The mnemonic check walks the menus of such a session too.
class TestFrameFit : public QObject {
    Q_OBJECT

private slots:
    void firstStartRect_data()
    {
        QTest::addColumn<QRect>("placement");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("outer");
        const QSize min(CMainFrame::MIN_WIDTH, CMainFrame::MIN_HEIGHT);
        // Left, top, right and bottom: these borders add 8 to the width and 32 to the height of a
        // client area.
        const QMargins window_manager(4, 28, 4, 4);
        const QRect desk(0, 0, 1280, 900);
        // The default rectangle is smaller than the minimum: the client area
        // gets the minimum and the frame's corner stays at (10,10).
        QTest::newRow("default under a window manager")
            << CPersistentFrame::s_rectDefault << window_manager << desk
            << QRect(10, 10, min.width() + 8, min.height() + 32);
        QTest::newRow("default, no borders") << CPersistentFrame::s_rectDefault << QMargins() << desk
                                             << QRect(QPoint(10, 10), min);
        // The available area starts at y = 32, so the top moves from 10 to 32 while x stays at 10.
        QTest::newRow("a panel at the top of the desktop")
            << CPersistentFrame::s_rectDefault << window_manager << QRect(0, 32, 1280, 868)
            << QRect(10, 32, min.width() + 8, min.height() + 32);
        // The placement is the outer size: 900 x 700 comes back unchanged, with no borders added
        // to it.
        QTest::newRow("larger than the minimum")
            << QRect(10, 10, 900, 700) << window_manager << desk << QRect(10, 10, 900, 700);
        // The height of 500 is first raised to 512, the minimum plus 32 of borders. Then the frame
        // is moved back inside: x = 1280 - 700 = 580 and y = 900 - 512 = 388.
        QTest::newRow("beyond the bottom right")
            << QRect(1000, 800, 700, 500) << window_manager << desk << QRect(580, 388, 700, 512);
        // The minimum wins over a desktop too small for it. The corner goes to the desktop's top
        // left, and the overhang falls to the right and bottom.
        QTest::newRow("larger than the desktop")
            << CPersistentFrame::s_rectDefault << window_manager << QRect(0, 0, 600, 400)
            << QRect(0, 0, min.width() + 8, min.height() + 32);
    }
    void firstStartRect()
    {
        QFETCH(QRect, placement);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, outer);
        const QSize min(CMainFrame::MIN_WIDTH, CMainFrame::MIN_HEIGHT);
        QCOMPARE(FirstStartFrameRect(placement, frame, min, available), outer);
    }

    void firstStartPutsTheFrameOnTheDesktop()
    {
        // Declared before the session, so it is in place when Start() runs and is destroyed after
        // the session.
        SettingsSandbox sandbox;
        CScriptedMessageSink sink;
        AppSession session;
        QVERIFY(session.Start());
        CSplashWnd::HideSplashScreen();
        CMainFrame* frame = session.Frame();
        // The window manager's borders are known only once the window is on the screen, and
        // frameGeometry() is of no use before that.
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        // Borders around the client area, else the frame and its client area
        // could not be told apart here.
        QVERIFY(frame->frameGeometry() != frame->geometry());
        const QRect available = frame->screen()->availableGeometry();
        QVERIFY2(available.contains(frame->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(frame->frameGeometry().x())
                                .arg(frame->frameGeometry().y())
                                .arg(frame->frameGeometry().width())
                                .arg(frame->frameGeometry().height())));
        // Holds only on a desktop with room for the frame at (10,10). A panel along the top would
        // push it down, as in the table above.
        QCOMPARE(frame->frameGeometry().topLeft(), QPoint(10, 10));
    }

    void menuMnemonicsAreUniquePerMenu()
    {
        SettingsSandbox sandbox;
        CScriptedMessageSink sink;
        AppSession session;
        QVERIFY(session.Start());
        CSplashWnd::HideSplashScreen();
        // No menu is opened here, so the items checked are those the menus hold after Start().
        check_menu("menu bar", session.Frame()->menuBar()->actions());
    }
};

QTEST_MAIN(TestFrameFit)
#include "test_frame_fit.moc"
