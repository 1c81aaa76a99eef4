// test_helpers.cpp -- the warning hook, error message form, digit tests,
// string-table lines and the speed table.
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <thread>

#include "config/warning.h"
#include "shell/baud_rates.h"
#include "shell/message_helpers.h"
#include "shell/numeric_string.h"
#include "shell/res_string_list.h"
#include "store/store.h"
#include "tests/uikit/support/scripted_sink.h"
#include "uikit/res_strings.h"

// The warning and error tests let a scripted sink take the message boxes and then read caption,
// style and text from it. The others call the helpers directly and compare what they return.
class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test, also after one that a failed check ended early, so no hook is left for
    // the next test.
    void cleanup() { RemoveConsoleWarningHook(); }

    void warningFromWorkerReachesTheSink()
    {
        CScriptedMessageSink sink;
        InstallConsoleWarningHook();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // errno belongs to the thread, so it is set in the worker itself, right before the
            // call whose %m reads it.
            errno = ENOMEM;
            ShowWarning("Error allocating space for routes. %m.");
            done = true;
        });
        // Waits with the event loop running, so that the GUI thread can show what the worker hands
        // over. A bare join() here would block that thread.
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(sink.Messages().size(), 1);
        shown_message shown = sink.Messages().first();
        QCOMPARE(shown.caption, QString("WARNING"));
        QCOMPARE(shown.style, MB_OK);
        QCOMPARE(shown.text, QString("Error allocating space for routes. %1.").arg(QString::fromLatin1(strerror(ENOMEM))));
        QVERIFY(shown.on_gui_thread);
    }

    void warningIsCutTo119Characters()
    {
        CScriptedMessageSink sink;
        InstallConsoleWarningHook();
        std::string long_text(200, 'x');
        ShowWarning("%s", long_text.c_str());
        QCOMPARE(sink.Texts().first(), QString(119, 'x'));
        // The text is a printf format: "%d%%" with 5 comes out as "5%".
        ShowWarning("%d%%", 5);
        QCOMPARE(sink.Texts().last(), QString("5%"));
    }

    void errorMessageCarriesTheLastErrorText()
    {
        rmc_set_error_text("The appliance is busy.");
        QCOMPARE(FormatErrorMessage(IDS_HALT_FAILED), QString("Error halting.\nThe appliance is busy."));
        CScriptedMessageSink sink;
        ShowErrorMessage(IDS_HALT_FAILED);
        QCOMPARE(sink.Messages().first().style, MB_ICONEXCLAMATION);
        QCOMPARE(sink.Texts().first(), QString("Error halting.\nThe appliance is busy."));
        // The error text is kept between calls, as the two uses above show, so it is cleared for
        // the tests that follow.
        rmc_clear_error();
    }

    void digitTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<bool>("dots");
        QTest::addColumn<bool>("port");
        // An empty text passes all three tests, so a caller that needs a value has to check for
        // emptiness itself.
        QTest::newRow("empty") << "" << true << true << true;
        QTest::newRow("65535") << "65535" << true << true << true;
        // One above the largest 16-bit port, 65535: still all digits, but no port.
        QTest::newRow("65536") << "65536" << true << true << false;
        // Leading zeros do not count: the value is 80, so the text is a port whatever its length.
        QTest::newRow("long") << "0000000000000000000000080" << true << true << true;
        // Too large for a 64-bit integer. It must be refused and not wrap round to a number that
        // looks like a port.
        QTest::newRow("huge") << "99999999999999999999999" << true << true << false;
        QTest::newRow("letter") << "80a" << false << false << false;
        QTest::newRow("address") << "192.168.0.1" << false << true << false;
        // Blanks are not trimmed, so a trailing one fails every test.
        QTest::newRow("blank") << "80 " << false << false << false;
    }

    void digitTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, digits);
        QFETCH(bool, dots);
        QFETCH(bool, port);
        CNumericString numeric(text);
        QCOMPARE(numeric.IsAllDigits(), digits);
        QCOMPARE(numeric.IsDigitsAndDots(), dots);
        QCOMPARE(numeric.IsPort(), port);
    }

    void stringTableLines()
    {
        CResStringList products(IDS_PRODUCT_NAMES);
        QCOMPARE(products, QStringList({"VK-Bronze", "VK-Sample", "VK-Gold", "VK-S", "VK-Chip", "VK-M"}));
        // Text after the last line break is no line.
        QCOMPARE(CResStringList(IDS_IFACE_TYPE_CHOICES), QStringList({"External", "Protected"}));
        CResStringList copy(products);
        QCOMPARE(copy.size(), 6);
        // An id that yields no text gives an empty list, not a list with one empty line.
        QVERIFY(CResStringList(42).isEmpty());
    }

    void baudTable()
    {
        // Index 42 gives a usable rate and no error, although the table walked below has just ten
        // rows.
        QCOMPARE(GetBaudRate(42), 38400u);
        QCOMPARE(GetBaudRate(8), 115200u);
        QCOMPARE(FindBaudIndex(300), -1);
        QCOMPARE(FindBaudIndex(230400), 9);
        QStringList texts;
        // Past the last row the index is negative, which ends the loop without a separate count.
        for (int row = 0; GetBaudTableIndex(row) >= 0; row++)
            texts << GetBaudRateText(row);
        QCOMPARE(texts.size(), 10);
        QCOMPARE(texts.first(), QString("1200"));
        QCOMPARE(texts.last(), QString("230400"));
        // Rows beyond the end and below zero give the same end mark.
        QCOMPARE(GetBaudTableIndex(500), BAUD_TABLE_END);
        QCOMPARE(GetBaudTableIndex(-1), BAUD_TABLE_END);
    }
};

QTEST_MAIN(TestHelpers)
#include "test_helpers.moc"
