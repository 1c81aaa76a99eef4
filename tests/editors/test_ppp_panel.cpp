// test_ppp_panel.cpp -- the PPP panel: each page's round trip through the
// record, pages never opened, the address and number rules, the VK-S note
// and the VK-M ports, the address history, Default, and Reload and Save
// against the fake appliance.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <arpa/inet.h>

#include <cstring>

#include "config/ppp.h"
#include "editors/ppp_panel.h"
#include "shell/product_version.h"
#include "shell/velkadm_app.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// The tests leave the PPP panel by clicking NODE_OTHER, which is when the controls are written
// into the record. Reading the record sooner shows the old values.
constexpr int NODE_PPP = 4;
constexpr int NODE_OTHER = 1;

// Gives the fields distinct values so that a control tied to the wrong one is noticed: user is
// "dialer" but auth_name is "auth", retries is 5 but retry_wait is 45. Fields not named here keep
// what the record already held.
void fill(ppp_rec& ppp)
{
    // Parity and authentication get one bit each, since a page can show just one of either pair.
    // No control in these tests sets the bare 0x400; theMiscellaneousPageRoundTrip checks that it
    // survives when the page rewrites its own bits.
    ppp.options = PPP_OPT_ON_ENABLE | PPP_OPT_ODD_PARITY | PPP_OPT_PAP | PPP_OPT_VJ_ENABLE | PPP_OPT_LQR_ACCEPT |
                  PPP_OPT_MULTILINK | 0x400;
    ppp.debug = PPP_DEBUG_CHAT | PPP_DEBUG_TCP;
    ppp.port = 3;
    ppp.retries = 5;
    ppp.retry_wait = 45;
    ppp.timeout = 600;
    ppp.speed = 57600;
    set_text(ppp.phone, "5550100");
    ppp.local_address = inet_addr("192.0.2.10");
    ppp.remote_address = inet_addr("192.0.2.1");
    set_text(ppp.user, "dialer");
    set_text(ppp.password, "s3cret");
    set_text(ppp.login_script, "ogin: dialer");
    set_text(ppp.abort_keywords, "BUSY");
    set_text(ppp.dial_script, "ATDT");
    set_text(ppp.auth_name, "auth");
    set_text(ppp.auth_password, "t0ken");
    // The index is the multi-link port less one; the value is a COM port counted from one, or 0
    // for none. So port 2 uses COM2 and port 3 uses nothing.
    const uint8_t ports[] = {1, 2, 0, 4};
    std::memcpy(ppp.multilink_ports, ports, sizeof ports);
}

// Callers do this before clicking the PPP node, so that the panel is built with the product
// already chosen.
void set_product(ViewFixture& f, int index)
{
    CProductVersion version(f.doc()->m_Config.version);
    version.SetProductIndex(index);
    f.doc()->m_Config.version = version.GetVersionWord();
}

std::vector<uint8_t> bytes_of(const ppp_rec& ppp)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&ppp);
    return std::vector<uint8_t>(p, p + sizeof ppp);
}

// Looks the sheet up on each call, since every visit to the node brings a new panel. The result
// can be null and on_page doesn't test for it, so the PPP node must be clicked first.
CPPPPropShet* sheet(ViewFixture& f)
{
    auto* panel = f.panel_as<CPppPanel>();
    return panel ? panel->m_pSheet : nullptr;
}

// Turns to the page before searching it, because Page() is null until a page has been shown. The
// turn has a lasting effect: the page now exists and is written back with the others when the
// panel is left. A test about unopened pages must not call this for them.
template <typename T>
T* on_page(ViewFixture& f, int page, int id)
{
    sheet(f)->setCurrentIndex(page);
    return sheet(f)->Page(page)->findChild<T*>(ControlName(id));
}

bool radio(ViewFixture& f, int page, int id)
{
    return on_page<QRadioButton>(f, page, id)->isChecked();
}

}  // namespace

// Each test builds its own ViewFixture, so records and panels don't carry over from one to the
// next. The address history belongs to the application object instead, so
// theLocalAddressKeepsAHistory has to clear it first.
class TestPppPanel : public QObject {
    Q_OBJECT

private slots:
    // Makes two visits: the first only looks and must change nothing, the second edits three
    // fields and must store them and mark the document.
    void theGeneralPageRoundTrip()
    {
        ViewFixture f;
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        f.clear_modified();
        const ppp_rec before = ppp;
        f.click(NODE_PPP);
        CPPPPropShet* s = sheet(f);
        QVERIFY(s && s->isVisible());
        QCOMPARE(s->objectName(), QString("id165"));
        QCOMPARE(s->count(), 4);
        QCOMPARE(s->tabText(3), QString("Multi-link"));
        QVERIFY(!f.panel_as<CPppPanel>()->m_pNote->isVisible());
        QCOMPARE(f.panel()->findChild<QLabel*>("id1018")->text(), QString("PPP Configuration Options"));
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        // Only the page shown yet exists.
        QVERIFY(s->Page(0) && !s->Page(1) && !s->Page(2) && !s->Page(3));

        auto* type = on_page<QComboBox>(f, 0, IDC_PPP_CONNECT_TYPE);
        QCOMPARE(type->count(), 3);
        QCOMPARE(type->itemText(2), QString("Dedicated"));
        QCOMPARE(type->currentIndex(), 1);
        QCOMPARE(on_page<QLineEdit>(f, 0, IDC_PPP_PHONE)->text(), QString("5550100"));
        QCOMPARE(on_page<QComboBox>(f, 0, IDC_PPP_LOCAL_IP)->currentText(), QString("192.0.2.10"));
        QCOMPARE(on_page<QComboBox>(f, 0, IDC_PPP_REMOTE_IP)->currentText(), QString("192.0.2.1"));
        QCOMPARE(on_page<QLineEdit>(f, 0, IDC_PPP_USER)->text(), QString("dialer"));
        auto* password = on_page<QLineEdit>(f, 0, IDC_PPP_PASSWORD);
        QCOMPARE(password->text(), QString("s3cret"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        f.click(NODE_OTHER);
        // Compares the whole record, flags included, so a visit that set the modified bit or
        // rewrote a field in another form would fail here.
        QVERIFY(std::memcmp(&before, &ppp, sizeof ppp) == 0);
        QVERIFY(!f.doc()->IsModified());

        f.click(NODE_PPP);
        // The controls are looked up again because this visit has a new panel; type and password
        // belong to the old one.
        on_page<QComboBox>(f, 0, IDC_PPP_CONNECT_TYPE)->setCurrentIndex(2);
        on_page<QLineEdit>(f, 0, IDC_PPP_PASSWORD)->setText("n3w");
        auto* phone = on_page<QLineEdit>(f, 0, IDC_PPP_PHONE);
        phone->clear();
        // Types 45 digits to run past the limit. The field keeps the first PPP_PHONE_MAX, and
        // exactly those must reach the record without a message.
        QTest::keyClicks(phone, QString(45, '9'));
        QCOMPARE(phone->text(), QString(PPP_PHONE_MAX, '9'));
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        // The low four bits must equal PPP_OPT_DEDICATED exactly, so a newly chosen type replaces
        // the old one instead of being added to it.
        QCOMPARE(ppp.options & 0xFu, PPP_OPT_DEDICATED);
        QCOMPARE(QString::fromLatin1(ppp.phone), QString(PPP_PHONE_MAX, '9'));
        QCOMPARE(QString::fromLatin1(ppp.password), QString("n3w"));
        QVERIFY(f.doc()->IsModified());
    }

    // "0" and an empty field both store 0. "abc" stores 0xFFFFFFFF, which is also what inet_addr
    // returns for text it can't read, and no row may raise a message.
    void addressesAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint32_t>("stored");
        QTest::newRow("zero") << "0" << 0u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("letters") << "abc" << 0xFFFFFFFFu;
        QTest::newRow("address") << "10.0.0.9" << static_cast<uint32_t>(inet_addr("10.0.0.9"));
    }
    void addressesAreStoredAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(uint32_t, stored);
        ViewFixture f;
        fill(f.doc()->m_Config.ppp);
        f.click(NODE_PPP);
        on_page<QComboBox>(f, 0, IDC_PPP_LOCAL_IP)->setEditText(text);
        on_page<QComboBox>(f, 0, IDC_PPP_REMOTE_IP)->setEditText(text);
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(f.doc()->m_Config.ppp.local_address, stored);
        QCOMPARE(f.doc()->m_Config.ppp.remote_address, stored);
    }

    // An opened page writes back what its controls can show, even without an edit. The first visit
    // opens page 0 alone, so all four bits survive. The second also opens pages 1 and 2, whose
    // combos hold one choice each: even parity and CHAP stay, odd parity and PAP are dropped.
    void pagesNeverOpenedKeepTheirFields()
    {
        ViewFixture f;
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        // Both parity bits and both authentication bits: a page that shows
        // them writes back one of each.
        ppp.options |= PPP_OPT_EVEN_PARITY | PPP_OPT_CHAP;
        f.click(NODE_PPP);
        on_page<QLineEdit>(f, 0, IDC_PPP_USER)->setText("other");
        f.click(NODE_OTHER);
        QCOMPARE(QString::fromLatin1(ppp.user), QString("other"));
        QVERIFY(ppp.options & PPP_OPT_EVEN_PARITY && ppp.options & PPP_OPT_ODD_PARITY);
        QVERIFY(ppp.options & PPP_OPT_CHAP && ppp.options & PPP_OPT_PAP);

        f.click(NODE_PPP);
        sheet(f)->setCurrentIndex(1);
        sheet(f)->setCurrentIndex(2);
        f.click(NODE_OTHER);
        QCOMPARE(ppp.options & (PPP_OPT_EVEN_PARITY | PPP_OPT_ODD_PARITY), PPP_OPT_EVEN_PARITY);
        QCOMPARE(ppp.options & (PPP_OPT_CHAP | PPP_OPT_PAP), PPP_OPT_CHAP);
    }

    void theConnectionPageRoundTrip()
    {
        ViewFixture f;
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        f.click(NODE_PPP);
        QVERIFY(radio(f, 1, IDC_PPP_COM1 + 2));
        QVERIFY(!radio(f, 1, IDC_PPP_COM1));
        QCOMPARE(on_page<QLineEdit>(f, 1, IDC_PPP_RETRIES)->text(), QString("5"));
        QCOMPARE(on_page<QLineEdit>(f, 1, IDC_PPP_REDIAL_SECONDS)->text(), QString("45"));
        auto* speed = on_page<QComboBox>(f, 1, IDC_PPP_SPEED);
        QCOMPARE(speed->count(), 10);
        QCOMPARE(speed->currentText(), QString("57600"));
        auto* parity = on_page<QComboBox>(f, 1, IDC_PPP_PARITY);
        QCOMPARE(parity->currentText(), QString("Odd"));
        QCOMPARE(parity->itemText(1), QString("Even"));
        QVERIFY(!on_page<QCheckBox>(f, 1, IDC_PPP_FLOW_CONTROL)->isChecked());
        QCOMPARE(on_page<QLineEdit>(f, 1, IDC_PPP_LOGIN_SCRIPT)->text(), QString("ogin: dialer"));
        QCOMPARE(on_page<QLineEdit>(f, 1, IDC_PPP_ABORT_KEYWORDS)->text(), QString("BUSY"));
        QCOMPARE(on_page<QLineEdit>(f, 1, IDC_PPP_DIAL_SCRIPT)->text(), QString("ATDT"));

        on_page<QRadioButton>(f, 1, IDC_PPP_COM1 + 3)->click();
        // 255 is the most the record's byte can hold and must pass;
        // aRefusedFieldKeepsThePanelOnItsPage tries 300. The emptied field on the next line counts
        // as 0.
        on_page<QLineEdit>(f, 1, IDC_PPP_RETRIES)->setText("255");
        on_page<QLineEdit>(f, 1, IDC_PPP_REDIAL_SECONDS)->setText("");
        speed->setCurrentIndex(8);
        // Entry 0 stands for no parity, so the odd bit set by fill must be gone afterwards.
        parity->setCurrentIndex(0);
        on_page<QCheckBox>(f, 1, IDC_PPP_FLOW_CONTROL)->setChecked(true);
        on_page<QLineEdit>(f, 1, IDC_PPP_DIAL_SCRIPT)->setText("ATDP");
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(ppp.port, uint8_t(4));
        QCOMPARE(ppp.retries, uint8_t(255));
        QCOMPARE(ppp.retry_wait, uint16_t(0));
        QCOMPARE(ppp.speed, 115200u);
        QCOMPARE(ppp.options & (PPP_OPT_EVEN_PARITY | PPP_OPT_ODD_PARITY), 0u);
        QVERIFY(ppp.options & PPP_OPT_CTS_RTS);
        QCOMPARE(QString::fromLatin1(ppp.dial_script), QString("ATDP"));
        QCOMPARE(ppp.timeout, 600u);
    }

    // Looking at the combo opens page 1, so the page is written back on leaving. With no entry
    // chosen, that write has to leave the speed alone or the 14400 would be lost.
    void aSpeedNotInTheListShowsNoChoiceAndStays()
    {
        ViewFixture f;
        fill(f.doc()->m_Config.ppp);
        f.doc()->m_Config.ppp.speed = 14400;
        f.click(NODE_PPP);
        QCOMPARE(on_page<QComboBox>(f, 1, IDC_PPP_SPEED)->currentIndex(), -1);
        f.click(NODE_OTHER);
        QCOMPARE(f.doc()->m_Config.ppp.speed, 14400u);
    }

    // One bad field must stop the panel from being left. The field is on page 1 while page 2 is in
    // front, so the panel itself has to turn back to page 1 and put the focus on the field.
    void aRefusedFieldKeepsThePanelOnItsPage()
    {
        ViewFixture f;
        fill(f.doc()->m_Config.ppp);
        f.click(NODE_PPP);
        // Typed past what the record's byte can hold.
        on_page<QLineEdit>(f, 1, IDC_PPP_RETRIES)->setText("300");
        // A valid edit beside the bad one. The record must still hold ATDT afterwards, so the page
        // can't store this field while another is refused.
        on_page<QLineEdit>(f, 1, IDC_PPP_DIAL_SCRIPT)->setText("ATX");
        sheet(f)->setCurrentIndex(2);
        f.click(NODE_OTHER);
        QCOMPARE(f.sink.Texts(), QStringList({"Please enter an integer between 0 and 255."}));
        QVERIFY(f.panel_as<CPppPanel>());
        QCOMPARE(sheet(f)->currentIndex(), 1);
        QCOMPARE(f.doc()->m_Config.ppp.retries, uint8_t(5));
        QCOMPARE(QString::fromLatin1(f.doc()->m_Config.ppp.dial_script), QString("ATDT"));
        // The focus may arrive after the click has returned, so this polls for it. The cast gives
        // both sides the same type, which the macro needs.
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(sheet(f)->Page(1)->findChild<QLineEdit*>(ControlName(IDC_PPP_RETRIES))));
        // Only digits can be typed.
        auto* redial = on_page<QLineEdit>(f, 1, IDC_PPP_REDIAL_SECONDS);
        redial->clear();
        // Typed keys are checked as they arrive, unlike the setText used for the 300 above, so the
        // letter is dropped.
        QTest::keyClicks(redial, "1a2");
        QCOMPARE(redial->text(), QString("12"));
    }

    // A local box stands for an option's ENABLE bit and a remote box for its ACCEPT bit. From
    // fill, PPP_OPT_VJ_ENABLE checks 1121 but not 1120, and PPP_OPT_LQR_ACCEPT checks 1114.
    void theMiscellaneousPageRoundTrip()
    {
        ViewFixture f;
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        f.click(NODE_PPP);
        QCOMPARE(on_page<QComboBox>(f, 2, IDC_PPP_AUTH_TYPE)->currentText(), QString("PAP"));
        QCOMPARE(on_page<QLineEdit>(f, 2, IDC_PPP_AUTH_NAME)->text(), QString("auth"));
        auto* password = on_page<QLineEdit>(f, 2, IDC_PPP_AUTH_PASSWORD);
        QCOMPARE(password->text(), QString("t0ken"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(on_page<QCheckBox>(f, 2, IDC_PPP_DEBUG_CHAT)->isChecked());
        QVERIFY(!on_page<QCheckBox>(f, 2, IDC_PPP_DEBUG_PHASE)->isChecked());
        QVERIFY(on_page<QCheckBox>(f, 2, 1121)->isChecked());    // VJ local
        QVERIFY(!on_page<QCheckBox>(f, 2, 1120)->isChecked());   // VJ remote
        QVERIFY(on_page<QCheckBox>(f, 2, 1114)->isChecked());    // LQR remote

        on_page<QComboBox>(f, 2, IDC_PPP_AUTH_TYPE)->setCurrentIndex(1);
        on_page<QCheckBox>(f, 2, IDC_PPP_DEBUG_LCP)->setChecked(true);
        on_page<QCheckBox>(f, 2, IDC_PPP_DEBUG_CHAT)->setChecked(false);
        on_page<QCheckBox>(f, 2, 1121)->setChecked(false);
        on_page<QCheckBox>(f, 2, 1118)->setChecked(true);        // PFC remote
        on_page<QCheckBox>(f, 2, 1117)->setChecked(true);        // Predictor 1 local
        f.click(NODE_OTHER);
        QCOMPARE(ppp.options & (PPP_OPT_CHAP | PPP_OPT_PAP), PPP_OPT_CHAP);
        QCOMPARE(ppp.debug, PPP_DEBUG_LCP | PPP_DEBUG_TCP);
        // The mask takes bits 12 to 21. PPP_OPT_LQR_ACCEPT remains from fill, the two boxes just
        // checked add their bits, and the cleared VJ bit must not be there.
        QCOMPARE(ppp.options & 0x3FF000u, PPP_OPT_PRED1_ENABLE | PPP_OPT_LQR_ACCEPT | PPP_OPT_PFC_ACCEPT);
        QVERIFY(ppp.options & 0x400);
    }

    // Each multi-link port has four radio buttons, one per COM port. Their ids start at 1135,
    // 1131, 1224 and 1127 for ports 1 to 4, and COM n is the first id plus n - 1, so COM4 on port
    // 4 is 1130. A stored 0 leaves all four unchecked.
    void theMultilinkPage()
    {
        ViewFixture f;
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        f.click(NODE_PPP);
        auto* enable = on_page<QCheckBox>(f, 3, IDC_PPP_MULTILINK);
        QVERIFY(enable->isChecked() && enable->isEnabled());
        QVERIFY(radio(f, 3, 1135));          // port 1: COM1
        QVERIFY(radio(f, 3, 1131 + 1));      // port 2: COM2
        for (int i = 0; i < 4; i++)
            QVERIFY(!radio(f, 3, 1224 + i));  // port 3: none
        QVERIFY(radio(f, 3, 1127 + 3));      // port 4: COM4
        QVERIFY(on_page<QRadioButton>(f, 3, 1224)->isEnabled());

        enable->click();
        for (int id : {1135, 1131, 1224, 1127})
            QVERIFY(!on_page<QRadioButton>(f, 3, id)->isEnabled());
        // Multi-link must be on again before a port is chosen, because click() does nothing on a
        // disabled button. Button 1226 gives port 3 COM3; switching off once more shows that port
        // choices are stored even while multi-link is off.
        enable->click();
        on_page<QRadioButton>(f, 3, 1226)->click();
        enable->click();
        f.click(NODE_OTHER);
        QVERIFY(!(ppp.options & PPP_OPT_MULTILINK));
        const uint8_t ports[] = {1, 2, 3, 4};
        QVERIFY(std::memcmp(ppp.multilink_ports, ports, sizeof ports) == 0);
    }

    // The record asks for port 3, but the page shows COM2 and stores 2 on leaving, with no edit
    // made. The multi-link box is locked, yet the bit it shows must be kept.
    void theVkMDialsOnComTwoAlone()
    {
        ViewFixture f;
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        set_product(f, PRODUCT_VK_M);
        f.click(NODE_PPP);
        QVERIFY(radio(f, 1, IDC_PPP_COM1 + 1));
        QVERIFY(!on_page<QRadioButton>(f, 1, IDC_PPP_COM1)->isEnabled());
        // A control on a page that isn't in front is never visible, so these checks rely on
        // on_page having turned to page 1. COM1 stays in sight but disabled; COM3 and COM4 are
        // hidden.
        QVERIFY(on_page<QRadioButton>(f, 1, IDC_PPP_COM1)->isVisible());
        for (int i : {2, 3}) {
            auto* com = on_page<QRadioButton>(f, 1, IDC_PPP_COM1 + i);
            QVERIFY(!com->isEnabled() && !com->isVisible());
        }
        auto* enable = on_page<QCheckBox>(f, 3, IDC_PPP_MULTILINK);
        QVERIFY(enable->isChecked() && !enable->isEnabled());
        QVERIFY(!on_page<QRadioButton>(f, 3, 1135)->isEnabled());
        f.click(NODE_OTHER);
        QCOMPARE(ppp.port, uint8_t(2));
        QVERIFY(ppp.options & PPP_OPT_MULTILINK);
    }

    void theVkSShowsTheNoteAndStillSends()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        ppp_rec& ppp = f.doc()->m_Config.ppp;
        fill(ppp);
        set_product(f, PRODUCT_VK_S);
        f.clear_modified();
        const ppp_rec before = ppp;
        f.click(NODE_PPP);
        auto* panel = f.panel_as<CPppPanel>();
        QVERIFY(panel->m_pNote->isVisible());
        QCOMPARE(panel->m_pNote->text(), QString("Not available on the VK-S."));
        QVERIFY(!panel->m_pSheet->isVisible());
        QVERIFY(!f.panel()->findChild<QLabel*>("id1018")->isEnabled());

        // Expert mode is switched on before each Save or Reload in these tests;
        // defaultReloadAndSave runs Default without it.
        f.doc()->m_bExpertMode = 1;
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        // Every byte after the flag word as it was.
        std::vector<uint8_t> sent = f.appliance->get("PPP");
        const std::vector<uint8_t> expected = bytes_of(before);
        QCOMPARE(sent.size(), expected.size());
        QVERIFY(std::equal(sent.begin() + 4, sent.end(), expected.begin() + 4));
        QVERIFY(!(ppp.flags & SECTION_MODIFIED));
    }

    // Moving the focus out of the address field is what adds its text to the history, so each step
    // waits for the focus to arrive before it looks. Text that isn't an address must stay out.
    void theLocalAddressKeepsAHistory()
    {
        ViewFixture f;
        CVelkadmApp* app = GetVelkadmApp();
        app->m_IpMru.clear();
        app->m_IpMru.Add("10.9.9.9");
        f.click(NODE_PPP);
        auto* local = on_page<QComboBox>(f, 0, IDC_PPP_LOCAL_IP);
        auto* remote = on_page<QComboBox>(f, 0, IDC_PPP_REMOTE_IP);
        local->setFocus();
        QTRY_VERIFY(local->hasFocus());
        QCOMPARE(local->count(), 1);
        QCOMPARE(local->itemText(0), QString("10.9.9.9"));
        local->setEditText("172.16.0.1");
        remote->setFocus();
        QTRY_VERIFY(remote->hasFocus());
        QVERIFY(app->m_IpMru.contains("172.16.0.1"));
        remote->setEditText("not an address");
        local->setFocus();
        QTRY_VERIFY(local->hasFocus());
        QVERIFY(!app->m_IpMru.contains("not an address"));
    }

    void defaultReloadAndSave()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        ppp_rec stored{};
        fill(stored);
        // The document itself isn't filled, so "dialer" and 57600 can reach the panel below only
        // through Reload.
        f.appliance->put("PPP", bytes_of(stored));
        f.click(NODE_PPP);
        // The answer is queued first because the question is asked while the command runs.
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        ppp_rec defaults{};
        ppp_default(&defaults);
        QCOMPARE(f.doc()->m_Config.ppp.options, defaults.options);
        QCOMPARE(on_page<QComboBox>(f, 0, IDC_PPP_CONNECT_TYPE)->currentIndex(), 0);
        QVERIFY(f.doc()->IsModified());

        f.sink.Clear();
        f.doc()->m_bExpertMode = 1;
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(on_page<QLineEdit>(f, 0, IDC_PPP_USER)->text(), QString("dialer"));
        QCOMPARE(on_page<QComboBox>(f, 1, IDC_PPP_SPEED)->currentText(), QString("57600"));
        QVERIFY(!(f.doc()->m_Config.ppp.flags & SECTION_MODIFIED));

        f.sink.Clear();
        // Drops the requests made by Reload, so that the list checked below holds those of Save
        // alone.
        f.appliance->clear_log();
        // The panel isn't left after this edit, so Save itself has to write the page into the
        // record before sending it.
        on_page<QLineEdit>(f, 0, IDC_PPP_PHONE)->setText("5550199");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("PPP");
        QCOMPARE(sent.size(), sizeof(ppp_rec));
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(sent.data()) + offsetof(ppp_rec, phone)),
                 QString("5550199"));
        std::vector<uint16_t> commands;
        for (const FakeAppliance::Request& request : f.appliance->requests())
            commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_PPP, CMD_WRITE_END}));
        QVERIFY(!(f.doc()->m_Config.ppp.flags & SECTION_MODIFIED));
    }

    // A failed Reload must leave the record as it was. A failed Save must leave it marked as
    // modified, although no field was edited after clear_modified.
    void failuresKeepTheSection()
    {
        ViewFixture f;
        FakeStore store(true);
        // One failure for each command: Reload meets the failing read of "PPP", Save the refused
        // CMD_PPP.
        store.fail("read", EIO, "PPP");
        store.set_reply(CMD_PPP, FakeStore::failure(EIO));
        f.lend_connection(store.store());
        f.doc()->m_bExpertMode = 1;
        set_text(f.doc()->m_Config.ppp.user, "kept");
        f.clear_modified();
        f.click(NODE_PPP);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        // value(0) gives an empty string when there is no message, so a missing one fails the
        // check instead of indexing past the end.
        QVERIFY(f.sink.Texts().value(0).startsWith("Error reloading section."));
        QCOMPARE(QString::fromLatin1(f.doc()->m_Config.ppp.user), QString("kept"));
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_SAVE));
        QVERIFY(f.sink.Texts().value(0).startsWith("Error saving section."));
        QVERIFY(f.doc()->m_Config.ppp.flags & SECTION_MODIFIED);
    }

    void screenshot()
    {
        ViewFixture f;
        fill(f.doc()->m_Config.ppp);
        f.frame()->resize(900, 620);
        f.click(NODE_PPP);
        // Lets the event loop run so that the page is painted before it is grabbed. The test
        // checks that the pictures can be saved, not how they look.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_ppp_general.png")));
        sheet(f)->setCurrentIndex(2);
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_ppp_misc.png")));
    }
};

QTEST_MAIN(TestPppPanel)
#include "test_ppp_panel.moc"
