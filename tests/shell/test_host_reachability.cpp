// test_host_reachability.cpp -- Ping and Trace Route against the fake
// appliance: the output split into lines, the host history in the settings,
// Stop, closing during a run, a stop left unanswered, and the failure text.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QtTest>

#include "config/bytes.h"
#include "rmc/rmc_admin.h"
#include "shell/host_reachability_dlg.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/uikit/support/modal_script.h"
#include "uikit/profile.h"
#include "uikit/win_app.h"

namespace {

QStringList list_lines(const CHostReachabilityDlg& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.m_lbOutput->count(); ++i)
        out << dialog.m_lbOutput->item(i)->text();
    return out;
}

QStringList combo_items(const CHostReachabilityDlg& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.m_cbHost->count(); ++i)
        out << dialog.m_cbHost->itemText(i);
    return out;
}

// Fills the stored host list, the first host at the top. Pass at most HOST_HISTORY_SIZE hosts,
// since history() reads no further.
void set_history(const QStringList& hosts)
{
    // Clears every slot first, so a shorter list does not keep hosts that an earlier test left in
    // the higher slots.
    for (int n = 0; n < HOST_HISTORY_SIZE; ++n)
        AfxGetApp()->GetProfile()->DeleteProfileEntry("HOST", QString("host%1").arg(n));
    for (int n = 0; n < hosts.size(); ++n)
        AfxGetApp()->WriteProfileString("HOST", QString("host%1").arg(n), hosts[n]);
}

// Reads the stored hosts in slot order. Empty slots are passed over, so a gap between two hosts
// does not show in the result.
QStringList history()
{
    QStringList out;
    for (int n = 0; n < HOST_HISTORY_SIZE; ++n) {
        QString host = AfxGetApp()->GetProfileString("HOST", QString("host%1").arg(n));
        if (!host.isEmpty())
            out << host;
    }
    return out;
}

// Shows the dialog and types the host into its combo box as the user does.
void type_host(CHostReachabilityDlg& dialog, const QString& host)
{
    dialog.show();
    dialog.activateWindow();
    // Typed keys need the focus, which needs an active window. A miss only warns here, and the
    // checks of the calling test decide.
    if (!QTest::qWaitForWindowActive(&dialog))
        qWarning("the dialog did not become active");
    QLineEdit* edit = dialog.m_cbHost->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // Deletes the selected text by itself, because an empty host types no keys and would otherwise
    // leave the old text standing.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, host);
}

// The flags words of the ping and trace-route requests.
QList<uint32_t> request_flags(const FakeAppliance& appliance)
{
    QList<uint32_t> flags;
    // The size check picks out the requests that carry a host body, whose first four bytes are the
    // flags in little-endian order. Other requests under the same command are passed over.
    for (const auto& request : appliance.requests())
        if (request.command == RMC_CMD_HOST_REACHABILITY && request.body1.size() == RMC_HOST_REQUEST_SIZE)
            flags << get_le32(request.body1.data());
    return flags;
}

}  // namespace

// Each test prepares the fake appliance's answers and a script for the dialog, then runs the menu
// command. The script works the dialog while the command is still running, and the test afterwards
// checks what it collected, the requests the appliance received and the messages in the sink. The
// command therefore has to come after both preparations.
class TestHostReachability : public QObject {
    Q_OBJECT

private slots:
    // Qt paints large windows on its thread pool; one pool thread keeps that
    // work in one place, which the thread checker follows.
    void initTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
    void pingOutputAndHistory()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        set_history({"a.example", "b.example", "10.0.0.1"});
        // Three chunks whose ends do not match the line ends: the first stops after "64 bytes",
        // and the last has no line break at all.
        f.appliance->set_trace_output({"PING 10.0.0.1\n64 bytes", " from 10.0.0.1\n", std::string(600, 'x')});
        CScriptedModalRunner runner;
        QStringList shown_first, lines, items;
        // Starts with the value that fails the check below, so a script that never ran cannot pass
        // for a disabled button.
        bool cancel_while_running = true;
        // The script only collects values. QVERIFY and QCOMPARE leave with a bare return, which
        // does not fit a function returning an int, so the checks follow after the command.
        runner.Expect("id211", [&](QDialog& d) {
            auto& dialog = static_cast<CHostReachabilityDlg&>(d);
            type_host(dialog, "a.example");
            shown_first = combo_items(dialog);
            type_host(dialog, "10.0.0.1");
            QTest::mouseClick(dialog.m_btnPing, Qt::LeftButton);
            // Read straight after the click, while the run is still going: Cancel has to be off
            // until it ends.
            cancel_while_running = dialog.m_btnCancel->isEnabled();
            WaitUntil([&] { return !dialog.IsRunning(); });
            lines = list_lines(dialog);
            items = combo_items(dialog);
            QTest::mouseClick(dialog.m_btnCancel, Qt::LeftButton);
            return dialog.result();
        });
        QVERIFY(f.run(ID_ADMIN_PING));
        QCOMPARE(shown_first, QStringList({"a.example", "b.example", "10.0.0.1"}));
        QVERIFY(!cancel_while_running);
        // A chunk ending mid-line is joined with the next; 600 characters
        // make lines of 255, 255 and 90.
        QCOMPARE(lines, QStringList({"PING 10.0.0.1", "64 bytes from 10.0.0.1", QString(255, 'x'), QString(255, 'x'),
                                     QString(90, 'x')}));
        // The host moves to the top without a duplicate, and is kept.
        QCOMPARE(items, QStringList({"10.0.0.1", "a.example", "b.example"}));
        QCOMPARE(history(), QStringList({"10.0.0.1", "a.example", "b.example"}));
        // No flag set means a ping without a stop, as opposed to a trace route.
        QCOMPARE(request_flags(*f.appliance).first(), 0u);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void anEleventhHostDropsTheOldest()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QString("h%1.example").arg(i);
        // The list is full, with h0 the newest and h9 the oldest.
        set_history(ten);
        f.appliance->set_trace_output({"done\n"});
        CScriptedModalRunner runner;
        runner.Expect("id211", [&](QDialog& d) {
            auto& dialog = static_cast<CHostReachabilityDlg&>(d);
            type_host(dialog, "new.example");
            // Clicks near the left edge, on the box itself, since the middle of a wide check box
            // can lie outside the part that takes clicks.
            QTest::mouseClick(dialog.m_chkResolve, Qt::LeftButton, {}, QPoint(8, dialog.m_chkResolve->height() / 2));
            QTest::mouseClick(dialog.m_btnTrace, Qt::LeftButton);
            WaitUntil([&] { return !dialog.IsRunning(); });
            dialog.reject();
            return dialog.result();
        });
        QVERIFY(f.run(ID_ADMIN_TRACE_ROUTE));
        // The new host goes on top, h0 to h8 move down one place and h9 drops out.
        QStringList expected = QStringList({"new.example"}) + ten.mid(0, 9);
        QCOMPARE(history(), expected);
        // Trace route with names resolved.
        QCOMPARE(request_flags(*f.appliance).first(), RMC_TRACE_ROUTE | RMC_TRACE_RESOLVE);
    }

    void stopEndsTheRunAndEscapeWaitsForIt()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        set_history({});
        // Forty lines with delayed replies make a run long enough for Stop to arrive in the middle
        // of it.
        std::vector<std::string> hops;
        for (int i = 1; i <= 40; ++i)
            hops.push_back(" " + std::to_string(i) + "  10.0.0." + std::to_string(i) + "\n");
        f.appliance->set_trace_output(hops);
        FakeAppliance::Misbehaviour slow;
        slow.delay_ms = 100;
        f.appliance->misbehave(slow, RMC_CMD_HOST_REACHABILITY, 100);
        CScriptedModalRunner runner;
        int lines_at_end = 0;
        bool stop_enabled = false, visible_after_escape = false, buttons_back = false;
        runner.Expect("id211", [&](QDialog& d) {
            auto& dialog = static_cast<CHostReachabilityDlg&>(d);
            type_host(dialog, "10.9.9.9");
            QTest::mouseClick(dialog.m_btnTrace, Qt::LeftButton);
            // Waits for two lines, so that Stop meets a run that is already delivering output.
            WaitUntil([&] { return dialog.m_lbOutput->count() >= 2; });
            stop_enabled = dialog.m_btnStop->isEnabled();
            QTest::mouseClick(dialog.m_btnStop, Qt::LeftButton);
            WaitUntil([&] { return !dialog.IsRunning(); });
            // After a stop the dialog must be ready for another run: Stop goes off, while the
            // start button, Cancel and the host box come back on.
            buttons_back = dialog.m_btnTrace->isEnabled() && dialog.m_btnCancel->isEnabled() &&
                           !dialog.m_btnStop->isEnabled() && dialog.m_cbHost->isEnabled();
            lines_at_end = dialog.m_lbOutput->count();
            // Another run, and Esc during it: the run stops first, then the dialog closes.
            QTest::mouseClick(dialog.m_btnPing, Qt::LeftButton);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // Esc must not close the dialog at once. Right after the key it is still visible and
            // the run still active.
            visible_after_escape = dialog.isVisible() && dialog.IsRunning();
            // Returns when the dialog has closed by itself; the script sends nothing more after
            // Esc.
            return WaitForDialogEnd(dialog);
        });
        QVERIFY(f.run(ID_ADMIN_TRACE_ROUTE));
        QVERIFY(stop_enabled);
        QVERIFY(buttons_back);
        // Fewer than the forty lines on offer shows that Stop cut the run short, not that it came
        // to its natural end.
        QVERIFY(lines_at_end < 40);
        QVERIFY(visible_after_escape);
        const QList<uint32_t> flags = request_flags(*f.appliance);
        QCOMPARE(flags.first(), RMC_TRACE_ROUTE);
        // Stop travels as a request of its own with a host body, which is why request_flags()
        // finds it among the others.
        QVERIFY(flags.contains(RMC_TRACE_STOP));
        // The connection is still in step.
        QVERIFY(f.doc()->m_pConnection);
        // Another command on the same connection gets a proper answer only if no reply of the
        // stopped runs is left over in front of it.
        QVERIFY(rmc_get_clock(f.doc()->m_pConnection) != -1);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void aStopLeftUnansweredEndsTheConnection()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        link_use_fake_settings(f.appliance->options(), 500);
        // An appliance that goes on answering and never takes the stop.
        f.appliance->set_reply(RMC_CMD_HOST_REACHABILITY, FakeAppliance::trace_output("tick\n"));
        // Spaces out the endless "tick" replies, so the output keeps coming at a steady pace while
        // the dialog waits for its stop.
        FakeAppliance::Misbehaviour paced;
        paced.delay_ms = 50;
        f.appliance->misbehave(paced, RMC_CMD_HOST_REACHABILITY, 1000);
        CScriptedModalRunner runner;
        bool ended = false;
        runner.Expect("id211", [&](QDialog& d) {
            auto& dialog = static_cast<CHostReachabilityDlg&>(d);
            type_host(dialog, "10.1.1.1");
            QTest::mouseClick(dialog.m_btnPing, Qt::LeftButton);
            WaitUntil([&] { return dialog.m_lbOutput->count() >= 2; });
            QTest::mouseClick(dialog.m_btnStop, Qt::LeftButton);
            // The wait has a limit here, and its result is kept: the run must end although the
            // appliance never confirms the stop.
            ended = WaitUntil([&] { return !dialog.IsRunning(); }, 5000);
            dialog.reject();
            return dialog.result();
        });
        QVERIFY(f.run(ID_ADMIN_PING));
        QVERIFY(ended);
        // Broken off after the reply wait: the link is out of step, so the
        // console let it go, without a failure box.
        QVERIFY(!f.doc()->m_pConnection);
        // The run must give back its use of the connection on this path too, or the count would
        // stay above zero.
        QCOMPARE(f.doc()->m_nConnectionUsers, 0);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void failuresNameTheReason()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // The appliance refuses the request with a text of its own, which has to appear as the
        // second line of the message.
        f.appliance->set_reply(RMC_CMD_HOST_REACHABILITY, FakeAppliance::refusal(5, "Unknown host"));
        CScriptedModalRunner runner;
        runner.Expect("id211", [&](QDialog& d) {
            auto& dialog = static_cast<CHostReachabilityDlg&>(d);
            type_host(dialog, "nowhere.example");
            QTest::mouseClick(dialog.m_btnPing, Qt::LeftButton);
            WaitUntil([&] { return !dialog.IsRunning(); });
            // A host the appliance's command line could misread never leaves.
            type_host(dialog, "-f;reboot");
            // This host is turned down in the console, so the click gives a message but no
            // request.
            QTest::mouseClick(dialog.m_btnTrace, Qt::LeftButton);
            WaitUntil([&] { return !dialog.IsRunning(); });
            // An empty host: the buttons are off.
            type_host(dialog, "");
            const bool off = !dialog.m_btnPing->isEnabled() && !dialog.m_btnTrace->isEnabled();
            dialog.reject();
            return off ? 1 : 0;
        });
        QVERIFY(f.run(ID_ADMIN_PING));
        const QStringList texts = f.sink.Texts();
        // One message for each of the two failed runs; the empty host adds none.
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QString("Ping failed.\nUnknown host"));
        // Only the start of the text is compared, which leaves the wording of the rule itself free
        // to change.
        QVERIFY(texts[1].startsWith("Trace route failed.\nThe host must be"));
        // Just the ping reached the appliance. A second entry would mean that "-f;reboot" had been
        // sent.
        QCOMPARE(request_flags(*f.appliance).size(), 1);
    }
};

QTEST_MAIN(TestHostReachability)
#include "test_host_reachability.moc"
