// test_ui_call.cpp -- workers reaching the GUI thread: UiCall and the
// message sink.
#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tests/uikit/support/scripted_sink.h"
#include "uikit/message_sink.h"
#include "uikit/ui_call.h"

// Starts plain std::thread workers that call into the GUI thread and checks where the work ran,
// what came back and how exceptions travel. The test body itself runs on the GUI thread, so it has
// to keep the event loop turning while a worker waits. Each test therefore polls an atomic with
// QTRY_VERIFY first, joins the worker next and compares the results last.
class TestUiCall : public QObject {
    Q_OBJECT

private slots:
    void runsOnGuiThreadAndWaits()
    {
        QThread* gui = QThread::currentThread();
        std::atomic<bool> done{false};
        QThread* ran_on = nullptr;
        int answer = 0;
        std::thread worker([&] {
            answer = UiCallResult<int>([&] {
                ran_on = QThread::currentThread();
                return 42;
            });
            done = true;
        });
        // QTRY_VERIFY processes events while it polls, which lets the worker's call be delivered.
        // Joining first would block the very thread the worker is waiting for. The join then makes
        // the plain variables ran_on and answer readable here.
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(ran_on, gui);
        QCOMPARE(answer, 42);
        // On the GUI thread it is a plain call.
        bool direct = false;
        UiCall([&] { direct = true; });
        // Checked with no event processing in between, so a call that was merely queued would fail
        // here.
        QVERIFY(direct);
    }

    void exceptionsComeBackToTheCaller()
    {
        std::atomic<bool> done{false};
        QString caught;
        std::thread worker([&] {
            try {
                UiCall([] { throw std::runtime_error("from the GUI thread"); });
            } catch (const std::runtime_error& error) {
                caught = QString::fromLatin1(error.what());
            }
            // Stands after the catch block, so the poll ends whether or not the call threw.
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(caught, QString("from the GUI thread"));
    }

    void workerQuestionGetsScriptedAnswer()
    {
        // Created before the worker starts, so the sink and its answer are ready when the question
        // arrives.
        CScriptedMessageSink sink;
        sink.Answer(IDYES);
        std::atomic<int> answer{0};
        std::thread worker([&] { answer = AfxMessageBox("Continue?", MB_YESNO | MB_ICONQUESTION); });
        // Zero means "not answered yet"; this works because IDYES is not zero.
        QTRY_VERIFY(answer.load() != 0);
        worker.join();
        QCOMPARE(answer.load(), IDYES);
        QCOMPARE(sink.Messages().size(), 1);
        shown_message shown = sink.Messages().first();
        QCOMPARE(shown.text, QString("Continue?"));
        QCOMPARE(shown.caption, QString("VKAdmin"));
        QCOMPARE(shown.style, MB_YESNO | MB_ICONQUESTION);
        QVERIFY(shown.on_gui_thread);
    }
};

QTEST_MAIN(TestUiCall)
#include "test_ui_call.moc"
