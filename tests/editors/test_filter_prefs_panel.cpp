// test_filter_prefs_panel.cpp -- the filter preferences in the running
// console: the pages and the bits they show and keep, the pager on the two
// kinds of model, the timeouts, Default, and Save and Reload.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "config/filters.h"
#include "editors/filter_prefs_panel.h"
#include "tests/shell/test_view_fixture.h"

namespace {

// The number click() takes in show() to bring up the panel under test.
constexpr int NODE_FILTER_PREFS = 23;
// Page numbers count from 0: the sheet has 7 pages, so PAGE_TIMEOUTS = 6 is the last one, the tab
// the first test finds labelled "Timeouts".
constexpr int PAGE_GENERAL = 2, PAGE_LOGGING = 3, PAGE_PAGER = 4, PAGE_TIMEOUTS = 6;

struct PrefsFixture : ViewFixture {
    // Clicks the section again on each call. After a commit() the panel has been left, so a test
    // that goes on must take the pointer from a new show().
    CFilterPrefsPanel* show()
    {
        click(NODE_FILTER_PREFS);
        return panel_as<CFilterPrefsPanel>();
    }
    template <typename T>
    T* item(CFilterPrefsPanel* panel, int page, int id)
    {
        // Showing the page has to come before the lookup, because a page does not exist until it
        // is first shown. It also has an effect on the test: from then on the page takes part in
        // the commit and stores its controls.
        CFiltPrefPage* shown = panel->m_pSheet->ShowPage(page);
        // Controls are found by object name, so id 1106 is "id1106". The search is confined to one
        // page because numbers repeat: 1011 is the phone on the pager page and a timeout on the
        // timeouts page.
        return shown ? shown->findChild<T*>(QStringLiteral("id%1").arg(id)) : nullptr;
    }
    // Leaving the panel for another section is what stores its controls into the document.
    void commit() { click(NODE_CONTACT); }
    filtparms_rec& parms() { return doc()->m_Config.filtparms; }
    timeouts_rec& timeouts() { return doc()->m_Config.timeouts; }
};

}  // namespace

class TestFilterPrefsPanel : public QObject {
    Q_OBJECT

private slots:
    void pagesShowAndKeepTheirBits()
    {
        PrefsFixture f;
        f.parms().pager_speed = 4800;
        f.parms().pager_port = 2;
        f.parms().log_flags = FILTPARMS_DOORKNOB_ALARM | FILTPARMS_LOG_UDP | FILTPARMS_LOG_TCP;
        // Comes after the direct writes, so that a later IsModified() can speak only for what the
        // panel did.
        f.clear_modified();
        CFilterPrefsPanel* panel = f.show();
        QVERIFY(panel && panel->m_pSheet);
        QCOMPARE(panel->m_pSheet->count(), 7);
        QCOMPARE(panel->m_pSheet->tabText(6), QString("Timeouts"));
        // Pages not shown yet take no part.
        QVERIFY(!panel->m_pSheet->Page(PAGE_PAGER));
        QCOMPARE(f.item<QComboBox>(panel, PAGE_PAGER, 1106)->currentText(), QString("4800"));
        // Port n has the radio button 1140 + n - 1, so the stored port 2 checks 1141.
        QVERIFY(f.item<QRadioButton>(panel, PAGE_PAGER, 1141)->isChecked());
        QVERIFY(f.item<QCheckBox>(panel, PAGE_GENERAL, 1145)->isChecked());
        // Without edits the bits stay, and nothing is marked.
        f.commit();
        QCOMPARE(f.parms().pager_speed, 4800u);
        QCOMPARE(int(f.parms().pager_port), 2);
        QVERIFY(f.parms().log_flags & FILTPARMS_DOORKNOB_ALARM);
        // The low four bits hold the protocols and the doorknob bit lies outside them. Both
        // protocols survive here because the Logging page has not been shown, though two other
        // pages have.
        QCOMPARE(f.parms().log_flags & 0xF, FILTPARMS_LOG_UDP | FILTPARMS_LOG_TCP);
        QVERIFY(!f.doc()->IsModified());
        // The Logging page shows one protocol; once shown, it keeps only that bit.
        panel = f.show();
        QCOMPARE(f.item<QComboBox>(panel, PAGE_LOGGING, 1061)->currentText(), QString("UDP"));
        f.commit();
        // TCP is lost without an edit: the combo box can hold one protocol, and storing it
        // replaces the pair. That is why the document now counts as modified.
        QCOMPARE(f.parms().log_flags & 0xF, FILTPARMS_LOG_UDP);
        QVERIFY(f.doc()->IsModified());
    }

    void timeoutsReadTheirNumbers()
    {
        PrefsFixture f;
        f.clear_modified();
        CFilterPrefsPanel* panel = f.show();
        // Numbers are read from the front of the text: leading blanks are skipped, reading stops
        // at the first character that does not fit, and text with no number gives 0. So "12ab"
        // becomes 12 and "x" becomes 0.
        f.item<QLineEdit>(panel, PAGE_TIMEOUTS, 1011)->setText(" 300");
        f.item<QLineEdit>(panel, PAGE_TIMEOUTS, 1012)->setText("12ab");
        f.item<QLineEdit>(panel, PAGE_TIMEOUTS, 1013)->setText("x");
        f.item<QLineEdit>(panel, PAGE_TIMEOUTS, 1014)->setText("-5");
        f.item<QCheckBox>(panel, PAGE_TIMEOUTS, 1018)->setChecked(false);
        f.commit();
        QCOMPARE(f.timeouts().tcp_timeout, 300u);
        QCOMPARE(f.timeouts().udp_timeout, 12u);
        QCOMPARE(f.timeouts().icmp_timeout, 0u);
        // A minus sign is accepted too; the cast gives the stored value back as signed.
        QCOMPARE(int32_t(f.timeouts().timeout5), -5);
        // The field is the reverse of its check box: unchecked stores 1.
        QCOMPARE(f.timeouts().keepalive_off, 1u);
        // The timeouts are a section of their own: they are marked, the
        // filter parameters are not.
        QVERIFY(f.timeouts().flags & SECTION_MODIFIED);
        QVERIFY(!(f.parms().flags & SECTION_MODIFIED));
        // Malformed numbers are taken silently, with no message to the user.
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void pagerPortsFollowTheModel_data()
    {
        QTest::addColumn<uint32_t>("version");
        QTest::addColumn<bool>("model_m");
        QTest::newRow("VK-M") << uint32_t(0x73010000) << true;
        QTest::newRow("other") << uint32_t(0x31010000) << false;
    }
    void pagerPortsFollowTheModel()
    {
        QFETCH(uint32_t, version);
        QFETCH(bool, model_m);
        PrefsFixture f;
        f.doc()->m_Config.version = version;
        f.parms().services |= FILTPARMS_SVC_PAGER;
        // Port 4 is chosen because the two models treat it differently: one shows and keeps it,
        // the other falls back to port 2.
        f.parms().pager_port = 4;
        CFilterPrefsPanel* panel = f.show();
        QRadioButton* com[4];
        for (int i = 0; i < 4; i++)
            com[i] = f.item<QRadioButton>(panel, PAGE_PAGER, 1140 + i);
        QCOMPARE(com[0]->isEnabled(), !model_m);
        QVERIFY(com[1]->isEnabled());
        // isVisibleTo() asks whether the button itself was hidden within the panel, whatever the
        // state of the window on screen.
        QCOMPARE(com[2]->isVisibleTo(panel), !model_m);
        QCOMPARE(com[1]->isChecked(), model_m);
        QCOMPARE(com[3]->isChecked(), !model_m);
        // The enable box switches the page.
        auto* enable = f.item<QCheckBox>(panel, PAGE_PAGER, 1139);
        // The service bit set above leaves the box checked, so one click turns the pager off.
        enable->click();
        QVERIFY(!com[1]->isEnabled());
        QVERIFY(!f.item<QLineEdit>(panel, PAGE_PAGER, 1011)->isEnabled());
        f.commit();
        // A switched-off page still stores its port. With model_m the 4 has become 2, the port the
        // page showed; otherwise it stays 4.
        QCOMPARE(int(f.parms().pager_port), model_m ? 2 : 4);
        QVERIFY(!(f.parms().services & FILTPARMS_SVC_PAGER));
    }

    void defaultSaveAndReload()
    {
        PrefsFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        CFilterPrefsPanel* panel = f.show();
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        // The answer must be waiting before the command runs, since the question is put and
        // answered inside run().
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        filtparms_rec defaults;
        filtparms_default(&defaults);
        QCOMPARE(f.parms().log_flags, defaults.log_flags);
        // Two edits, each sent with its own Save.
        for (const char* phone : {"555 0100", "555 0199"}) {
            // Drops the earlier messages, so that the comparison below sees just the one from this
            // Save.
            f.sink.Clear();
            // The phone belongs to the filter parameters and the 42 to the timeouts, so one Save
            // has to send two sections and clear both marks.
            f.item<QLineEdit>(panel, PAGE_PAGER, 1011)->setText(phone);
            f.item<QLineEdit>(panel, PAGE_TIMEOUTS, 1015)->setText("42");
            QVERIFY(f.run(ID_SECTION_SAVE));
            QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
            QVERIFY(!(f.parms().flags & SECTION_MODIFIED));
            QVERIFY(!(f.timeouts().flags & SECTION_MODIFIED));
        }
        // What was sent comes back.
        set_text(f.parms().pager_phone, "changed");
        // Both local values are spoiled first, so the right ones can come back only from the
        // appliance.
        f.timeouts().tcp_ack_wait = 1;
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(QString(f.parms().pager_phone), QString("555 0199"));
        QCOMPARE(f.timeouts().tcp_ack_wait, 42u);
        // The panel was not shown again: Reload itself refreshes the controls already on screen.
        QCOMPARE(f.item<QLineEdit>(panel, PAGE_PAGER, 1011)->text(), QString("555 0199"));
    }
};

QTEST_MAIN(TestFilterPrefsPanel)
#include "test_filter_prefs_panel.moc"
