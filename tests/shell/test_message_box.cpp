// test_message_box.cpp -- the console's own message boxes as the desktop
// shows them: dialogs of the console's window, title bars without minimise
// or maximise, titles never cut.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "shell/main_frame.h"
#include "shell/splash_wnd.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/message_sink.h"

namespace {

struct shown_box {
    QWidget* owner = nullptr;
    Qt::WindowFlags flags;
    int width = 0;
    QString title;
};

// Shows a message through the console's own sink and answers it with the
// first button once it is on screen.
shown_box show_and_answer(const QString& text, const QString& caption, unsigned style)
{
    shown_box seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        answer.stop();
        seen.owner = box->parentWidget();
        seen.flags = box->windowFlags();
        seen.width = box->width();
        seen.title = box->windowTitle();
        box->buttons().first()->click();
    });
    answer.start(20);
    ShowMessageBox(text, caption, style);
    return seen;
}

}  // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void boxesAreDialogsOfTheConsoleWithWholeTitles_data()
    {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<bool>("closable");
        QTest::newRow("OK") << (MB_OK | MB_ICONEXCLAMATION) << true;
        QTest::newRow("OK, Cancel") << (MB_OKCANCEL | MB_ICONSTOP) << true;
        QTest::newRow("Yes, No, Cancel") << (MB_YESNOCANCEL | MB_ICONQUESTION) << true;
        QTest::newRow("Yes, No") << (MB_YESNO | MB_ICONQUESTION) << false;
    }
    void boxesAreDialogsOfTheConsoleWithWholeTitles()
    {
        QFETCH(unsigned, style);
        QFETCH(bool, closable);
        SettingsSandbox sandbox;
        AppSession session;
        QVERIFY(session.Start());
        CSplashWnd::HideSplashScreen();
        CMainFrame* frame = session.Frame();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        // The console is not the active application (the user works in
        // another window, or the message comes before any window is active).
        {
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        }
        QTRY_VERIFY(!QApplication::activeWindow());

        const QString title = QStringLiteral("Velk Box Configuration Verification");
        const shown_box box = show_and_answer(QStringLiteral("Done."), title, style);
        QCOMPARE(box.title, title);
        QVERIFY(!(box.flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(box.flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(bool(box.flags & Qt::WindowCloseButtonHint), closable);
        // Room for the title in the title bar's bold font, beside the
        // window's icon and its close button.
        QFont bold = frame->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QVERIFY2(box.width >= metrics.horizontalAdvance(title) + 4 * metrics.height(),
                 qPrintable(QString::number(box.width)));
        // A dialog of the console's window, not a window of its own.
        QCOMPARE(box.owner, static_cast<QWidget*>(frame));
        session.Stop();
    }
};

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
