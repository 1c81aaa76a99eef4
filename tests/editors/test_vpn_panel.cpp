// test_vpn_panel.cpp -- the VPN editor in the running console: the list and
// its form, the row commit and its refusals, the key checks of manual and
// IKE VPNs, Insert and Delete, masked keys, the local key, a stream file
// written through the toolbar and Reload and Save with the fake appliance.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstring>

#include "config/bytes.h"
#include "config/vpn.h"
#include "editors/edit_local_key_dlg.h"
#include "editors/vpn_panel.h"
#include "shell/main_frame.h"
#include "shell/project_toolbar.h"
#include "shell/velkadm_app.h"
#include "store/store.h"
#include "tests/editors/record_panel_link.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/modal_script.h"
#include "uikit/ip_address_edit.h"

namespace {

// Tree nodes passed to click(). The first opens the VPN section; the second is simply another
// section to go to, because leaving a section is what makes the view commit the panel.
constexpr int NODE_VPNS = 15;
constexpr int NODE_CONTACT_INFO = 1;

// Codes as a vpn_rec stores them in encryption and hash, with 0 for "None". The rows of
// keyChecks_data write the same codes as plain numbers, so 21 there is MD5 and 2 is BLOWFISH.
// STRONG and ALL are used here for IKE records alone, since a manual VPN is not offered them.
constexpr uint8_t BLOWFISH = 2;
constexpr uint8_t DES = 4;
constexpr uint8_t NULL_ENC = 1;
constexpr uint8_t STRONG = 6;
constexpr uint8_t MD5 = 21;
constexpr uint8_t SHA1 = 22;
constexpr uint8_t ALL = 25;

// Copies the four bytes in order, so the first octet sits at the lowest address whatever the
// machine's byte order. The address control's GetAddress instead gives a number with the first
// octet on top, so the two forms must not be compared with each other.
uint32_t ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

void object_ref(address_ref& ref, const char* name)
{
    // Cleared as a whole first, so that no bytes of an earlier literal address or longer name
    // remain to upset the memcmp checks on whole records.
    std::memset(&ref, 0, sizeof ref);
    set_text(ref.object_name, name);
}

// A manual VPN that passes every check: hmac-md5 with 32 hex digits,
// blowfish with 16.
vpn_rec valid_vpn(const char* description)
{
    vpn_rec v;
    // Padding and the tails of the text fields must be zero too: several tests build the same
    // record again and compare it with the stored one by memcmp.
    std::memset(&v, 0, sizeof v);
    set_text(v.description, description);
    object_ref(v.source, "lan");
    v.destination.type = ADDRESS_REF_LITERAL;
    v.destination.set_kind(ADDRESS_KIND_NETWORK);
    v.destination.set_address(ip(10, 2, 0, 0));
    v.destination.set_address2(ip(255, 255, 0, 0));
    // Both gateways are needed for a commit to pass; a newly inserted row is refused for want of
    // them. The SPIs below must be at least 4096 for the same reason.
    v.local_gateway = ip(192, 168, 1, 1);
    v.remote_gateway = ip(172, 16, 0, 1);
    v.spi_in = 5000;
    v.spi_out = 5001;
    // These flags say that the two keys are hex digits, four bits each: 32 digits give the 128
    // bits md5 wants, and 16 give 64 bits, the most blowfish takes. Without them each character
    // would count as eight bits.
    v.options = VPN_OPT_AH_KEY_HEX | VPN_OPT_ESP_KEY_HEX;
    v.hash = MD5;
    v.encryption = BLOWFISH;
    set_text(v.ah_key, "00112233445566778899aabbccddeeff");
    set_text(v.esp_key, "0011223344556677");
    return v;
}

vpn_rec ike_vpn(const char* description)
{
    vpn_rec v = valid_vpn(description);
    // Assigned rather than added, so the two HEX flags of the manual VPN go away. The remote key
    // below is therefore plain ASCII, as its text needs.
    v.options = VPN_OPT_IKE | VPN_OPT_PFS_GROUP5;
    v.spi_in = v.spi_out = 0;
    v.encryption = STRONG;
    v.hash = ALL;
    std::memset(v.ah_key, 0, sizeof v.ah_key);
    std::memset(v.esp_key, 0, sizeof v.esp_key);
    set_text(v.remote_key, "peer secret");
    return v;
}

QString text_of(const char* field, size_t size)
{
    // The length is bounded by the field size and ends where the text does, so anything stored
    // after the text is left out of the comparison.
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, size)));
}

// Each row as "Type|Description".
QStringList rows_of(CConfigGrid* grid)
{
    QStringList out;
    // Grid rows count from 1 up to and including GetRowCount(); row 0 holds the column headings.
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++)
        out << grid->GetValueRowCol(r, 1) + "|" + grid->GetValueRowCol(r, 2);
    return out;
}

QStringList items_of(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); i++)
        out << combo->itemText(i);
    return out;
}

bool shaded(CConfigGrid* grid, ROWCOL row)
{
    // A cell's style may have no interior at all, so its presence is tested before its value. The
    // list uses the shading to mark a disabled VPN.
    const auto interior = grid->GetStyleRowCol(row, 2).GetInterior();
    return interior && interior->isValid();
}

// The console with address objects to choose from and the VPNs given.
struct VpnFixture : ViewFixture {
    VpnFixture()
    {
        CVelkadmApp& app = session.app;
        // Fixed names, set before the panel is opened, so that the tests know what the source and
        // destination lists offer. "lan" and "lanhosts" begin alike on purpose of matching whole
        // names, as does "remote" with the "remo" used below.
        app.m_AddressObjectNames = CProfileStringList();
        app.m_AddressObjectNames << "lan" << "lanhosts" << "remote" << "web";
        vpn_free(&vpns());
    }
    // Refers straight into the document, so a test can plant data before the panel opens and read
    // the result after a commit.
    vpns_rec& vpns() { return doc()->m_Config.vpns; }
    void set_vpns(std::initializer_list<vpn_rec> list)
    {
        // Call this before show(): the grid keeps rows of its own until a commit, as Insert shows
        // when the grid has 300 rows while the document still counts 299. Any earlier entries are
        // freed first, and calloc leaves the new ones zeroed.
        vpn_free(&vpns());
        vpns().entries = static_cast<vpn_rec*>(std::calloc(list.size(), sizeof(vpn_rec)));
        int i = 0;
        for (const vpn_rec& v : list)
            vpns().entries[i++] = v;
        vpns().count = static_cast<int32_t>(list.size());
    }
    CVpnPanel* show()
    {
        click(NODE_VPNS);
        vpn = panel_as<CVpnPanel>();
        // Both pointers stay null until the section has been opened, and the grid stays null if
        // another panel came up. The helpers below that use them need a successful show() first.
        grid = vpn ? vpn->GetVpnGrid() : nullptr;
        return vpn;
    }
    QPoint cell(ROWCOL row) const
    {
        // The model counts rows and columns from 0 while the grid counts from 1, so grid row 2 is
        // model row 1, and model column 1 is the description, which is grid column 2.
        return grid->visualRect(grid->model()->index(static_cast<int>(row - 1), 1)).center();
    }
    // A click on the row's description cell; the form follows once the
    // posted notice has been handled.
    void click_row(ROWCOL row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(row));
        // Waits for the form and not just for the grid, since the two change at different times.
        // Use it only where the move is expected to succeed; a refused move would wait until the
        // timeout and fail the test.
        QTRY_COMPARE(vpn->GetShownRow(), static_cast<int>(row));
    }
    ROWCOL current_row() const
    {
        ROWCOL row = 0, col = 0;
        // Returns 0 when there is no current cell, which cannot be mistaken for a row because rows
        // start at 1.
        return grid->GetCurrentCell(&row, &col) ? row : 0;
    }
    QLineEdit* edit(int id) const { return control<QLineEdit>(id); }
    QComboBox* combo(int id) const { return control<QComboBox>(id); }
    CIPAddressCtrl* address(int id) const { return control<CIPAddressCtrl>(id); }
    // Clicks near the left edge at half height, where the indicator of a radio button or check box
    // is. In a control wider than its text the middle can lie outside the part that reacts to a
    // click.
    void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
    void choose(int id, const QString& text)
    {
        QComboBox* box = combo(id);
        box->setCurrentIndex(box->findText(text));
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand to make the panel react as it would to a real choice. A text that is not in
        // the list gives index -1 and leaves nothing selected.
        emit box->activated(box->currentIndex());
    }
    // Leaves the section: the view commits the panel.
    void commit() { click(NODE_CONTACT_INFO); }
    bool showing_vpns() const { return panel_as<CVpnPanel>() != nullptr; }
    // Takes the record from the grid, so a test can see what a row commit stored before the whole
    // section is committed.
    vpn_rec row_record(int row) const { return grid->GetVpnRecord(row).m_Record; }

    CVpnPanel* vpn = nullptr;
    CVpnListGrid* grid = nullptr;
};

}  // namespace

class TestVpnPanel : public QObject {
    Q_OBJECT

private slots:
    void showsTheListAndAVisitChangesNothing()
    {
        VpnFixture f;
        vpn_rec odd = valid_vpn("Old tunnel");
        // A running tunnel's small SPIs, a name that only begins like an
        // object, garbage past a text and a bit no control shows.
        odd.spi_in = 100;
        object_ref(odd.destination, "remo");
        odd.description[150] = 'x';
        odd.options |= 0x0040;
        vpn_rec disabled = ike_vpn("Branch");
        disabled.options |= VPN_OPT_DISABLED;
        f.set_vpns({valid_vpn("Head office"), disabled, odd});
        set_text(f.vpns().local_key, "shared secret");
        // The flag is cleared after the data is planted, so that the modified state checked at the
        // end comes from the panel's own commit.
        f.clear_modified();
        QVERIFY(f.show());
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Virtual Private Networks (VPNs)"));
        QCOMPARE(f.grid->objectName(), QString("id1259"));
        QCOMPARE(f.grid->GetValueRowCol(0, 1), QString("Type"));
        QCOMPARE(f.grid->GetValueRowCol(0, 2), QString("Description"));
        QCOMPARE(rows_of(f.grid), QStringList({"Manual|Head office", "IKE|Branch", "Manual|Old tunnel"}));
        // Row 2 is the disabled VPN, and the shading is there on opening, before any row has been
        // clicked.
        QVERIFY(!shaded(f.grid, 1) && shaded(f.grid, 2));
        QVERIFY(f.grid->GetStyleRowCol(1, 2).GetReadOnly());
        // No row yet: the form is off, "Disabled" too; the local key is there.
        QCOMPARE(f.vpn->GetShownRow(), -1);
        for (int id : {IDC_VPN_DISABLED, IDC_VPN_DESCRIPTION, IDC_VPN_SOURCE, IDC_VPN_LOCAL_GATEWAY, IDC_VPN_SRC_IP})
            QVERIFY2(!f.control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY)->text(), QString("shared secret"));
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY_FORMAT)->text(), QString("ASCII"));
        QVERIFY(f.control<QWidget>(IDC_VPN_EDIT_LOCAL_KEY)->isEnabled());
        // With no row shown the lists hold the manual choices; "strong" and "all" join them only
        // for an IKE VPN.
        QCOMPARE(items_of(f.combo(IDC_VPN_ENCRYPTION)), QStringList({"None", "null", "blowfish", "cast128", "des"}));
        QCOMPARE(items_of(f.combo(IDC_VPN_HASH)), QStringList({"None", "hmac-md5", "hmac-sha1"}));
        QCOMPARE(items_of(f.combo(IDC_VPN_PFS_GROUP)),
                 QStringList({"Diffie-Hellman Group 1", "Diffie-Hellman Group 2", "Diffie-Hellman Group 5"}));
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(!f.enabled(ID_EDIT_COPY));
        QVERIFY(!f.enabled(ID_EDIT_PASTE));
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));

        // A manual VPN: its keys, SPIs, algorithms and addresses; the
        // destination list lacks the source's object.
        f.click_row(1);
        QCOMPARE(f.control<QGroupBox>(IDC_VPN_MODE_GROUP)->title(), QString("Security Parameter Index (SPI)"));
        QVERIFY(f.control<QRadioButton>(IDC_VPN_MANUAL)->isChecked());
        QVERIFY(f.edit(IDC_VPN_SPI_IN)->isVisibleTo(f.vpn) && !f.edit(IDC_VPN_REMOTE_KEY)->isVisibleTo(f.vpn));
        QCOMPARE(f.edit(IDC_VPN_SPI_IN)->text(), QString("5000"));
        QCOMPARE(f.combo(IDC_VPN_HASH)->currentText(), QString("hmac-md5"));
        QCOMPARE(f.combo(IDC_VPN_ENCRYPTION)->currentText(), QString("blowfish"));
        QCOMPARE(f.combo(IDC_VPN_AH_FORMAT)->currentText(), QString("HEX"));
        QCOMPARE(f.combo(IDC_VPN_SOURCE)->currentText(), QString("lan"));
        QCOMPARE(f.combo(IDC_VPN_DESTINATION)->currentText(), QString("<USE IP ADDRESS>"));
        QVERIFY(!items_of(f.combo(IDC_VPN_DESTINATION)).contains("lan"));
        QVERIFY(f.address(IDC_VPN_DST_IP)->isEnabled() && !f.address(IDC_VPN_SRC_IP)->isEnabled());
        uint32_t dst = 0;
        f.address(IDC_VPN_DST_IP)->GetAddress(dst);
        QCOMPARE(dst, 0x0A020000u);

        // An IKE VPN that is disabled: only "Disabled" to click; IKE's
        // choices and controls.
        f.click_row(2);
        QCOMPARE(f.control<QGroupBox>(IDC_VPN_MODE_GROUP)->title(), QString("Preshared Encryption Keys"));
        QVERIFY(f.edit(IDC_VPN_REMOTE_KEY)->isVisibleTo(f.vpn) && !f.edit(IDC_VPN_SPI_IN)->isVisibleTo(f.vpn));
        QCOMPARE(f.combo(IDC_VPN_ENCRYPTION)->currentText(), QString("strong"));
        QCOMPARE(f.combo(IDC_VPN_HASH)->currentText(), QString("all"));
        QCOMPARE(f.combo(IDC_VPN_PFS_GROUP)->currentText(), QString("Diffie-Hellman Group 5"));
        QVERIFY(f.control<QWidget>(IDC_VPN_DISABLED)->isEnabled());
        QVERIFY(!f.edit(IDC_VPN_DESCRIPTION)->isEnabled() && !f.combo(IDC_VPN_HASH)->isEnabled());

        // The small SPI shows as stored; a prefix of an object is no object.
        f.click_row(3);
        QCOMPARE(f.edit(IDC_VPN_SPI_IN)->text(), QString("100"));
        // The stored name "remo" matches no whole entry, so the form shows a placeholder instead
        // of picking "remote". The name itself must survive the commit, which the memcmp on this
        // row proves.
        QCOMPARE(f.combo(IDC_VPN_DESTINATION)->currentText(), QString("???"));
        // Leaving commits the row, and a manual VPN refuses the SPI.
        f.commit();
        QCOMPARE(f.sink.Texts(), QStringList({"Please enter an integer between 4096 and 4294967295."}));
        QVERIFY(f.showing_vpns());
        QVERIFY(f.edit(IDC_VPN_SPI_IN)->hasFocus());
        f.sink.Clear();
        // 4096 is the lowest SPI accepted, so this also tests the edge of the range in the message
        // above.
        f.edit(IDC_VPN_SPI_IN)->setText("4096");
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        QVERIFY(!f.showing_vpns());
        // Only the SPI changed: the rows looked at are as they were stored.
        const vpns_rec& v = f.vpns();
        QCOMPARE(v.count, 3);
        // The expected record changes in this one field. The byte compare then covers what the
        // form cannot show: the unknown object name, the character at position 150 and the option
        // bit 0x0040 must all come through unchanged.
        odd.spi_in = 4096;
        QVERIFY(std::memcmp(&v.entries[2], &odd, sizeof odd) == 0);
        QVERIFY(std::memcmp(&v.entries[1], &disabled, sizeof disabled) == 0);
        const vpn_rec first = valid_vpn("Head office");
        QVERIFY(std::memcmp(&v.entries[0], &first, sizeof first) == 0);
        QVERIFY(f.doc()->IsModified());
    }

    void rowChangeCommitsOrIsRefused()
    {
        VpnFixture f;
        f.set_vpns({valid_vpn("Head office"), valid_vpn("Branch")});
        f.frame()->show();
        // Keyboard focus needs an active window, and this test sends real key strokes and checks
        // which field has the focus after a refusal.
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        f.show();
        f.click_row(1);
        // Typed into the focused field, then another row: refused while
        // the description is blank; the form and the current cell stay.
        QLineEdit* description = f.edit(IDC_VPN_DESCRIPTION);
        QTest::mouseClick(description, Qt::LeftButton);
        QTRY_VERIFY(description->hasFocus());
        description->selectAll();
        QTest::keyClick(description, Qt::Key_Delete);
        // The list follows the typing at once; the check for a blank description comes only when
        // the row is committed.
        QCOMPARE(f.grid->GetValueRowCol(1, 2), QString());
        // A plain click instead of click_row(), which would wait for row 2 to be shown. Here the
        // move must fail, so the events are handled once and the state is then checked to be that
        // of row 1.
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.cell(2));
        QCoreApplication::processEvents();
        QCOMPARE(f.sink.Texts(), QStringList({"Required field."}));
        QCOMPARE(f.current_row(), ROWCOL{1});
        QCOMPARE(f.vpn->GetShownRow(), 1);
        QVERIFY(description->hasFocus());
        // A key too short for its hash is refused the same way.
        f.sink.Clear();
        // The refusal left the focus in the description, so these keys land there without another
        // click. The four hex digits set next make only 16 bits where md5 needs 128.
        QTest::keyClicks(description, "Main office");
        f.edit(IDC_VPN_AH_KEY)->setText("0011");
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.cell(2));
        QCOMPARE(f.sink.Texts(), QStringList({"AH key length should be 128 bits."}));
        QCOMPARE(f.current_row(), ROWCOL{1});
        // Mended, the move goes through and the row keeps what was typed.
        f.sink.Clear();
        // The blanks around the key are dropped before it is measured, which leaves 32 digits or
        // 128 bits. The capitals are kept as typed, as the check of the row's record shows.
        f.edit(IDC_VPN_AH_KEY)->setText(" 00112233445566778899AABBCCDDEEFF ");
        f.click_row(2);
        QVERIFY(f.sink.Texts().isEmpty());
        const vpn_rec row1 = f.row_record(1);
        QCOMPARE(text_of(row1.description, sizeof row1.description), QString("Main office"));
        QCOMPARE(text_of(row1.ah_key, sizeof row1.ah_key), QString("00112233445566778899AABBCCDDEEFF"));
        QCOMPARE(f.edit(IDC_VPN_DESCRIPTION)->text(), QString("Branch"));
        // Going back shows what was committed.
        f.click_row(1);
        QCOMPARE(f.edit(IDC_VPN_DESCRIPTION)->text(), QString("Main office"));
    }

    void keyChecks_data()
    {
        QTest::addColumn<bool>("ike");
        QTest::addColumn<int>("hash");
        QTest::addColumn<bool>("ahHex");
        QTest::addColumn<QString>("ahKey");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("espHex");
        QTest::addColumn<QString>("espKey");
        QTest::addColumn<QString>("remoteKey");   // IKE: its HEX flag is set when not empty
        QTest::addColumn<QString>("message");     // empty: the commit passes
        // Sixteen digits repeated twice: 32 hex digits, or 128 bits. The rows below cut it to
        // length, with four bits to a digit in HEX and eight to a character in ASCII.
        const QString hex32 = QString("0123456789abcdef").repeated(2);
        QTest::newRow("md5, exact in hex") << false << 21 << true << hex32 << 0 << false << "" << "" << "";
        // 16 characters of eight bits make the same 128 bits as the 32 digits of the row before.
        QTest::newRow("md5, exact in ASCII") << false << 21 << false << QString(16, 'k') << 0 << false << "" << ""
                                             << "";
        // 31 digits are 124 bits. The AH key must match the hash exactly, unlike the blowfish key,
        // which has a range.
        QTest::newRow("md5, one digit short") << false << 21 << true << hex32.left(31) << 0 << false << "" << ""
                                              << "AH key length should be 128 bits.";
        // 21 characters are 168 bits, eight more than sha1's 160.
        QTest::newRow("sha1, one character long") << false << 22 << false << QString(21, 'k') << 0 << false << ""
                                                  << "" << "AH key length should be 160 bits.";
        // Still 32 characters long, so the length alone would pass and the bad digits must be what
        // is reported.
        QTest::newRow("AH not hex") << false << 21 << true << hex32.left(30) + "xz" << 0 << false << "" << ""
                                    << "AH key is not a valid hex value.";
        // With no hash there is no length to hold the AH key to, and the text is still stored as
        // it was entered.
        QTest::newRow("no hash, any key") << false << 0 << false << "anything" << 0 << false << "" << "" << "";
        // Ten digits are 40 bits and sixteen are 64, the two ends of blowfish's range. The rows
        // after them miss it by one digit each: nine give 36 bits and seventeen give 68.
        QTest::newRow("blowfish, minimum") << false << 0 << false << "" << 2 << true << hex32.left(10) << "" << "";
        QTest::newRow("blowfish, maximum") << false << 0 << false << "" << 2 << true << hex32.left(16) << "" << "";
        QTest::newRow("blowfish, below") << false << 0 << false << "" << 2 << true << hex32.left(9) << ""
                                         << "Minimum ESP key length is 40 bits.";
        QTest::newRow("blowfish, above") << false << 0 << false << "" << 2 << true << hex32.left(17) << ""
                                         << "Maximum ESP key length is 64 bits.";
        // Eight characters, blank and exclamation mark included, make the 64 bits des takes.
        QTest::newRow("des in ASCII") << false << 0 << false << "" << 4 << false << "8 chars!" << "" << "";
        QTest::newRow("ESP not hex") << false << 0 << false << "" << 4 << true << "00112233445566GG" << ""
                                     << "ESP key is not a valid HEX value.";
        // The null algorithm takes no key, so even one character is too long; the next row shows
        // that an empty key passes.
        QTest::newRow("null, one character") << false << 0 << false << "" << 1 << false << "k" << ""
                                             << "Maximum ESP key length is 0 bits.";
        QTest::newRow("null, no key") << false << 0 << false << "" << 1 << false << "" << "" << "";
        // An IKE VPN may carry AH and ESP keys of the wrong length, here "short" for md5 and two
        // digits for blowfish. The hex check still applies to it, as the next row shows.
        QTest::newRow("IKE skips the lengths") << true << 21 << false << "short" << 2 << true << "00" << "" << "";
        QTest::newRow("IKE, AH not hex") << true << 21 << true << "xyz" << 0 << false << "" << ""
                                         << "AH key is not a valid hex value.";
        QTest::newRow("IKE, remote key hex") << true << 0 << false << "" << 0 << false << "" << "00aaFF" << "";
        QTest::newRow("IKE, remote key not hex")
            << true << 0 << false << "" << 0 << false << "" << "peer secret"
            << "For a HEX string only the following characters are valid: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C, D, E, "
               "and  F.";
    }
    void keyChecks()
    {
        QFETCH(bool, ike);
        QFETCH(int, hash);
        QFETCH(bool, ahHex);
        QFETCH(QString, ahKey);
        QFETCH(int, encryption);
        QFETCH(bool, espHex);
        QFETCH(QString, espKey);
        QFETCH(QString, remoteKey);
        QFETCH(QString, message);
        VpnFixture f;
        vpn_rec v = valid_vpn("Keys");
        if (ike)
            v = ike_vpn("Keys");
        f.set_vpns({v});
        f.show();
        f.click_row(1);
        // As the user sets them in the form.
        f.choose(IDC_VPN_HASH, hash ? QString::fromLatin1(vpn_algorithm_find(hash)->name) : "None");
        f.choose(IDC_VPN_ENCRYPTION, encryption ? QString::fromLatin1(vpn_algorithm_find(encryption)->name) : "None");
        // In each format list entry 0 is ASCII and entry 1 is HEX, so the remote key below counts
        // as hex whenever the row gives one.
        f.combo(IDC_VPN_AH_FORMAT)->setCurrentIndex(ahHex ? 1 : 0);
        f.combo(IDC_VPN_ESP_FORMAT)->setCurrentIndex(espHex ? 1 : 0);
        f.edit(IDC_VPN_AH_KEY)->setText(ahKey);
        f.edit(IDC_VPN_ESP_KEY)->setText(espKey);
        f.combo(IDC_VPN_REMOTE_FORMAT)->setCurrentIndex(remoteKey.isEmpty() ? 0 : 1);
        f.edit(IDC_VPN_REMOTE_KEY)->setText(remoteKey);
        f.commit();
        // A commit that passes lets the section go and the key is in the document. A refused one
        // gives exactly one message and keeps the panel open.
        if (message.isEmpty()) {
            QVERIFY2(f.sink.Texts().isEmpty(), qPrintable(f.sink.Texts().join('|')));
            QVERIFY(!f.showing_vpns());
            QCOMPARE(text_of(f.vpns().entries[0].ah_key, 68), ahKey);
            QCOMPARE(f.vpns().entries[0].hash, static_cast<uint8_t>(hash));
        } else {
            QCOMPARE(f.sink.Texts(), QStringList({message}));
            QVERIFY(f.showing_vpns());
        }
    }

    void modesAndAddressChoices()
    {
        VpnFixture f;
        f.set_vpns({ike_vpn("Roaming"), valid_vpn("Head office")});
        f.show();
        f.click_row(1);
        // To Manual: "strong" and "all" become "None" and are no longer offered.
        f.press(f.control<QRadioButton>(IDC_VPN_MANUAL));
        QCOMPARE(f.grid->GetValueRowCol(1, 1), QString("Manual"));
        QCOMPARE(f.combo(IDC_VPN_ENCRYPTION)->currentText(), QString("None"));
        QCOMPARE(f.combo(IDC_VPN_HASH)->currentText(), QString("None"));
        QVERIFY(!items_of(f.combo(IDC_VPN_ENCRYPTION)).contains("strong"));
        f.press(f.control<QRadioButton>(IDC_VPN_IKE));
        QVERIFY(items_of(f.combo(IDC_VPN_HASH)).contains("all"));
        QCOMPARE(f.grid->GetValueRowCol(1, 1), QString("IKE"));
        // An object at one end is not offered at the other.
        f.choose(IDC_VPN_DESTINATION, "web");
        QVERIFY(!items_of(f.combo(IDC_VPN_SOURCE)).contains("web"));
        QCOMPARE(f.combo(IDC_VPN_SOURCE)->currentText(), QString("lan"));
        // Only the source fields open, because the destination still names the object "web". An
        // end takes a typed address only while its list says so.
        f.choose(IDC_VPN_SOURCE, "<USE IP ADDRESS>");
        QVERIFY(f.address(IDC_VPN_SRC_IP)->isEnabled());
        QVERIFY(!f.address(IDC_VPN_DST_IP)->isEnabled());
        f.address(IDC_VPN_SRC_IP)->SetAddress(10, 1, 0, 0);
        f.address(IDC_VPN_SRC_MASK)->SetAddress(255, 255, 0, 0);
        // Entry 0 is group 1. The record began with group 5, and the exact compare of the options
        // below proves that the old group's bit is removed and not just joined by the new one.
        f.combo(IDC_VPN_PFS_GROUP)->setCurrentIndex(0);
        // "Disabled" shades the row at once.
        f.press(f.control<QCheckBox>(IDC_VPN_DISABLED));
        QVERIFY(!f.edit(IDC_VPN_DESCRIPTION)->isEnabled());
        f.grid->ClearSelection();
        QVERIFY(shaded(f.grid, 1));
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        const vpn_rec& r = f.vpns().entries[0];
        QCOMPARE(r.options, static_cast<uint16_t>(VPN_OPT_IKE | VPN_OPT_DISABLED | VPN_OPT_PFS_GROUP1));
        QVERIFY(r.source.is_literal());
        // An address and mask typed in the form are stored as a network, with the mask in
        // address2. The row's source was an object before, so the reference has changed its type
        // too.
        QCOMPARE(r.source.kind(), ADDRESS_KIND_NETWORK);
        QCOMPARE(r.source.address(), ip(10, 1, 0, 0));
        QCOMPARE(r.source.address2(), ip(255, 255, 0, 0));
        QVERIFY(!r.destination.is_literal());
        QCOMPARE(text_of(r.destination.object_name, 40), QString("web"));
        // Back to IKE, the choices stay what Manual left.
        QCOMPARE(r.encryption, uint8_t{0});
        QCOMPARE(r.hash, uint8_t{0});
    }

    void insertToTheLimitAndDelete()
    {
        VpnFixture f;
        vpns_rec& v = f.vpns();
        // One short of the limit of 300, so that a single Insert reaches it and turns the command
        // off.
        v.entries = static_cast<vpn_rec*>(std::calloc(299, sizeof(vpn_rec)));
        v.count = 299;
        for (int i = 0; i < 299; i++)
            v.entries[i] = valid_vpn(QString("vpn %1").arg(i + 1).toLatin1().constData());
        f.clear_modified();
        f.show();
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(f.grid->GetRowCount(), ROWCOL{300});
        QCOMPARE(rows_of(f.grid).last(), QString("Manual|<Description>"));
        QCOMPARE(f.vpn->GetShownRow(), -1);
        QCOMPARE(f.current_row(), ROWCOL{0});
        QVERIFY(f.doc()->IsModified());
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // The new row is checked at the commit and shown with its refusal.
        f.commit();
        // The placeholder description counts as filled in, so the first thing refused is the empty
        // gateway. The commit checks rows that were never clicked, and brings the failing one into
        // the form.
        QCOMPARE(f.sink.Texts(), QStringList({"Required IP address."}));
        QCOMPARE(f.vpn->GetShownRow(), 300);
        QCOMPARE(f.edit(IDC_VPN_DESCRIPTION)->text(), QString("<Description>"));
        // The frame is not shown in this test, so the focus is required only if the window happens
        // to be active.
        QVERIFY(f.address(IDC_VPN_LOCAL_GATEWAY)->Field(0)->hasFocus() || !f.frame()->isActiveWindow());
        // A refused commit leaves the document as it was; the inserted row exists in the grid
        // alone.
        QCOMPARE(f.vpns().count, 299);

        // Rows 2 and 4 of the first five go; the rest keep their records.
        f.grid->ClearSelection();
        f.grid->ResetCurrentCell();
        f.grid->SelectRows(2, 2);
        f.grid->SelectRows(4, 4);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(f.grid->GetRowCount(), ROWCOL{298});
        // Taking rows 2 and 4 out of 1, 2, 3, 4, 5, 6 leaves 1, 3, 5, 6. Both are removed by their
        // original numbers, without the first deletion shifting the second.
        QCOMPARE(rows_of(f.grid).mid(0, 4), QStringList({"Manual|vpn 1", "Manual|vpn 3", "Manual|vpn 5", "Manual|vpn 6"}));
        QCOMPARE(f.vpn->GetShownRow(), -1);
        QVERIFY(!f.control<QWidget>(IDC_VPN_DISABLED)->isEnabled());
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        // The inserted row still waits for its gateways; deleted, the rest
        // pass as stored.
        f.sink.Clear();
        // Two rows above it are gone, so the inserted row has moved from 300 to 298. Without it
        // 297 of the original 299 remain.
        f.grid->SelectRows(298, 298);
        QVERIFY(f.run(ID_EDIT_DELETE));
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(f.vpns().count, 297);
        QCOMPARE(text_of(f.vpns().entries[2].description, 160), QString("vpn 5"));
    }

    void keysAreMasked()
    {
        VpnFixture f;
        f.set_vpns({valid_vpn("Head office")});
        set_text(f.vpns().local_key, "shared secret");
        f.show();
        // The fields are masked before any row is shown, so a key is not readable even for a
        // moment when the form fills.
        for (int id : {IDC_VPN_AH_KEY, IDC_VPN_ESP_KEY, IDC_VPN_REMOTE_KEY, IDC_VPN_LOCAL_KEY})
            QCOMPARE(f.edit(id)->echoMode(), QLineEdit::Password);
        f.click_row(1);
        // A tooltip that repeats a field's text would give the key away despite the mask. "secret"
        // is part of the local key, and both the AH and the ESP key contain "0011".
        for (QWidget* w : f.vpn->findChildren<QWidget*>())
            QVERIFY(!w->toolTip().contains("secret") && !w->toolTip().contains("0011"));
        // Shown in the clear only while asked for.
        auto* reveal = f.control<QCheckBox>(IDC_VPN_SHOW_LOCAL_KEY);
        f.press(reveal);
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY)->echoMode(), QLineEdit::Normal);
        f.press(reveal);
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY)->echoMode(), QLineEdit::Password);
    }

    void localKeyDialog()
    {
        VpnFixture f;
        CScriptedModalRunner runner;
        f.set_vpns({ike_vpn("Roaming")});
        set_text(f.vpns().local_key, "old");
        f.show();
        auto* edit_key = f.control<QPushButton>(IDC_VPN_EDIT_LOCAL_KEY);

        // Cancel at the caution: no dialog.
        f.sink.Answer(IDCANCEL);
        QTest::mouseClick(edit_key, Qt::LeftButton);
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts()[0].startsWith("CAUTION: Editing the local preshared key will affect all VPN's"));
        QVERIFY(runner.Ran().isEmpty());

        // HEX takes only hex digits: the dialog stays until they are.
        f.sink.Clear();
        f.sink.Answer(IDOK);
        QString shown;
        bool masked = false;
        // The script runs inside the mouse click below, so it must be set up first. It only notes
        // what it saw in the dialog, and the test compares that after the click has returned.
        runner.Expect("id267", [&](QDialog& dialog) {
            shown = DialogItem<QLineEdit>(dialog, IDC_LOCAL_KEY_EDIT)->text();
            masked = DialogItem<QLineEdit>(dialog, IDC_LOCAL_KEY_EDIT)->echoMode() == QLineEdit::Password;
            DialogItem<QComboBox>(dialog, IDC_LOCAL_KEY_FORMAT)->setCurrentIndex(1);
            TypeText(dialog, IDC_LOCAL_KEY_EDIT, "not hex");
            ClickItem(dialog, 1);
            // If the bad key were accepted the script would stop here, and the checks on the
            // messages and the stored key would then fail.
            if (dialog.result() == QDialog::Accepted)
                return dialog.result();
            TypeText(dialog, IDC_LOCAL_KEY_EDIT, "00aaFF");
            ClickItem(dialog, 1);
            return dialog.result();
        });
        QTest::mouseClick(edit_key, Qt::LeftButton);
        QCOMPARE(shown, QString("old"));
        QVERIFY(masked);
        // The first text is the caution and the second the refusal of "not hex"; the valid key
        // adds none.
        QCOMPARE(f.sink.Texts().size(), 2);
        QCOMPARE(f.sink.Texts()[1], QString("For a HEX string only the following characters are valid: 0, 1, 2, 3, "
                                            "4, 5, 6, 7, 8, 9, A, B, C, D, E, and  F."));
        // The dialog writes to the document as soon as it is accepted, with no need to leave the
        // section.
        QCOMPARE(text_of(f.vpns().local_key, 132), QString("00aaFF"));
        QVERIFY(f.vpns().local_key_options & VPNS_LOCAL_KEY_HEX);
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY_FORMAT)->text(), QString("HEX"));

        // An ASCII key is stored without the blanks around it.
        f.sink.Clear();
        f.sink.Answer(IDOK);
        runner.Expect("id267", [&](QDialog& dialog) {
            DialogItem<QComboBox>(dialog, IDC_LOCAL_KEY_FORMAT)->setCurrentIndex(0);
            TypeText(dialog, IDC_LOCAL_KEY_EDIT, "  new shared key  ");
            ClickItem(dialog, 1);
            return dialog.result();
        });
        QTest::mouseClick(edit_key, Qt::LeftButton);
        QCOMPARE(text_of(f.vpns().local_key, 132), QString("new shared key"));
        QVERIFY(!(f.vpns().local_key_options & VPNS_LOCAL_KEY_HEX));
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY)->text(), QString("new shared key"));
        // The next commit sees the changed section.
        f.clear_modified();
        // The key is changed behind the panel's back after the flag is cleared, so the commit can
        // report a modification only by noticing that the section differs from what it knew.
        set_text(f.vpns().local_key, "changed");
        f.commit();
        QVERIFY(f.doc()->IsModified());
    }

    void toolbarSaveWritesWhatWasTyped()
    {
        VpnFixture f;
        CScriptedModalRunner runner;
        TempDir dir;
        const std::string path = dir.path("vpns.VKcfg");
        // The file exists before the document is given its path, so Save writes straight to it.
        // The check that no dialog ran depends on this path.
        write_file(path, {});
        f.set_vpns({valid_vpn("Head office"), ike_vpn("Roaming")});
        set_text(f.vpns().local_key, "shared secret");
        f.doc()->SetPathName(QString::fromStdString(path), false);
        f.frame()->show();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        f.show();
        // Row 2 is the IKE VPN; the remote key field is visible only for that mode.
        f.click_row(2);
        // Real keys into the focused fields, then the toolbar's Save: no
        // focus leaves them first.
        QLineEdit* description = f.edit(IDC_VPN_DESCRIPTION);
        QTest::mouseClick(description, Qt::LeftButton);
        QTRY_VERIFY(description->hasFocus());
        // The cursor goes to the end first, so that the typed text is added to "Roaming" and does
        // not land where the mouse was clicked.
        QTest::keyClick(description, Qt::Key_End);
        QTest::keyClicks(description, " laptops");
        QLineEdit* remote = f.edit(IDC_VPN_REMOTE_KEY);
        QTest::mouseClick(remote, Qt::LeftButton);
        QTRY_VERIFY(remote->hasFocus());
        remote->selectAll();
        QTest::keyClicks(remote, "typed peer key");
        QAction* save = f.frame()->GetCommands()->Action(ID_FILE_SAVE);
        auto* button = qobject_cast<QToolButton*>(f.frame()->m_wndToolBar->widgetForAction(save));
        // The cast gives null if the toolbar has no button for the action, and the click below
        // needs a real one.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(f.sink.Texts(), QStringList({"Saved successfully."}));
        QVERIFY(runner.Ran().isEmpty());

        // The file is opened again through the store and loaded into a fresh record, so the checks
        // see what was written and not what the document holds.
        config_store* store = store_create(path.c_str(), 0, nullptr, nullptr);
        QVERIFY(store);
        vpns_rec loaded{};
        QVERIFY(vpn_load(store, &loaded));
        store_close(store, 0);
        QCOMPARE(loaded.count, 2);
        QCOMPARE(text_of(loaded.local_key, 132), QString("shared secret"));
        QCOMPARE(text_of(loaded.entries[1].description, 160), QString("Roaming laptops"));
        QCOMPARE(text_of(loaded.entries[1].remote_key, 132), QString("typed peer key"));
        const vpn_rec first = valid_vpn("Head office");
        // The VPN that was not touched must come back byte for byte, its zeroed tails included.
        QVERIFY(std::memcmp(&loaded.entries[0], &first, sizeof first) == 0);
        vpn_free(&loaded);
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        VpnFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        f.set_vpns({valid_vpn("Head office")});
        set_text(f.vpns().local_key, "shared secret");
        f.show();
        f.click_row(1);
        // The text is only in the form at this point, so saving the section has to commit the row
        // first. The reload further down shows that "Main office" did reach the appliance.
        f.edit(IDC_VPN_DESCRIPTION)->setText("Main office");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.vpns().flags & SECTION_MODIFIED));
        // One begin, one VPN section and one end, in that order: saving a section must not send
        // any other.
        QCOMPARE(WriteFrameCommands(*f.appliance, CMD_VPN),
                 std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_VPN, CMD_WRITE_END}));

        // Reload brings back what the appliance holds and shows it afresh.
        f.sink.Clear();
        // The grid and the document are both changed, so the reload has to replace the list as
        // well as the local key to pass.
        f.grid->SetDescriptionCell("changed", 1);
        set_text(f.vpns().local_key, "changed");
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(rows_of(f.grid), QStringList({"Manual|Main office"}));
        QCOMPARE(f.edit(IDC_VPN_LOCAL_KEY)->text(), QString("shared secret"));
        QCOMPARE(f.vpn->GetShownRow(), -1);
        QVERIFY(!(f.vpns().flags & SECTION_MODIFIED));
    }

    void failingReloadOrSaveKeepsTheSection_data() { AddFailingStepRows(); }
    void failingReloadOrSaveKeepsTheSection()
    {
        QFETCH(QString, op);
        VpnFixture f;
        FakeStore store(true);
        f.set_vpns({valid_vpn("Head office")});
        f.show();
        // The failing store is put in after the section is open, so that the failure hits the step
        // under test and not the display of the panel.
        LendFailingStore(f, store, op, "vpn", CMD_VPN);
        QVERIFY(RunFailingStep(f, op));
        QCOMPARE(f.vpns().count, 1);
        QCOMPARE(rows_of(f.grid), QStringList({"Manual|Head office"}));
        // When the reload fails while reading, the modified flag is not checked. In the other
        // cases it must still be set, so that the unsaved section is not taken for a saved one.
        if (op != QLatin1String(RELOAD_READ_FAILS))
            QVERIFY(f.vpns().flags & SECTION_MODIFIED);
    }

    void screenshot()
    {
        VpnFixture f;
        f.set_vpns({valid_vpn("Head office"), ike_vpn("Roaming")});
        f.frame()->resize(1000, 700);
        f.show();
        f.click_row(1);
        // Gives the window time to lay out and paint before it is grabbed. The test checks only
        // that the picture could be written, not what it shows.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_vpns.png")));
    }
};

QTEST_MAIN(TestVpnPanel)
#include "test_vpn_panel.moc"
