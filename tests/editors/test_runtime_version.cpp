// test_runtime_version.cpp -- the Runtime > Version panel: the appliance's
// version while connected, the runtime image's otherwise.
#include <QLabel>
#include <QtTest>

#include <cstring>

#include "config/bytes.h"
#include "editors/runtime_version_panel.h"
#include "rmc/runtime.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// Checks which version word the version panel shows: the configuration's when a store is lent as
// the connection, otherwise the one behind a tag in the runtime image, or a fixed text when the
// image has none. Expected texts come from version_to_text, so the tests pin the choice of word
// and not its wording.
QString text_of(version_word word)
{
    char text[256];
    version_to_text(word, text, sizeof text);
    return QString::fromLatin1(text);
}

}  // namespace

class TestRuntimeVersion : public QObject {
    Q_OBJECT

private slots:
    void connectedShowsTheAppliancesVersion()
    {
        ViewFixture f;
        FakeStore store(true);
        f.lend_connection(store.store());
        f.doc()->m_Config.version = 0x13010100;
        // Whatever runtime image is loaded.
        std::memcpy(f.doc()->m_pRuntimeImage.data() + 64, "VKvers", 6);
        // The tag takes bytes 64 to 69, so the word starts at 70, high byte first: 14 02 03 00.
        put_be32(f.doc()->m_pRuntimeImage.data() + 70, 0x14020300);
        QVERIFY(f.run(ID_SECTION_VERSION));
        QVERIFY(f.panel_as<CVersionPanel>());
        QCOMPARE(f.control<QLabel>(IDC_VERSION_TEXT)->text(), "Remote: " + text_of(0x13010100));
        // While connected, the image's word must not replace the appliance's in the configuration.
        QCOMPARE(f.doc()->m_Config.version, 0x13010100u);
        QVERIFY(!f.enabled(ID_SECTION_RELOAD));
        QVERIFY(!f.enabled(ID_SECTION_SAVE));
    }

    void offlineShowsTheRuntimeImagesVersion()
    {
        ViewFixture f;
        std::memcpy(f.doc()->m_pRuntimeImage.data() + 64, "VKvers", 6);
        put_be32(f.doc()->m_pRuntimeImage.data() + 70, 0x14020300);
        f.click(NODE_VERSION);
        QCOMPARE(f.control<QLabel>(IDC_VERSION_TEXT)->text(), text_of(0x14020300));
        // Offline, showing the panel also stores the image's word in the configuration.
        QCOMPARE(f.doc()->m_Config.version, 0x14020300u);
        QVERIFY(!f.enabled(ID_SECTION_RELOAD));
        QVERIFY(!f.enabled(ID_SECTION_SAVE));
    }

    void offlineWithoutAVersionSaysSo()
    {
        ViewFixture f;
        // A word left in the configuration is not shown offline, and stays as it was.
        f.doc()->m_Config.version = 0x13010100;
        f.click(NODE_VERSION);
        QCOMPARE(f.control<QLabel>(IDC_VERSION_TEXT)->text(), QString("Unknown Version."));
        QCOMPARE(f.doc()->m_Config.version, 0x13010100u);
        // Both operations succeed doing nothing.
        auto* panel = f.panel_as<CVersionPanel>();
        CDataExchange dx(panel, true);
        QVERIFY(panel->Reload());
        QVERIFY(panel->Save(&dx));
        QCOMPARE(f.control<QLabel>(IDC_VERSION_TEXT)->text(), QString("Unknown Version."));
    }
};

QTEST_MAIN(TestRuntimeVersion)
#include "test_runtime_version.moc"
