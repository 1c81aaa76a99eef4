// test_data_exchange.cpp -- the field exchange: texts, numbers with the
// framework's messages, check boxes, radio groups, combo boxes, control
// binding, and the max-characters rule checked at commit.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

#include "tests/uikit/support/scripted_sink.h"
#include "uikit/ddx.h"
#include "uikit/resources.h"

namespace {

// A window whose exchange the test writes.
class CForm : public CDialogWnd {
public:
    // Must be set before the first UpdateData; calling an empty std::function throws.
    std::function<void(CDataExchange*)> exchange;

    CForm()
    {
        // The layout installs itself on the form, and add() relies on it through layout().
        new QVBoxLayout(this);
    }
    // Names the control after its id, because the exchange calls refer to controls by id alone.
    // The form is the parent and deletes the control.
    template <typename T>
    T* add(int id)
    {
        auto* control = new T(this);
        control->setObjectName(ControlName(id));
        layout()->addWidget(control);
        return control;
    }
    void DoDataExchange(CDataExchange* pDX) override { exchange(pDX); }
};

}  // namespace

// Each test fills a CForm with controls, gives it an exchange lambda over local variables and runs
// it in both directions: UpdateData(false) loads the controls from the variables, UpdateData(true)
// commits them back. Failed checks show up as a false result and as messages caught by
// CScriptedMessageSink.
class TestDataExchange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InitResources(); }

    void textsGoBothWays()
    {
        CForm form;
        auto* edit = form.add<QLineEdit>(1);
        auto* label = form.add<QLabel>(2);
        auto* notes = form.add<QPlainTextEdit>(3);
        auto* combo = form.add<QComboBox>(4);
        combo->setEditable(true);
        QString a = "alpha", b = "<b>not bold</b>", c = "line 1\nline 2", d = "10.0.0.1", missing = "kept";
        // The variables are captured by reference, so one lambda serves both directions and the
        // test can change values between calls.
        form.exchange = [&](CDataExchange* pDX) {
            DDX_Text(pDX, 1, a);
            DDX_Text(pDX, 2, b);
            DDX_Text(pDX, 3, c);
            DDX_Text(pDX, 4, d);
            DDX_Text(pDX, 99, missing);   // no such control: nothing happens
        };
        QVERIFY(form.UpdateData(false));
        QCOMPARE(edit->text(), a);
        // The text looks like markup on purpose: the label has to show the tags literally, which
        // the plain text format ensures.
        QCOMPARE(label->text(), b);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(notes->toPlainText(), c);
        QCOMPARE(combo->currentText(), d);
        edit->setText("beta");
        notes->setPlainText("other");
        combo->setEditText("10.0.0.2");
        QVERIFY(form.UpdateData(true));
        QCOMPARE(a, QString("beta"));
        QCOMPARE(c, QString("other"));
        QCOMPARE(d, QString("10.0.0.2"));
        // Control 99 does not exist, so its variable must come through a load and a commit
        // unchanged.
        QCOMPARE(missing, QString("kept"));
    }

    // An empty message marks a row that must succeed. The value counts only for those rows;
    // failing rows carry 0 as a filler.
    void numbersCheckTheirTextAndRange_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("message");
        const QString integer = "Please enter an integer.";
        const QString positive = "Please enter a positive integer.";
        const QString byte = "Please enter an integer between 0 and 255.";
        // Blanks and tabs around the number are accepted, while the "1 2" row shows that text
        // after the number is not.
        QTest::newRow("int") << "int" << " -42\t" << qint64(-42) << "";
        QTest::newRow("int with plus") << "int" << "+7" << qint64(7) << "";
        QTest::newRow("int largest") << "int" << "2147483647" << qint64(2147483647) << "";
        QTest::newRow("int smallest") << "int" << "-2147483648" << qint64(-2147483648LL) << "";
        // One past the largest int32_t, so this row catches a value that would wrap to
        // -2147483648.
        QTest::newRow("int too large") << "int" << "2147483648" << qint64(0) << integer;
        QTest::newRow("int letters") << "int" << "12a" << qint64(0) << integer;
        QTest::newRow("int blank") << "int" << "  " << qint64(0) << integer;
        QTest::newRow("int two numbers") << "int" << "1 2" << qint64(0) << integer;
        // Forty digits overflow even 64 bits, so a parser that only range-checks a 64-bit result
        // could be fooled by wrapping.
        QTest::newRow("int many digits") << "int" << QString(40, '9') << qint64(0) << integer;
        QTest::newRow("uint") << "uint" << "4294967295" << qint64(4294967295LL) << "";
        QTest::newRow("uint negative") << "uint" << "-1" << qint64(0) << positive;
        QTest::newRow("uint too large") << "uint" << "4294967296" << qint64(0) << positive;
        // 32768 is one past the int16_t maximum, yet the message is the general integer one; only
        // the byte rows name a range.
        QTest::newRow("short too large") << "short" << "32768" << qint64(0) << integer;
        QTest::newRow("byte") << "byte" << "255" << qint64(255) << "";
        QTest::newRow("byte too large") << "byte" << "256" << qint64(0) << byte;
        QTest::newRow("byte negative") << "byte" << "-1" << qint64(0) << byte;
    }

    void numbersCheckTheirTextAndRange()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(QString, message);
        CScriptedMessageSink sink;
        CForm form;
        auto* edit = form.add<QLineEdit>(1);
        auto* after = form.add<QLineEdit>(2);
        form.show();
        QApplication::setActiveWindow(&form);
        // Focus starts on the other field, so that finding it on the checked one later proves the
        // failed exchange moved it.
        after->setFocus();
        int32_t i = 0;
        uint32_t u = 0;
        int16_t s = 0;
        uint8_t b = 0;
        QString later = "untouched";
        // The variable's type selects the DDX_Text overload, hence one variable for each type name
        // in the table.
        form.exchange = [&](CDataExchange* pDX) {
            if (type == "int")
                DDX_Text(pDX, 1, i);
            else if (type == "uint")
                DDX_Text(pDX, 1, u);
            else if (type == "short")
                DDX_Text(pDX, 1, s);
            else
                DDX_Text(pDX, 1, b);
            // Acts as a witness: `later` becomes "changed" only when the exchange gets past the
            // number, and stays "untouched" when it stopped there.
            DDX_Text(pDX, 2, later);
        };
        edit->setText(text);
        after->setText("changed");
        bool ok = form.UpdateData(true);
        QCOMPARE(ok, message.isEmpty());
        if (ok) {
            // Widening to qint64 keeps uint values such as 4294967295 from turning negative in the
            // comparison.
            qint64 got = type == "int" ? i : type == "uint" ? qint64(u) : type == "short" ? s : b;
            QCOMPARE(got, value);
            QCOMPARE(later, QString("changed"));
            QVERIFY(sink.Texts().isEmpty());
        } else {
            // One message; the field gets the focus with its text selected,
            // and the exchange stops there.
            QCOMPARE(sink.Texts(), QStringList({message}));
            QCOMPARE(sink.Messages()[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
            // Focus can arrive through events, so this polls instead of checking once.
            QTRY_VERIFY(edit->hasFocus());
            QCOMPARE(edit->selectedText(), text);
            QCOMPARE(later, QString("untouched"));
        }
    }

    void numbersAreShownInDecimal()
    {
        CForm form;
        auto* edit = form.add<QLineEdit>(1);
        // Above the int32_t maximum of 2147483647; formatted as signed it would read -294967296.
        uint32_t value = 4000000000u;
        form.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 1, value); };
        QVERIFY(form.UpdateData(false));
        QCOMPARE(edit->text(), QString("4000000000"));
    }

    void rangeChecksTellTheRange()
    {
        CScriptedMessageSink sink;
        CForm form;
        auto* edit = form.add<QLineEdit>(1);
        int32_t port = 0;
        uint32_t timeout = 0;
        form.exchange = [&](CDataExchange* pDX) {
            DDX_Text(pDX, 1, port);
            DDV_MinMaxInt(pDX, port, 1, 65535);
            // `timeout` has no control, which shows that a range check works on the variable it is
            // given.
            DDV_MinMaxUInt(pDX, timeout, 0, 10);
        };
        // 70000 is a valid int, so DDX_Text accepts it and the port range check is what fails. The
        // exchange ends there, leaving one message.
        edit->setText("70000");
        QVERIFY(!form.UpdateData(true));
        QCOMPARE(sink.Texts(), QStringList({"Please enter an integer between 1 and 65535."}));
        edit->setText("80");
        // Now 80 passes the port check and the exchange reaches the second one, where 11 exceeds
        // 10. The sink was cleared so that only this message counts.
        timeout = 11;
        sink.Clear();
        QVERIFY(!form.UpdateData(true));
        QCOMPARE(sink.Texts(), QStringList({"Please enter an integer between 0 and 10."}));
        // Loading never checks.
        port = 0;
        // Port 0 and timeout 11 are both out of range here, yet loading succeeds without a check.
        QVERIFY(form.UpdateData(false));
    }

    void maxCharsIsCheckedAtCommitAndNeverCutsAtLoad()
    {
        CScriptedMessageSink sink;
        CForm form;
        auto* edit = form.add<QLineEdit>(1);
        QString text(60, 'x');
        form.exchange = [&](CDataExchange* pDX) {
            DDX_Text(pDX, 1, text);
            DDV_MaxChars(pDX, text, 51);
        };
        // A longer text loads whole, and the commit refuses it.
        QVERIFY(form.UpdateData(false));
        QCOMPARE(edit->text().size(), 60);
        // Nothing was edited in between: the 60 characters that loaded whole are read back and
        // exceed 51.
        QVERIFY(!form.UpdateData(true));
        QCOMPARE(sink.Texts(), QStringList({"Please enter no more than 51 characters."}));
        // It also reloads whole over a shorter limit set before.
        text = "short";
        // The short text leaves the control with the limit applied, so the next load shows that a
        // limit already on the edit does not cut 60 characters to 51.
        QVERIFY(form.UpdateData(false));
        text = QString(60, 'y');
        QVERIFY(form.UpdateData(false));
        QCOMPARE(edit->text(), QString(60, 'y'));
        // Typing stops at the limit.
        text.clear();
        QVERIFY(form.UpdateData(false));
        form.show();
        // Sixty key clicks leave 51 characters, unlike the loads above. The text then fits the
        // limit, so the commit succeeds.
        QTest::keyClicks(edit, QString(60, 'z'));
        QCOMPARE(edit->text(), QString(51, 'z'));
        QVERIFY(form.UpdateData(true));
        QCOMPARE(text, QString(51, 'z'));
    }

    void checkBoxesRadioGroupsAndCombos()
    {
        CForm form;
        auto* check = form.add<QCheckBox>(1);
        auto* first = form.add<QRadioButton>(2);
        auto* second = form.add<QRadioButton>(3);
        auto* third = form.add<QRadioButton>(4);
        auto* list = form.add<QComboBox>(5);
        list->addItems({"10.0.0.12", "10.0.0.1", "Other"});
        auto* typed = form.add<QComboBox>(6);
        typed->setEditable(true);
        typed->addItems({"10.0.0.12", "10.0.0.1"});
        // Here 2 means partly checked for the box, the third button for the radio group and the
        // item "Other" for the list; the last two count from 0.
        int checked = 2, radio = 2, index = 2;
        QString listed = "oth", exact = "10.0.0.1", free_text = "10.0.0.1";
        QLineEdit* bound = nullptr;
        form.exchange = [&](CDataExchange* pDX) {
            DDX_Check(pDX, 1, checked);
            DDX_Radio(pDX, 2, radio);
            // The index and the text share control 5. Both select "Other" on loading, so their
            // order does not matter here, and a commit reads the same item in two forms.
            DDX_CBIndex(pDX, 5, index);
            DDX_CBString(pDX, 5, listed);
            DDX_CBStringExact(pDX, 6, exact);
            DDX_Control(pDX, 1, bound);   // not a line edit: stays unbound
        };
        QVERIFY(form.UpdateData(false));
        QCOMPARE(check->checkState(), Qt::PartiallyChecked);
        QVERIFY(third->isChecked() && !first->isChecked());
        // The text picks the item that begins with it in a list that cannot
        // be typed into; an exact item wins over one that only begins so.
        QCOMPARE(list->currentText(), QString("Other"));
        QCOMPARE(typed->currentText(), QString("10.0.0.1"));
        QVERIFY(!bound);

        check->setCheckState(Qt::Unchecked);
        // Radio buttons under one parent exclude each other, so this unchecks the third, and the
        // commit reads position 1.
        second->setChecked(true);
        list->setCurrentIndex(0);
        QVERIFY(form.UpdateData(true));
        QCOMPARE(checked, 0);
        QCOMPARE(radio, 1);
        QCOMPARE(index, 0);
        QCOMPARE(listed, QString("10.0.0.12"));
        // -1 clears the whole group, exclusive or not.
        auto* group = new QButtonGroup(&form);
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{first, second, third})
            group->addButton(button);
        radio = -1;
        QVERIFY(form.UpdateData(false));
        QVERIFY(!first->isChecked() && !second->isChecked() && !third->isChecked());
        // With no button checked the commit reads -1 again, so the empty state survives a round
        // trip.
        QVERIFY(form.UpdateData(true));
        QCOMPARE(radio, -1);
        // A text not listed goes into the edit of a box that takes typing.
        form.exchange = [&](CDataExchange* pDX) { DDX_CBString(pDX, 6, free_text); };
        free_text = "172.16.0.9";
        QVERIFY(form.UpdateData(false));
        QCOMPARE(typed->currentText(), QString("172.16.0.9"));
        // The index shows that the earlier selection was dropped as well, not just covered by new
        // text in the edit.
        QCOMPARE(typed->currentIndex(), -1);
    }

    void controlBindingFindsItsControlOnce()
    {
        CForm form;
        auto* edit = form.add<QLineEdit>(1);
        QLineEdit* bound = nullptr;
        // `bound` starts null and is set by the exchange, so it can be used only after the first
        // UpdateData. It points to the form's own child and must not be deleted.
        form.exchange = [&](CDataExchange* pDX) { DDX_Control(pDX, 1, bound); };
        QVERIFY(form.UpdateData(false));
        QCOMPARE(bound, edit);
        QCOMPARE(form.GetDlgItem(1), edit);
    }
};

// Supplies main with the application object that widgets need. The .moc include has to follow the
// class, since Q_OBJECT is used in this .cpp.
QTEST_MAIN(TestDataExchange)
#include "test_data_exchange.moc"
