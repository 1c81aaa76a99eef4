// test_message_log.cpp -- the message log against the fake appliance: pages
// shown in their colours, Cancel midway, a second showing during a fetch,
// and the panel torn down while its reader waits.
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QThreadPool>
#include <QtTest>

#include "config/bytes.h"
#include "rmc/rmc_admin.h"
#include "shell/message_log_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/uikit/support/modal_script.h"

namespace {

constexpr int NODE_MESSAGE_LOG = 46;

std::vector<std::string> numbered_lines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            lines.push_back("<3>kernel: fault " + std::to_string(i));
            break;
        case 1:
            lines.push_back("<6>   dhcpd: lease\t" + std::to_string(i));
            break;
        default:
            lines.push_back("no priority " + std::to_string(i));
            break;
        }
    }
    return lines;
}

struct shown_line {
    QString text;
    QColor colour;
};

// The lines of the log text with the colour of each.
QList<shown_line> shown(CMessageLogPanel* panel)
{
    QList<shown_line> out;
    for (QTextBlock block = panel->m_edLog->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty() && !block.next().isValid())
            break;   // the last line's break leaves an empty block behind
        QColor colour;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            colour = it.fragment().charFormat().foreground().color();
            break;
        }
        out.push_back({block.text(), colour});
    }
    return out;
}

// The request words of the log requests the appliance got.
QList<uint32_t> log_words(const FakeAppliance& appliance)
{
    QList<uint32_t> words;
    for (const auto& request : appliance.requests())
        if (request.command == RMC_CMD_READ_LINES && request.body1.size() == 4)
            words << get_le32(request.body1.data());
    return words;
}

const QColor RED(255, 0, 0);
const QColor BLACK(0, 0, 0);

}  // namespace

class TestMessageLog : public QObject {
    Q_OBJECT

private slots:
    // Qt paints large windows on its thread pool; one pool thread keeps that
    // work in one place, which the thread checker follows.
    void initTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
    void severityOfALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("text");
        QTest::newRow("error") << "<3>kernel: oops" << 3 << "kernel: oops";
        QTest::newRow("info, blanks dropped") << "<6>   dhcpd" << 6 << "dhcpd";
        QTest::newRow("facility and severity") << "<30>daemon" << 6 << "daemon";
        QTest::newRow("no brackets") << "plain text" << 0 << "plain text";
        QTest::newRow("unreadable number") << "<x>text" << 0 << "text";
        QTest::newRow("a huge number") << "<99999999999999999999>x" << 7 << "x";
    }
    void severityOfALine()
    {
        QFETCH(QString, line);
        QFETCH(int, severity);
        QFETCH(QString, text);
        QString shown_text;
        QCOMPARE(CMessageLogPanel::LineSeverity(line, &shown_text), severity);
        QCOMPARE(shown_text, text);
    }

    void pagesAreShownInTheirColours()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        const auto lines = numbered_lines(45);
        f.appliance->set_log(lines);
        f.click(NODE_MESSAGE_LOG);
        auto* panel = f.panel_as<CMessageLogPanel>();
        QVERIFY(panel);
        QVERIFY(panel->IsBusy());
        QVERIFY(panel->m_dlgWait->isVisible());
        // Nothing else uses the connection meanwhile.
        QVERIFY(!f.enabled(ID_ADMIN_HALT));
        QVERIFY(!f.enabled(ID_LOGOFF));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->IsBusy(), 10000);
        QVERIFY(!panel->m_dlgWait->isVisible());
        const QList<shown_line> out = shown(panel);
        QCOMPARE(out.size(), 45);
        QCOMPARE(out[0].text, QString("kernel: fault 0"));
        QCOMPARE(out[0].colour, RED);
        QCOMPARE(out[1].text, QString("dhcpd: lease\t1"));
        QCOMPARE(out[1].colour, BLACK);
        QCOMPARE(out[2].text, QString("no priority 2"));
        QCOMPARE(out[2].colour, RED);
        QCOMPARE(out[44].text, QString("no priority 44"));
        // Three pages, each asked for with the word 1.
        QCOMPARE(log_words(*f.appliance), QList<uint32_t>({1, 1, 1}));
        QVERIFY(f.enabled(ID_ADMIN_HALT));
        QCOMPARE(f.doc()->m_nConnectionUsers, 0);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void cancelStopsAfterThePage()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.appliance->set_log(numbered_lines(200));
        // Slow pages, so that Cancel comes while the log is being read.
        FakeAppliance::Misbehaviour slow;
        slow.delay_ms = 300;
        f.appliance->misbehave(slow, RMC_CMD_READ_LINES, 20);
        f.click(NODE_MESSAGE_LOG);
        auto* panel = f.panel_as<CMessageLogPanel>();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(shown(panel).size() >= 20, 10000);
        // Showing it again starts no second fetch.
        const size_t asked = log_words(*f.appliance).size();
        QVERIFY(panel->Reload());
        QCOMPARE(log_words(*f.appliance).size(), asked);
        // A switch to another section is refused while it reads.
        QCOMPARE(f.view()->ShowSection(NODE_NETINFO), -1);
        auto* cancel = panel->m_dlgWait->findChild<QPushButton*>("id2");
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The window stays until the reader has ended.
        QVERIFY(panel->m_dlgWait->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->IsBusy(), 10000);
        QVERIFY(!panel->m_dlgWait->isVisible());
        const QList<uint32_t> words = log_words(*f.appliance);
        QCOMPARE(words.last(), 0u);
        QVERIFY(shown(panel).size() < 200);
        // The connection stays and works.
        QVERIFY(f.doc()->m_pConnection);
        QVERIFY(rmc_get_clock(f.doc()->m_pConnection) != -1);
        QCOMPARE(f.view()->ShowSection(NODE_NETINFO), 0);
    }

    void tornDownWhileReading()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.appliance->set_log(numbered_lines(60));
        FakeAppliance::Misbehaviour stuck;
        stuck.no_reply = true;
        f.appliance->misbehave(stuck, RMC_CMD_READ_LINES, 1);
        f.click(NODE_MESSAGE_LOG);
        auto* panel = f.panel_as<CMessageLogPanel>();
        QVERIFY(panel && panel->IsBusy());
        QTest::qWait(100);
        // The item goes (as when the window closes): the pending exchange is
        // broken off and the reader joined at once, not after the reply wait.
        QElapsedTimer clock;
        clock.start();
        f.view()->m_pCurrentPanel = nullptr;
        f.view()->GetNode(NODE_MESSAGE_LOG)->Show(false);
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(f.doc()->m_nConnectionUsers, 0);
        QTest::qWait(50);
    }

    void aLostConnectionEndsTheFetch()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.appliance->set_log(numbered_lines(60));
        // The first page comes whole; the appliance goes away in the second.
        FakeAppliance::Misbehaviour fine;
        f.appliance->misbehave(fine, RMC_CMD_READ_LINES, 1);
        FakeAppliance::Misbehaviour gone;
        gone.close_after = 300;
        f.appliance->misbehave(gone, RMC_CMD_READ_LINES, 1);
        f.click(NODE_MESSAGE_LOG);
        auto* panel = f.panel_as<CMessageLogPanel>();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->IsBusy(), 10000);
        // What came stays, without a message; the console then logs off.
        QCOMPARE(shown(panel).size(), 20);
        QTRY_VERIFY_WITH_TIMEOUT(!f.doc()->m_pConnection, 5000);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void offlineShowsNothing()
    {
        ViewFixture f;
        f.click(NODE_MESSAGE_LOG);
        auto* panel = f.panel_as<CMessageLogPanel>();
        QVERIFY(panel);
        QVERIFY(!panel->IsBusy());
        QVERIFY(!f.enabled(ID_SECTION_RELOAD));
        QVERIFY(!f.enabled(ID_SECTION_SAVE));
        QVERIFY(f.sink.Texts().isEmpty());
    }
};

QTEST_MAIN(TestMessageLog)
#include "test_message_log.moc"
