// test_ip_address_edit.cpp -- the IP address edit: values in and out, blank
// fields, typing with its clamp and field moves, and the change notice.
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "tests/uikit/support/focused_keys.h"
#include "uikit/ip_address_edit.h"

class TestIPAddressEdit : public QObject {
    Q_OBJECT

private slots:
    void valuesInAndOut()
    {
        CIPAddressCtrl ctrl;
        QVERIFY(ctrl.IsBlank());
        uint32_t packed = 1;
        QCOMPARE(ctrl.GetAddress(packed), 0);
        QCOMPARE(packed, 0u);
        ctrl.SetAddress(0xC0A80A01u);
        uint8_t a, b, c, d;
        QCOMPARE(ctrl.GetAddress(a, b, c, d), 4);
        QCOMPARE(QString("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d), QString("192.168.10.1"));
        ctrl.SetAddress(10, 0, 0, 255);
        QCOMPARE(ctrl.GetAddress(packed), 4);
        QCOMPARE(packed, 0x0A0000FFu);
        // A blank field reads as 0 and is not counted.
        ctrl.Field(2)->clear();
        QCOMPARE(ctrl.GetAddress(packed), 3);
        QCOMPARE(packed, 0x0A0000FFu);
        QVERIFY(!ctrl.IsBlank());
        ctrl.ClearAddress();
        QVERIFY(ctrl.IsBlank());
        QCOMPARE(ctrl.GetAddress(packed), 0);
    }

    void typingClampsMovesAndNotifies()
    {
        CIPAddressCtrl ctrl;
        ctrl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ctrl));
        QSignalSpy changed(&ctrl, &CIPAddressCtrl::FieldChanged);
        ctrl.SetAddress(1, 2, 3, 4);
        // The program's own set is no user change.
        QCOMPARE(changed.count(), 0);
        ctrl.ClearAddress();
        ctrl.SetFieldFocus(0);
        // A full field moves on, a dot moves on, letters never get in, a
        // value past 255 becomes 255.
        QTest::keyClicks(ctrl.Field(0), "192");
        QTRY_VERIFY(ctrl.Field(1)->hasFocus());
        QTest::keyClicks(ctrl.Field(1), "16x.");
        QTRY_VERIFY(ctrl.Field(2)->hasFocus());
        QTest::keyClicks(ctrl.Field(2), "999");
        QTRY_VERIFY(ctrl.Field(3)->hasFocus());
        QTest::keyClicks(ctrl.Field(3), "7");
        uint32_t packed = 0;
        QCOMPARE(ctrl.GetAddress(packed), 4);
        QCOMPARE(packed, (192u << 24) | (16u << 16) | (255u << 8) | 7u);
        QVERIFY(changed.count() >= 4);
        QCOMPARE(changed.last().at(0).toInt(), 3);
        QCOMPARE(changed.last().at(1).toInt(), 7);
        // Backspace in an emptied field goes back to the one before.
        QTest::keyClick(ctrl.Field(3), Qt::Key_Backspace);
        QCOMPARE(changed.last().at(1).toInt(), -1);
        QTest::keyClick(ctrl.Field(3), Qt::Key_Backspace);
        QTRY_VERIFY(ctrl.Field(2)->hasFocus());
        QCOMPARE(ctrl.GetAddress(packed), 3);
    }

    // What users do: a click into the first part of a control that shows
    // 0.0.0.0 (or nothing), then the whole dotted text typed into whatever
    // part holds the keyboard.
    void typedAddressAfterAClick_data()
    {
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("clickRight");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("address, click after the 0") << false << true << "192.168.1.1" << "192.168.1.1";
        QTest::newRow("address, click before the 0") << false << false << "192.168.1.1" << "192.168.1.1";
        QTest::newRow("mask") << false << true << "255.255.255.0" << "255.255.255.0";
        QTest::newRow("short parts") << false << true << "10.1.20.3" << "10.1.20.3";
        QTest::newRow("zero parts typed") << false << true << "10.0.0.254" << "10.0.0.254";
        QTest::newRow("blank control") << true << true << "172.16.0.1" << "172.16.0.1";
        QTest::newRow("space as dot") << false << true << "10 2 3 4" << "10.2.3.4";
    }
    void typedAddressAfterAClick()
    {
        QFETCH(bool, blank);
        QFETCH(bool, clickRight);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QWidget window;
        auto* ctrl = new CIPAddressCtrl(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (blank)
            ctrl->ClearAddress();
        else
            ctrl->SetAddress(0u);
        QLineEdit* first = ctrl->Field(0);
        const QRect area = first->rect();
        const QPoint point(clickRight ? area.right() - 2 : area.left() + 2, area.center().y());
        QTest::mouseClick(first, Qt::LeftButton, {}, point);
        QTRY_VERIFY(first->hasFocus());
        TypeKeys(typed);
        uint8_t a, b, c, d;
        ctrl->GetAddress(a, b, c, d);
        QCOMPARE(QString("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d), shown);
    }

    // Backspace empties the part and then goes back into the one before,
    // where typing carries on at its end.
    void backspaceGoesBackAndTypingCarriesOn()
    {
        QWidget window;
        auto* ctrl = new CIPAddressCtrl(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ctrl->SetAddress(0u);
        QTest::mouseClick(ctrl->Field(0), Qt::LeftButton);
        TypeKeys("10.1.1.5");
        PressKey(Qt::Key_Backspace);
        PressKey(Qt::Key_Backspace);
        QTRY_VERIFY(ctrl->Field(2)->hasFocus());
        PressKey(Qt::Key_Backspace);
        TypeKeys("2.9");
        uint32_t packed = 0;
        QCOMPARE(ctrl->GetAddress(packed), 4);
        QCOMPARE(packed, (10u << 24) | (1u << 16) | (2u << 8) | 9u);
    }
};

QTEST_MAIN(TestIPAddressEdit)
#include "test_ip_address_edit.moc"
