// test_service_table.cpp -- the registered services of the Port Number Helper:
// the table's form, and the helper showing and applying ports with all of it.
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QtTest>

#include "editors/port_helper_dlg.h"
#include "editors/service_table.h"
#include "tests/uikit/support/scripted_sink.h"

class TestServiceTable : public QObject {
    Q_OBJECT

private slots:
    void oneTextPerRegisteredPort()
    {
        QVERIFY(g_nServiceCount > 5000);
        QSet<int> ports;
        for (int i = 0; i < g_nServiceCount; i++) {
            const QString text = QString::fromLatin1(g_ServiceTable[i]);
            const int tab = text.indexOf('\t');
            bool ok = false;
            const int port = text.left(tab).toInt(&ok);
            QVERIFY2(ok && port >= 1 && port <= 47808, g_ServiceTable[i]);
            // A keyword, a blank and a description after the tab.
            const QString rest = text.mid(tab + 1);
            QVERIFY2(rest.indexOf(' ') > 0 && !rest.endsWith(' '), g_ServiceTable[i]);
            QVERIFY2(!ports.contains(port), g_ServiceTable[i]);
            ports.insert(port);
        }
        const QStringList known = {"21\tftp File Transfer Protocol [Control]", "23\ttelnet Telnet",
                                   "25\tsmtp Simple Mail Transfer", "53\tdomain Domain Name Server",
                                   "443\thttps http protocol over TLS/SSL",
                                   "47808\tbacnet Building Automation and Control Networks"};
        for (const QString& text : known) {
            bool found = false;
            for (int i = 0; i < g_nServiceCount && !found; i++)
                found = text == QString::fromLatin1(g_ServiceTable[i]);
            QVERIFY2(found, qPrintable(text));
        }
        // Reserved and unassigned numbers are not services.
        QVERIFY(!ports.contains(1024));
        QVERIFY(!ports.contains(47807));
    }

    void theHelperFindsPortsInTheWholeTable()
    {
        CScriptedMessageSink sink;
        QWidget form;
        auto* field = new QLineEdit(&form);
        CPortHelperDlg helper(&form);
        helper.SetTarget(field, 0);
        QCOMPARE(helper.m_pList->count(), g_nServiceCount + 1);
        // In number order: the first services are the lowest ports.
        QVERIFY(helper.m_pList->item(1)->text().startsWith("1\t"));

        // A text is found by its port alone, never by a longer number that
        // begins the same; a port the table does not name keeps an entry of
        // its own, so applying keeps it.
        field->setText("443, 47808,21, 4");
        helper.show();
        QStringList selected;
        for (int i = 0; i < helper.m_pList->count(); i++)
            if (helper.m_pList->item(i)->isSelected())
                selected << helper.m_pList->item(i)->text().section(' ', 0, 0);
        QCOMPARE(selected, QStringList({"4\t", "21\tftp", "443\thttps", "47808\tbacnet"}));
        QVERIFY(helper.OnApply());
        QCOMPARE(field->text(), QString("4, 21, 443, 47808"));

        // Twelve services apply; a thirteenth is refused and the field stays.
        helper.m_pList->clearSelection();
        for (int i = 1; i <= 12; i++)
            helper.m_pList->item(i * 400)->setSelected(true);
        QVERIFY(helper.OnApply());
        QCOMPARE(field->text().split(", ").size(), 12);
        const QString twelve = field->text();
        helper.m_pList->item(5000)->setSelected(true);
        QVERIFY(!helper.OnApply());
        QCOMPARE(sink.Texts(), QStringList({"You may only select 12 ports per filter."}));
        QCOMPARE(field->text(), twelve);

        // A range shows in range mode and applies as typed.
        helper.hide();
        field->setText("6000-6063");
        helper.show();
        QVERIFY(helper.m_pUseRange->isChecked());
        QVERIFY(helper.OnApply());
        QCOMPARE(field->text(), QString("6000-6063"));
    }
};

QTEST_MAIN(TestServiceTable)
#include "test_service_table.moc"
