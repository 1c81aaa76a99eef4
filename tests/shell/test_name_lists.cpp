// test_name_lists.cpp -- the settings-kept name lists and the typed-address
// lists of the application.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "shell/profile_string_list.h"
#include "shell/velkadm_app.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/profile.h"

// The tests that use a CProfile create a SettingsSandbox first, so their entries are written and
// read within it.
class TestNameLists : public QObject {
    Q_OBJECT

private slots:
    void loadStopsAtTheFirstMissingEntry()
    {
        SettingsSandbox sandbox;
        CProfile profile("ZPL", "VKAdmin");
        // Entry 4 is left out, so IP5 exists but lies beyond the gap.
        for (int n : {0, 1, 2, 3, 5})
            profile.WriteProfileString("MRU IP", QString("IP%1").arg(n), QString("10.0.0.%1").arg(n));
        profile.WriteProfileString("MRU IP", "IP1", "");   // empty is not missing
        CProfileStringList list("MRU IP", "IP%d", 25);
        // Load replaces the contents, so this entry must not survive.
        list << "stale";
        list.Load(profile);
        // IP1 keeps its place as an empty string, and reading ends at the missing IP4, before
        // 10.0.0.5.
        QCOMPARE(list, QStringList({"10.0.0.0", "", "10.0.0.2", "10.0.0.3"}));
        // The maximum bounds what is read.
        CProfileStringList short_list("MRU IP", "IP%d", 2);
        short_list.Load(profile);
        QCOMPARE(short_list.size(), 2);
        // Without a section nothing is read or written.
        CProfileStringList memory;
        // A default-made list has no section; Load still empties it.
        memory << "x";
        memory.Load(profile);
        QVERIFY(memory.isEmpty());
    }

    // Save writes the entries the list has now and does not delete those beyond its end, so a
    // shortened list grows back on the next Load.
    void saveLeavesLongerFormerEntries()
    {
        SettingsSandbox sandbox;
        CProfile profile("ZPL", "VKAdmin");
        CProfileStringList list("MRU MASK", "Mask%d", 25);
        list << "255.0.0.0" << "255.255.0.0" << "255.255.255.0";
        list.Save(profile);
        list.removeLast();
        list[0] = "255.255.255.252";
        list.Save(profile);
        CProfileStringList again("MRU MASK", "Mask%d", 25);
        again.Load(profile);
        QCOMPARE(again, QStringList({"255.255.255.252", "255.255.0.0", "255.255.255.0"}));
    }

    void addRules()
    {
        CProfileStringList list("MRU IP", "IP%d", 25);
        // Add returns the index where the text ends up; new texts go to the end.
        for (int i = 0; i < 25; i++)
            QCOMPARE(list.Add(QString("10.0.0.%1").arg(i)), i);
        // A 26th: the first 24 stay, the new one is entry 24.
        QCOMPARE(list.Add("10.0.1.1"), 24);
        QCOMPARE(list.size(), 25);
        QCOMPARE(list[23], QString("10.0.0.23"));
        QCOMPARE(list[24], QString("10.0.1.1"));
        // One already there moves to the front; a full list still drops its
        // last entry first.
        QCOMPARE(list.Add("10.0.0.7"), 0);
        QCOMPARE(list[0], QString("10.0.0.7"));
        QCOMPARE(list[7], QString("10.0.0.6"));
        QCOMPARE(list[8], QString("10.0.0.8"));
        QCOMPARE(list.size(), 24);
        QCOMPARE(list.last(), QString("10.0.0.23"));
        // Exact comparison.
        CProfileStringList names;
        names.Add("LAN");
        // Differing in case makes it a second entry at index 1, not a move to the front.
        QCOMPARE(names.Add("lan"), 1);
        QCOMPARE(CProfileStringList().MaxCount(), 65535);
    }

    void choiceLists()
    {
        CProfileStringList names;
        names << "LAN" << "DMZ";
        // The argument picks the fixed lines put before the names: 0 gives both, 1 only the
        // question marks, 2 the question marks and <ANY>, 3 none. Each line, the last included,
        // ends with a newline.
        QCOMPARE(names.BuildChoiceList(0), QString("???\n<USE IP ADDRESS>\nLAN\nDMZ\n"));
        QCOMPARE(names.BuildChoiceList(1), QString("???\nLAN\nDMZ\n"));
        QCOMPARE(names.BuildChoiceList(2), QString("???\n<ANY>\nLAN\nDMZ\n"));
        QCOMPARE(names.BuildChoiceList(3), QString("LAN\nDMZ\n"));
        QCOMPARE(CProfileStringList().BuildChoiceList(1), QString("???\n"));
    }

    void typedAddresses()
    {
        CVelkadmApp app;
        // The first argument picks the list, false for addresses and true for masks. With the last
        // one true, "router1" is refused; with false, a host name is taken. Blanks around the text
        // are trimmed, and blank text is never added.
        app.AddComboTextToMru(false, " 192.168.1.1 ", true);
        app.AddComboTextToMru(false, "router1", true);
        app.AddComboTextToMru(false, "   ", false);
        app.AddComboTextToMru(false, "host.example", false);
        app.AddComboTextToMru(true, "255.255.255.0", true);
        QCOMPARE(app.m_IpMru, QStringList({"192.168.1.1", "host.example"}));
        QCOMPARE(app.m_MaskMru, QStringList({"255.255.255.0"}));

        QComboBox combo;
        combo.setEditable(true);
        combo.addItems({"old"});
        // Set after addItems, because the first item added to an empty combo box becomes its
        // current text.
        combo.setEditText("10.1.1.1");
        app.FillComboFromMru(false, &combo);
        // "old" is gone: filling replaces the items.
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(1), QString("host.example"));
        // The typed text outlives the refill though it is not among the items, and is left
        // selected so that typing replaces it.
        QCOMPARE(combo.currentText(), QString("10.1.1.1"));
        QCOMPARE(combo.lineEdit()->selectedText(), QString("10.1.1.1"));
    }
};

QTEST_MAIN(TestNameLists)
#include "test_name_lists.moc"
