// test_exchange_cancel.cpp -- exchanges that wait on the appliance run behind
// the busy window: the window keeps serving events, Cancel breaks the
// exchange off and lets the connection go, and a silent appliance ends in
// the link's time-out text.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QThreadPool>
#include <QtTest>

#include "rmc/rmc_admin.h"
#include "shell/html_page_panel.h"
#include "tests/shell/busy_canceller.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/uikit/support/modal_script.h"

namespace {

constexpr int NODE_ARP = 41;

// Qt's file chooser reads folders on a thread of its own, whose hand-offs
// the thread checker cannot see; under it the upload tests step aside (the
// report page tests run the same busy window and worker).
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_CHECKER() QSKIP("the file chooser's own thread is invisible to the thread checker")
#else
#define SKIP_UNDER_THREAD_CHECKER() (void)0
#endif


QString runtime_file()
{
    return QFINDTESTDATA("data/runtime/update-ustar.rtm");
}

// Connected to an appliance that takes a runtime update and never answers;
// the update file is chosen and the question answered Yes.
struct SilentUpload : ViewFixture {
    explicit SilentUpload(int reply_wait_ms)
    {
        connected = connect_appliance();
        link_use_fake_settings(appliance->options(), reply_wait_ms);
        doc()->m_Config.version = 0x74000000;
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        appliance->misbehave(silent, RMC_CMD_RUNTIME_UPLOAD, 1);
        runner.Expect("runtimeFileDialog", [](QDialog& dialog) {
            auto& chooser = static_cast<QFileDialog&>(dialog);
            chooser.selectFile(runtime_file());
            static_cast<QDialog&>(chooser).accept();
            return dialog.result();
        });
        sink.Answer(IDYES);
    }
    bool connected = false;
    CScriptedModalRunner runner;
};

}  // namespace

class TestExchangeCancel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(runtime_file()));
        // Qt paints large windows on its thread pool; one pool thread keeps
        // that work in one place, which the thread checker follows.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }

    void cancelOnAnUploadLetsTheConnectionGo()
    {
        SKIP_UNDER_THREAD_CHECKER();
        SilentUpload f(5000);
        QVERIFY(f.connected);
        BusyCanceller canceller(200);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.run(ID_ADMIN_UPDATE_RUNTIME));
        // Well before the reply wait of 5 seconds, with the window served.
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY2(canceller.clicked, qPrintable(f.sink.Texts().join("|")));
        QVERIFY(canceller.ticks > 5);
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to update runtime?", "Operation cancelled."}));
        QVERIFY(!f.doc()->m_pConnection);
        QCOMPARE(f.doc()->m_nConnectionUsers, 0);
    }

    void aSilentApplianceEndsInTheTimeOutText()
    {
        SKIP_UNDER_THREAD_CHECKER();
        SilentUpload f(400);
        QVERIFY(f.connected);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.run(ID_ADMIN_UPDATE_RUNTIME));
        QVERIFY(clock.elapsed() < 3000);
        const QStringList texts = f.sink.Texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], QString("Error updating runtime. The appliance did not reply in time; the connection was "
                                   "aborted."));
    }

    void cancelOnAReportPage()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.appliance->set_report(2, "<html>ARP table</html>");
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        f.appliance->misbehave(silent, RMC_CMD_GET_REPORT, 1);
        BusyCanceller canceller(100);
        QElapsedTimer clock;
        clock.start();
        f.click(NODE_ARP);
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(canceller.clicked);
        auto* page = f.panel_as<CHtmlPagePanel>();
        QVERIFY(page);
        QFile file(page->GetPagePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(file.readAll()), QString("<html>Error getting report.</html>\n"));
        QVERIFY(!f.doc()->m_pConnection);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void aReportWhileConnectedComesThrough()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.appliance->set_report(2, "<html>ARP table</html>");
        f.click(NODE_ARP);
        auto* page = f.panel_as<CHtmlPagePanel>();
        QVERIFY(page);
        QFile file(page->GetPagePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(file.readAll()), QString("<html>ARP table</html>"));
        QVERIFY(f.doc()->m_pConnection);
    }
};

QTEST_MAIN(TestExchangeCancel)
#include "test_exchange_cancel.moc"
