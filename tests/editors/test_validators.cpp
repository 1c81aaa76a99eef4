// test_validators.cpp -- the address, netmask, port and field checks, the
// form and grid validators built on them, and the address value.
#include <QLineEdit>
#include <QtTest>

#include "editors/config_grid.h"
#include "editors/ip_address.h"
#include "editors/validators.h"
#include "shell/velkadm_doc.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/scripted_sink.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/data_exchange.h"
#include "uikit/res_strings.h"

namespace {

// One exchange over a dialog: each validator runs inside it, and a failure
// (the exchange's exception) is counted and answered as false.
class TestSite {
public:
    // Both defaults suit the grid tests: those validators get their grid as an argument and need
    // no dialog, and saving must be true because a loading exchange accepts any value unchecked.
    explicit TestSite(QWidget* dialog = nullptr, bool saving = true) : dx(dialog, saving) {}
    // Takes any callable that accepts the exchange pointer and returns bool, so a test can bind
    // the control id or cell in a lambda. False can therefore mean either a plain false or a
    // thrown failure; failures tells the two apart.
    template <typename Validator>
    bool check(Validator validator)
    {
        // Only CUserException is turned into a result. Any other exception leaves check() and ends
        // the test as an error.
        try {
            return validator(&dx);
        } catch (const CUserException&) {
            failures++;
            return false;
        }
    }
    // The control the exchange last recorded. Form tests compare it with the edit and grid tests
    // with the grid, to prove that the validator named its control before judging it.
    QWidget* prepared() const { return dx.m_pLastControl; }

    CDataExchange dx;
    // Runs on over every check made through the same site and is not reset, so a test that needs a
    // fresh count builds a new site.
    int failures = 0;
};

QString quad(uint32_t network_value)
{
    return CIPAddress(network_value).GetText();
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH by name and type,
// so a column and its QFETCH must change together.
class TestValidators : public QObject {
    Q_OBJECT

private slots:
    void parseIPAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("parts");
        QTest::newRow("plain") << "1.2.3.4" << true << "1.2.3.4";
        // A leading zero must not switch to octal: 010 is 10 here, not 8.
        QTest::newRow("leading zeros are decimal") << "001.002.003.010" << true << "1.2.3.10";
        QTest::newRow("edges") << "0.0.0.0" << true << "0.0.0.0";
        QTest::newRow("all ones") << "255.255.255.255" << true << "255.255.255.255";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("three parts") << "1.2.3" << false << "";
        QTest::newRow("trailing dot") << "1.2.3.4." << false << "";
        QTest::newRow("five parts") << "1.2.3.4.5" << false << "";
        QTest::newRow("part over 255") << "1.2.3.256" << false << "";
        QTest::newRow("empty part") << "1..2.3" << false << "";
        QTest::newRow("leading dot") << ".1.2.3" << false << "";
        QTest::newRow("blank") << "1.2.3. 4" << false << "";
        QTest::newRow("hex") << "0x1.2.3.4" << false << "";
        QTest::newRow("long digits do not wrap") << "1.2.3.4294967297" << false << "";
    }
    void parseIPAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, parts);
        const QByteArray bytes = text.toLatin1();
        // Filled with a value no row expects, so a parser that answers true without writing the
        // parts shows up as 9.9.9.9.
        uint8_t result[4] = {9, 9, 9, 9};
        QCOMPARE(ParseIPAddress(std::string_view(bytes.constData(), bytes.size()), result), ok);
        // After a refusal the contents of the array are left unchecked; callers can't conclude
        // from this test that it is unchanged.
        if (ok)
            QCOMPARE(CIPAddress(result[0], result[1], result[2], result[3]).GetText(), parts);
    }

    void checkHostAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("message");   // empty: passes
        QTest::addColumn<QString>("netmask");
        QTest::newRow("class C host") << "192.168.1.1" << true << "" << "255.255.255.0";
        QTest::newRow("class B host") << "172.16.0.1" << true << "" << "255.255.0.0";
        QTest::newRow("class A host") << "10.1.2.3" << true << "" << "255.0.0.0";
        QTest::newRow("class C network")
            << "192.168.1.0" << true << "IP number is not a valid class C host address." << "";
        QTest::newRow("class B network") << "172.16.0.0" << true << "IP number is not a valid class B host address." << "";
        QTest::newRow("class A network") << "10.0.0.0" << true << "IP number is not a valid class A host address." << "";
        // The opposite end: a host part of all ones is the broadcast address. It gets its own
        // message, different from the one for a network address.
        QTest::newRow("class C broadcast")
            << "192.168.1.255" << true << "This address is the broadcast address for its network." << "";
        QTest::newRow("class A broadcast")
            << "10.255.255.255" << true << "This address is the broadcast address for its network." << "";
        QTest::newRow("multicast") << "224.0.0.1" << true << "IP number is not a valid class A, B or C host address." << "";
        QTest::newRow("not a quad") << "192.168.1" << true << "Invalid IP Address" << "";
        QTest::newRow("zero required") << "0.0.0.0" << true << "IP number is not a valid class A, B or C host address." << "";
        QTest::newRow("zero optional") << "0.0.0.0" << false << "" << "0.0.0.0";
        QTest::newRow("empty required") << "" << true << "IP number is not a valid class A, B or C host address." << "";
        QTest::newRow("empty optional") << "" << false << "" << "untouched";
    }
    void checkHostAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, required);
        QFETCH(QString, message);
        QFETCH(QString, netmask);
        const QByteArray bytes = text.toLatin1();
        // A marker for "not written". Its bits are not a run of ones followed by zeros, so it
        // can't be mistaken for a netmask a row expects.
        uint32_t mask = 0xDEADBEEF;
        const char* why = nullptr;
        const bool ok = CheckHostAddress(std::string_view(bytes.constData(), bytes.size()), &mask, &why, required);
        QCOMPARE(ok, message.isEmpty());
        // On success only the mask is compared, on refusal only the reason. A refusal that left
        // why null would give an empty string and fail against the expected message.
        if (ok)
            QCOMPARE(mask == 0xDEADBEEF ? QString("untouched") : quad(mask), netmask);
        else
            QCOMPARE(QString::fromLatin1(why), message);
    }

    void checkNetmask_data()
    {
        QTest::addColumn<QString>("address");   // "-": none
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<QString>("message");
        QTest::newRow("mask alone") << "-" << "255.255.255.0" << false << "";
        QTest::newRow("no bits") << "-" << "0.0.0.0" << false << "";
        QTest::newRow("all bits") << "-" << "255.255.255.255" << false << "";
        QTest::newRow("embedded zeroes") << "-" << "255.0.255.0" << false << "Mask should not have embedded zeroes.";
        QTest::newRow("empty mask") << "-" << "" << false << "Invalid mask";
        QTest::newRow("bad address") << "10.1" << "255.0.0.0" << false << "Invalid IP address";
        QTest::newRow("short for class C")
            << "192.168.1.1" << "255.255.0.0" << false << "Invalid netmask for a class C host address.";
        QTest::newRow("short for class B") << "172.16.1.1" << "255.0.0.0" << false << "Invalid netmask for a class B host address.";
        QTest::newRow("short for class A") << "10.0.0.1" << "254.0.0.0" << false << "Invalid netmask for a class A host address.";
        QTest::newRow("multicast unchecked") << "224.0.0.1" << "0.0.0.0" << false << "";
        QTest::newRow("broadcast asked")
            << "10.0.0.1" << "255.255.255.254" << true
            << "This netmask incorrectly makes the associated host address a broadcast address.";
        QTest::newRow("broadcast not asked") << "10.0.0.1" << "255.255.255.254" << false << "";
    }
    void checkNetmask()
    {
        QFETCH(QString, address);
        QFETCH(QString, mask);
        QFETCH(bool, broadcast);
        QFETCH(QString, message);
        const QByteArray a = address.toLatin1(), m = mask.toLatin1();
        // Stays empty for "-", which means no address at all. An empty string would be a different
        // input: an address that was given but is blank.
        std::optional<std::string_view> address_text;
        if (address != "-")
            address_text = std::string_view(a.constData(), a.size());
        const char* why = nullptr;
        const bool ok = CheckNetmask(address_text, std::string_view(m.constData(), m.size()), &why, broadcast);
        QCOMPARE(ok, message.isEmpty());
        if (!ok)
            QCOMPARE(QString::fromLatin1(why), message);
    }

    // The message column holds the string id the rule returns, with 0 for accepted. The first word
    // of the rule column picks the function, and the suffix "required" sets its flag.
    void textRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("message");
        QTest::newRow("address empty optional") << "ip" << "" << 0;
        QTest::newRow("address empty required") << "ip required" << "" << int(IDS_REQUIRED_IP);
        // For a required address, zero counts as missing and gets the same message as empty text,
        // whereas malformed text is reported as invalid whether or not it is required.
        QTest::newRow("address zero required") << "ip required" << "0.0.0.0" << int(IDS_REQUIRED_IP);
        QTest::newRow("address garbage") << "ip" << "1.2.3" << int(IDS_INVALID_IP);
        QTest::newRow("address garbage required") << "ip required" << "x" << int(IDS_INVALID_IP);
        // The text starts with a good address, so a check that copied only a limited number of
        // characters could accept it. The whole string must be judged.
        QTest::newRow("address long prefix judged whole") << "ip" << "1.2.3.4xxxxxxxxxxxxxxxxxx" << int(IDS_INVALID_IP);
        QTest::newRow("required blank") << "required" << " \t " << int(IDS_REQUIRED_FIELD);
        QTest::newRow("required text") << "required" << " a" << 0;
        QTest::newRow("hex mixed case") << "hex" << "0a1B" << 0;
        QTest::newRow("hex prefix") << "hex" << "0x1A" << int(IDS_INVALID_HEX);
        QTest::newRow("hex empty") << "hex" << "" << 0;
        QTest::newRow("selection none") << "selection" << "???" << int(IDS_REQUIRED_FIELD);
        QTest::newRow("selection made") << "selection" << "eth0" << 0;
        QTest::newRow("port empty optional") << "port" << "" << 0;
        QTest::newRow("port empty required") << "port required" << "" << int(IDS_REQUIRED_FIELD);
        // A required port treats 0 as not filled in, so the message is the one for a missing field
        // and not the one for a bad port.
        QTest::newRow("port zero required") << "port required" << "0" << int(IDS_REQUIRED_FIELD);
        QTest::newRow("port largest") << "port required" << "65535" << 0;
        QTest::newRow("port too large") << "port" << "70000" << int(IDS_INVALID_PORT);
        QTest::newRow("port letters") << "port" << "8o" << int(IDS_INVALID_PORT);
        // 4294967296 is 2^32 and would wrap to 0 in 32 bits, which an optional port might then
        // take as unset.
        QTest::newRow("port digits that would wrap") << "port" << "4294967296" << int(IDS_INVALID_PORT);
        QTest::newRow("port sign") << "port" << "-1" << int(IDS_INVALID_PORT);
    }
    void textRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(int, message);
        const QByteArray bytes = text.toLatin1();
        const std::string_view view(bytes.constData(), bytes.size());
        // The branches below all overwrite this. The last one takes whatever name is left as a
        // port rule, so a new rule needs its own branch ahead of it or its rows will be run as
        // ports.
        int result = -1;
        if (rule.startsWith("ip"))
            result = CheckIPAddressText(view, rule.endsWith("required"));
        else if (rule == "required")
            result = CheckRequiredText(view);
        else if (rule == "hex")
            result = CheckHexText(view);
        else if (rule == "selection")
            result = CheckSelectionText(view);
        else
            result = CheckPortText(view, rule.endsWith("required"));
        QCOMPARE(result, message);
    }

    void storedAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "10.0.0.1" << true << "10.0.0.1";
        // Blanks that pad a part on the left are accepted, since grid cells hold addresses this
        // way. ParseIPAddress refuses the same blanks, so the two parsers are not interchangeable.
        QTest::newRow("grid-cell form") << " 10.  0.  0.  1" << true << "10.0.0.1";
        QTest::newRow("empty is zero") << "" << true << "0.0.0.0";
        QTest::newRow("blanks only are empty") << "   " << true << "0.0.0.0";
        QTest::newRow("leading zeros are decimal") << "010.0.0.1" << true << "10.0.0.1";
        // 257 stored in a byte would become 1 and turn a typing error into the valid address
        // 10.0.0.1.
        QTest::newRow("no wrap past 255") << "10.0.0.257" << false << "";
        QTest::newRow("no short form") << "10.1" << false << "";
        QTest::newRow("no hex") << "0x0a.0.0.1" << false << "";
        // Blanks may pad a part but not split it; dropping all blanks first would wrongly read
        // this as 10.0.0.1.
        QTest::newRow("blank inside a part") << "1 0.0.0.1" << false << "";
    }
    void storedAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, address);
        // Starts with a known address so that a failed Parse can be seen to leave its target as it
        // was.
        CIPAddress value(1, 2, 3, 4);
        QCOMPARE(CIPAddress::Parse(text, &value), ok);
        QCOMPARE(value.GetText(), ok ? address : QString("1.2.3.4"));
        if (!ok)
            QCOMPARE(CIPAddress(text).GetValue(), 0u);
    }

    void addressValueForms()
    {
        const CIPAddress address(192, 168, 1, 20);
        QCOMPARE(address.GetText(), QString("192.168.1.20"));
        // Each part is padded with blanks to three characters, so 1 becomes two blanks and a 1.
        // The last line of this test reads the text back to the same value.
        QCOMPARE(address.GetGridText(), QString("192.168.  1. 20"));
        // The first part is the first byte, as records hold addresses.
        QCOMPARE(CIPAddress(address.GetValue()).GetText(), address.GetText());
        QCOMPARE(address.m_Address[0], uint8_t{192});
        QCOMPARE(CIPAddress(address.GetGridText()).GetValue(), address.GetValue());
    }

    void formValidators()
    {
        CScriptedMessageSink sink;
        QWidget dialog;
        auto* edit = new QLineEdit(&dialog);
        // The validators find control 1001 by this object name; without it they would skip the
        // edit as a missing control.
        edit->setObjectName("id1001");
        // Runs five validators on one text and returns a mark for each, a dot for passed and an x
        // for refused, then a blank and the messages joined by bars. The order is address, host
        // address, required, hex, selection, so "...x." means that only the hex check refused.
        auto check = [&](const QString& text, bool saving = true) -> QString {
            edit->setText(text);
            TestSite site(&dialog, saving);
            sink.Clear();
            // A braced list is evaluated from left to right, which keeps the messages in the same
            // order as the marks.
            const bool results[] = {site.check([](CDataExchange* dx) { return DDV_IPAddress(dx, 1001, true); }),
                                    site.check([](CDataExchange* dx) { return DDV_HostAddress(dx, 1001, true); }),
                                    site.check([](CDataExchange* dx) { return DDV_Required(dx, 1001); }),
                                    site.check([](CDataExchange* dx) { return DDV_HexString(dx, 1001); }),
                                    site.check([](CDataExchange* dx) { return DDV_Selection(dx, 1001); })};
            QString verdict;
            for (bool ok : results)
                verdict += ok ? "." : "x";
            // Every check prepared the control; each refusal showed one
            // message and failed once.
            if (site.prepared() != edit || site.failures != verdict.count('x') || sink.Texts().size() != site.failures)
                return "inconsistent";
            return verdict + " " + sink.Texts().join("|");
        };
        // The dots in the address are not hex digits, so the hex check alone refuses it.
        QCOMPARE(check("10.0.0.1"), QString("...x. For a HEX string only the following characters are valid: 0, 1, 2, 3, "
                                            "4, 5, 6, 7, 8, 9, A, B, C, D, E, and  F."));
        QCOMPARE(check("???"), QString("xx.xx Invalid IP Address.|Invalid IP Address|For a HEX string only the following "
                                       "characters are valid: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C, D, E, and  F.|Required field."));
        // The hex and selection checks let empty text through. A field that must be filled in
        // needs DDV_Required beside them.
        QCOMPARE(check(""), QString("xxx.. Required IP address.|IP number is not a valid class A, B or C host address.|Required field."));
        // Loading, or a disabled control: nothing is checked.
        QCOMPARE(check("???", false), QString("..... "));
        // The control is still prepared when its check is skipped; otherwise the helper would
        // return "inconsistent" here instead of five dots.
        edit->setEnabled(false);
        QCOMPARE(check("???"), QString("..... "));
        // A refused edit is the control the exchange focuses, its text selected.
        edit->setEnabled(true);
        edit->setText("10.0.0");
        // Clears any selection first, so the text found selected below was selected by the
        // refusal.
        edit->deselect();
        TestSite failing(&dialog);
        QVERIFY(!failing.check([](CDataExchange* dx) { return DDV_IPAddress(dx, 1001, false); }));
        QCOMPARE(edit->selectedText(), QString("10.0.0"));
        // A control the dialog lacks is not checked either.
        TestSite site(&dialog);
        QVERIFY(site.check([](CDataExchange* dx) { return DDV_Required(dx, 1002); }));
        QCOMPARE(site.failures, 0);
    }

    // The cells go into row 2 of the grid. A failure should normally move the current cell to the
    // one at fault, which for checks over several columns need not be the first.
    void gridValidators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("cells");   // columns 1, 2, 3
        QTest::addColumn<QString>("message");     // empty: passes
        QTest::addColumn<int>("focus_col");       // the current cell after a failure; 0: unchanged
        QTest::newRow("address required, empty") << "ip" << QStringList({"", "", ""}) << "Required IP address." << 1;
        QTest::newRow("address, prefix never hides a tail")
            << "ip" << QStringList({"10.0.0.1.........", "", ""}) << "Invalid IP Address." << 1;
        QTest::newRow("netmask empty") << "mask" << QStringList({"", "", ""}) << "Invalid mask" << 1;
        QTest::newRow("netmask ok") << "mask" << QStringList({"255.255.0.0", "", ""}) << "" << 0;
        // Address and mask come from separate columns, 2 and 3. The mask is what gets refused, so
        // the focus goes to column 3.
        QTest::newRow("netmask for address")
            << "mask for" << QStringList({"", "192.168.1.1", "255.255.0.0"})
            << "Invalid netmask for a class C host address." << 3;
        QTest::newRow("host broadcast") << "host" << QStringList({"192.168.1.255", "", ""})
                                        << "This address is the broadcast address for its network." << 1;
        QTest::newRow("required blank") << "required" << QStringList({"  ", "", ""}) << "Required field." << 1;
        QTest::newRow("port letters") << "port" << QStringList({"8o", "", ""}) << "Invalid port number." << 1;
        QTest::newRow("port zero required") << "port" << QStringList({"0", "", ""}) << "Required field." << 1;
        QTest::newRow("port empty, optional") << "port optional" << QStringList({"", "", ""}) << "" << 0;
        QTest::newRow("object missing")
            << "object" << QStringList({"???", "", ""}) << "Object selection is required." << 0;
        // With a named object the address and mask columns are not looked at, so junk in them does
        // no harm.
        QTest::newRow("object named") << "object" << QStringList({"web", "junk", "junk"}) << "" << 0;
        // This literal switches the check to the address and mask cells. Its case does not matter,
        // as the upper-case rows show.
        QTest::newRow("object literal, bad address")
            << "object" << QStringList({"<use ip address>", "10.0.0", "255.0.0.0"}) << "Invalid IP Address." << 2;
        QTest::newRow("object literal, bad mask")
            << "object" << QStringList({"<USE IP ADDRESS>", "10.0.0.0", "255.0.255.0"})
            << "Mask should not have embedded zeroes." << 3;
        QTest::newRow("object literal, optional blank address keeps a good mask")
            << "object optional" << QStringList({"<USE IP ADDRESS>", "", ""}) << "" << 0;
        // A blank optional address does not excuse the mask: it may be blank too, but whatever is
        // typed there must still be a mask.
        QTest::newRow("object literal, optional blank address, unstorable mask")
            << "object optional" << QStringList({"<USE IP ADDRESS>", "", "255.x"}) << "Invalid mask" << 3;
    }
    void gridValidators()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, cells);
        QFETCH(QString, message);
        QFETCH(int, focus_col);
        CScriptedMessageSink sink;
        CConfigGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(3);
        // The list counts from 0 and the grid's columns from 1, so cells[0] lands in column 1.
        for (int c = 0; c < 3; c++)
            grid.SetValueRange(2, static_cast<ROWCOL>(c) + 1, cells[c]);
        TestSite site;
        // Picks the validator by name. Exact comparison keeps "mask" apart from "mask for", and
        // the final return serves both object forms. It is a lambda because the same check runs
        // before and after the grid is initialized.
        auto run = [&] {
            return site.check([&](CDataExchange* dx) {
                if (validator == "ip")
                    return DDV_GridIPAddress(dx, &grid, 2, 1, true);
                if (validator == "mask")
                    return DDV_GridNetmask(dx, &grid, 2, 1);
                if (validator == "mask for")
                    return DDV_GridNetmaskForAddress(dx, &grid, 2, 2, 3);
                if (validator == "host")
                    return DDV_GridHostAddress(dx, &grid, 2, 1, true);
                if (validator == "required")
                    return DDV_GridRequired(dx, &grid, 2, 1);
                if (validator.startsWith("port"))
                    return DDV_GridPort(dx, &grid, 2, 1, !validator.endsWith("optional"));
                return DDV_GridObject(dx, &grid, 2, 1, !validator.endsWith("optional"));
            });
        };
        // A grid without its window is never checked.
        QVERIFY(run());
        QVERIFY(sink.Texts().isEmpty());

        grid.Initialize();
        // Puts the current cell in row 1 and selects all three rows, so that a move to row 2 and a
        // selection narrowed to it can both be seen.
        grid.SetCurrentCell(1, 1);
        grid.SelectRows(1, 3);
        QCOMPARE(run(), message.isEmpty());
        QCOMPARE(sink.Texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        // The site also served the run before Initialize, so a count of 1 covers both runs and
        // confirms that the first added nothing.
        QCOMPARE(site.failures, message.isEmpty() ? 0 : 1);
        if (message.isEmpty())
            return;
        QCOMPARE(site.prepared(), &grid);
        std::vector<ROWCOL> rows;
        grid.GetSelectedRows(rows);
        ROWCOL row = 0, col = 0;
        grid.GetCurrentCell(&row, &col);
        if (focus_col) {
            QCOMPARE(rows, std::vector<ROWCOL>({2}));
            QCOMPARE(row, ROWCOL{2});
            QCOMPARE(col, static_cast<ROWCOL>(focus_col));
        } else {
            // The object message leaves the selection as it was.
            QCOMPARE(rows, std::vector<ROWCOL>({1, 2, 3}));
            QCOMPARE(row, ROWCOL{1});
        }
    }

    // The cell holds 80, a good port, while its open editor holds 99999. The refusal proves that
    // the validator stores the editor's text before reading the cell; judging the cell alone would
    // have passed 80.
    void gridValidatorsStoreThePendingEdit()
    {
        CScriptedMessageSink sink;
        CConfigGrid grid;
        grid.SetColCount(1);
        grid.SetRowCount(1);
        grid.Initialize();
        grid.show();
        grid.SetValueRange(1, 1, "80");
        grid.SetCurrentCell(1, 1);
        grid.edit(grid.currentIndex());
        auto* editor = grid.findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("99999");
        TestSite site;
        QVERIFY(!site.check([&](CDataExchange* dx) { return DDV_GridPort(dx, &grid, 1, 1, true); }));
        QCOMPARE(sink.Texts(), QStringList({"Invalid port number."}));
        // The refused text stays in the cell, so the user can correct it instead of finding the
        // old 80 again.
        QCOMPARE(grid.GetValueRowCol(1, 1), QString("99999"));
    }

    // The questions read expert mode from the running console's document.
    void questions_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<unsigned>("style");
        // The second button is the default, so pressing Enter without reading cancels and the
        // value is not let through.
        const unsigned question = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
        // Outside expert mode the bad mask gets a plain message and fails even though the answer
        // is OK. In expert mode it becomes a question, and OK accepts the mask.
        QTest::newRow("netmask, not expert") << "mask" << false << int(IDOK) << false << MB_OK;
        QTest::newRow("netmask, expert, OK") << "mask" << true << int(IDOK) << true << question;
        QTest::newRow("netmask, expert, Cancel") << "mask" << true << int(IDCANCEL) << false << question;
        QTest::newRow("netmask for address, expert, OK") << "mask for" << true << int(IDOK) << true << question;
        QTest::newRow("netmask for address, expert, Cancel") << "mask for" << true << int(IDCANCEL) << false << question;
        // A missing interface is asked about in either mode; these two rows differ in expert as
        // well as in the answer, yet expect the same style.
        QTest::newRow("interface, OK") << "interface" << false << int(IDOK) << true << question;
        QTest::newRow("interface, Cancel") << "interface" << true << int(IDCANCEL) << false << question;
    }
    void questions()
    {
        QFETCH(QString, validator);
        QFETCH(bool, expert);
        QFETCH(int, answer);
        QFETCH(bool, passes);
        QFETCH(unsigned, style);
        // Declared before the session, so it is in place when the session starts and is destroyed
        // after it.
        SettingsSandbox sandbox;
        AppSession session;
        QVERIFY(session.Start());
        QVERIFY(session.Document());
        // Has to follow Start, as the document belongs to the running session. The validators
        // below are not handed the mode and look it up there.
        session.Document()->m_bExpertMode = expert;
        CScriptedMessageSink sink;
        sink.Answer(answer);
        CConfigGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(1);
        grid.Initialize();
        grid.SetValueRange(1, 1, "???");
        grid.SetValueRange(1, 2, "10.1.1.1");
        // Has a gap in its bits but is long enough for the class A address beside it, so the
        // embedded zeroes are the one fault either mask validator can report.
        grid.SetValueRange(1, 3, "255.0.255.0");
        TestSite site;
        bool ok = false;
        ok = site.check([&](CDataExchange* dx) {
            if (validator == "mask")
                return DDV_GridNetmask(dx, &grid, 1, 3);
            if (validator == "mask for")
                return DDV_GridNetmaskForAddress(dx, &grid, 1, 2, 3);
            return DDV_GridInterface(dx, &grid, 1, 1);
        });
        QCOMPARE(ok, passes);
        QCOMPARE(site.failures, passes ? 0 : 1);
        // One box per check: after Cancel the validator fails without showing a second message.
        QCOMPARE(sink.Messages().size(), 1);
        QCOMPARE(sink.Messages()[0].style, style);
        QCOMPARE(sink.Texts()[0],
                 validator == "interface" ? QString("Interface is required") : QString("Mask should not have embedded zeroes."));
        // The value itself is let through unchanged.
        QCOMPARE(grid.GetValueRowCol(1, 3), QString("255.0.255.0"));
    }

    // Works on a document of its own without a session, because GetProductType is given the
    // document it reads. It fills the caller's object and returns a reference to that same object,
    // hence the comparison of addresses. Version 3.1 comes back as 0x301, with 3 in the high byte
    // and 1 in the low.
    void productType()
    {
        CVelkadmDoc document;
        document.m_Config.version = 0x73010000;   // VK-M 3.1
        CProductVersion result;
        QCOMPARE(&GetProductType(&document, result), &result);
        QCOMPARE(result.GetProductIndex(), PRODUCT_VK_M);
        QCOMPARE(result.GetMajorMinor(), 0x301);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(TestValidators)
#include "test_validators.moc"
